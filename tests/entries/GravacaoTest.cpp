/*
 * Drives the entry-saving service against a fresh company journal in each test. A card and an
 * environment go into ServicoLancamentos, and each save returns a RespostaGravacao carrying the
 * situation, message, field to focus, grid row and the numbers written. A refused card leaves both
 * the journal and the totals table empty. Questions are answered through scripted messages. A hook
 * called before each row lets a test throw a database error partway through a save, which shows
 * the save is all-or-nothing and uses up no numbers. The locking tests switch on the process-wide
 * semaphore settings and switch them off again at the end.
 */
#include "entries/GravacaoLancamento.h"
#include "tests/entries/LancamentosFixture.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Presenca.h"
#include "core/Semaforo.h"
#include "tests/core/SemaforoCurto.h"

#include <QFile>

#include <memory>
#include "platform/db/Error.h"

using namespace entriestest;
using namespace std::chrono_literals;
using Situacao = RespostaGravacao::Situacao;

namespace {

// The same message is expected whether the main card or a counter-entry row has no account.
const QString kSemConta = "É necessário a descrição de uma das contas de débito ou crédito";
// Compared exactly, so the embedded \r\n breaks and the doubled "!!" must match.
const QString kBalanco = "O valor total informado para lançamento de crédito \r\ndifere do valor total informado "
                         "para lançamento de débito!! \r\nDeseja continuar assim mesmo?";

// The default card, 100,00 from 1.1.01 to 2.1.01, passes every check; the final save in
// ChecksInTheirOrder proves it. The loop replaces ambiente with the company's own before each
// case.
struct Preparo {
    CartaoLancamento cartao = entriestest::cartao("100,00", "1.1.01", "2.1.01");
    AmbienteLancamento ambiente;
};

} // namespace

