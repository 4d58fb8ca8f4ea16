/*
 * Checks the journal row on its own and against the database. A valid row from valido is broken
 * one rule at a time and must report just that rule's name. A row written through the shared
 * column list and parameters must read back field for field. Origin codes map to a system by their
 * leading letters, and the chart is taken from one configuration position. The next entry number,
 * taken inside a write unit, must stand above both entry numbers and links.
 */
#include "entries/Lancamento.h"
#include "entries/Numeracao.h"
#include "tests/entries/LancamentosFixture.h"

#include "platform/db/WriteUnit.h"

using namespace entriestest;

namespace {

// The smallest row passing every invariant: a number, a date, a fiscal debit account, a value and
// chart 1.
Lancamento valido() {
    Lancamento l;
    l.numero = 5;
    l.data = QDate(2024, 3, 15);
    l.contaFiscalDebito = "1.1.01";
    l.valor = R("10,00");
    l.plano = 1;
    return l;
}

} // namespace

// Each rule a writer keeps, broken one at a time.
TEST(Lancamento, InvariantsNameTheRuleBroken) {
    // Each case breaks one field, and the list must hold only that rule's name, so no two rules
    // fire together.
    struct Case {
        const char* regra;
        std::function<void(Lancamento&)> quebra;
    } cases[] = {
        {"número", [](Lancamento& l) { l.numero = 0; }},
        {"data", [](Lancamento& l) { l.data = QDate(); }},
        {"vínculo", [](Lancamento& l) { l.vinculo = l.numero; }},
        {"contas", [](Lancamento& l) { l.contaFiscalDebito.clear(); }},
        {"contas fiscais iguais", [](Lancamento& l) { l.contaFiscalCredito = "1.1.01"; }},
        {"plano", [](Lancamento& l) { l.plano = 3; }},
        {"lote", [](Lancamento& l) { l.lote = "1/2024"; }},
        {"encerramento", [](Lancamento& l) { l.encerramento = 2; }},
        {"origem", [](Lancamento& l) { l.origem = "XYZ"; }},
        {"reduzido crédito", [](Lancamento& l) { l.reduzidoCredito = 201; }},
        {"vencimento/pagamento", [](Lancamento& l) { l.pagamento = QDate(2024, 3, 14); }},
    };
    EXPECT_TRUE(InvariantesQuebradas(valido()).isEmpty());
    for (const auto& c : cases) {
        Lancamento l = valido();
        c.quebra(l);
        EXPECT_EQ(InvariantesQuebradas(l), QStringList{QString::fromUtf8(c.regra)}) << c.regra;
    }
    // A row with managerial accounts only is valid and counts on no side.
    Lancamento gerencial = valido();
    gerencial.contaFiscalDebito.clear();
    gerencial.contaGerencialDebito = "9.1";
    EXPECT_TRUE(InvariantesQuebradas(gerencial).isEmpty());
    // With only managerial accounts, the row counts as neither debit nor credit.
    EXPECT_TRUE(gerencial.debito().isZero());
    EXPECT_TRUE(gerencial.credito().isZero());
    // A closing entry: batch "0", no origin.
    Lancamento encerramento = valido();
    // Closing mark 3 with batch "0" passes, while mark 2 on the plain row broke the rule.
    encerramento.encerramento = 3;
    encerramento.lote = "0";
    EXPECT_TRUE(InvariantesQuebradas(encerramento).isEmpty());
}

