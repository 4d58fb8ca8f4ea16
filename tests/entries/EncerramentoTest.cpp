#include "entries/Encerramento.h"

#include "core/CodigosConta.h"
#include "core/Presenca.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "tests/core/SemaforoCurto.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/StationProcess.h"

#include <QFile>

using namespace entriestest;
using namespace std::chrono_literals;
using Situacao = RespostaEncerramento::Situacao;

namespace {

const QDate kInicio(2024, 1, 1);
const QDate kFim(2024, 12, 31);

// A company with result groups 3, 4 and 5 in its chart, the accumulated
// profit and loss accounts and a single closing account, and TbEnc.
class EmpresaEncerramento : public EmpresaDeLancamentos {
public:
    EmpresaEncerramento() {
        criaTabela(empresa, "TbEnc", "TbEnc");
        int reduzido = 401; // 3.1.01 is in the base chart
        for (const char* c : {"3", "3.1.02", "3.1.03", "4", "4.1.01", "4.1.02", "5", "5.1.01", "2.3.01",
                              "2.3.02", "2.3.09"})
            conta(QString::fromLatin1(c), ++reduzido, 0);
    }

    // One journal row; the totals follow it.
    void lanca(const QDate& data, const QString& debito, const QString& credito, Money valor, int plano = 1) {
        Lancamento l;
        l.numero = ++ultimo;
        l.data = data;
        l.contaFiscalDebito = debito;
        l.contaFiscalCredito = credito;
        l.valor = valor;
        l.plano = plano;
        insereNoDiario(empresa, l);
    }
    void lanca(const QString& debito, const QString& credito, const char* valor, QDate data = QDate(2024, 6, 1)) {
        lanca(data, debito, credito, R(valor));
    }

    AmbienteEncerramento ambiente(const QString& cfg = {}) const {
        AmbienteEncerramento a;
        a.pastaEmpresa = empresa;
        a.pastaCentral = empresa;
        a.configuracao = cfg.isEmpty() ? ConfiguracaoEmpresa::novaEmpresa().codifica() : cfg;
        return a;
    }

    // Balance of a fiscal account (debits - credits) over the journal up to `ate`.
    Money saldo(const QString& conta, QDate ate = QDate(2024, 12, 31)) const {
        Money s;
        for (const Lancamento& l : diario()) {
            if (l.data > ate)
                continue;
            if (l.contaFiscalDebito == conta)
                s += l.valor;
            if (l.contaFiscalCredito == conta)
                s -= l.valor;
        }
        return s;
    }
    // Debit sides minus credit sides of the whole journal.
    Money desequilibrio() const {
        Money d;
        for (const Lancamento& l : diario())
            d += l.debito() - l.credito();
        return d;
    }
    int encerramentos() const {
        db::Query q;
        q.setDatabaseName(empresa);
        q.addLine("SELECT COUNT(num_enc) N FROM TbEnc");
        q.open();
        q.first();
        return int(q.field("N").asInteger());
    }
    // Everything a run may touch, for before/after comparisons.
    QString estado() const {
        QStringList s;
        for (const Lancamento& l : diario())
            s << QString("%1 %2 %3 %4 %5 %6 %7")
                     .arg(l.numero)
                     .arg(l.contaFiscalDebito, l.contaFiscalCredito, l.valor.format())
                     .arg(l.encerramento)
                     .arg(l.reduzidoDebito)
                     .arg(l.vinculo);
        return s.join('\n') + "\nTbTot " + tbtot().join(' ') + "\nTbEnc " + QString::number(encerramentos());
    }