// The checks of a save, in their order: each case breaks one check while
// every check before it passes, and nothing is written.
TEST(GravaLancamento, ChecksInTheirOrder) {
    // linha stays -1 unless a counter-entry row is blamed. Those cases give the zero-based grid
    // row.
    struct Case {
        const char* nome;
        std::function<void(Preparo&, EmpresaDeLancamentos&)> prepara;
        QString mensagem;
        CampoLancamento foco;
        int linha = -1;
    } cases[] = {
        {"batch range",
         [](Preparo& p, EmpresaDeLancamentos& e) {
             // A batch whose period the default card's date falls outside.
             e.lote("001/2024", QDate(2024, 4, 1), QDate(2024, 4, 30));
             p.ambiente.loteAtual = "001/2024";
         },
         "Data fora do período do lote!", CampoLancamento::Data},
        {"due date asked for",
         [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.datasPedidas = true; },
         "Data de Vencimento deve ser informada!", CampoLancamento::Vencimento},
        {"due date before the entry",
         [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.vencimento = QDate(2024, 3, 14); },
         "As datas de vencimento e pagamento não podem ser anteriores à data do lançamento!",
         CampoLancamento::Data},
        {"1 entry date", [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.data = LeDataDigitada("31/02/2024").data; }, "Data inválida!",
         CampoLancamento::Data},
        {"2 due date", [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.vencimento = LeDataDigitada("99/99/2024"); },
         "Data de Vencimento inválida!", CampoLancamento::Vencimento},
        {"3 payment date", [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.pagamento = LeDataDigitada("32/03/2024"); },
         "Data de Pagamento inválida!", CampoLancamento::Pagamento},
        {"4 value before the period",
         [](Preparo& p, EmpresaDeLancamentos&) {
             // Both the value and the period are broken here, yet the value message wins. That
             // shows the value check runs before the period check.
             p.cartao.valor = Money();
             MesPeriodo = "04";
             AnoPeriodo = "24";
         },
         "Valor inválido!", CampoLancamento::Valor},
        {"5 period",
         [](Preparo&, EmpresaDeLancamentos&) {
             MesPeriodo = "04";
             AnoPeriodo = "24";
         },
         "Data está fora do período selecionado!", CampoLancamento::Data},
        {"6 an account",
         [](Preparo& p, EmpresaDeLancamentos&) {
             // With no fiscal account on either side, focus goes to the debit account.
             p.cartao.contaFiscalDebito.clear();
             p.cartao.contaFiscalCredito.clear();
         },
         kSemConta, CampoLancamento::ContaFiscalDebito},
        {"7 fiscal accounts differ", [](Preparo& p, EmpresaDeLancamentos&) { p.cartao.contaFiscalCredito = "1.1.01"; },
         "As contas fiscal de débito e crédito não podem ser iguais!", CampoLancamento::ContaFiscalDebito},
        {"8 managerial accounts differ",
         [](Preparo& p, EmpresaDeLancamentos&) {
             p.cartao.contaGerencialDebito = "9.1";
             p.cartao.contaGerencialCredito = "9.1";
         },
         "As contas gerenciais de débito e crédito não podem ser iguais!", CampoLancamento::ContaGerencialDebito},
        {"9 batch's fixed debit account",
         [](Preparo& p, EmpresaDeLancamentos& e) {
             // The batch fixes its debit account at 1.1.02, which differs from the card's 1.1.01.
             e.lote("001/2024", {}, {}, {}, {}, "1.1.02");
             p.ambiente.loteAtual = "001/2024";
         },
         "Erro:\r\nA conta informada 1.1.01 não é a mesma fixada no cadastro\r\ndo lote em uso 1.1.02",
         CampoLancamento::ContaFiscalDebito},
        {"9 batch's fixed debit group",
         [](Preparo& p, EmpresaDeLancamentos& e) {
             // A fixed 1.2.00 is checked as a group, and 1.1.01 falls outside it.
             e.lote("001/2024", {}, {}, {}, {}, "1.2.00");
             p.ambiente.loteAtual = "001/2024";
         },
         "Erro:\r\nA conta informada 1.1.01 não pertence ao grupo\r\nfixado no cadastro do lote em uso 1.2.00",
         CampoLancamento::ContaFiscalDebito},
        {"10 batch's fixed credit account",
         [](Preparo& p, EmpresaDeLancamentos& e) {
             // With debit fixed at 1.1.00, the card's 1.1.01 passes the debit check, so the credit
             // account fixed at 3.1.01 is the one refused.
             e.lote("001/2024", {}, {}, {}, {}, "1.1.00", "3.1.01");
             p.ambiente.loteAtual = "001/2024";
         },
         "Erro:\r\nA conta informada 2.1.01 não é a mesma fixada no cadastro\r\ndo lote em uso 3.1.01",
         CampoLancamento::ContaFiscalCredito},
        {"11 counter-entry date",
         [](Preparo& p, EmpresaDeLancamentos&) {
             // The counter-entry cases clear the main credit so the counter-entry rows carry the
             // other side. 45/03/2024 gives an invalid date on row 0.
             p.cartao.contaFiscalCredito.clear();
             p.cartao.contraPartidas << contraPartida("100,00");
             p.cartao.contraPartidas.last().data = LeDataDigitada("45/03/2024");
         },
         "A data do lançamento de contra-partida inválido.", CampoLancamento::Grade, 0},
        {"11 counter-entry value without a date",
         [](Preparo& p, EmpresaDeLancamentos&) {
             p.cartao.contaFiscalCredito.clear();
             p.cartao.contraPartidas << contraPartida("60,00") << contraPartida("40,00");
             // The second row has a value but only the blank date mask, so row 1 is blamed.
             p.cartao.contraPartidas.last().data = LeDataDigitada("  /  /    ");
         },
         "A data do lançamento de contra-partida inválido.", CampoLancamento::Grade, 1},
        {"11 counter-entry value",
         [](Preparo& p, EmpresaDeLancamentos&) {
             p.cartao.contaFiscalCredito.clear();
             // A counter-entry worth zero is refused on its grid row.
             p.cartao.contraPartidas << contraPartida("0");
         },
         "Valor inválido!", CampoLancamento::Grade, 0},
        {"11 counter-entry account",
         [](Preparo& p, EmpresaDeLancamentos&) {
             p.cartao.contaFiscalCredito.clear();
             // The empty second argument leaves this counter-entry with no account.
             p.cartao.contraPartidas << contraPartida("100,00", "");
         },
         kSemConta, CampoLancamento::Grade, 0},
        {"11 counter-entry period",
         [](Preparo& p, EmpresaDeLancamentos&) {
             // The period is March, but the counter-entry is dated 1 April.
             MesPeriodo = "03";
             AnoPeriodo = "24";
             p.cartao.contaFiscalCredito.clear();
             p.cartao.contraPartidas << contraPartida("100,00");
             p.cartao.contraPartidas.last().data = QDate(2024, 4, 1);
         },
         "Data está fora do período selecionado!", CampoLancamento::Grade, 0},
    };
    // Each case gets its own company and card. The environment comes from the company before
    // prepara runs, so prepara can still change the working batch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        EmpresaDeLancamentos e;
        Preparo p;
        p.ambiente = e.ambiente();
        c.prepara(p, e);
        // The service is built only after prepara, so it starts from the environment as prepara
        // left it.
        ServicoLancamentos s(p.ambiente);
        const RespostaGravacao r = s.gravaNovo(p.cartao);
        EXPECT_EQ(r.situacao, Situacao::Recusado);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_EQ(r.linha, c.linha);
        // A refusal leaves both the journal and the totals table untouched.
        EXPECT_TRUE(e.diario().isEmpty());
        EXPECT_TRUE(e.tbtot().isEmpty());
    }
    // The valid card itself goes in.
    EmpresaDeLancamentos e;
    // The untouched default card saves, so each refusal above comes from its own change.
    EXPECT_TRUE(ServicoLancamentos(e.ambiente()).gravaNovo(Preparo().cartao).gravado());
}

