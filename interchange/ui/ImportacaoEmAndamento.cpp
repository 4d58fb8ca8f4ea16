/*
 * Two guards for an import run. RetemDuranteImportacao keeps the window open while a run goes on
 * and asks whether to cancel. SoEstaJanelaDuranteImportacao is an application-wide event filter
 * that drops input aimed outside the import window. The filter is installed when the guard is
 * built and removed when it is destroyed, so it lasts exactly as long as the guard's scope.
 */
#include "interchange/ui/ImportacaoEmAndamento.h"

#include "platform/messages/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

bool RetemDuranteImportacao(QCloseEvent* e, bool executando, bool& continua) {
    if (!executando)
        return false;
    // The close is ignored whatever the answer: the window closes only when a later request
    // arrives with no run going on.
    e->ignore();
    if (msg::askYesNo(QStringLiteral("Deseja cancelar o processo de importação?")))
        continua = false;
    return true;
}

SoEstaJanelaDuranteImportacao::SoEstaJanelaDuranteImportacao(QWidget* janela) : janela_(janela) {
    qApp->installEventFilter(this);
}

SoEstaJanelaDuranteImportacao::~SoEstaJanelaDuranteImportacao() {
    qApp->removeEventFilter(this);
}

// Only key, mouse, wheel and shortcut events are screened; paint, timer and every other event
// passes to all widgets.
bool SoEstaJanelaDuranteImportacao::eventFilter(QObject* objeto, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    auto* alvo = qobject_cast<QWidget*>(objeto);
    if (!alvo)
        return false;
    // A message box the window opens during the run is the active modal widget, so its input
    // passes. The frame test lets the operator use the MDI subwindow's own title bar and buttons.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* moldura = qobject_cast<QMdiSubWindow*>(janela_->parentWidget());
    const bool daJanela = alvo == janela_ || janela_->isAncestorOf(alvo) ||
                          (moldura && (alvo == moldura || moldura->isAncestorOf(alvo))) ||
                          (modal && alvo->window() == modal);
    return !daJanela;
}
