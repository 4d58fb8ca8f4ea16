/*
 * Message service for tests: constructing one installs it and destroying it reinstalls the service
 * that was there before, so scripts nest like scopes. Each box is recorded and then takes its
 * answer from the matching queue; an OK-only box needs none, while a question, file or folder
 * dialog that finds its queue empty is reported through fail() and gets its default answer or an
 * empty path. The failure handler and the Stage live in function statics shared by every script,
 * and each box brackets its work with the Stage's opened() and closed().
 */
#include "platform/messages/ScriptedMessages.h"

#include <QtDebug>

#include <utility>

namespace msg {

namespace {

// Shared by every ScriptedMessages; while empty, fail() only logs a warning.
std::function<void(const QString&)>& failureHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

ScriptedMessages::Stage*& installedStage() {
    static ScriptedMessages::Stage* stage = nullptr;
    return stage;
}

// A box of the script, open for its scope.
class ScriptedBoxOpen {
public:
    // The Stage is captured here, so closed() reaches the same Stage that saw opened() even if
    // setStage runs in between.
    ScriptedBoxOpen() : stage_(installedStage()) {
        if (stage_)
            stage_->opened();
    }
    ~ScriptedBoxOpen() {
        if (stage_)
            stage_->closed();
    }
    ScriptedBoxOpen(const ScriptedBoxOpen&) = delete;
    ScriptedBoxOpen& operator=(const ScriptedBoxOpen&) = delete;

private:
    ScriptedMessages::Stage* stage_;
};

} // namespace

ScriptedMessages::Stage* ScriptedMessages::setStage(Stage* stage) {
    // Hands back the previous Stage so a test can put it back.
    return std::exchange(installedStage(), stage);
}

// install runs in the member initialiser; the destructor restores previous_, so scripts must end
// in reverse order of creation or an older service is put back over a newer one.
ScriptedMessages::ScriptedMessages() : previous_(install(this)) {}

ScriptedMessages::~ScriptedMessages() {
    install(previous_);
}

void ScriptedMessages::expect(Answer answer) {
    answers_.enqueue(answer);
}

void ScriptedMessages::expectFile(const QString& path) {
    files_.enqueue(path);
}

void ScriptedMessages::expectFolder(const QString& path) {
    folders_.enqueue(path);
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        out.append(s.text);
    return out;
}

QString ScriptedMessages::lastText() const {
    return shown_.isEmpty() ? QString() : shown_.last().text;
}

// OK-only boxes are counted as well as questions.
int ScriptedMessages::count(Kind kind) const {
    int n = 0;
    for (const Shown& s : shown_)
        n += s.kind == kind ? 1 : 0;
    return n;
}

// Leaves the installed service, the failure handler and the Stage as they are.
void ScriptedMessages::clear() {
    answers_.clear();
    files_.clear();
    folders_.clear();
    shown_.clear();
    fileRequests_.clear();
    unexpected_.clear();
}

std::function<void(const QString&)>
ScriptedMessages::setFailureHandler(std::function<void(const QString&)> handler) {
    return std::exchange(failureHandler(), std::move(handler));
}

void ScriptedMessages::fail(const QString& what) {
    // The entry is kept even when a handler is set, so unexpected() lists it either way.
    unexpected_.append(what);
    if (failureHandler())
        failureHandler()(what);
    else
        qWarning().noquote() << "Unexpected question:" << what;
}

Answer ScriptedMessages::show(Kind kind, const QString& title, const QString& text, Buttons buttons,
                              Answer defaultAnswer) {
    // Lives to the end of the function, so the Stage's closed() runs after the answer is chosen.
    const ScriptedBoxOpen box;
    shown_.append({kind, title, text, buttons, defaultAnswer});
    // An OK-only box never takes a queued answer, so each expect() is matched to the next real
    // question.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (answers_.isEmpty()) {
        fail(text);
        // Falls back to the caller's default, as the stderr service does.
        return defaultAnswer;
    }
    return answers_.dequeue();
}

QString ScriptedMessages::chooseFile(const FileRequest& request) {
    const ScriptedBoxOpen box;
    // Recorded before the queue is checked, so an unanswered dialog still appears in
    // fileRequests().
    fileRequests_.append(request);
    if (files_.isEmpty()) {
        fail(QStringLiteral("file dialog: ") + request.title);
        return {};
    }
    return files_.dequeue();
}

// The initial folder is ignored, and unlike chooseFile, folder requests are not recorded.
QString ScriptedMessages::chooseFolder(const QString& title, const QString&) {
    const ScriptedBoxOpen box;
    if (folders_.isEmpty()) {
        fail(QStringLiteral("folder dialog: ") + title);
        return {};
    }
    return folders_.dequeue();
}

} // namespace msg