// One main entry and two counter-entries: consecutive numbers, links, codes
// from the chart and the totals; 0,10 + 0,20 against 0,30 asks nothing.
TEST(GravaLancamento, MainEntryAndCounterEntries) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    // The main card's 0,30 is matched by counter-entries of 0,10 and 0,20, so no balance question
    // is asked; script.count() stays 0.
    CartaoLancamento c = cartao("0,30");
    c.reduzidoDebito = 101;
    // The \r\n is stored as two spaces and the trailing space is trimmed, giving "PAGAMENTO  DE
    // CONTA".
    c.historicoVariavelDebito = "PAGAMENTO\r\nDE CONTA ";
    c.centroCustoDebito = "CC1"; // cost centres off: not written
    c.contraPartidas << contraPartida("0,10", "2.1.01") << contraPartida("0,20", "3.1.01");
    c.contraPartidas[1].historico = 7;
    c.contraPartidas[1].historicoVariavel = "LINHA";
    c.contraPartidas << LinhaContraPartida(); // an empty row is skipped
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    // Position 46 off is why the cost centre on the card is not written.
    cfg.defineMarcado(46, false);
    ServicoLancamentos s(e.ambiente({}, cfg.codifica()));
    const RespostaGravacao r = s.gravaNovo(c);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    EXPECT_EQ(script.count(), 0);
    // The main entry takes 1 and the counter-entries 2 and 3. The empty row takes no number.
    EXPECT_EQ(r.numeros, (QList<qint64>{1, 2, 3}));
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 3);
    // The main entry links to nothing (0), and each counter-entry links to 1.
    EXPECT_EQ(d[0].vinculo, 0);
    EXPECT_EQ(d[0].reduzidoDebito, 101);
    // The check digit is derived from the reduced code 101 by DigitoVerificador.
    EXPECT_EQ(d[0].digitoDebito, DigitoVerificador(101));
    EXPECT_EQ(d[0].historicoVariavelDebito, "PAGAMENTO  DE CONTA");
    EXPECT_EQ(d[0].centroCustoDebito, "");
    EXPECT_EQ(d[0].plano, 1);
    EXPECT_EQ(d[1].vinculo, 1);
    EXPECT_EQ(d[2].vinculo, 1);
    EXPECT_EQ(d[1].reduzidoCredito, 201); // from the chart row
    EXPECT_EQ(d[1].digitoCredito, 3);
    EXPECT_EQ(d[2].historicoDebito, 7); // the single card: the debit history columns
    EXPECT_EQ(d[2].historicoVariavelDebito, "LINHA");
    // Every written row must satisfy the row invariants.
    for (const Lancamento& l : d)
        EXPECT_TRUE(InvariantesQuebradas(l).isEmpty()) << l.numero;
    // The totals row reads batch name (empty here), "=", debit, "/", credit.
    EXPECT_EQ(e.tbtot(), QStringList{"=0,30/0,30"});
    EXPECT_EQ(divergencias(e), QString());

    // The next save goes on from the last number.
    EXPECT_EQ(s.gravaNovo(cartao("5,00", "1.1.01", "2.1.01")).numeros, QList<qint64>{4});
}

