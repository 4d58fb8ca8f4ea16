/*
 * Exercises the alteration and deletion paths of ServicoLancamentos, each scenario on a fresh
 * EmpresaDeLancamentos, and checks the company totals rows from tbtot(), the journal from diario()
 * and the divergence report afterwards. Each test first stores entries with gravaNovo and then
 * calls alteraAssinado or excluiAssinado. msg::ScriptedMessages supplies the dialog answers in the
 * order they are queued and records the texts shown. Tests that share one check sequence run over
 * a case table, with SCOPED_TRACE naming the failing row. The local helpers build cards and saved
 * counter-entry rows, and write stored columns directly when the service has no way to set them.
 */
#include "entries/GravacaoLancamento.h"
#include "tests/entries/LancamentosFixture.h"

#include "platform/db/Error.h"

using namespace entriestest;
using Situacao = RespostaGravacao::Situacao;

namespace {

// Sets the debit account 1.1.01 and the credit account 2.1.01 only when the matching flag is true,
// and leaves the other side as an empty QString, so lados(true, false, "100,00") gives a
// debit-only card of 100,00.
CartaoLancamento lados(bool debito, bool credito, const char* valor) {
    return cartao(valor, debito ? QStringLiteral("1.1.01") : QString(), credito ? QStringLiteral("2.1.01") : QString());
}

// A counter-entry row as the grid loads a saved one.
LinhaContraPartida salva(qint64 numero, const char* valor, const QString& credito, const QString& debito = {}) {
    // A nonzero numero makes the alteration rewrite that stored counter-entry instead of inserting
    // a new one, as the expected numbers in CounterEntriesDeletedRewrittenAndAdded show.
    LinhaContraPartida g = contraPartida(valor, credito, debito);
    g.numero = numero;
    return g;
}

// Runs one statement straight on the company database, outside the service, so a test can put
// stored rows into states such as a foreign origin or a closing entry.
void sql(const EmpresaDeLancamentos& e, const QString& texto) {
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine(texto);
    q.exec();
}

} // namespace

