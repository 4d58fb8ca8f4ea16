// The books' operations that write many rows in one write unit, at a
// working company's size (100,000 entries written through the bulk path):
// the recalculation of the running totals, a year-end closing and its
// cancellation, and a batch's closing into the journal.

#include "entries/Encerramento.h"
#include "entries/Totais.h"
#include "tests/entries/LotesFixture.h"
#include "tests/support/ConsultaSupport.h"
#include "tests/support/TabelaGrande.h"

using namespace entriestest;

namespace {

constexpr int Linhas = 100000;

// Row i: 1,00 plus i cents, dated over 2024. Even rows take revenue into
// cash (1.1.01 against 3.1.01 or 3.1.02), odd rows pay an expense from the
// bank (4.1.01 or 4.1.02 against 1.1.02); every fifth row is in batch
// 001/2024 (`lote`, when given).
void preenche(const QString& pasta, const QString& tabela, int primeiro, const QString& lote = {}) {
    testsupport::fillInBulk(pasta, tabela, Linhas, [&](db::Dataset& r, int i) {
        const bool receita = i % 2 == 0;
        r.field("NUM_LCT").setInteger(primeiro + i);
        r.field("DAT_LCT").setDate(QDate(2024, 1, 1).addDays(i % 366));
        r.field("VAL_LCT").setMoney(Money::fromUnits(10000 + qint64(i) * 100));
        r.field("CFD_LCT").setString(receita ? "1.1.01" : i % 4 == 1 ? "4.1.01" : "4.1.02");
        r.field("CFC_LCT").setString(receita ? (i % 4 == 0 ? "3.1.01" : "3.1.02") : "1.1.02");
        r.field("PLA_LCT").setInteger(1);
        if (!lote.isEmpty() && i % 5 == 0)
            r.field("LOT_LCT").setString(lote);
    });
}

// The sum of every row's amount: 100,000 × 1,00 + 0,01 × (0 + ... + 99,999).
Money somaDasLinhas() {
    return Money::fromUnits(qint64(Linhas) * 10000 + qint64(100) * Linhas * (Linhas - 1) / 2);
}

Money soma(const QString& pasta, const QString& sql) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(sql);
    q.open();
    return q.field(0).asMoney();
}

// Debits minus credits of a fiscal account over the journal.
Money saldo(const QString& pasta, const QString& conta) {
    return soma(pasta, "SELECT SUM(VAL_LCT) FROM TbLct WHERE CFD_LCT = '" + conta + "'") -
           soma(pasta, "SELECT SUM(VAL_LCT) FROM TbLct WHERE CFC_LCT = '" + conta + "'");
}

QString totais(const EmpresaDeLancamentos& e) {
    return e.tbtot().join(' ');
}

// The company's totals row against the journal's own sum (every row has
// both sides), read by SQL: a recount through the entries' records would
// take longer than the operation tested.
void totalDaEmpresaIgualAoDiario(const EmpresaDeLancamentos& e) {
    const Money diario = soma(e.empresa, "SELECT SUM(VAL_LCT) FROM TbLct");
    EXPECT_EQ(e.totais().debito, diario);
    EXPECT_EQ(e.totais().credito, diario);
}

TEST(Tamanho, TheRecalculationOf100000EntriesEqualsTheirSums) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    preenche(e.empresa, "TbLct", 1, "001/2024");
    testsupport::executaSql(e.empresa, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (NULL, 1, 2)");
    ASSERT_EQ(RecalculaTotais(e.empresa), QStringList());
    const Money todas = somaDasLinhas();
    const Money doLote = soma(e.empresa, "SELECT SUM(VAL_LCT) FROM TbLct WHERE LOT_LCT = '001/2024'");
    EXPECT_EQ(totais(e), "=" + todas.format() + "/" + todas.format() + " 001/2024=" + doLote.format() + "/" +
                             doLote.format());
}