TEST(GravaLancamento, BalanceQuestion) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    // 0,30 against a single 0,10 leaves the sides unequal, so the save asks kBalanco.
    CartaoLancamento c = cartao("0,30");
    c.contraPartidas << contraPartida("0,10");
    ServicoLancamentos s(e.ambiente());
    script.expect(msg::Answer::No);
    RespostaGravacao r = s.gravaNovo(c);
    // Answering No interrupts the save, puts focus on the value and writes nothing.
    EXPECT_EQ(r.situacao, Situacao::Interrompido);
    EXPECT_EQ(r.foco, CampoLancamento::Valor);
    EXPECT_EQ(script.lastText(), kBalanco);
    EXPECT_TRUE(e.diario().isEmpty());
    script.expect(msg::Answer::Yes);
    EXPECT_TRUE(s.gravaNovo(c).gravado());
    // After Yes the totals hold the unequal sides as given: 0,30 debit against 0,10 credit.
    EXPECT_EQ(e.tbtot(), QStringList{"=0,30/0,10"});
    // A row marked for deletion is not counted nor saved.
    c.contraPartidas << contraPartida("0,20");
    // Entries 1 and 2 already exist, so this save takes 3 and 4 while the 0,20 row is skipped. The
    // sides still differ, so the question is asked again.
    c.contraPartidas.last().excluir = true;
    script.expect(msg::Answer::Yes);
    EXPECT_EQ(s.gravaNovo(c).numeros, (QList<qint64>{3, 4}));
}

// A failure at the second counter-entry writes nothing and moves no total;
// saving again does not duplicate anything.
TEST(GravaLancamento, FailureAtTheSecondCounterEntryWritesNothing) {
    EmpresaDeLancamentos e;
    ServicoLancamentos s(e.ambiente());
    // A first entry is saved and the totals are snapshotted, so the failed save can be measured
    // against them.
    ASSERT_TRUE(s.gravaNovo(cartao("1,00", "1.1.01", "2.1.01")).gravado());
    const QStringList antes = e.tbtot();
    CartaoLancamento c = cartao("0,30");
    c.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    // The hook throws a database error when it is called with 2.
    s.antesDeGravarLinha = [](int linha) {
        if (linha == 2)
            throw db::Error("disco cheio");
    };
    const RespostaGravacao r = s.gravaNovo(c);
    // The failure message is the fixed prefix followed by the database error text.
    EXPECT_EQ(r.situacao, Situacao::Falhou);
    EXPECT_EQ(r.mensagem, "Erro:\r\nLançamento nao efetuado\r\ndisco cheio");
    EXPECT_EQ(e.diario().size(), 1);
    EXPECT_EQ(e.tbtot(), antes);
    s.antesDeGravarLinha = nullptr;
    // With the hook cleared the same card saves as 2, 3 and 4. The failed attempt used up no
    // numbers.
    EXPECT_EQ(s.gravaNovo(c).numeros, (QList<qint64>{2, 3, 4}));
    EXPECT_EQ(e.diario().size(), 4);
    EXPECT_EQ(divergencias(e), QString());
}

// Under a working batch the rows carry the batch and both its row and the
// company's move; the batch's limit is asked about.
TEST(GravaLancamento, WorkingBatch) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    // Batch 001/2024 covers March with 100,00 fixed as its debit total.
    e.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), R("100,00"), Money());
    ServicoLancamentos s(e.ambiente("001/2024"));
    // Every row saved under the working batch carries the batch.
    ASSERT_TRUE(s.gravaNovo(cartao("60,00", "1.1.01", "2.1.01")).gravado());
    EXPECT_EQ(e.diario().at(0).lote, "001/2024");
    script.expect(msg::Answer::No);
    // 60,00 + 40,01 = 100,01 exceeds the 100,00, so the limit question is asked. No interrupts the
    // save.
    EXPECT_EQ(s.gravaNovo(cartao("40,01", "1.1.01", "2.1.01")).situacao, Situacao::Interrompido);
    EXPECT_EQ(script.lastText(),
              "O valor informado excede o total a débito fixado \r\nno cadastro do lote. Deseja continuar assim mesmo?");
    // 60,00 + 40,00 reaches exactly 100,00 and saves with no question scripted.
    EXPECT_TRUE(s.gravaNovo(cartao("40,00", "1.1.01", "2.1.01")).gravado());
    // Each save moves both the company's row and the batch's row of the totals.
    EXPECT_EQ(e.tbtot(), (QStringList{"=100,00/100,00", "001/2024=100,00/100,00"}));
    // A working batch missing from the register.
    ServicoLancamentos outro(e.ambiente("002/2024"));
    const RespostaGravacao r = outro.gravaNovo(cartao("1,00", "1.1.01", "2.1.01"));
    EXPECT_EQ(r.mensagem, "Lote não encontrado: 002/2024");
    EXPECT_EQ(divergencias(e), QString());
}