// The six cases of the totals when an entry's sides change, and a
// counter-entry that changes side, against the company row afterwards.
TEST(AlteraLancamento, TotalsCasesAsOneTable) {
    // The 0 fields describe the card as first saved and the 1 fields describe it after alteration;
    // empresa is the expected totals row, with the batch before '=' (empty here) and the
    // debit/credit totals after it.
    struct Case {
        const char* nome;
        bool d0, c0;
        const char* v0;
        bool d1, c1;
        const char* v1;
        const char* empresa;
    } cases[] = {
        {"1 debit removed", true, true, "100,00", false, true, "100,00", "=0,00/100,00"},
        {"2 credit removed", true, true, "100,00", true, false, "100,00", "=100,00/0,00"},
        {"3 debit kept, value changed", true, false, "100,00", true, false, "150,00", "=150,00/0,00"},
        {"4 debit added", false, true, "100,00", true, true, "100,00", "=100,00/100,00"},
        {"5 credit kept, value changed", false, true, "100,00", false, true, "80,00", "=0,00/80,00"},
        {"6 credit added", true, false, "100,00", true, true, "120,00", "=120,00/120,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        EmpresaDeLancamentos e;
        msg::ScriptedMessages script;
        ServicoLancamentos s(e.ambiente());
        // A one-sided card raises the balance question, answered Yes; a two-sided card asks
        // nothing, and the check that pendingAnswers() is 0 proves no queued answer went unused.
        if (!(c.d0 && c.c0))
            script.expect(msg::Answer::Yes); // one side: the balance question
        ASSERT_TRUE(s.gravaNovo(lados(c.d0, c.c0, c.v0)).gravado());
        if (!(c.d1 && c.c1))
            script.expect(msg::Answer::Yes);
        // Case 6 traced: the debit-only 100,00 gives 100,00/0,00, and the change to both sides at
        // 120,00 adds +20,00 debit and +120,00 credit, giving 120,00/120,00.
        const RespostaGravacao r = alteraAssinado(s, 1, lados(c.d1, c.c1, c.v1));
        EXPECT_TRUE(r.gravado()) << r.mensagem.toStdString();
        EXPECT_EQ(e.tbtot(), QStringList{QString::fromLatin1(c.empresa)});
        EXPECT_EQ(divergencias(e), QString());
        EXPECT_EQ(script.pendingAnswers(), 0);
    }

    // A counter-entry moved from the credit side to the debit side.
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    ServicoLancamentos s(e.ambiente());
    // Entry 1 debits 100,00 against counter-entry 2, which credits 100,00 and so balances the
    // first save.
    CartaoLancamento c = lados(true, false, "100,00");
    c.contraPartidas << contraPartida("100,00", "2.1.01");
    ASSERT_TRUE(s.gravaNovo(c).gravado());
    // Rewriting saved row 2 with debit account 3.1.01 moves its 100,00 to the debit side, giving
    // 200,00/0,00 and the one-sided question.
    c.contraPartidas = {salva(2, "100,00", "", "3.1.01")};
    script.expect(msg::Answer::Yes); // both on the debit side now
    ASSERT_TRUE(alteraAssinado(s, 1, c).gravado());
    EXPECT_EQ(e.tbtot(), QStringList{"=200,00/0,00"});
    EXPECT_EQ(divergencias(e), QString());
}

// The deltas come from the rows as stored when the alteration writes, not
// from what the window loaded before another station changed them.
TEST(AlteraLancamento, DeltasFromTheStoredRows) {
    EmpresaDeLancamentos e;
    // Two services share one company to mimic two stations; primeiro still holds the value 100,00
    // it saved when segundo stores 120,00.
    ServicoLancamentos primeiro(e.ambiente()), segundo(e.ambiente());
    ASSERT_TRUE(primeiro.gravaNovo(lados(true, true, "100,00")).gravado());
    ASSERT_TRUE(alteraAssinado(segundo, 1, lados(true, true, "120,00")).gravado());
    // If the delta came from primeiro's 100,00, the totals would be 100 + 20 + 50 = 170,00; the
    // expected 150,00 proves it comes from the stored 120,00.
    ASSERT_TRUE(alteraAssinado(primeiro, 1, lados(true, true, "150,00")).gravado());
    EXPECT_EQ(e.tbtot(), QStringList{"=150,00/150,00"});
}

// Marked counter-entries leave, saved ones are rewritten, new ones come in
// linked to the entry and tagged with its batch, even without a working batch.
TEST(AlteraLancamento, CounterEntriesDeletedRewrittenAndAdded) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    ServicoLancamentos noLote(e.ambiente("001/2024"));
    CartaoLancamento c = lados(true, false, "0,30");
    c.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    // Saving inside batch 001/2024 numbers the entry 1 and its counter-entries 2 and 3.
    ASSERT_EQ(noLote.gravaNovo(c).numeros, (QList<qint64>{1, 2, 3}));

    ServicoLancamentos semLote(e.ambiente());
    c.valor = R("0,50");
    // Row 2 is marked for deletion, row 3 is rewritten from 0,20 to 0,30, and two new rows of 0,10
    // follow, so the counter-entries sum to 0,30 + 0,10 + 0,10 = 0,50, the new entry value.
    c.contraPartidas = {salva(2, "0,10", "2.1.01"), salva(3, "0,30", "2.1.01"), contraPartida("0,10")};
    c.contraPartidas[0].excluir = true;
    c.contraPartidas << contraPartida("0,10", "3.1.01");
    const RespostaGravacao r = alteraAssinado(semLote, 1, c);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    // The deleted row 2 drops out of the result and the two new rows take the next numbers, 4 and
    // 5.
    EXPECT_EQ(r.numeros, (QList<qint64>{1, 3, 4, 5}));
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 4);
    EXPECT_EQ(d[1].numero, 3);
    EXPECT_EQ(d[1].valor, R("0,30"));
    // The rows from the semLote service still carry batch 001/2024, so the batch comes from the
    // entry and not from the service's ambient.
    for (const Lancamento& l : d.mid(1)) {
        EXPECT_EQ(l.vinculo, 1) << l.numero;
        EXPECT_EQ(l.lote, "001/2024") << l.numero;
    }
    EXPECT_EQ(d[0].assinatura, 0); // the save gives the signature back
    // Both the company-wide row and the batch row must reflect the new 0,50/0,50.
    EXPECT_EQ(e.tbtot(), (QStringList{"=0,50/0,50", "001/2024=0,50/0,50"}));
    EXPECT_EQ(divergencias(e), QString());
}

