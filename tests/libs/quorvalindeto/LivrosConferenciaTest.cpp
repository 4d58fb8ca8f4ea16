// The books checked against an independent count: a company whose chart is
// typed through the chart service (each account's nature as the card
// proposes it: a first level's from its first digit, 1 assets, 2
// liabilities, any other the result; below it the parent group's), two years
// of entries with counter-entries and batches, and the first year closed by
// the closing service. The trial balance of each year (closing entries
// counted and not), the balance sheet and the DRE are compared with sums
// computed here by plain SQL over TbLct, written apart from the library: one
// statement per figure, accounts matched by code prefix.

#include "companies/PlanoContas.h"
#include "core/CodigosConta.h"
#include "entries/Encerramento.h"
#include "libs/quorvalindeto/Impressos.h"
#include "tests/companies/PlanoContasFixture.h"
#include "tests/entries/LancamentosFixture.h"
#include "platform/db/WriteUnit.h"

#include <map>

namespace {

livros::ServicosContas servicosDoPrograma() {
    return {[](const QString& c) { return QuantidadeNiveis(c); },
            [](const QString& c, int n, bool completa) { return CodigoNoNivel(c, n, completa); }};
}

// The code's leading levels above zero, each followed by "." ("1.1.00.000" -> "1.1."):
// every account of the group begins with it.
QString prefixo(const QString& conta) {
    QString p;
    for (const QString& nivel : conta.split('.')) {
        if (nivel.toInt() == 0)
            break;
        p += nivel + '.';
    }
    return p;
}

class LivrosConferenciaTest : public PlanoContasFixture {
protected:
    void SetUp() override {
        PlanoContasFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* t : {"TbLct", "TbTot", "TbCtl", "TbEnc"})
            if (!db::Database::instance().exists(DiretorioEmpresa, t))
                entriestest::criaTabela(DiretorioEmpresa, t, t);
        abrePlano();
        digitaPlano();
        lancaDoisAnos();
    }

    db::Table& pla() { return TabEmpresa->TbPla; }

    // The chart as an operator types it, groups before their accounts.
    void digitaPlano() {
        const char* plano[][2] = {
            {"1.0.00.000", "ATIVO"},
            {"1.1.00.000", "ATIVO CIRCULANTE"},
            {"1.1.01.000", "DISPONIVEL"},
            {"1.1.01.001", "CAIXA"},
            {"1.1.01.002", "BANCO CONTA MOVIMENTO"},
            {"1.1.02.000", "CLIENTES"},
            {"1.1.02.001", "DUPLICATAS A RECEBER"},
            {"1.2.00.000", "ATIVO NAO CIRCULANTE"},
            {"1.2.01.000", "IMOBILIZADO"},
            {"1.2.01.001", "MOVEIS E UTENSILIOS"},
            {"2.0.00.000", "PASSIVO"},
            {"2.1.00.000", "PASSIVO CIRCULANTE"},
            {"2.1.01.000", "FORNECEDORES"},
            {"2.1.01.001", "FORNECEDORES NACIONAIS"},
            {"2.3.00.000", "PATRIMONIO LIQUIDO"},
            {"2.3.01.000", "CAPITAL"},
            {"2.3.01.001", "CAPITAL SOCIAL"},
            {"2.3.02.000", "RESULTADOS ACUMULADOS"},
            {"2.3.02.001", "LUCROS ACUMULADOS"},
            {"2.3.02.002", "PREJUIZOS ACUMULADOS"},
            {"3.0.00.000", "RECEITAS"},
            {"3.1.00.000", "RECEITA OPERACIONAL"},
            {"3.1.01.000", "VENDAS"},
            {"3.1.01.001", "VENDA DE MERCADORIAS"},
            {"3.1.01.002", "PRESTACAO DE SERVICOS"},
            {"4.0.00.000", "DESPESAS"},
            {"4.1.00.000", "DESPESAS OPERACIONAIS"},
            {"4.1.01.000", "ADMINISTRATIVAS"},
            {"4.1.01.001", "ALUGUEIS"},
            {"4.1.01.002", "SALARIOS"},
        };
        int reduzido = 100;
        for (const auto& [codigo, nome] : plano) {
            ContaPlano c;
            c.estrutural = codigo;
            c.nome = nome;
            const bool sintetica = QString(codigo).endsWith(".000");
            if (!sintetica) {
                c.tipo = 0;
                c.reduzidoDigitado = QString::number(++reduzido);
            }
            // The nature left to the service's proposal, as the operator leaves it.
            const GravacaoConta r = IncluiConta(pla(), c, ConfiguracaoNoTbEmp());
            ASSERT_EQ(r.resultado, ResultadoConta::Gravada) << codigo << " " << r.erro.toStdString();
        }
        EXPECT_EQ(valor("SELECT IND_PLA FROM TbPla WHERE CDE_PLA = '2.3.02.001'").toInt(), 2);
        EXPECT_EQ(valor("SELECT IND_PLA FROM TbPla WHERE CDE_PLA = '4.1.01.002'").toInt(), 4);
    }

