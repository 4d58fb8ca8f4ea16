#pragma once

#include "platform/messages/Messages.h"

#include <memory>

class QFileDialog;
class QWidget;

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