TEST(Tamanho, AYearEndClosingOf100000EntriesAndItsCancellation) {
    EmpresaDeLancamentos e;
    criaTabela(e.empresa, "TbEnc", "TbEnc");
    int reduzido = 401;
    for (const char* c : {"3", "3.1.02", "4", "4.1.01", "4.1.02", "2.3.01", "2.3.02"})
        e.conta(QString::fromLatin1(c), ++reduzido, 0);
    preenche(e.empresa, "TbLct", 1);
    ASSERT_EQ(RecalculaTotais(e.empresa), QStringList());
    const QString antes = totais(e);
    const Money receitas = -(saldo(e.empresa, "3.1.01") + saldo(e.empresa, "3.1.02"));
    const Money despesas = saldo(e.empresa, "4.1.01") + saldo(e.empresa, "4.1.02");

    AmbienteEncerramento a;
    a.pastaEmpresa = a.pastaCentral = e.empresa;
    a.configuracao = ConfiguracaoEmpresa::novaEmpresa().codifica();
    ServicoEncerramento s(a);
    CartaoEncerramento c;
    c.inicio = QDate(2024, 1, 1);
    c.fim = c.dataLancamentos = QDate(2024, 12, 31);
    c.contaLucro = "2.3.01";
    c.reduzidoLucro = 407;
    c.contaPrejuizo = "2.3.02";
    c.reduzidoPrejuizo = 408;
    c.grupos = QStringList{"3", "4"};
    const RespostaEncerramento r = s.encerra(c);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    for (const char* conta : {"3.1.01", "3.1.02", "4.1.01", "4.1.02"})
        EXPECT_TRUE(saldo(e.empresa, conta).isZero()) << conta;
    EXPECT_EQ(saldo(e.empresa, "2.3.01"), -receitas); // group 3's profit, credited
    EXPECT_EQ(saldo(e.empresa, "2.3.02"), despesas);  // group 4's loss, debited
    totalDaEmpresaIgualAoDiario(e);

    for (qint64 n : r.encerramentos)
        ASSERT_TRUE(s.CancelaEncerramento(n).gravado());
    EXPECT_EQ(totais(e), antes);
    EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT COUNT(*) FROM TbLct").toInt(), Linhas);
    EXPECT_TRUE(saldo(e.empresa, "2.3.01").isZero());
}

TEST(Tamanho, ABatchOf100000EntriesClosesIntoTheJournal) {
    EmpresaDeLotes e;
    msg::ScriptedMessages mensagens;
    e.lote("001/2024", QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_TRUE(ServicoLotes(e.ambienteLotes()).seleciona("001/2024").ok);
    preenche(e.empresa, "TbLcl0012024", 1);
    // The journal held as many entries, deleted since: the batch's rows go
    // into the pages they freed.
    preenche(e.empresa, "TbLct", 1);
    testsupport::executaSql(e.empresa, "DELETE FROM TbLct WHERE NUM_LCT > 10");
    ASSERT_EQ(RecalculaTotais(e.empresa), QStringList());
    const TotaisDaLinha doLote = e.totais("001/2024");

    ServicoLotes s(e.ambienteLotes("001/2024"));
    const ResultadoEncerramento r = s.encerra("001/2024");
    ASSERT_TRUE(r.resposta.ok) << r.resposta.mensagem.toStdString();
    EXPECT_EQ(r.linhasMovidas, Linhas);
    EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT COUNT(*) || ' ' || MAX(NUM_LCT) FROM TbLct WHERE "
                                               "LOT_LCT = '001/2024'")
                  .toString(),
              QString("%1 %2").arg(Linhas).arg(Linhas + 10));
    EXPECT_EQ(r.debito, somaDasLinhas());
    EXPECT_EQ(e.status("001/2024"), "E");
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    totalDaEmpresaIgualAoDiario(e);
    EXPECT_EQ(e.totais("001/2024").debito, doLote.debito);
    EXPECT_EQ(e.totais("001/2024").credito, doLote.credito);
}

} // namespace