// An alteration on the "Simples" card writes what the card shows and nothing
// else: the marks, the credit history (the card shows one history) and the
// origin other programs stored stay on the entry and on each counter-entry.
TEST(GravaLancamento, AlterationKeepsEveryColumnTheCardDoesNotShow) {
    EmpresaDeLancamentos e;
    // This guard makes sure the "Simples" card is in use.
    ASSERT_NE(PosicaoConfiguracao(e.ambiente().configuracao, 19), "S") << "the \"Simples\" card";
    ServicoLancamentos s(e.ambiente());
    CartaoLancamento c = cartao("0,30");
    c.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    ASSERT_EQ(s.gravaNovo(c).numeros, (QList<qint64>{1, 2, 3}));
    {
        db::Query q;
        q.setDatabaseName(e.empresa);
        // Columns the card does not show are set on all three rows, and an origin only on the
        // counter-entries.
        q.setSql("UPDATE TbLct SET ALT_LCT = \"A\", CAI_LCT = \"C\", CHC_LCT = 9, HVC_LCT = \"CREDITO GUARDADO\"");
        q.exec();
        q.setSql("UPDATE TbLct SET ORL_LCT = \"F1\", COR_LCT = 77 WHERE NUM_LCT > 1");
        q.exec();
    }
    const QList<Lancamento> antes = e.diario();
    CartaoLancamento alterado = cartao("0,30");
    alterado.historicoVariavelDebito = "PRINCIPAL";
    alterado.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    // Giving the rows numbers 2 and 3 makes the alteration update the existing counter-entries
    // instead of adding new ones.
    alterado.contraPartidas[0].numero = 2;
    alterado.contraPartidas[1].numero = 3;
    alterado.contraPartidas[0].historicoVariavel = "NOVO";
    const RespostaGravacao r = alteraAssinado(s, 1, alterado);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    const QList<Lancamento> depois = e.diario();
    ASSERT_EQ(depois.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(depois[i].alt, "A");
        EXPECT_EQ(depois[i].cai, "C");
        EXPECT_EQ(depois[i].historicoCredito, 9);
        EXPECT_EQ(depois[i].historicoVariavelCredito, "CREDITO GUARDADO");
        EXPECT_EQ(depois[i].origem, antes[i].origem);
        EXPECT_EQ(depois[i].registroOrigem, antes[i].registroOrigem);
        EXPECT_EQ(depois[i].lote, antes[i].lote);
        EXPECT_EQ(depois[i].encerramento, antes[i].encerramento);
        // The signature is cleared after the alteration.
        EXPECT_EQ(depois[i].assinatura, 0);
    }
    EXPECT_EQ(depois[0].historicoVariavelDebito, "PRINCIPAL") << "what the card shows is written";
    EXPECT_EQ(depois[1].historicoVariavelDebito, "NOVO");
    EXPECT_EQ(depois[2].origem, "F1");
    EXPECT_EQ(divergencias(e), QString());
}

// Deleting the highest main entry and saving a new one: the new entry gets a
// number above the old links and shows none of the old counter-entries.
TEST(GravaLancamento, NewEntryNeverAdoptsOrphans) {
    EmpresaDeLancamentos e;
    ServicoLancamentos s(e.ambiente());
    CartaoLancamento c = cartao("0,30");
    c.contraPartidas << contraPartida("0,10") << contraPartida("0,20");
    ASSERT_EQ(s.gravaNovo(c).numeros, (QList<qint64>{1, 2, 3}));
    // Deleting main entry 1 leaves counter-entries 2 and 3 in place, still linked to 1.
    ASSERT_TRUE(excluiAssinado(s, 1).gravado());
    // The counter-entries 2 and 3 stay; they still name 1.
    const RespostaGravacao r = s.gravaNovo(cartao("5,00", "1.1.01", "2.1.01"));
    ASSERT_EQ(r.situacao, Situacao::Gravado);
    // 4 stands above both the highest number and the highest link, so the new entry cannot reuse
    // 1.
    EXPECT_EQ(r.numeros, QList<qint64>{4});
    int adotadas = 0;
    // Counts the rows linked to the new entry; any count above zero would mean an old
    // counter-entry was adopted.
    for (const Lancamento& l : e.diario())
        adotadas += l.vinculo == 4;
    EXPECT_EQ(adotadas, 0);
    EXPECT_EQ(divergencias(e), QString());
}