    qint64 ultimo = 0;
};

CartaoEncerramento cartaoEnc(const QStringList& grupos) {
    CartaoEncerramento c;
    c.inicio = kInicio;
    c.fim = kFim;
    c.dataLancamentos = kFim;
    c.contaLucro = "2.3.01";
    c.reduzidoLucro = 410;
    c.contaPrejuizo = "2.3.02";
    c.reduzidoPrejuizo = 411;
    c.contaUnica = "2.3.09";
    c.reduzidoUnica = 412;
    c.historicoLucro = 7;
    c.historicoVariavelLucro = "LUCRO\r\n";
    c.historicoPrejuizo = 8;
    c.historicoVariavelPrejuizo = "PREJUIZO\r\n";
    c.grupos = grupos;
    return c;
}

QString configuracaoUnica() {
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    cfg.defineMarcado(51, true);
    return cfg.codifica();
}

QString descreve(const QList<TConta>& contas) {
    QStringList s;
    for (const TConta& c : contas)
        s << c.Codigo + ' ' + c.Natureza + ' ' + c.Saldo.format("#,0.0000");
    return s.join(" | ");
}

} // namespace

// The arithmetic of a group, from the movements of the period to the
// balances of its accounts and the group's net.
TEST(Encerramento, BalancesOfAGroup) {
    struct Mov {
        int dia;
        const char* debito;
        const char* credito;
        const char* valor;
    };
    const struct Caso {
        const char* nome;
        QList<Mov> movimentos;
        const char* contas; // in the order first met
        const char* liquido;
    } casos[] = {
        {"profit group", {{1, "1.1.01", "3.1.01", "5.000,00"}, {2, "3.1.02", "1.1.01", "3.000,00"}},
         "3.1.01 C 5.000,0000 | 3.1.02 D 3.000,0000", "2.000,00"},
        {"loss group", {{1, "1.1.01", "3.1.01", "1.000,00"}, {2, "3.1.02", "1.1.01", "2.500,00"}},
         "3.1.01 C 1.000,0000 | 3.1.02 D 2.500,0000", "-1.500,00"},
        {"net exactly zero", {{1, "1.1.01", "3.1.01", "1.000,00"}, {2, "3.1.02", "1.1.01", "1.000,00"}},
         "3.1.01 C 1.000,0000 | 3.1.02 D 1.000,0000", "0,00"},
        {"an account netting to zero keeps its first side",
         {{1, "1.1.01", "3.1.01", "1.000,00"}, {2, "3.1.01", "1.1.01", "1.000,00"}}, "3.1.01 C 0,0000", "0,00"},
        {"both sides inside the group", {{1, "3.1.02", "3.1.01", "700,00"}},
         "3.1.02 D 700,0000 | 3.1.01 C 700,0000", "0,00"},
        {"a side flip during the fold",
         {{1, "3.1.01", "1.1.01", "100,00"}, {2, "1.1.01", "3.1.01", "250,00"}}, "3.1.01 C 150,0000", "150,00"},
        {"a flip that ends at zero keeps the flipped side",
         {{1, "3.1.01", "1.1.01", "100,00"}, {2, "1.1.01", "3.1.01", "150,00"}, {3, "3.1.01", "1.1.01", "50,00"}},
         "3.1.01 C 0,0000", "0,00"},
        {"four decimals sum exactly",
         {{1, "1.1.01", "3.1.01", "0,3333"}, {2, "1.1.01", "3.1.01", "0,3333"}, {3, "1.1.01", "3.1.01", "0,3334"},
          {4, "3.1.03", "1.1.01", "0,0001"}},
         "3.1.01 C 1,0000 | 3.1.03 D 0,0001", "0,9999"},
        {"other groups, other charts and dates outside do not count",
         {{1, "1.1.01", "4.1.01", "10,00"}, {0, "1.1.01", "3.1.01", "99,00"}, {1, "1.1.01", "3.1.01", "1,00"}},
         "3.1.01 C 1,0000", "1,00"},
    };
    for (const Caso& k : casos) {
        EmpresaEncerramento e;
        for (const Mov& m : k.movimentos)
            e.lanca(m.dia == 0 ? QDate(2023, 12, 31) : QDate(2024, 1, m.dia), m.debito, m.credito, R(m.valor));
        e.lanca(QDate(2024, 1, 5), "1.1.01", "3.1.01", R("77,00"), 2); // the second chart's row
        const QList<TConta> contas = ContasDoGrupo(e.empresa, u'F', "3", kInicio, kFim, false);
        EXPECT_EQ(descreve(contas), QString::fromUtf8(k.contas)) << k.nome;
        SaldosDoGrupo s;
        s.contas = contas;
        EXPECT_EQ(s.liquido(), R(k.liquido)) << k.nome;
    }
}

