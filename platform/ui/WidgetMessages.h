#pragma once

#include "platform/messages/Messages.h"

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

// Installs the Widgets message service for the rest of the run (program start).
void installWidgetMessages();

} // namespace ui
