// The card's dates are read once, where they are typed (the reading itself:
// tests/core/DataDigitadaTest.cpp); the checks take what was read.
#include "entries/GravacaoLancamento.h"
#include "tests/entries/LancamentosFixture.h"

#include "core/Contexto.h"
#include "core/Periodo.h"

using namespace entriestest;

// The working period's check of a date already read gives the same answers as
// the one of the typed text.
TEST(LeituraCartao, PeriodoDaDataLida) {
    MesPeriodo = "03";
    AnoPeriodo = "24";
    for (const char* texto : {"15/03/2024", "01/04/2024", "15/03/2023", "31/02/2024"})
        EXPECT_EQ(MotivoForaDoPeriodo(LeDataDigitada(texto).data), MotivoForaDoPeriodo(QString(texto))) << texto;
    MesPeriodo = "";
    AnoPeriodo = "";
    EXPECT_EQ(MotivoForaDoPeriodo(QDate()), "");
}

// A counter-entry row with a value and a date that cannot be read is refused
// at its row, as one with a value and no date; a row with nothing typed is
// left out of the sums.
TEST(LeituraCartao, LinhaSemDataLegivel) {
    EmpresaDeLancamentos e;
    for (const char* texto : {"45/03/2024", ""}) {
        SCOPED_TRACE(texto);
        CartaoLancamento c = cartao("100,00");
        c.contraPartidas << contraPartida("100,00");
        c.contraPartidas.last().data = LeDataDigitada(texto);
        const RespostaGravacao r = ServicoLancamentos(e.ambiente()).gravaNovo(c);
        EXPECT_EQ(r.mensagem, "A data do lançamento de contra-partida inválido.");
        EXPECT_EQ(r.linha, 0);
    }
    CartaoLancamento c = cartao("100,00");
    c.contraPartidas << LinhaContraPartida();
    c.contraPartidas.last().valor = R("5,00");
    c.contraPartidas.last().excluir = true;
    c.contraPartidas << contraPartida("100,00");
    EXPECT_FALSE(ServicoLancamentos::DiferencaDebitoCredito(c));
}
