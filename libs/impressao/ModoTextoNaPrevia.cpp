/*
 * Puts a text-only action on a print preview's tool bar that runs the caller's printing function
 * when pressed.
 */
#include "libs/impressao/ModoTextoNaPrevia.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QToolButton>

namespace impressao {

void ofereceModoTexto(QPrintPreviewDialog& previa, const std::function<void()>& imprime) {
    auto* barra = previa.findChild<QToolBar*>();
    // A preview without a tool bar gets no button.
    if (!barra)
        return;
    QAction* texto = barra->addAction(QStringLiteral("Imprimir em modo texto"));
    texto->setObjectName(QStringLiteral("Bt_ModoTexto"));
    texto->setToolTip(QStringLiteral("Imprime na impressora do modo texto (Configurações > Impressora)"));
    if (auto* botao = qobject_cast<QToolButton*>(barra->widgetForAction(texto)))
        botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The preview is the connection's context, so the call stops once the preview is destroyed.
    QObject::connect(texto, &QAction::triggered, &previa, imprime);
}

} // namespace impressao
