/*
 * Tests for processo::executa and for sistema. executa runs a program with arguments, a time
 * limit, an optional working folder, an output limit and a callback that may stop the run, and
 * reports how the run ended in Resultado::fim. Only Fim::Terminou with code zero counts as
 * success. For sistema, instala swaps the service that atual returns.
 */
#include "platform/os/Processo.h"
#include "platform/os/Sistema.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Processo, OnlyARunThatEndsWithZeroIsASuccess) {
    processo::Resultado r = processo::executa("/usr/bin/true", {}, 10s);
    EXPECT_EQ(r.fim, processo::Fim::Terminou);
    EXPECT_TRUE(r.sucesso());

    r = processo::executa("/usr/bin/false", {}, 10s);
    EXPECT_EQ(r.fim, processo::Fim::Terminou);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_FALSE(r.sucesso());

    r = processo::executa("/nao/existe/programa", {}, 10s);
    // A program that cannot be started ends as NaoIniciou, not with a nonzero exit code.
    EXPECT_EQ(r.fim, processo::Fim::NaoIniciou);
    EXPECT_FALSE(r.sucesso());
}

TEST(Processo, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    const processo::Resultado r = processo::executa("/usr/bin/printf", {"%s|", "a b", "$(echo x)", "*"}, 10s);
    ASSERT_TRUE(r.sucesso());
    // Each argument arrives unchanged, with no word splitting, substitution or globbing.
    EXPECT_EQ(r.saida, "a b|$(echo x)|*|");
}

TEST(Processo, TheTimeLimitKillsTheProgram) {
    const auto inicio = std::chrono::steady_clock::now();
    const processo::Resultado r = processo::executa("/usr/bin/sleep", {"20"}, 200ms);
    EXPECT_EQ(r.fim, processo::Fim::Excedeu);
    EXPECT_FALSE(r.sucesso());
    // The elapsed-time check shows the run ended near the 200 ms limit, not after the full 20
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
}

TEST(Processo, TheCallerCanStopTheProgram) {
    const auto inicio = std::chrono::steady_clock::now();
    int perguntas = 0;
    const processo::Resultado r =
        processo::executa("/usr/bin/sleep", {"20"}, 60s, {}, processo::LimiteSaidaPadrao, {},
                          [&perguntas] { return ++perguntas < 3; });
    EXPECT_EQ(r.fim, processo::Fim::Cancelado);
    EXPECT_FALSE(r.sucesso());
    // The run stops at the first false answer, so the callback was asked exactly three times.
    EXPECT_EQ(perguntas, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
}

TEST(Processo, AProgramKilledByASignalHasCrashed) {
    const processo::Resultado r = processo::executa("/usr/bin/sh", {"-c", "kill -9 $$"}, 10s);
    // The shell kills itself with signal 9, so the run ends as Caiu.
    EXPECT_EQ(r.fim, processo::Fim::Caiu);
    EXPECT_FALSE(r.sucesso());
}

TEST(Processo, ALongOutputKeepsItsEndAndSaysItWasCut) {
    const QStringList args{"-c", "for i in $(seq 1 3000); do echo linha$i; done"};
    processo::Resultado r = processo::executa("/usr/bin/sh", args, 10s, {}, 100);
    ASSERT_TRUE(r.sucesso());
    EXPECT_TRUE(r.saidaCortada);
    // The output limit keeps the last 100 bytes, so the end of the output survives and
    // saidaCortada is set.
    EXPECT_EQ(r.saida.size(), 100);
    EXPECT_TRUE(r.saida.endsWith("linha3000\n"));

    r = processo::executa("/usr/bin/sh", args, 10s, {}, 1024 * 1024);
    EXPECT_FALSE(r.saidaCortada);
    EXPECT_TRUE(r.saida.startsWith("linha1\n"));
}

TEST(Processo, WorkingFolder) {
    const processo::Resultado r = processo::executa("/usr/bin/pwd", {}, 10s, "/usr");
    EXPECT_EQ(r.saida.trimmed(), "/usr");
}

class SistemaFalso : public sistema::Sistema {
public:
    QStringList pedidos;
    bool reinicia() override {
        pedidos << "reboot";
        return true;
    }
    bool desliga() override {
        pedidos << "poweroff";
        return true;
    }
};

TEST(Sistema, AFakeTakesThePlaceOfTheMachine) {
    SistemaFalso falso;
    // instala returns the service it replaced, and the test puts that one back at the end.
    sistema::Sistema* anterior = sistema::instala(&falso);
    EXPECT_TRUE(sistema::atual().desliga());
    EXPECT_TRUE(sistema::atual().reinicia());
    EXPECT_EQ(falso.pedidos, QStringList({"poweroff", "reboot"}));
    sistema::instala(anterior);
    EXPECT_NE(&sistema::atual(), &falso);
}

} // namespace
