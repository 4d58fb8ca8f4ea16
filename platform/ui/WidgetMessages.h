#pragma once

#include "platform/messages/Messages.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFileDialog;

namespace ui {

// The message service of the running program: Qt message boxes with the
// buttons in Portuguese ("Sim", "Não", "Cancelar", "OK") and Qt file and
// folder dialogs, parented to the active window.
class WidgetMessages : public msg::MessageService {
public:
    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer defaultAnswer) override;
    QString chooseFile(const msg::FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
};

// The focus around a box or dialog, for its scope: made before it opens,
// gone once it has closed. A box takes the focus while it is open; when it
// closes, the window that was active before it is made active again at once,
// the focus back on the widget that had it, before the caller goes on. So a
// rule that moves the focus after its message (the field refused, the page
// that holds it) acts on an active window, as with no box at all, and the
// operator finds the focus where the rule put it; left to the window
// manager's later reactivation, the move would only be remembered, a field on
// a hidden page passed over for the next one shown, and a sub-window's own
// memory of its focus would win.
class BoxFocus {
public:
    BoxFocus();
    ~BoxFocus();
    BoxFocus(const BoxFocus&) = delete;
    BoxFocus& operator=(const BoxFocus&) = delete;

private:
    QPointer<QWidget> window_;
};

// The window tests' boxes: every box and dialog of msg::ScriptedMessages
// takes the focus while it is "open" (the field that had it sees it leave,
// the window is deactivated) and gives it back when it closes, as a box of
// this service does. The test main installs it once.
void scriptedBoxesTakeTheFocus();

// The file dialog of a request: Qt's own dialog (never the desktop's), its
// words in Portuguese, dates as "dd/mm/yyyy hh:mm", the request's filter
// entry shown first and its default suffix.
std::unique_ptr<QFileDialog> CriaDialogoArquivo(const msg::FileRequest& request, QWidget* parent = nullptr);

// Qt's own file dialogs (the print dialog's file chooser, which the program
// does not build) write their dates as the program's do, whatever the
// machine's locale; once per application.
void InstalaDatasDosDialogosDoQt();

// Installs the Widgets message service for the rest of the run (program
// start), with the dates of Qt's own file dialogs.
void installWidgetMessages();

} // namespace ui