    void lanca(const QDate& data, const QString& debito, const QString& credito, const char* valor,
               qint64 vinculo = 0, const QString& lote = {}) {
        Lancamento l;
        l.numero = ++ultimo;
        l.data = data;
        l.contaFiscalDebito = debito;
        l.contaFiscalCredito = credito;
        l.valor = entriestest::R(valor);
        l.vinculo = vinculo;
        l.lote = lote;
        l.plano = 1;
        entriestest::insereNoDiario(DiretorioEmpresa, l);
    }

    // Two years: capital paid in, sales and expenses every month (some split
    // into counter-entries, one counter-entry dated in the next month), a
    // batch of each year, and amounts whose sum floating point gets wrong.
    void lancaDoisAnos() {
        db::WriteUnit unidade(DiretorioEmpresa);
        lanca(QDate(2023, 1, 2), "1.1.01.002", "2.3.01.001", "50.000,00");
        for (int ano : {2023, 2024}) {
            for (int mes = 1; mes <= 12; ++mes) {
                const QDate d(ano, mes, 10);
                lanca(d, "1.1.02.001", "3.1.01.001", mes % 2 ? "4.321,17" : "3.987,03");
                lanca(d.addDays(5), "1.1.01.002", "1.1.02.001", "3.000,10");
                // rent and wages paid from two accounts: the entry and its counter-entries
                lanca(d.addDays(10), "4.1.01.001", "", "2.500,00");
                const qint64 aluguel = ultimo;
                lanca(d.addDays(10), "", "1.1.01.001", "700,00", aluguel);
                lanca(d.addDays(mes == 6 ? 25 : 10), "", "1.1.01.002", "1.800,00", aluguel); // June's: in July
                lanca(d.addDays(12), "4.1.01.002", "1.1.01.002", "1.234,56");
                for (int i = 0; i < 3; ++i)
                    lanca(d.addDays(13), "1.1.01.001", "3.1.01.002", "0,10");
            }
            const QString lote = QString("001/%1").arg(ano);
            lanca(QDate(ano, 3, 20), "1.2.01.001", "2.1.01.001", "8.000,00", 0, lote);
            lanca(QDate(ano, 4, 20), "2.1.01.001", "1.1.01.002", "2.000,00", 0, lote);
        }
        unidade.commit();
    }

    // The first year closed as the closing window does it: groups 3 and 4
    // against the accumulated profit and loss accounts.
    void encerraPrimeiroAno() {
        AmbienteEncerramento a;
        a.pastaEmpresa = DiretorioEmpresa;
        a.pastaCentral = DiretorioCentral;
        a.configuracao = ConfiguracaoEmpresa::novaEmpresa().codifica();
        ServicoEncerramento servico(a);
        CartaoEncerramento c;
        c.inicio = QDate(2023, 1, 1);
        c.fim = QDate(2023, 12, 31);
        c.dataLancamentos = c.fim;
        c.contaLucro = "2.3.02.001";
        c.contaPrejuizo = "2.3.02.002";
        c.grupos = {"3.0.00.000", "4.0.00.000"};
        const RespostaEncerramento r = servico.encerra(c);
        ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
        ASSERT_GT(valor("SELECT COUNT(*) FROM TbLct WHERE ENC_LCT <> 0").toInt(), 0);
    }

