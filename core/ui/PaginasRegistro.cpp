/*
 * Builds the two-page body shared by registry windows and the strip of code and name fields their
 * cards carry. CriaPaginasRegistro installs a new row layout on the window and puts a page control
 * in it with the "Tabela" and "Ficha" pages, in that order. FaixaCodigoNome builds a row of two
 * labels, each the buddy of its edit, and uses the edits the caller passes or creates new ones.
 */
#include "core/ui/PaginasRegistro.h"

#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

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
    // Stretch 1 lets the page control take all spare width, so widgets added to the row later keep
    // their natural width on the right.
    p.layout->addWidget(p.pagina, 1);
    return p;
}

FaixaViajante FaixaCodigoNome(QWidget* pagina, const QString& rotuloCodigo, const QString& rotuloNome,
                              QLineEdit* codigo, QLineEdit* nome) {
    FaixaViajante f;
    f.faixa = new QWidget(pagina);
    f.faixa->setObjectName(QStringLiteral("FaixaCodigoNome"));
    auto* linha = new QHBoxLayout(f.faixa);
    linha->setContentsMargins(0, 0, 0, 0);
    f.rotuloCodigo = new QLabel(rotuloCodigo, f.faixa);
    f.rotuloCodigo->setObjectName(QStringLiteral("Lb_Codigo"));
    f.codigo = codigo ? codigo : new QLineEdit(f.faixa);
    // A passed edit may have another parent; this moves it onto the strip so the strip owns it.
    f.codigo->setParent(f.faixa);
    f.rotuloCodigo->setBuddy(f.codigo);
    f.rotuloNome = new QLabel(rotuloNome, f.faixa);
    f.rotuloNome->setObjectName(QStringLiteral("Lb_Nome"));
    f.nome = nome ? nome : new QLineEdit(f.faixa);
    f.nome->setParent(f.faixa);
    f.rotuloNome->setBuddy(f.nome);
    linha->addWidget(f.rotuloCodigo);
    linha->addWidget(f.codigo);
    linha->addWidget(f.rotuloNome);
    // Only the name edit stretches, so the code edit keeps its natural width.
    linha->addWidget(f.nome, 1);
    return f;
}
