/*
 * Drives ServicoLancamentos through a repeatable random mix of new, altered and deleted entries,
 * using a fixed seed and choosing none, 001/2024 or 002/2024 as the working batch at each step.
 * After every counted step divergencias must come back empty. At the end, RecalculaTotais must
 * leave TbTot unchanged, and SQL sums over TbLct must match the company debit and the batch's
 * credit totals. SempreSim replaces the installed message service for its lifetime, so the
 * confirmations asked during saves never block.
 */
#include "entries/GravacaoLancamento.h"
#include "tests/entries/LancamentosFixture.h"

#include <random>

using namespace entriestest;

namespace {

// Answers every question with Yes (the balance and limit questions of
// random entries).
class SempreSim : public msg::MessageService {
public:
    // Keeps the service that install hands back, so the destructor can put it back when the test
    // ends.
    SempreSim() : anterior_(msg::install(this)) {}
    ~SempreSim() override { msg::install(anterior_); }
    // Buttons Ok and OkCancel get Ok; every other button set gets Yes.
    msg::Answer show(msg::Kind, const QString&, const QString&, msg::Buttons b, msg::Answer) override {
        return b == msg::Buttons::Ok || b == msg::Buttons::OkCancel ? msg::Answer::Ok : msg::Answer::Yes;
    }
    QString chooseFile(const msg::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

private:
    msg::MessageService* anterior_;
};

} // namespace

// Random sequences of new, altered and deleted entries, with and without a
// working batch: after every step TbTot equals a recount of the rows; at the
// end the recalculation changes nothing and equals SQL sums over the journal.
TEST(PropriedadeTotais, RandomChangesKeepTotalsEqualToARecount) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    e.lote("002/2024");
    SempreSim sim;
    std::mt19937 gerador(20240315);
    // Gives a number from 0 to n-1 by taking the generator's output modulo n.
    const auto sorteio = [&](int n) { return int(gerador() % unsigned(n)); };
    // Always a nonzero multiple of 100 units, from 100 to 200,000,000.
    const auto valor = [&] { return Money::fromUnits(qint64(1 + sorteio(2000000)) * 100); };
    const QStringList contas{"1.1.01", "1.1.02", "2.1.01", "3.1.01"};
    const QStringList lotes{"", "001/2024", "002/2024"};

    int feitas[3] = {0, 0, 0};
    for (int passo = 0; passo < 80; ++passo) {
        SCOPED_TRACE(passo);
        ServicoLancamentos s(e.ambiente(lotes[sorteio(3)]));
        const QList<Lancamento> diario = e.diario();
        // An empty journal forces a new entry, because there is nothing to alter or delete.
        const int operacao = diario.isEmpty() ? 0 : sorteio(3);
        if (operacao == 0) {
            CartaoLancamento c;
            c.data = QDate(2024, 3, 15);
            c.valor = valor();
            // Form 0 has both accounts and no counter-entries. Form 1 has debit only, with one or
            // two credit counter-entries. Form 2 has credit only, with debit counter-entries.
            const int forma = sorteio(3);
            c.contaFiscalDebito = forma != 2 ? contas[sorteio(2)] : QString();
            c.contaFiscalCredito = forma != 1 ? contas[2 + sorteio(2)] : QString();
            if (forma != 0)
                for (int i = 0, n = 1 + sorteio(2); i < n; ++i) {
                    LinhaContraPartida g = contraPartida("1,00", forma == 1 ? contas[2 + sorteio(2)] : QString(),
                                                         forma == 2 ? contas[sorteio(2)] : QString());
                    // The "1,00" given to contraPartida is only a placeholder; each counter-entry
                    // gets a random value.
                    g.valor = valor();
                    c.contraPartidas << g;
                }
            ASSERT_TRUE(s.gravaNovo(c).gravado());
        } else if (operacao == 1) {
            QList<Lancamento> principais;
            for (const Lancamento& l : diario)
                if (l.vinculo == 0)
                    principais << l;
            // With no main entry left, the step is skipped and neither counted nor checked.
            if (principais.isEmpty())
                continue;
            const Lancamento alvo = principais[sorteio(int(principais.size()))];
            CartaoLancamento c;
            c.data = QDate(2024, 3, 15);
            c.valor = valor();
            const int forma = sorteio(3);
            c.contaFiscalDebito = forma != 2 ? contas[sorteio(2)] : QString();
            c.contaFiscalCredito = forma != 1 ? contas[2 + sorteio(2)] : QString();
            // Each existing counter-entry of the target is sent again under its own number, with a
            // new value and either credit 2.1.01 or debit 1.1.02. About one in four is marked for
            // deletion.
            for (const Lancamento& l : diario) {
                if (l.vinculo != alvo.numero)
                    continue;
                LinhaContraPartida g = contraPartida("1,00", sorteio(2) ? contas[2] : QString(),
                                                     QString());
                if (g.contaFiscalCredito.isEmpty())
                    g.contaFiscalDebito = contas[1];
                g.numero = l.numero;
                g.valor = valor();
                g.excluir = sorteio(4) == 0;
                c.contraPartidas << g;
            }
            // Half the time a new counter-entry is added, built only from contraPartida with a
            // random value.
            if (sorteio(2)) {
                LinhaContraPartida g = contraPartida("1,00");
                g.valor = valor();
                c.contraPartidas << g;
            }
            const RespostaGravacao r = alteraAssinado(s, alvo.numero, c);
            ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
        } else {
            // Any row can be deleted, whether it is a main entry or a counter-entry.
            const Lancamento alvo = diario[sorteio(int(diario.size()))];
            ASSERT_TRUE(excluiAssinado(s, alvo.numero).gravado());
        }
        ++feitas[operacao];
        ASSERT_EQ(divergencias(e), QString());
    }
    // Every kind of change took part.
    EXPECT_GT(feitas[0], 10);
    EXPECT_GT(feitas[1], 10);
    EXPECT_GT(feitas[2], 10);
    EXPECT_GT(e.diario().size(), 5);
    EXPECT_GT(e.tbtot().size(), 2);

    const QStringList antes = e.tbtot();
    // Recalculating must report nothing and leave every TbTot row exactly as the saves left it.
    EXPECT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    EXPECT_EQ(e.tbtot(), antes);

    // And the SQL sums of the journal, counted apart.
    db::Query q;
    q.setDatabaseName(e.empresa);
    // Counts every row with a non-empty debit account; the total must equal the company's debit
    // total.
    q.addLine("SELECT SUM(VAL_LCT) T FROM TbLct WHERE CFD_LCT <> '' AND NOT CFD_LCT IS NULL");
    q.open();
    EXPECT_EQ(q.field("T").asMoney(), e.totais().debito);
    q.close();
    q.clearSql();
    // The same check for credit, limited to rows tagged with batch 001/2024.
    q.addLine("SELECT SUM(VAL_LCT) T FROM TbLct WHERE CFC_LCT <> '' AND NOT CFC_LCT IS NULL AND LOT_LCT = :L");
    q.setParam("L", "001/2024");
    q.open();
    EXPECT_EQ(q.field("T").asMoney(), e.totais("001/2024").credito);
}