    livros::Escopo escopo(int ano, bool encerramentos = true) const {
        livros::Escopo e;
        e.pastaEmpresa = DiretorioEmpresa;
        e.pastaPlano = DiretorioCentral;
        e.inicio = QDate(ano, 1, 1);
        e.fim = QDate(ano, 12, 31);
        e.incluiEncerramentos = encerramentos;
        return e;
    }

    // One SQL sum of TbLct: the amounts on `coluna` of the accounts under
    // `conta` (by code prefix for a group) over the rows `onde` picks.
    Money soma(const char* coluna, const QString& conta, bool grupo, const QString& onde, int ano) {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.addLine(QString("SELECT SUM(VAL_LCT) S FROM TbLct WHERE %1 %2 :CONTA AND (%3)")
                      .arg(coluna, grupo ? "LIKE" : "=", onde));
        q.setParam("CONTA", grupo ? prefixo(conta) + "%" : conta);
        q.setParam("INI", QDate(ano, 1, 1));
        q.setParam("FIM", QDate(ano, 12, 31));
        q.open();
        return q.field("S").asMoney();
    }

    // Debits minus credits of an account or group over the rows `onde` picks.
    Money saldo(const QString& conta, bool grupo, const QString& onde, int ano) {
        return soma("CFD_LCT", conta, grupo, onde, ano) - soma("CFC_LCT", conta, grupo, onde, ano);
    }

    void confereBalancete(int ano, bool encerramentos) {
        SCOPED_TRACE(QString("%1 %2").arg(ano).arg(encerramentos ? "com" : "sem").toStdString());
        const livros::Balancete b = livros::calculaBalancete(escopo(ano, encerramentos), servicosDoPrograma());
        const QString periodo = encerramentos ? "DAT_LCT BETWEEN :INI AND :FIM"
                                              : "DAT_LCT BETWEEN :INI AND :FIM AND ENC_LCT = 0";
        ASSERT_GE(b.linhas.size(), 20);
        for (const livros::LinhaBalancete& l : b.linhas) {
            SCOPED_TRACE(l.conta.toStdString());
            EXPECT_EQ(l.anterior, saldo(l.conta, l.sintetica, "DAT_LCT < :INI", ano)) << l.anterior.format().toStdString();
            EXPECT_EQ(l.debitos, soma("CFD_LCT", l.conta, l.sintetica, periodo, ano));
            EXPECT_EQ(l.creditos, soma("CFC_LCT", l.conta, l.sintetica, periodo, ano));
        }
        EXPECT_EQ(b.totalDebitos, b.totalCreditos);
        EXPECT_TRUE(b.totalAnterior.isZero());
    }

    qint64 ultimo = 0;
};

TEST_F(LivrosConferenciaTest, BalancetesDeCadaAnoComESemEncerramentos) {
    encerraPrimeiroAno();
    for (int ano : {2023, 2024})
        for (bool encerramentos : {true, false})
            confereBalancete(ano, encerramentos);

    // The year after the closing opens its result accounts at zero, box or no box.
    for (bool encerramentos : {true, false}) {
        std::map<QString, livros::LinhaBalancete> linhas;
        for (const auto& l : livros::calculaBalancete(escopo(2024, encerramentos), servicosDoPrograma()).linhas)
            linhas[l.conta] = l;
        for (const char* resultado : {"3.0.00.000", "4.0.00.000", "3.1.01.001", "4.1.01.001"})
            EXPECT_TRUE(linhas.at(resultado).anterior.isZero()) << resultado;
    }
}