TEST(AlteraLancamento, FailureLeavesEverythingAsItWas) {
    EmpresaDeLancamentos e;
    ServicoLancamentos s(e.ambiente());
    CartaoLancamento c = lados(true, false, "0,30");
    c.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    ASSERT_TRUE(s.gravaNovo(c).gravado());
    const QStringList totais = e.tbtot();
    c.valor = R("0,60");
    c.contraPartidas = {salva(2, "0,20", "2.1.01"), salva(3, "0,40", "2.1.01")};
    // The hook runs before each row is written; throwing db::Error at linha 2 makes the save fail
    // partway through.
    s.antesDeGravarLinha = [](int linha) {
        if (linha == 2)
            throw db::Error("falha de escrita");
    };
    const RespostaGravacao r = alteraAssinado(s, 1, c);
    EXPECT_EQ(r.situacao, Situacao::Falhou);
    // The fixed failure text is followed by the exception's own message.
    EXPECT_EQ(r.mensagem, "Erro:\r\nAlteração nao efetuada\r\nfalha de escrita");
    const QList<Lancamento> d = e.diario();
    // No part of the failed save may persist: the entry keeps 0,30, counter-entry 2 keeps 0,10 and
    // the totals equal the snapshot taken before.
    EXPECT_EQ(d[0].valor, R("0,30"));
    EXPECT_EQ(d[1].valor, R("0,10"));
    EXPECT_EQ(e.tbtot(), totais);
}

// Another operator's signature leads to the signature dialog; nothing is written.
TEST(AlteraLancamento, SignatureOfAnotherOperator) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    ServicoLancamentos eu(e.ambiente());
    AmbienteLancamento outroAmbiente = e.ambiente();
    outroAmbiente.operador = 2;
    ServicoLancamentos outro(outroAmbiente);
    ASSERT_TRUE(eu.gravaNovo(lados(true, true, "10,00")).gravado());
    // Once operator 2 holds the signature, the first operator cannot sign the same entry.
    ASSERT_TRUE(outro.AssinaLancamento(1));
    EXPECT_FALSE(eu.AssinaLancamento(1));

    script.expect(msg::Answer::Cancel);
    // Cancel at the update-error dialog ends the attempt, and Yes asks the caller to reload; in
    // both cases the value stays 10,00 and the totals stay unchanged.
    EXPECT_EQ(alteraAssinado(eu, 1, lados(true, true, "20,00")).situacao, Situacao::Encerrado);
    EXPECT_TRUE(script.lastText().startsWith("ERRO DE ATUALIZAÇÃO")) << script.lastText().toStdString();
    script.expect(msg::Answer::Yes);
    EXPECT_EQ(alteraAssinado(eu, 1, lados(true, true, "20,00")).situacao, Situacao::Recarregar);
    EXPECT_EQ(e.diario().at(0).valor, R("10,00"));
    EXPECT_EQ(e.tbtot(), QStringList{"=10,00/10,00"});

    // After the other operator releases the entry, the same alteration goes through and leaves the
    // signature at 0.
    ASSERT_TRUE(outro.LiberaLancamento(1));
    EXPECT_TRUE(alteraAssinado(eu, 1, lados(true, true, "20,00")).gravado());
    EXPECT_EQ(e.diario().at(0).assinatura, 0);
}

// For each origin code, exactly one question names the originating system; No ends the alteration
// and keeps 10,00, while Yes stores 20,00, and the origin column is never overwritten.
TEST(AlteraLancamento, OriginWarnings) {
    struct Case {
        const char* origem;
        QStringList perguntas;
        msg::Answer resposta;
        Situacao esperada;
    } cases[] = {
        {"FP",
         {"Este lançamento teve sua origem no sistema Financeiro\r\nDeseja continuar a alteração? "},
         msg::Answer::No,
         Situacao::Encerrado},
        {"FM",
         {"Este lançamento teve sua origem no sistema Folha de Pagamento Vispo\r\nDeseja continuar a alteração? "},
         msg::Answer::Yes,
         Situacao::Gravado},
        {"LFE",
         {"Este lançamento teve sua origem no sistema de Livros Fiscais\r\nDeseja continuar a alteração? "},
         msg::Answer::Yes,
         Situacao::Gravado},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origem);
        EmpresaDeLancamentos e;
        msg::ScriptedMessages script;
        ServicoLancamentos s(e.ambiente());
        ASSERT_TRUE(s.gravaNovo(lados(true, true, "10,00")).gravado());
        sql(e, QString("UPDATE TbLct SET ORL_LCT = '%1'").arg(QString::fromLatin1(c.origem)));
        script.expect(c.resposta);
        EXPECT_EQ(alteraAssinado(s, 1, lados(true, true, "20,00")).situacao, c.esperada);
        EXPECT_EQ(script.texts(), c.perguntas);
        EXPECT_EQ(e.diario().at(0).origem, QString::fromLatin1(c.origem)); // kept as stored
        EXPECT_EQ(e.diario().at(0).valor, R(c.esperada == Situacao::Gravado ? "20,00" : "10,00"));
    }
}

