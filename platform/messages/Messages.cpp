/*
 * Routes every message box, question and dialog to one installed MessageService, falling back to a
 * stderr writer that prints each text and returns the caller's default answer. The shorthands fix
 * the kind and buttons for each use and turn the returned Answer into a bool. install swaps the
 * pointer and hands back the old one so a caller can restore it. A process-wide counter records
 * pickers closed with nothing chosen, and ActivationNotice holds back repeats of one text until it
 * is cleared.
 */
#include "platform/messages/Messages.h"

#include <cstdio>

namespace msg {

namespace {

// Label printed in square brackets before each stderr text; the final return covers a value
// outside the enumerators.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Information:
        return "information";
    case Kind::Warning:
        return "warning";
    case Kind::Error:
        return "error";
    case Kind::Question:
        return "question";
    }
    return "";
}

// With no window to show them in, texts go to stderr and every question
// takes its default answer.
class StderrService : public MessageService {
public:
    Answer show(Kind kind, const QString& title, const QString& text, Buttons,
                Answer defaultAnswer) override {
        std::fprintf(stderr, "[%s] %s%s%s\n", kindName(kind), qPrintable(title), title.isEmpty() ? "" : ": ",
                     qPrintable(text));
        return defaultAnswer;
    }
    QString chooseFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// A function-local static, so the default exists on first use whatever the order of static
// initialisation.
StderrService& defaultService() {
    static StderrService s;
    return s;
}

// Not owned; null means the stderr default answers.
MessageService* installed = nullptr;

} // namespace

MessageService& service() {
    return installed ? *installed : defaultService();
}

MessageService* install(MessageService* s) {
    MessageService* previous = installed;
    installed = s;
    return previous;
}

namespace {
// Only ever grows: a caller compares its value before and after a check to tell whether a picker
// was escaped meanwhile.
int cancelledChoices = 0;
} // namespace

void noteChoiceCancelled() { ++cancelledChoices; }

int choicesCancelled() { return cancelledChoices; }

void information(const QString& text, const QString& title) {
    service().show(Kind::Information, title, text, Buttons::Ok, Answer::Ok);
}

void warning(const QString& text, const QString& title) {
    service().show(Kind::Warning, title, text, Buttons::Ok, Answer::Ok);
}

void error(const QString& text, const QString& title) {
    service().show(Kind::Error, title, text, Buttons::Ok, Answer::Ok);
}

bool askYesNo(const QString& text, const QString& title, Answer defaultAnswer) {
    // askYesNo and askYesCancel take the Warning look, confirm and askOkCancel the Question look;
    // any answer but Yes gives false, so the stderr default with a No default returns false.
    return service().show(Kind::Warning, title, text, Buttons::YesNo, defaultAnswer) == Answer::Yes;
}

bool confirm(const QString& text, const QString& title, Answer defaultAnswer) {
    return service().show(Kind::Question, title, text, Buttons::YesNo, defaultAnswer) == Answer::Yes;
}

bool askYesCancel(const QString& text, const QString& title, Answer defaultAnswer) {
    return service().show(Kind::Warning, title, text, Buttons::YesCancel, defaultAnswer) == Answer::Yes;
}

bool askOkCancel(const QString& text, const QString& title, Answer defaultAnswer) {
    // Only Ok counts as true here; a Yes from the service gives false.
    return service().show(Kind::Question, title, text, Buttons::OkCancel, defaultAnswer) == Answer::Ok;
}

void ActivationNotice::show(Kind kind, const QString& text) {
    // Skips a second show of the same text; a different text, or clear(), lets the next one
    // through.
    if (shown_ && last_ == text)
        return;
    shown_ = true;
    last_ = text;
    service().show(kind, {}, text, Buttons::Ok, Answer::Ok);
}

bool askDeletion(const QString& text, Kind kind, Buttons buttons, const QString& title) {
    // The default is the answer that keeps the rows: No on a Yes/No box, Cancel on any other
    // buttons, so with the stderr default askDeletion always returns false.
    const Answer keeps = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    return service().show(kind, title, text, buttons, keeps) == Answer::Yes;
}

} // namespace msg