// The fold itself, step by step, as the zero-balance accounts use it.
TEST(Encerramento, FoldKeepsTheSideOnZero) {
    SaldosDoGrupo s;
    s.dobra("3.1.01", R("100,00"), u'D');
    s.dobra("3.1.01", R("150,00"), u'C');
    EXPECT_EQ(descreve(s.contas), "3.1.01 C 50,0000");
    s.dobra("3.1.01", R("50,00"), u'D');
    EXPECT_EQ(descreve(s.contas), "3.1.01 C 0,0000");
    EXPECT_EQ(s.LocalizaConta("3.1.01"), 0);
    EXPECT_EQ(s.LocalizaConta("3.1.02"), -1);
}

// A run on a company: each account of the closed groups is at zero over the
// period, the profit or loss account holds the net, the journal balances and
// the totals equal their recount; cancelling gives back the state before it.
TEST(Encerramento, RunAndCancelKeepTheBooks) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.01", "5.000,00");
    e.lanca("3.1.02", "1.1.01", "3.000,00");
    e.lanca("3.1.02", "3.1.01", "250,5001"); // both sides in the group
    e.lanca("1.1.01", "4.1.01", "800,00");
    e.lanca("4.1.02", "1.1.02", "1.900,00");
    e.lanca("1.1.01", "5.1.01", "10,00"); // a group not closed
    const QString antes = e.estado();
    const Money totalAntes = e.totais().debito;

    ServicoEncerramento s(e.ambiente());
    const RespostaEncerramento r = s.encerra(cartaoEnc({"3", "4"}));
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    EXPECT_EQ(r.encerramentos, (QList<qint64>{1, 2}));
    for (const char* c : {"3.1.01", "3.1.02", "4.1.01", "4.1.02"})
        EXPECT_TRUE(e.saldo(c).isZero()) << c;
    EXPECT_EQ(e.saldo("2.3.01"), R("-2.000,00")); // group 3's profit, credited
    EXPECT_EQ(e.saldo("2.3.02"), R("1.100,00"));  // group 4's loss, debited
    EXPECT_EQ(e.saldo("5.1.01"), R("-10,00"));
    EXPECT_TRUE(e.desequilibrio().isZero());
    EXPECT_EQ(divergencias(e), QString());
    // Each closing entry moved both totals by its value (5.250,5001 +
    // 3.250,5001 + 800 + 1.900).
    EXPECT_EQ(e.totais().debito - totalAntes, R("11.201,0002"));

    Lancamento receita; // the revenue account's closing entry
    for (const Lancamento& l : e.diario())
        if (l.encerramento > 0 && l.contaFiscalDebito == "3.1.01")
            receita = l;
    EXPECT_EQ(receita.contaFiscalDebito, "3.1.01");
    EXPECT_EQ(receita.contaFiscalCredito, "2.3.01");
    EXPECT_EQ(receita.reduzidoCredito, 410);
    EXPECT_EQ(receita.digitoCredito, DigitoVerificador(410));
    EXPECT_EQ(receita.lote, "0");
    EXPECT_EQ(receita.encerramento, 1);
    EXPECT_EQ(receita.historicoCredito, 7);
    EXPECT_EQ(receita.historicoDebito, 8);
    EXPECT_TRUE(InvariantesQuebradas(receita).isEmpty()) << InvariantesQuebradas(receita).join(",").toStdString();

    ASSERT_TRUE(s.CancelaEncerramento(2).gravado());
    ASSERT_TRUE(s.CancelaEncerramento(1).gravado());
    EXPECT_EQ(e.estado(), antes);
}

