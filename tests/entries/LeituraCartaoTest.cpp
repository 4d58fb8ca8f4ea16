// The card's dates are read once, where they are typed: blank, a date, or
// something that is no date, which the save refuses in its turn.
#include "entries/GravacaoLancamento.h"
#include "tests/entries/LancamentosFixture.h"

#include "core/Contexto.h"
#include "core/Periodo.h"

using namespace entriestest;

TEST(LeituraCartao, LeDataDoCartao) {
    struct Caso {
        const char* texto;
        bool preenchida;
        QDate data;
    };
    const Caso casos[] = {
        {"", false, {}},
        {"  /  /    ", false, {}},       // the bare mask
        {"__/__/____", false, {}},
        {"15/03/2024", true, QDate(2024, 3, 15)},
        {"15/03/24__", true, QDate(2024, 3, 15)}, // two-digit year in the mask
        {"31/02/2024", true, {}},                 // typed, no date
        {"99/99/2024", true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const DataDoCartao d = LeDataDoCartao(c.texto);
        EXPECT_EQ(d.preenchida, c.preenchida);
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.ilegivelDigitada(), c.preenchida && !c.data.isValid());
    }
    // A date handed over directly is a typed date.
    const DataDoCartao direta = QDate(2024, 3, 15);
    EXPECT_TRUE(direta.preenchida && direta.valida());
    EXPECT_FALSE(DataDoCartao(QDate()).preenchida);
}

// The working period's check of a date already read gives the same answers as
// the one of the typed text.
TEST(LeituraCartao, PeriodoDaDataLida) {
    MesPeriodo = "03";
    AnoPeriodo = "24";
    for (const char* texto : {"15/03/2024", "01/04/2024", "15/03/2023", "31/02/2024"})
        EXPECT_EQ(MotivoForaDoPeriodo(LeDataDoCartao(texto).data), MotivoForaDoPeriodo(QString(texto))) << texto;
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
        c.contraPartidas.last().data = LeDataDoCartao(texto);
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
