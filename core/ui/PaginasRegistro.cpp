#include "core/ui/PaginasRegistro.h"

#include "platform/ui/PageControl.h"

#include <QHBoxLayout>

PaginasRegistro CriaPaginasRegistro(QWidget* janela) {
    PaginasRegistro p;
    p.layout = new QHBoxLayout(janela);
    p.pagina = new ui::PageControl(janela);
    p.pagina->setObjectName(QStringLiteral("Pagina"));
    p.tabela = new QWidget;
    p.tabela->setObjectName(QStringLiteral("Tabela"));
    p.ficha = new QWidget;
    p.ficha->setObjectName(QStringLiteral("Ficha"));
    p.pagina->addTab(p.tabela, QStringLiteral("Tabela"));
    p.pagina->addTab(p.ficha, QStringLiteral("Ficha"));
    p.layout->addWidget(p.pagina, 1);
    return p;
}