TEST(AlteraLancamento, LinkChecks) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    ServicoLancamentos s(e.ambiente());
    CartaoLancamento c = lados(true, false, "0,30");
    c.contraPartidas << contraPartida("0,30");
    // Entry 1 with counter-entry 2, then entry 3 with both sides on its own card.
    ASSERT_TRUE(s.gravaNovo(c).gravado());                       // 1 and 2
    ASSERT_TRUE(s.gravaNovo(lados(true, true, "1,00")).gravado()); // 3

    // Entry 1 has counter-entries: its link may not change.
    CartaoLancamento a = c;
    a.contraPartidas = {salva(2, "0,30", "2.1.01")};
    a.vinculo = 3;
    RespostaGravacao r = alteraAssinado(s, 1, a);
    EXPECT_EQ(r.mensagem, "Não é possivel efetuar alteração!\r\nExistem contra-partidas vinculadas a este lançamento");
    EXPECT_EQ(r.foco, CampoLancamento::Vinculo);
    // Both sides on the card: it is its own counter-part.
    CartaoLancamento b = lados(true, true, "1,00");
    b.vinculo = 1;
    EXPECT_EQ(alteraAssinado(s, 3, b).mensagem,
              "Não é possivel efetuar alteração!\r\nEste lançamento ja possui sua contra-partida");
    // A link to itself, to a counter-entry or to nothing.
    for (qint64 v : {qint64(3), qint64(2), qint64(8)}) {
        CartaoLancamento x = lados(false, true, "1,00");
        x.vinculo = v;
        EXPECT_EQ(alteraAssinado(s, 3, x).situacao, Situacao::Recusado) << v;
    }
    // Keeping the link asks nothing about it.
    a.vinculo = 0;
    EXPECT_TRUE(alteraAssinado(s, 1, a).gravado());
    // The entry is gone meanwhile.
    EXPECT_EQ(alteraAssinado(s, 9, a).mensagem,
              "Não foi possível localizar registro que estava sendo alterado. Processo cancelado!");
}

TEST(ExcluiLancamento, SubtractsFromBothRowsAndKeepsCounterEntries) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    ServicoLancamentos noLote(e.ambiente("001/2024"));
    CartaoLancamento c = lados(true, false, "0,30");
    c.contraPartidas << contraPartida("0,30");
    ASSERT_TRUE(noLote.gravaNovo(c).gravado());
    ServicoLancamentos semLote(e.ambiente());
    // Deleting entry 1 removes its 0,30 debit from both the company and batch rows and leaves
    // counter-entry 2 in the journal, hence 0,00/0,30 and one row.
    ASSERT_TRUE(excluiAssinado(semLote, 1).gravado());
    EXPECT_EQ(e.diario().size(), 1);
    EXPECT_EQ(e.tbtot(), (QStringList{"=0,00/0,30", "001/2024=0,00/0,30"}));
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(excluiAssinado(semLote, 1).situacao, Situacao::Encerrado); // already gone
}

TEST(ExcluiLancamento, ClosingEntriesAndOtherOperators) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    ServicoLancamentos s(e.ambiente());
    ASSERT_TRUE(s.gravaNovo(lados(true, true, "1,00")).gravado());
    ASSERT_TRUE(s.gravaNovo(lados(true, true, "2,00")).gravado());
    // These column values make the service refuse the deletion with the closing-entry message.
    sql(e, "UPDATE TbLct SET ENC_LCT = 4, LOT_LCT = '0' WHERE NUM_LCT = 1");
    EXPECT_EQ(excluiAssinado(s, 1).mensagem, "Impossível excluir lançamento gerado por encerramento de exercício!");

    AmbienteLancamento outroAmbiente = e.ambiente();
    outroAmbiente.operador = 2;
    ASSERT_TRUE(ServicoLancamentos(outroAmbiente).AssinaLancamento(2));
    script.expect(msg::Answer::No);     // "Deseja exclui-lo mesmo assim?"
    script.expect(msg::Answer::Cancel); // then the reload question
    // After No to deleting another operator's signed entry and Cancel at the reload question, the
    // attempt ends and both rows remain.
    EXPECT_EQ(excluiAssinado(s, 2).situacao, Situacao::Encerrado);
    EXPECT_EQ(e.diario().size(), 2);
    script.expect(msg::Answer::Yes);
    // Answering Yes at the first question deletes the entry even though another operator holds its
    // signature.
    EXPECT_TRUE(excluiAssinado(s, 2).gravado());
    EXPECT_EQ(e.diario().size(), 1);
    EXPECT_EQ(divergencias(e), QString());
}