// Closing over existing closings: the same period asks and replaces, an
// overlapping one is refused, an enclosing one is accepted; the accounts
// that receive the balances must lie outside the groups.
TEST(Encerramento, ExistingClosingsAndAccounts) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.01", "100,00");
    ServicoEncerramento s(e.ambiente());
    ASSERT_TRUE(s.encerra(cartaoEnc({"3"})).gravado());
    {
        msg::ScriptedMessages script;
        script.expect(msg::Answer::Yes);
        const RespostaEncerramento r = s.encerra(cartaoEnc({"3"}));
        ASSERT_TRUE(r.gravado());
        EXPECT_EQ(r.encerramentos, QList<qint64>{1}); // the old row went first
        EXPECT_TRUE(script.lastText().startsWith("Já existe um encerramento para o grupo 3"));
    }
    EXPECT_EQ(e.encerramentos(), 1);
    EXPECT_TRUE(e.saldo("3.1.01").isZero());
    EXPECT_EQ(divergencias(e), QString());

    // An alteration replaces the closing: its entries go, the new ones come.
    CartaoEncerramento alterado = cartaoEnc({"3"});
    alterado.dataLancamentos = QDate(2024, 12, 30);
    alterado.historicoLucro = 17;
    ASSERT_TRUE(s.encerra(alterado, 1).gravado());
    EXPECT_EQ(e.encerramentos(), 1);
    for (const Lancamento& l : e.diario())
        if (l.encerramento > 0)
            EXPECT_EQ(l.data, QDate(2024, 12, 30));
    EXPECT_TRUE(e.saldo("3.1.01").isZero());
    EXPECT_EQ(divergencias(e), QString());

    CartaoEncerramento dentro = cartaoEnc({"3"});
    dentro.inicio = QDate(2024, 6, 1);
    const RespostaEncerramento r = s.encerra(dentro);
    EXPECT_EQ(r.situacao, Situacao::Recusado);
    EXPECT_TRUE(r.mensagem.startsWith("O período indicado atinge o período de encerramento"));

    CartaoEncerramento envolve = cartaoEnc({"3"});
    envolve.inicio = QDate(2023, 1, 1);
    envolve.fim = envolve.dataLancamentos = QDate(2025, 1, 31);
    EXPECT_TRUE(s.encerra(envolve).gravado());

    CartaoEncerramento dentroDoGrupo = cartaoEnc({"4"});
    dentroDoGrupo.contaLucro = "4.1.01";
    const RespostaEncerramento r2 = s.encerra(dentroDoGrupo);
    EXPECT_EQ(r2.situacao, Situacao::Recusado);
    EXPECT_EQ(r2.foco, CampoEncerramento::ContaLucro);
    EXPECT_EQ(s.encerra(cartaoEnc({"9"})).mensagem, "Grupo não encontrado: 9");
    EXPECT_EQ(s.encerra(cartaoEnc({})).mensagem, "Selecione o(s) grupo(s) a encerrar!");
}