TEST(Lancamento, OriginSystemByFirstLetters) {
    EXPECT_EQ(SistemaDaOrigem(""), SistemaDeOrigem::Nenhum);
    // "FP" and "FNR" are financial while "FM" is payroll, so more than the first letter decides.
    EXPECT_EQ(SistemaDaOrigem("FP"), SistemaDeOrigem::Financeiro);
    EXPECT_EQ(SistemaDaOrigem("FNR"), SistemaDeOrigem::Financeiro);
    EXPECT_EQ(SistemaDaOrigem("FM"), SistemaDeOrigem::FolhaDePagamento);
    EXPECT_EQ(SistemaDaOrigem("LFT"), SistemaDeOrigem::LivrosFiscais);
    EXPECT_EQ(SistemaDaOrigem("A"), SistemaDeOrigem::Armazenagem);
    EXPECT_EQ(SistemaDaOrigem("PDS"), SistemaDeOrigem::Nenhum);
    // Every listed origin code fits in three characters.
    for (const QString& codigo : CodigosDeOrigem())
        EXPECT_LE(codigo.size(), 3) << codigo.toStdString();
}

TEST(Lancamento, ChartFollowsPosition73) {
    // cfg[72] is position 73 counted from 1. '1' there gives chart 2, while 'N' or '0' gives chart
    // 1.
    QString cfg(95, u'N');
    EXPECT_EQ(PlanoDaConfiguracao(cfg), 1);
    cfg[72] = u'1';
    EXPECT_EQ(PlanoDaConfiguracao(cfg), 2);
    cfg[72] = u'0';
    EXPECT_EQ(PlanoDaConfiguracao(cfg), 1);
}

// A row written and read back keeps every column; a null chart reads as 0.
TEST(Lancamento, RowReadsBackAsWritten) {
    EmpresaDeLancamentos e;
    Lancamento l = valido();
    l.historicoVariavelDebito = "PAGTO";
    l.vencimento = QDate(2024, 3, 20);
    l.lote = "001/2024";
    l.vinculo = 2;
    l.origem = "FP";
    l.registroOrigem = 77;
    // A value with four decimals must read back equal.
    l.valor = R("1.234,5678");
    db::Query q;
    q.setDatabaseName(e.empresa);
    // The same column list names both the columns and the :parameters, so each value binds to its
    // own column.
    q.addLine("INSERT INTO TbLct (" + ColunasDoLancamento().join(", ") + ") VALUES (:" +
              ColunasDoLancamento().join(", :") + ")");
    DefineParametros(q, l);
    q.exec();
    const QList<Lancamento> lidos = e.diario();
    ASSERT_EQ(lidos.size(), 1);
    const Lancamento& r = lidos[0];
    EXPECT_EQ(r.numero, 5);
    EXPECT_EQ(r.valor, l.valor);
    EXPECT_EQ(r.historicoVariavelDebito, "PAGTO");
    EXPECT_EQ(r.vencimento, QDate(2024, 3, 20));
    // A payment never set reads back as an invalid date.
    EXPECT_FALSE(r.pagamento.isValid());
    EXPECT_EQ(r.lote, "001/2024");
    EXPECT_EQ(r.vinculo, 2);
    EXPECT_EQ(r.origem, "FP");
    EXPECT_EQ(r.registroOrigem, 77);
    EXPECT_TRUE(r.contaFiscalCredito.isEmpty());
}

// The next number stands above every number in use, links included.
TEST(Numeracao, NextNumberIsAboveEntriesAndLinks) {
    EmpresaDeLancamentos e;
    {
        db::WriteUnit u(e.empresa);
        // An empty journal starts at 1.
        EXPECT_EQ(ProximoNumeroLancamento(u), 1);
    }
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine("INSERT INTO TbLct (NUM_LCT, VIN_LCT, VAL_LCT) VALUES (:N, :V, 1)");
    // Row 3 has no link and row 4 links to 9, so the next number is 9 + 1 = 10.
    for (auto [n, v] : {std::pair{3, 0}, std::pair{4, 9}}) { // 4 links to a deleted 9
        q.setParam("N", n);
        q.setParam("V", v);
        q.exec();
    }
    db::WriteUnit u(e.empresa);
    EXPECT_EQ(ProximoNumeroLancamento(u), 10);
    // After rollback the unit is no longer open for writing, and asking for a number throws
    // db::Error.
    EXPECT_THROW(([&] {
                     u.rollback();
                     ProximoNumeroLancamento(u);
                 }()),
                 db::Error); // only inside a write unit
}