// The balance sheet of each year balances, with the figures the SQL gives,
// each account placed by the nature the card proposed.
TEST_F(LivrosConferenciaTest, BalancoFechaComAsSomasSql) {
    encerraPrimeiroAno();
    for (int ano : {2023, 2024}) {
        SCOPED_TRACE(ano);
        const livros::Balancete b = livros::calculaBalancete(escopo(ano), servicosDoPrograma());
        QHash<QString, int> naturezas;
        for (const auto& l : b.linhas)
            if (l.natureza != 0)
                naturezas.insert(l.conta, l.natureza);
        std::map<livros::GrupoBalanco, Money> somas;
        for (const auto& l : b.linhas)
            if (!l.sintetica)
                somas[livros::grupoNoBalanco(l, naturezas, servicosDoPrograma())] += l.atual();
        const QString ate = "DAT_LCT <= :FIM";
        EXPECT_EQ(somas[livros::GrupoBalanco::Ativo], saldo("1.0.00.000", true, ate, ano));
        EXPECT_EQ(somas[livros::GrupoBalanco::Passivo] + somas[livros::GrupoBalanco::PatrimonioLiquido],
                  saldo("2.0.00.000", true, ate, ano));
        EXPECT_EQ(somas[livros::GrupoBalanco::Resultado],
                  saldo("3.0.00.000", true, ate, ano) + saldo("4.0.00.000", true, ate, ano));
        // Assets equal liabilities, equity and the result not yet closed.
        EXPECT_EQ(somas[livros::GrupoBalanco::Ativo], -(somas[livros::GrupoBalanco::Passivo] +
                                                          somas[livros::GrupoBalanco::PatrimonioLiquido] +
                                                          somas[livros::GrupoBalanco::Resultado]));
        EXPECT_FALSE(somas[livros::GrupoBalanco::Ativo].isZero());
    }
    // The closed year leaves no result behind; the open year carries its own.
    const livros::Balancete b2023 = livros::calculaBalancete(escopo(2023), servicosDoPrograma());
    for (const auto& l : b2023.linhas)
        if (l.conta.startsWith('3') || l.conta.startsWith('4')) {
            EXPECT_TRUE(l.atual().isZero()) << l.conta.toStdString();
        }
}

// The DRE's lines equal the SQL sums of the year's movement (the closing
// entries apart), and its result is what the closing carried to the
// accumulated profit and loss accounts.
TEST_F(LivrosConferenciaTest, DreIgualASomasSqlEAoResultadoDoEncerramento) {
    encerraPrimeiroAno();
    for (const char* t : {"TbDREM", "TbDRED"})
        if (!db::Database::instance().exists(DiretorioEmpresa, t))
            entriestest::criaTabela(DiretorioEmpresa, t, t);
    const char* linhas[][3] = {{"1.00", "RECEITA BRUTA", "1"},
                               {"2.00", "DESPESAS OPERACIONAIS", "1"},
                               {"3.00", "RESULTADO DO EXERCICIO", "2"}};
    for (const auto& l : linhas)
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbDREM (COD_DREM, DES_DREM, ORG_DREM) VALUES (:P0, :P1, :P2)",
                                {l[0], l[1], l[2]});
    const char* vinculos[][2] = {{"1.00", "3.0.00.000"}, {"2.00", "4.0.00.000"}, {"3.00", "1.00"}, {"3.00", "2.00"}};
    for (const auto& v : vinculos)
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbDRED (COD_DRED, VIN_DRED) VALUES (:P0, :P1)",
                                {v[0], v[1]});
    const livros::ModeloDemonstrativo modelo{DiretorioEmpresa, "TbDREM", "TbDRED"};

    for (int ano : {2023, 2024}) {
        SCOPED_TRACE(ano);
        const auto dre = livros::calculaDemonstrativo(escopo(ano), servicosDoPrograma(), modelo);
        ASSERT_EQ(dre.size(), 3);
        const QString movimento = "DAT_LCT BETWEEN :INI AND :FIM AND ENC_LCT = 0";
        EXPECT_EQ(dre[0].valor, -saldo("3.0.00.000", true, movimento, ano));
        EXPECT_EQ(dre[1].valor, -saldo("4.0.00.000", true, movimento, ano));
        EXPECT_EQ(dre[2].valor, dre[0].valor + dre[1].valor);
        EXPECT_FALSE(dre[2].valor.isZero());
        if (ano == 2023) {
            // What the closing carried: credits minus debits of its entries on
            // the accumulated profit and loss accounts.
            const QString encerramento = "DAT_LCT BETWEEN :INI AND :FIM AND ENC_LCT <> 0";
            const Money levado =
                -saldo("2.3.02.001", false, encerramento, ano) - saldo("2.3.02.002", false, encerramento, ano);
            EXPECT_EQ(dre[2].valor, levado) << dre[2].valor.format().toStdString();
        }
    }
}

} // namespace