// The single closing account, for each side choice, with a profit and with
// a loss: the closing account ends at zero, the profit or loss account holds
// the net, the journal balances and the totals equal the recount, also after
// cancelling one group of the run (which takes the run's final entry out).
TEST(Encerramento, SingleClosingAccount) {
    const struct {
        FormaEncerramento forma;
        const char* receita;
        const char* lucro;    // profit account's credit balance
        const char* prejuizo; // loss account's debit balance
    } casos[] = {
        {FormaEncerramento::Ambos, "5.000,00", "2.000,00", "0,00"},
        {FormaEncerramento::Debito, "5.000,00", "2.000,00", "0,00"},
        {FormaEncerramento::Credito, "5.000,00", "2.000,00", "0,00"},
        {FormaEncerramento::Ambos, "1.000,00", "0,00", "2.000,00"},
        {FormaEncerramento::Debito, "1.000,00", "0,00", "2.000,00"},
        {FormaEncerramento::Credito, "1.000,00", "0,00", "2.000,00"},
    };
    for (const auto& k : casos) {
        const std::string nome = std::to_string(int(k.forma)) + " " + k.receita;
        EmpresaEncerramento e;
        e.lanca("1.1.01", "3.1.01", k.receita);
        e.lanca("1.1.01", "3.1.02", "100,00");
        e.lanca("3.1.03", "1.1.01", "3.100,00");
        e.lanca("1.1.01", "4.1.01", "700,00");
        e.lanca("4.1.02", "1.1.01", "700,00");
        const QString antes = e.estado();
        ServicoEncerramento s(e.ambiente(configuracaoUnica()));
        CartaoEncerramento c = cartaoEnc({"3", "4"});
        c.forma = k.forma;
        c.historicoUnica = 9;
        const RespostaEncerramento r = s.encerra(c);
        ASSERT_TRUE(r.gravado()) << nome << r.mensagem.toStdString();
        EXPECT_EQ(r.saldoContaUnica, R(k.lucro) - R(k.prejuizo)) << nome;
        EXPECT_TRUE(e.saldo("2.3.09").isZero()) << nome;
        EXPECT_EQ(e.saldo("2.3.01"), -R(k.lucro)) << nome;
        EXPECT_EQ(e.saldo("2.3.02"), R(k.prejuizo)) << nome;
        for (const char* conta : {"3.1.01", "3.1.02", "3.1.03", "4.1.01", "4.1.02"})
            EXPECT_TRUE(e.saldo(conta).isZero()) << nome << conta;
        EXPECT_TRUE(e.desequilibrio().isZero()) << nome;
        EXPECT_EQ(divergencias(e), QString()) << nome;
        for (const Lancamento& l : e.diario()) {
            EXPECT_TRUE(InvariantesQuebradas(l).isEmpty()) << nome << l.numero;
            if (l.encerramento == 0 || l.contaFiscalDebito == "2.3.02" || l.contaFiscalCredito == "2.3.01")
                continue;
            // The single closing account on the sides the choice keeps, one
            // gathered entry of each group aside.
            const bool temDebito = l.contaFiscalDebito == "2.3.09";
            const bool temCredito = l.contaFiscalCredito == "2.3.09";
            const bool reunido = !l.temDebito() || !l.temCredito();
            if (k.forma == FormaEncerramento::Debito && temCredito)
                EXPECT_TRUE(reunido) << nome << l.numero;
            if (k.forma == FormaEncerramento::Credito && temDebito)
                EXPECT_TRUE(reunido) << nome << l.numero;
            if (!l.temCredito())
                EXPECT_EQ(l.reduzidoCredito, 0) << nome << l.numero;
            if (!l.temDebito())
                EXPECT_EQ(l.reduzidoDebito, 0) << nome << l.numero;
            if (temDebito || temCredito)
                EXPECT_EQ(l.historicoDebito, 9) << nome << l.numero;
        }
        // Cancelling the first group takes the run's final entry with it.
        ASSERT_TRUE(s.CancelaEncerramento(r.encerramentos.first()).gravado()) << nome;
        EXPECT_TRUE(e.desequilibrio().isZero()) << nome;
        EXPECT_TRUE(e.saldo("2.3.01").isZero()) << nome;
        EXPECT_TRUE(e.saldo("2.3.02").isZero()) << nome;
        EXPECT_EQ(divergencias(e), QString()) << nome;
        ASSERT_TRUE(s.CancelaEncerramento(r.encerramentos.last()).gravado()) << nome;
        EXPECT_EQ(e.estado(), antes) << nome;
    }
}

// A second run on the same date carries only its own groups' net.
TEST(Encerramento, SingleClosingAccountSecondRunSameDate) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.01", "500,00");
    e.lanca("1.1.01", "4.1.01", "300,00");
    ServicoEncerramento s(e.ambiente(configuracaoUnica()));
    ASSERT_TRUE(s.encerra(cartaoEnc({"3"})).gravado());
    const RespostaEncerramento r = s.encerra(cartaoEnc({"4"}));
    ASSERT_TRUE(r.gravado());
    EXPECT_EQ(r.saldoContaUnica, R("300,00"));
    EXPECT_EQ(e.saldo("2.3.01"), R("-800,00"));
    EXPECT_TRUE(e.saldo("2.3.09").isZero());
    EXPECT_TRUE(e.desequilibrio().isZero());
}