TEST(GravaLancamento, LinkMustNameAnExistingMainEntry) {
    EmpresaDeLancamentos e;
    ServicoLancamentos s(e.ambiente());
    CartaoLancamento c = cartao("0,30");
    c.contraPartidas << contraPartida("0,30");
    ASSERT_TRUE(s.gravaNovo(c).gravado()); // 1 and its counter-entry 2
    // 2 is a counter-entry, 9 does not exist and -1 is negative. Each one is refused with focus on
    // the link.
    for (qint64 vinculo : {qint64(2), qint64(9), qint64(-1)}) {
        CartaoLancamento v = cartao("1,00", "1.1.01", "2.1.01");
        v.vinculo = vinculo;
        const RespostaGravacao r = s.gravaNovo(v);
        EXPECT_EQ(r.situacao, Situacao::Recusado) << vinculo;
        EXPECT_EQ(r.foco, CampoLancamento::Vinculo);
    }
    // Linking to main entry 1 is accepted. With only a credit side the sides differ, so the
    // balance question gets Yes.
    CartaoLancamento v = cartao("1,00", "", "2.1.01");
    v.vinculo = 1;
    msg::ScriptedMessages script;
    script.expect(msg::Answer::Yes); // one side only: the balance question
    EXPECT_TRUE(s.gravaNovo(v).gravado());
}

// The journal is locked under the one name "TbLct", with or without a
// working batch, and given back after a save that went in and after one
// that failed.
TEST(GravaLancamento, JournalLockGivenBackAfterEverySave) {
    EmpresaDeLancamentos e;
    // Points the semaphore file for company 1 into the test folder and turns locking on.
    DiretorioRaiz = e.folder.path() + "/";
    CodigoEmpresa = 1;
    TravamentoAtivo = true;
    e.lote("001/2024");
    // -2 sets an unreadable semaphore file apart from any result of ProcuraSemaforo.
    const auto detentor = [&](const char* nome) {
        QFile f(ArquivoSemaforo(1));
        if (!f.open(QIODevice::ReadOnly))
            return -2;
        return ProcuraSemaforo(QString::fromLatin1(nome), f.readAll());
    };
    for (const QString& lote : {QString(), QStringLiteral("001/2024")}) {
        ServicoLancamentos s(e.ambiente(lote));
        ASSERT_TRUE(s.gravaNovo(cartao("1,00", "1.1.01", "2.1.01")).gravado());
        EXPECT_EQ(detentor("TBLCT"), 0) << lote.toStdString();
        // Every row now throws, so this save fails after taking the lock.
        s.antesDeGravarLinha = [](int) { throw db::Error("falha"); };
        EXPECT_EQ(s.gravaNovo(cartao("1,00", "1.1.01", "2.1.01")).situacao, Situacao::Falhou);
        EXPECT_EQ(detentor("TBLCT"), 0) << lote.toStdString();
        // TBLCL gets -1 while TBLCT gets 0, with or without a batch, showing the journal is locked
        // under the one name only.
        EXPECT_EQ(detentor("TBLCL"), -1) << lote.toStdString();
    }
    ServicoLancamentos s(e.ambiente());
    // Alteration and deletion must also give back both the journal lock and the totals lock.
    ASSERT_TRUE(alteraAssinado(s, 1, cartao("2,00", "1.1.01", "2.1.01")).gravado());
    ASSERT_TRUE(excluiAssinado(s, 2).gravado());
    EXPECT_EQ(detentor("TBLCT"), 0);
    EXPECT_EQ(detentor("TBTOT"), 0);
    // Locking is switched off so later tests run without the semaphore.
    TravamentoAtivo = false;
}

