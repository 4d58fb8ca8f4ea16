#pragma once

#include "platform/messages/Messages.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace msg {

// The message service of the tests: answers questions from a script and
// records every text shown. Installed while it lives (the service before it
// comes back when it is destroyed).
//
//   msg::ScriptedMessages script;
//   script.expect(msg::Answer::Yes);     // the next question gets "Sim"
//   ... run the code ...
//   EXPECT_EQ(script.lastText(), "Registro gravado!");
//   EXPECT_TRUE(script.unexpected().isEmpty());
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        Kind kind;
        QString title;
        QString text;
        Buttons buttons;
        Answer defaultAnswer = Answer::Ok; // what Enter on the box answers
    };

    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Answers for the next questions (boxes with more than an OK button), in order.
    void expect(Answer answer);
    // Answers for the next file dialogs: the full path chosen, empty for Cancel.
    void expectFile(const QString& path);
    // Answers for the next folder dialogs: the folder chosen, empty for Cancel.
    void expectFolder(const QString& path);

    // Every box shown, in order (questions included).
    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QString lastText() const;
    int count() const { return int(shown_.size()); }
    int count(Kind kind) const;
    // File dialogs opened, in order.
    const QList<FileRequest>& fileRequests() const { return fileRequests_; }
    // Questions and dialogs that found no answer in the script (each got its
    // default answer, or Cancel); a test expects this to stay empty.
    const QStringList& unexpected() const { return unexpected_; }
    // Answers queued and not used yet.
    int pendingAnswers() const { return int(answers_.size() + files_.size() + folders_.size()); }
    // Forgets what was shown, the unexpected list and the answers still queued.
    void clear();

    // Called on every unexpected question with a description of it; the
    // test main sets it once to turn these into test failures. Without one, a
    // warning. Returns the handler it replaces.
    static std::function<void(const QString&)> setFailureHandler(std::function<void(const QString&)> handler);

    // What a box does on the screen besides its text, for every box and
    // dialog of the script: opened() as it opens, closed() once it has closed.
    // The window tests install one that takes the focus and gives it back as
    // a real box does (ui::scriptedBoxesTakeTheFocus), so they see the focus
    // where an operator sees it.
    class Stage {
    public:
        virtual ~Stage() = default;
        virtual void opened() = 0;
        virtual void closed() = 0;
    };
    // Installs `stage` (not owned; nullptr: none) for every script; returns
    // the one it replaces.
    static Stage* setStage(Stage* stage);

    Answer show(Kind kind, const QString& title, const QString& text, Buttons buttons,
                Answer defaultAnswer) override;
    QString chooseFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;

private:
    void fail(const QString& what);

    MessageService* previous_ = nullptr;
    QQueue<Answer> answers_;
    QQueue<QString> files_;
    QQueue<QString> folders_;
    QList<Shown> shown_;
    QList<FileRequest> fileRequests_;
    QStringList unexpected_;
};

} // namespace msg