// A failure in the second of three groups leaves no trace; an alteration
// refused at a lock keeps the old closing.
TEST(Encerramento, FailedRunsLeaveNothing) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.01", "100,00");
    e.lanca("4.1.01", "1.1.01", "40,00");
    e.lanca("1.1.01", "5.1.01", "7,00");
    for (const QString& cfg : {QString(), configuracaoUnica()}) {
        const QString antes = e.estado();
        ServicoEncerramento s(e.ambiente(cfg));
        s.antesDoGrupo = [](int grupo) {
            if (grupo == 1)
                throw db::Error("falha simulada");
        };
        const RespostaEncerramento r = s.encerra(cartaoEnc({"3", "4", "5"}));
        EXPECT_EQ(r.situacao, Situacao::Falhou);
        EXPECT_TRUE(r.mensagem.startsWith("Erro no encerramento de exercício do grupo 4")) << r.mensagem.toStdString();
        EXPECT_EQ(e.estado(), antes);
    }

    ServicoEncerramento s(e.ambiente());
    ASSERT_TRUE(s.encerra(cartaoEnc({"3"})).gravado());
    const QString fechado = e.estado();
    DiretorioRaiz = e.folder.path() + "/";
    CodigoEmpresa = 1;
    TravamentoAtivo = true;
    DefineSemaforoCurto(1, 1ms, 50ms);
    ASSERT_TRUE(TravaTabelas({"TbEnc"}));
    const PresencaOperador outro(99); // a live station of another operator
    {
        // Another operator holds the closings.
        QFile f(ArquivoSemaforo(1));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        qsizetype pos = -1;
        ASSERT_GE(ProcuraSemaforo("TBENC", f.readAll(), &pos), 0);
        f.seek(pos);
        f.write(MontaRegistroSemaforo("TBENC=99"));
    }
    msg::ScriptedMessages script;
    script.expect(msg::Answer::No); // stop waiting, for the run
    script.expect(msg::Answer::No); // and for the cancellation
    CartaoEncerramento alterado = cartaoEnc({"3"});
    alterado.dataLancamentos = QDate(2024, 12, 30);
    const RespostaEncerramento r = s.encerra(alterado, 1);
    EXPECT_EQ(r.situacao, Situacao::Interrompido);
    EXPECT_EQ(e.estado(), fechado);
    EXPECT_EQ(s.CancelaEncerramento(1).situacao, Situacao::Interrompido);
    EXPECT_EQ(e.estado(), fechado);
    TravamentoAtivo = false;
    DefineConfiguracaoSemaforo({});
}

