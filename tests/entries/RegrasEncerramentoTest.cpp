#include "entries/RegrasEncerramento.h"

#include <gtest/gtest.h>

namespace {

using C = CampoEncerramento;

const QString kIntervalo =
    QStringLiteral("Erro no intervalo de datas.\r\nA segunda data não pode ser menor que a "
                   "primeira.");
const QString kDepoisDoFim =
    QStringLiteral("Erro na data do encerramento.\r\nA data do encerramento não pode ser "
                   "maior que a data final do período!");
const QString kAntesDoInicio =
    QStringLiteral("Erro na data do encerramento.\r\nA data do encerramento não pode "
                   "ser menor que a data inicial do período!");

QDate d(int dia, int mes, int ano = 2024) {
    return QDate(ano, mes, dia);
}

} // namespace

TEST(RegrasEncerramento, ProposedPeriodIsTheCalendarYear) {
    const PeriodoEncerramento p = PeriodoPadraoEncerramento(2031);
    EXPECT_EQ(p.inicio, d(1, 1, 2031));
    EXPECT_EQ(p.fim, d(31, 12, 2031));
    EXPECT_EQ(p.dataLancamentos, d(31, 12, 2031));
}

// Leaving a date field with Enter: each field checks only its own relation,
// and a date of another field that is not a date takes no part.
TEST(RegrasEncerramento, DateFieldExits) {
    const struct {
        C campo;
        QDate inicio, fim, data;
        QString esperado;
    } casos[] = {
        {C::Inicio, d(1, 7), d(30, 6), d(30, 6), {}}, // the first date is never compared
        {C::Fim, d(1, 7), d(30, 6), d(30, 6), kIntervalo},
        {C::Fim, d(1, 7), d(1, 7), d(1, 7), {}},
        {C::Fim, QDate(), d(30, 6), d(30, 6), {}},
        {C::Fim, d(1, 1), d(31, 12), d(1, 1, 2030), {}}, // the entries' date is its own field's check
        {C::DataLancamentos, d(1, 1), d(31, 12), d(31, 12), {}},
        {C::DataLancamentos, d(1, 1), d(31, 12), d(1, 1), {}},
        {C::DataLancamentos, d(1, 1), d(31, 12), d(1, 1, 2025), kDepoisDoFim},
        {C::DataLancamentos, d(1, 1), d(31, 12), d(31, 12, 2023), kAntesDoInicio},
        {C::DataLancamentos, QDate(), d(31, 12), d(31, 12, 2023), {}},
        {C::DataLancamentos, d(1, 1), QDate(), d(1, 1, 2025), {}},
        // Beyond the end comes first when the period itself is upside down.
        {C::DataLancamentos, d(1, 12), d(1, 6), d(1, 9), kDepoisDoFim},
    };
    for (const auto& c : casos)
        EXPECT_EQ(VerificaSaidaDataEncerramento(c.campo, c.inicio, c.fim, c.data), c.esperado)
            << int(c.campo) << ' ' << c.inicio.toString().toStdString() << ' '
            << c.fim.toString().toStdString() << ' ' << c.data.toString().toStdString();
}

TEST(RegrasEncerramento, AccountFieldsRequireAnAccount) {
    EXPECT_EQ(RecusaContaEncerramento(C::ContaLucro, "  "),
              "Informe a conta de lucro acumulado que devem ser gerados os lançamentos de encerramento!");
    EXPECT_EQ(RecusaContaEncerramento(C::ContaPrejuizo, {}),
              "Informe a conta de prejuízo acumulado que devem ser gerados os lançamentos de encerramento!");
    EXPECT_EQ(RecusaContaEncerramento(C::ContaUnica, {}),
              "Informe a conta de encerramento que devem ser gerados os lançamentos de encerramento!");
    for (C campo : {C::ContaLucro, C::ContaPrejuizo, C::ContaUnica})
        EXPECT_EQ(RecusaContaEncerramento(campo, "2.3.01"), QString());
    EXPECT_EQ(RecusaContaEncerramento(C::Inicio, {}), QString());
}