// A deletion stopped at the semaphore (another station holds the journal)
// gives the entry's signature back: another operator can take it.
TEST(GravaLancamento, DeletionStoppedAtTheSemaphoreGivesTheSignatureBack) {
    EmpresaDeLancamentos e;
    ServicoLancamentos s(e.ambiente());
    ASSERT_TRUE(s.gravaNovo(cartao("1,00", "1.1.01", "2.1.01")).gravado());
    DiretorioRaiz = e.folder.path() + "/";
    CodigoEmpresa = 1;
    TravamentoAtivo = true;
    // Short semaphore timings for company 1 keep the waiting brief.
    DefineSemaforoCurto(1, 1ms, 50ms);
    // This process takes the journal lock, then rewrites the record to name operator 99. dono
    // keeps that station alive, so the lock looks held by another live station.
    ASSERT_TRUE(TravaTabelas({"TbLct"}));
    const PresencaOperador dono(99); // the holder's station is alive
    {
        QFile f(ArquivoSemaforo(1));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        qsizetype pos = -1;
        ASSERT_GE(ProcuraSemaforo("TBLCT", f.readAll(), &pos), 0);
        f.seek(pos);
        f.write(MontaRegistroSemaforo("TBLCT=99"));
    }
    msg::ScriptedMessages script;
    // The wait question is answered No, so the deletion stops.
    script.expect(msg::Answer::No); // stop waiting
    EXPECT_EQ(excluiAssinado(s, 1).situacao, Situacao::Interrompido);
    AmbienteLancamento outro = e.ambiente();
    outro.operador = 77;
    // Operator 77 can sign entry 1, so the deletion that stopped gave the signature back, and the
    // entry stays.
    EXPECT_TRUE(ServicoLancamentos(outro).AssinaLancamento(1)) << "the signature was given back";
    EXPECT_EQ(e.diario().size(), 1);
    TravamentoAtivo = false;
    DefineConfiguracaoSemaforo({});
}

// The double card: a counter-entry's history goes to the side it has; with
// position 86 the due and payment dates are written, and a cost centre with
// position 46.
TEST(GravaLancamento, DoubleCardDatesAndCostCentres) {
    EmpresaDeLancamentos e;
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    // Positions 19, 46 and 86 are all marked.
    cfg.defineMarcado(19, true);
    cfg.defineMarcado(46, true);
    cfg.defineMarcado(86, true);
    auto s = std::make_unique<ServicoLancamentos>(e.ambiente({}, cfg.codifica()));
    // The main card has only a credit side; its counter-entry has only a debit side on 1.1.01.
    CartaoLancamento c = cartao("0,30", "", "2.1.01");
    c.historicoCredito = 3;
    c.historicoVariavelCredito = "CREDITO";
    c.centroCustoCredito = "CC2";
    c.vencimento = QDate(2024, 3, 20);
    c.contraPartidas << contraPartida("0,30", "", "1.1.01");
    c.contraPartidas[0].historico = 9;
    // The surrounding spaces are trimmed when stored.
    c.contraPartidas[0].historicoVariavel = " DEBITO ";
    c.contraPartidas[0].pagamento = QDate(2024, 3, 16);
    c.contraPartidas[0].centroCustoDebito = "CC1";
    ASSERT_TRUE(s->gravaNovo(c).gravado());
    s.reset(); // its journal cursor closes
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].historicoCredito, 3);
    EXPECT_EQ(d[0].historicoVariavelCredito, "CREDITO");
    EXPECT_EQ(d[0].centroCustoCredito, "CC2");
    EXPECT_EQ(d[0].vencimento, QDate(2024, 3, 20));
    // The counter-entry has a debit side, so its history goes to the debit columns and the credit
    // history stays 0.
    EXPECT_EQ(d[1].historicoDebito, 9);
    EXPECT_EQ(d[1].historicoVariavelDebito, "DEBITO");
    EXPECT_EQ(d[1].historicoCredito, 0);
    EXPECT_EQ(d[1].pagamento, QDate(2024, 3, 16));
    EXPECT_EQ(d[1].centroCustoDebito, "CC1");
    // 101 comes from the chart row of 1.1.01, since this card set no reduced code.
    EXPECT_EQ(d[1].reduzidoDebito, 101);

    // A missing journal stops the save with the database's message.
    db::Database::instance().remove(e.empresa, "TbLct");
    const RespostaGravacao r = ServicoLancamentos(e.ambiente()).gravaNovo(cartao("1,00", "1.1.01", "2.1.01"));
    EXPECT_EQ(r.situacao, Situacao::Falhou);
    EXPECT_TRUE(r.mensagem.startsWith("Erro:\r\nLançamento nao efetuado\r\n"));
}