// Open batches: refused while an open batch's dates reach the period's end
// or its own table holds entries up to that day.
TEST(Encerramento, OpenBatchesRefuseTheRun) {
    const struct {
        const char* nome;
        QDate inicio, fim; // the batch's dates
        QDate lancamento;  // an entry in its own table; invalid: none
        const char* situacao;
        bool impede;
    } casos[] = {
        {"no dates, no entries", {}, {}, {}, "A", false},
        {"starts after the end", QDate(2025, 1, 1), QDate(2025, 1, 31), {}, "A", false},
        {"starts on the end", QDate(2024, 12, 31), QDate(2025, 1, 31), {}, "A", true},
        {"no first day, ends before", {}, QDate(2024, 6, 30), {}, "A", true},
        {"no dates, an entry inside", {}, {}, QDate(2024, 12, 31), "A", true},
        {"dated later, an entry inside", QDate(2025, 1, 1), {}, QDate(2024, 3, 1), "A", true},
        {"no dates, an entry after", {}, {}, QDate(2025, 1, 2), "A", false},
        {"closed batch", QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2024, 1, 5), "F", false},
    };
    for (const auto& k : casos) {
        EmpresaEncerramento e;
        e.lanca("1.1.01", "3.1.01", "10,00");
        e.lote("001/2024", k.inicio, k.fim);
        db::Query st;
        st.setDatabaseName(e.empresa);
        st.addLine("UPDATE TbCtl SET STA_LOT = :S");
        st.setParam("S", QString::fromLatin1(k.situacao));
        st.exec();
        if (k.lancamento.isValid()) {
            criaTabela(e.empresa, "TbLcl0012024", "TbLct");
            db::Query q;
            q.setDatabaseName(e.empresa);
            q.addLine("INSERT INTO TbLcl0012024 (NUM_LCT, DAT_LCT, CFD_LCT, VAL_LCT) VALUES (1, :D, \"1.1.01\", 1)");
            q.setParam("D", k.lancamento);
            q.exec();
        }
        EXPECT_EQ(!LotesQueImpedem(e.empresa, kFim).isEmpty(), k.impede) << k.nome;
        ServicoEncerramento s(e.ambiente());
        const RespostaEncerramento r = s.encerra(cartaoEnc({"3"}));
        EXPECT_EQ(r.situacao, k.impede ? Situacao::Recusado : Situacao::Gravado) << k.nome;
        if (k.impede)
            EXPECT_TRUE(r.mensagem.startsWith("Não é possível encerrar um exercício com lotes")) << k.nome;
    }
}

// A managerial closing reads and writes the managerial columns only: no
// fiscal side, so the totals do not move; cancelling takes its entries out.
TEST(Encerramento, ManagerialChart) {
    EmpresaEncerramento e;
    criaTabela(e.empresa, "TbPlaG", "TbPlaG");
    {
        db::Query q;
        q.setDatabaseName(e.empresa);
        q.addLine("INSERT INTO TbPlaG (cde_pla, cdr_pla, nom_pla) VALUES ('3', 1, 'RESULTADO')");
        q.exec();
    }
    Lancamento l;
    l.numero = 1;
    l.data = QDate(2024, 4, 1);
    l.contaFiscalDebito = "1.1.01";
    l.contaFiscalCredito = "2.1.01";
    l.contaGerencialCredito = "3.9.01";
    l.valor = R("70,00");
    l.plano = 1;
    insereNoDiario(e.empresa, l);
    const QStringList totais = e.tbtot();
    ServicoEncerramento s(e.ambiente());
    CartaoEncerramento c = cartaoEnc({"3"});
    c.plano = u'G';
    c.contaLucro = "2.9.01";
    const RespostaEncerramento r = s.encerra(c);
    ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[1].contaGerencialDebito, "3.9.01");
    EXPECT_EQ(d[1].contaGerencialCredito, "2.9.01");
    EXPECT_TRUE(d[1].contaFiscalDebito.isEmpty());
    EXPECT_TRUE(d[1].contaFiscalCredito.isEmpty());
    EXPECT_EQ(d[1].reduzidoCredito, 0);
    EXPECT_EQ(e.tbtot(), totais);
    ASSERT_TRUE(s.CancelaEncerramento(1).gravado());
    EXPECT_EQ(e.diario().size(), 1);
    EXPECT_EQ(e.tbtot(), totais);
}

