#include "platform/messages/ScriptedMessages.h"

#include <gtest/gtest.h>

using namespace msg;

TEST(Messages, DefaultServiceTakesTheDefaultAnswer) {
    EXPECT_TRUE(askYesNo("Confirma?", {}, Answer::Yes));
    EXPECT_FALSE(confirm("Confirma?", {}, Answer::No));
    EXPECT_FALSE(askOkCancel("Continua?", {}, Answer::Cancel));
    EXPECT_TRUE(service().chooseFile({}).isEmpty());
}

TEST(Messages, ScriptAnswersInOrderAndRecordsTexts) {
    MessageService* before = &service();
    {
        ScriptedMessages script;
        EXPECT_EQ(&service(), &script);
        script.expect(Answer::No);
        script.expect(Answer::Yes);
        script.expect(Answer::Cancel);
        script.expectFile("/tmp/a.txt");
        information("Registro gravado!");
        EXPECT_FALSE(askYesNo("Exclui?"));
        EXPECT_TRUE(confirm("Grava?", "Título"));
        EXPECT_FALSE(askYesCancel("Continua?"));
        error("Falhou");
        EXPECT_EQ(service().chooseFile({"Abrir", "/tmp", "", "Texto (*.txt)", false}), "/tmp/a.txt");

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
        EXPECT_EQ(script.pendingAnswers(), 0);
        script.clear();
        EXPECT_EQ(script.count(), 0);
    }
    EXPECT_EQ(&service(), before);
}

TEST(Messages, UnansweredQuestionIsReportedAndGetsItsDefault) {
    ScriptedMessages script;
    QStringList failures;
    auto previous = ScriptedMessages::setFailureHandler([&](const QString& what) { failures.append(what); });
    EXPECT_FALSE(askYesNo("Sem resposta?", {}, Answer::No));
    EXPECT_TRUE(service().chooseFolder("Pasta", "/tmp").isEmpty());
    ScriptedMessages::setFailureHandler(previous);
    EXPECT_EQ(script.unexpected().size(), 2);
    EXPECT_EQ(script.unexpected().first(), "Sem resposta?");
    EXPECT_EQ(failures, script.unexpected());
}