// The groups are the chart's first-level accounts outside the balance
// sheet; a row names one by its code or by its first level alone.
TEST(RegrasEncerramento, GroupsAndTheTypedGroup) {
    const QStringList plano{"1", "1.1", "1.1.01", "2 ", "3", "3.1.01", "4", "4.1", "5", "7"};
    const QStringList grupos = GruposEncerraveis(plano);
    EXPECT_EQ(grupos, (QStringList{"3", "4", "5", "7"}));
    EXPECT_TRUE(GruposEncerraveis({"1", "2", "1.1.01"}).isEmpty());

    const struct {
        const char* digitado;
        const char* esperado;
    } casos[] = {{"3", "3"}, {" 4 ", "4"}, {"7", "7"}, {"1", ""}, {"3.1.01", ""}, {"9", ""}, {"", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(GrupoDigitado(c.digitado, grupos), QString::fromLatin1(c.esperado)) << c.digitado;

    const QStringList comZeros{"3.0.00.000", "4.0.00.000"};
    EXPECT_EQ(GruposEncerraveis(comZeros), comZeros);
    EXPECT_EQ(GrupoDigitado("4", comZeros), "4.0.00.000");
    EXPECT_EQ(GrupoDigitado("3.0.00.000", comZeros), "3.0.00.000");
}

TEST(RegrasEncerramento, GroupInAnotherRow) {
    const QStringList linhas{"3", " 4 ", ""};
    EXPECT_TRUE(GrupoEmOutraLinha(linhas, 2, "4"));
    EXPECT_FALSE(GrupoEmOutraLinha(linhas, 1, "4")); // its own row
    EXPECT_FALSE(GrupoEmOutraLinha(linhas, 0, "5"));
}

// What each key does in the groups grid: a filled row is resolved first; an
// empty row goes away, or ends the grid and runs Ok when it is the last.
TEST(RegrasEncerramento, GroupsGridKeys) {
    using T = TeclaGrupos;
    using P = PassoGrupos;
    const struct {
        T tecla;
        bool vazia;
        int linha, linhas;
        P passo;
    } casos[] = {
        {T::Acima, false, 0, 1, P::ResolveESobe},
        {T::Acima, true, 0, 1, P::VoltaAoHistorico},
        {T::Acima, true, 2, 3, P::RemoveUltima},
        {T::Abaixo, false, 1, 2, P::ResolveEDesce},
        {T::Abaixo, true, 0, 1, P::Nada},
        {T::Abaixo, true, 1, 2, P::RemoveUltima},
        {T::Avanca, false, 0, 1, P::ResolveEDesce},
        {T::Avanca, true, 0, 2, P::AvisaInvalido},
        {T::Avanca, true, 1, 2, P::EsvaziaEConfirma},
        {T::Avanca, true, 0, 1, P::EsvaziaEConfirma},
        {T::Confirma, false, 0, 3, P::Confirma},
        {T::Confirma, true, 0, 3, P::Confirma},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PassoDaGradeDeGrupos(c.tecla, c.vazia, c.linha, c.linhas), c.passo)
            << int(c.tecla) << ' ' << c.vazia << ' ' << c.linha << '/' << c.linhas;
}

// A variable history is stored with every line ended by CR LF and comes
// back as the memo showed it.
TEST(RegrasEncerramento, VariableHistoryRoundTrip) {
    EXPECT_EQ(HistoricoVariavelDoMemo({}), QString());
    EXPECT_EQ(HistoricoVariavelDoMemo("LUCRO"), "LUCRO\r\n");
    EXPECT_EQ(HistoricoVariavelDoMemo("A\nB"), "A\r\nB\r\n");
    EXPECT_EQ(HistoricoVariavelDoMemo("A\n"), "A\r\n\r\n");
    for (const char* memo : {"", "LUCRO", "A\nB", "A\n\nC"})
        EXPECT_EQ(MemoDoHistoricoVariavel(HistoricoVariavelDoMemo(memo)), QString::fromUtf8(memo)) << memo;
    EXPECT_EQ(MemoDoHistoricoVariavel("X\r\nY"), "X\nY");
}