// Closings run while another station saves entries on the same folder: the
// closing entries take their numbers inside the run's write unit, so every
// save and every run goes through, each save keeps its consecutive numbers,
// and the totals equal the recount.
TEST(Encerramento, ClosingWhileAnotherStationSaves) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.02", "900,00");
    db::Database::instance().closeAll();
    const int gravacoes = 150;
    testsupport::StationProcess estacao("lancamentos_station", {e.empresa, QString::number(gravacoes)});
    ASSERT_EQ(estacao.readLine(), "pronto");
    ServicoEncerramento s(e.ambiente());
    int execucoes = 0;
    QStringList linhas;
    for (int i = 0; i < gravacoes; ++i) {
        linhas << estacao.readLine(300000);
        if (i % 30 == 0) {
            const RespostaEncerramento r = s.encerra(cartaoEnc({"3"}));
            ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
            ++execucoes;
            ASSERT_TRUE(s.CancelaEncerramento(r.encerramentos.first()).gravado());
        }
    }
    ASSERT_TRUE(estacao.process.waitForFinished(300000));
    EXPECT_EQ(estacao.process.exitCode(), 0);
    EXPECT_EQ(execucoes, 5);
    for (const QString& l : linhas) {
        const QStringList n = l.split(u' ');
        ASSERT_EQ(n.size(), 3) << l.toStdString();
        EXPECT_EQ(n[1].toLongLong(), n[0].toLongLong() + 1);
        EXPECT_EQ(n[2].toLongLong(), n[0].toLongLong() + 2);
    }
    // Closed once more at the end: the group is at zero with every save in.
    ASSERT_TRUE(s.encerra(cartaoEnc({"3"})).gravado());
    EXPECT_TRUE(e.saldo("3.1.01").isZero());
    EXPECT_TRUE(e.saldo("3.1.02").isZero());
    EXPECT_TRUE(e.desequilibrio().isZero());
    EXPECT_EQ(divergencias(e), QString());
}

// A company without its totals row: the run creates it under the blank key
// with exactly what its entries add, and cancelling takes that out again.
TEST(Encerramento, TotalsRowCreatedWhenMissing) {
    EmpresaEncerramento e;
    e.lanca("1.1.01", "3.1.01", "12,3456");
    db::Query apaga;
    apaga.setDatabaseName(e.empresa);
    apaga.addLine("DELETE FROM TbTot");
    apaga.exec();
    ServicoEncerramento s(e.ambiente());
    ASSERT_TRUE(s.encerra(cartaoEnc({"3"})).gravado());
    EXPECT_EQ(e.tbtot(), QStringList{"=12,35/12,35"});
    EXPECT_EQ(e.totais().debito, R("12,3456"));
    ASSERT_TRUE(s.CancelaEncerramento(1).gravado());
    EXPECT_TRUE(e.totais().debito.isZero());
    EXPECT_TRUE(e.totais().credito.isZero());
}

// Cancelling a closing asks first when later closings of the same group and
// chart build on it: those are counted by the group, the chart and the end.
TEST(Encerramento, LaterClosingsOfTheSameGroup) {
    EmpresaEncerramento e;
    db::Table t;
    t.setDatabaseName(e.empresa);
    t.setTableName("TbEnc");
    t.open();
    const struct {
        int numero;
        const char* grupo;
        const char* plano;
        QDate fim;
    } linhas[] = {{1, "3", "F", QDate(2023, 12, 31)},
                  {2, "3", "F", QDate(2024, 12, 31)},
                  {3, "3", "G", QDate(2025, 12, 31)},
                  {4, "4", "F", QDate(2025, 12, 31)},
                  {5, "3", "F", QDate(2025, 12, 31)}};
    for (const auto& l : linhas) {
        t.append();
        t.field("num_enc").setInteger(l.numero);
        t.field("gru_enc").setString(l.grupo);
        t.field("tpc_enc").setString(l.plano);
        t.field("fim_enc").setDate(l.fim);
        t.post();
    }
    const ServicoEncerramento s(e.ambiente());
    EXPECT_EQ(s.EncerramentosPosteriores("3", "F", QDate(2023, 12, 31)), 2);
    EXPECT_EQ(s.EncerramentosPosteriores("3", "F", QDate(2024, 12, 31)), 1);
    EXPECT_EQ(s.EncerramentosPosteriores("3", "F", QDate(2025, 12, 31)), 0);
    EXPECT_EQ(s.EncerramentosPosteriores("3", "G", QDate(2024, 12, 31)), 1);
    EXPECT_EQ(s.EncerramentosPosteriores("4", "F", QDate(2024, 12, 31)), 1);
    EXPECT_EQ(s.EncerramentosPosteriores("5", "F", QDate(2020, 1, 1)), 0);
}
