/*
 * Tests for the msg message functions and for ScriptedMessages, which installs itself as the
 * current service while it lives, answers questions from a queue filled by expect, and records
 * every box shown. Without a script, the installed service takes each call's default answer. The
 * tests cover answering in order, reporting questions that have no queued answer through a
 * replaceable failure handler, the default answer of deletion questions, and the once-only rule of
 * ActivationNotice.
 */
#include "platform/messages/ScriptedMessages.h"

#include <gtest/gtest.h>

using namespace msg;

TEST(Messages, DefaultServiceTakesTheDefaultAnswer) {
    // With no script, each call returns its default: Yes gives true, No and Cancel give false, and
    // a file choice gives an empty text.
    EXPECT_TRUE(askYesNo("Confirma?", {}, Answer::Yes));
    EXPECT_FALSE(confirm("Confirma?", {}, Answer::No));
    EXPECT_FALSE(askOkCancel("Continua?", {}, Answer::Cancel));
    EXPECT_TRUE(service().chooseFile({}).isEmpty());
}

TEST(Messages, ScriptAnswersInOrderAndRecordsTexts) {
    MessageService* before = &service();
    {
        ScriptedMessages script;
        // The constructor makes the script the current service, and its destructor restores the
        // previous one, as the check after the block shows.
        EXPECT_EQ(&service(), &script);
        script.expect(Answer::No);
        script.expect(Answer::Yes);
        script.expect(Answer::Cancel);
        script.expectFile("/tmp/a.txt");
        // Notices such as information and error take no queued answer, so the three answers go to
        // the three questions in order.
        information("Registro gravado!");
        EXPECT_FALSE(askYesNo("Exclui?"));
        EXPECT_TRUE(confirm("Grava?", "Título"));
        EXPECT_FALSE(askYesCancel("Continua?"));
        error("Falhou");
        EXPECT_EQ(service().chooseFile({"Abrir", "/tmp", "", "Texto (*.txt)", false}), "/tmp/a.txt");

        // Every box is recorded, notices included, so texts has five entries although only three
        // answers were used.
        EXPECT_EQ(script.texts(),
                  QStringList({"Registro gravado!", "Exclui?", "Grava?", "Continua?", "Falhou"}));
        EXPECT_EQ(script.count(), 5);
        EXPECT_EQ(script.count(Kind::Error), 1);
        EXPECT_EQ(script.lastText(), "Falhou");
        EXPECT_EQ(script.shown()[2].title, "Título");
        EXPECT_EQ(script.shown()[2].kind, Kind::Question);
        EXPECT_EQ(script.shown()[1].buttons, Buttons::YesNo);
        EXPECT_EQ(script.fileRequests().size(), 1);
        EXPECT_TRUE(script.unexpected().isEmpty());
        // All queued answers and the queued file were consumed.
        EXPECT_EQ(script.pendingAnswers(), 0);
        script.clear();
        EXPECT_EQ(script.count(), 0);
    }
    EXPECT_EQ(&service(), before);
}

TEST(Messages, UnansweredQuestionIsReportedAndGetsItsDefault) {
    ScriptedMessages script;
    QStringList failures;
    // The handler is swapped for one that collects failures, and the previous handler it returns
    // is put back afterward.
    auto previous = ScriptedMessages::setFailureHandler([&](const QString& what) { failures.append(what); });
    EXPECT_FALSE(askYesNo("Sem resposta?", {}, Answer::No));
    // A folder request with nothing queued is also reported and returns an empty text.
    EXPECT_TRUE(service().chooseFolder("Pasta", "/tmp").isEmpty());
    ScriptedMessages::setFailureHandler(previous);
    EXPECT_EQ(script.unexpected().size(), 2);
    EXPECT_EQ(script.unexpected().first(), "Sem resposta?");
    EXPECT_EQ(failures, script.unexpected());
}

// A question whose Yes deletes: Enter on the box keeps the data, whatever
// the buttons; the box keeps the look its window gives it.
TEST(Messages, DeletionQuestionDefaultsToTheAnswerThatKeeps) {
    struct Caso {
        Kind kind;
        Buttons buttons;
        Answer keeps;
    };
    for (const Caso& c : {Caso{Kind::Question, Buttons::YesNo, Answer::No},
                          Caso{Kind::Warning, Buttons::YesNo, Answer::No},
                          Caso{Kind::Warning, Buttons::YesCancel, Answer::Cancel}}) {
        ScriptedMessages script;
        script.expect(Answer::Yes);
        EXPECT_TRUE(askDeletion("Deseja realmente excluir?", c.kind, c.buttons));
        ASSERT_EQ(script.count(), 1);
        // The default answer is the one that keeps the data: No for YesNo, Cancel for YesCancel.
        EXPECT_EQ(script.shown()[0].defaultAnswer, c.keeps);
        EXPECT_EQ(script.shown()[0].kind, c.kind);
        EXPECT_EQ(script.shown()[0].buttons, c.buttons);
    }
    // Without a service installed, the default answer is taken: nothing goes.
    EXPECT_FALSE(askDeletion("Deseja realmente excluir?"));
    EXPECT_FALSE(askDeletion("Deseja realmente excluir?", Kind::Warning, Buttons::YesCancel));
}

// A box of an activation handler: closing it activates the window again,
// so the same text is shown once, until the handler clears it or has
// another text.
TEST(Messages, ActivationNoticeShowsATextOnceUntilCleared) {
    ScriptedMessages script;
    ActivationNotice notice;
    // The same text three times in a row is shown only once.
    for (int n = 0; n < 3; ++n)
        notice.show(Kind::Error, "Falhou");
    notice.show(Kind::Error, "Outra falha");
    notice.show(Kind::Error, "Outra falha");
    // clear forgets the last text, so the same text is shown again.
    notice.clear();
    notice.show(Kind::Error, "Outra falha");
    // Five calls with one clear in between give three shown boxes.
    EXPECT_EQ(script.texts(), (QStringList{"Falhou", "Outra falha", "Outra falha"}));
    EXPECT_EQ(script.count(Kind::Error), 3);
}
