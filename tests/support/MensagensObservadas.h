#pragma once

// The scripted message service with a look at the screen while a box is
// open: `aoMostrar` runs at every box, before its answer, so a test sees what
// stands under the box (a window greyed, a card filled) as the operator does.
// Installed while it lives, over the fixture's own.

#include "platform/messages/ScriptedMessages.h"

#include <functional>

namespace testsupport {

class MensagensObservadas : public msg::ScriptedMessages {
public:
    std::function<void(const QString& texto)> aoMostrar;

    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer defaultAnswer) override {
        if (aoMostrar)
            aoMostrar(text);
        return ScriptedMessages::show(kind, title, text, buttons, defaultAnswer);
    }
};

} // namespace testsupport
