// The totals-per-CFOP rules: the month's period by the Gregorian rule, the
// source of the sums, the sums on tables built in code and which grid lines
// are written.

#include "interchange/ImportaCfop.h"
#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ImportaCfop, UltimoDiaPelaRegraGregoriana) {
    const struct {
        int mes, ano, dia;
    } casos[] = {{2, 2024, 29}, {2, 2023, 28}, {2, 1900, 28}, {2, 2000, 29}, {2, 2100, 28},
                 {1, 2023, 31}, {4, 2023, 30}, {12, 2023, 31}, {13, 2023, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(UltimoDiaDoMes(c.mes, c.ano), c.dia) << c.mes << '/' << c.ano;
    const auto p = PeriodoDoMes(2, 1900);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->inicio, QDate(1900, 2, 1));
    EXPECT_EQ(p->fim, QDate(1900, 2, 28));
    EXPECT_FALSE(PeriodoDoMes(0, 2024));
}

TEST(ImportaCfop, FontePorTipoDeEmpresa) {
    EXPECT_EQ(FonteDosTotais(u'G', u'N'), FonteCfop::Detalhada);
    EXPECT_EQ(FonteDosTotais(u'P', u' '), FonteCfop::Detalhada);
    EXPECT_EQ(FonteDosTotais(u'M', u'S'), FonteCfop::Detalhada);
    EXPECT_EQ(FonteDosTotais(u'R', u'N'), FonteCfop::Simplificada);
    EXPECT_EQ(FonteDosTotais(u'M', u' '), FonteCfop::Simplificada);
    EXPECT_EQ(FonteDosTotais(u'0', u'S'), FonteCfop::Nenhuma);
}

// Lines that write nothing (no CFOP, not numeric, zero, negative, a synthetic
// account) each carry their reason; the others give their amount.
TEST(ImportaCfop, LinhasPuladas) {
    const auto sintetica = [](const QString& c) { return c == "1.1.00"; };
    const struct {
        LinhaCfop linha;
        MotivoCfop motivo;
        const char* valor;
    } casos[] = {
        {{"5102", "10,50", "1.1.01", "", "", ""}, MotivoCfop::Gravar, "10,50"},
        {{"5102", "1.234,56", "", "2.1.01", "", ""}, MotivoCfop::Gravar, "1.234,56"},
        {{"", "10,00", "1.1.01", "", "", ""}, MotivoCfop::SemCfop, nullptr},
        {{"5102", "abc", "1.1.01", "", "", ""}, MotivoCfop::NaoNumerico, nullptr},
        {{"5102", "", "1.1.01", "", "", ""}, MotivoCfop::NaoNumerico, nullptr},
        {{"5102", "0,00", "1.1.01", "", "", ""}, MotivoCfop::Zero, nullptr},
        {{"5102", "-3,00", "1.1.01", "", "", ""}, MotivoCfop::Negativo, nullptr},
        {{"5102", "3,00", "1.1.00", "", "", ""}, MotivoCfop::ContaSintetica, nullptr},
        {{"5102", "3,00", "1.1.01", "1.1.00", "", ""}, MotivoCfop::ContaSintetica, nullptr},
    };
    for (const auto& c : casos) {
        Money v;
        EXPECT_EQ(ClassificaLinhaCfop(c.linha, sintetica, &v), c.motivo) << c.linha.valor.toStdString();
        if (c.valor) {
            EXPECT_EQ(v.format(), QString(c.valor));
        }
        EXPECT_EQ(DescricaoMotivoCfop(c.motivo).isEmpty(), c.motivo == MotivoCfop::Gravar);
    }
}

// The month's sums: entries and exits per CFOP, cancelled exits left out,
// other months left out; the simplified books by their kind.
TEST(ImportaCfop, TotaisDoMes) {
    QTemporaryDir dir;
    const QString pasta = dir.path();
    using db::FieldType;
    const auto tabela = [&](const char* nome, std::initializer_list<std::pair<const char*, FieldType>> campos) {
        db::TableDef def{QString::fromLatin1(nome), {}, {}};
        for (const auto& [campo, tipo] : campos)
            def.fields << db::FieldDef{QString::fromLatin1(campo), tipo, tipo == FieldType::Text ? 10 : 0};
        db::Database::instance().createTable(pasta, def);
    };
    tabela("TBLEC", {{"NAT_LEC", FieldType::Text}, {"VAL_LEC", FieldType::Money}, {"DEN_LEC", FieldType::Date}});
    tabela("TBLSC", {{"NAT_LSC", FieldType::Text}, {"VAL_LSC", FieldType::Money}, {"DEM_LSC", FieldType::Date},
                     {"CAN_LSC", FieldType::Text}});
    tabela("TBSUM", {{"NAT_SUM", FieldType::Text}, {"VAL_SUM", FieldType::Money}, {"DAT_SUM", FieldType::Date},
                     {"TIP_SUM", FieldType::Integer}});
    const auto lec = [&](const char* n, double v, QDate d) {
        testsupport::executaSql(pasta, "INSERT INTO TBLEC VALUES (:P0, :P1, :P2)", {n, v, d});
    };
    const auto lsc = [&](const char* n, double v, QDate d, QVariant c) {
        testsupport::executaSql(pasta, "INSERT INTO TBLSC VALUES (:P0, :P1, :P2, :P3)", {n, v, d, c});
    };
    lec("1102", 10, QDate(2024, 2, 1));
    lec("1102", 5.5, QDate(2024, 2, 29));
    lec("1102", 99, QDate(2024, 3, 1));
    lsc("1102", 7, QDate(2024, 2, 10), QVariant());
    lsc("5102", 1, QDate(2024, 2, 10), "N");
    lsc("5102", 50, QDate(2024, 2, 11), "S");
    testsupport::executaSql(pasta, "INSERT INTO TBSUM VALUES (:P0, :P1, :P2, :P3)", {"1403", 8, QDate(2024, 2, 5), 1});
    testsupport::executaSql(pasta, "INSERT INTO TBSUM VALUES (:P0, :P1, :P2, :P3)", {"5405", 9, QDate(2024, 2, 5), 2});
    const PeriodoCfop fev = *PeriodoDoMes(2, 2024);
    QStringList r;
    for (const TotalCfop& t : TotaisPorCfop(pasta, FonteCfop::Detalhada, fev))
        r << QString("%1 %2 %3").arg(t.cfop, t.valor.format(), t.entrada ? "E" : "S");
    EXPECT_EQ(r, (QStringList{"1102 15,50 E", "1102 7,00 S", "5102 1,00 S"}));
    r.clear();
    for (const TotalCfop& t : TotaisPorCfop(pasta, FonteCfop::Simplificada, fev))
        r << QString("%1 %2 %3").arg(t.cfop, t.valor.format(), t.entrada ? "E" : "S");
    EXPECT_EQ(r, (QStringList{"1403 8,00 E", "5405 9,00 S"}));
    EXPECT_THROW(TotaisPorCfop(pasta, FonteCfop::Nenhuma, fev), db::Error);
}

namespace {

class EmpresaCfop : public entriestest::EmpresaDeLancamentos {
public:
    ResultadoImportacao importa(const QList<LinhaCfop>& linhas, std::function<bool()> continua = {}) const {
        return ImportaTotaisCfop(AmbienteImportacao{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()},
                                 *PeriodoDoMes(2, 2024), QDate(2024, 2, 29), linhas, continua);
    }
    QStringList diarioResumido() const {
        QStringList r;
        for (const Lancamento& l : diario())
            r << QString("%1 %2 %3 %4/%5 %6 %7")
                     .arg(l.numero)
                     .arg(l.origem, l.valor.format(), l.contaFiscalDebito, l.contaFiscalCredito)
                     .arg(l.reduzidoDebito + l.reduzidoCredito)
                     .arg(l.historicoDebito);
        return r;
    }
};

} // namespace

// Skipped lines are listed "NÃO" with their line number (the blank line
// not); a second run of the month replaces exactly the first run's entries,
// an "LFT" entry of another month stays, the totals equal the recount; a
// stop halfway changes nothing.
TEST(ImportaCfop, ReimportacaoEPuladas) {
    EmpresaCfop e;
    testsupport::executaSql(e.empresa, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.00', 0, 'GRUPO')");
    Lancamento marco;
    marco.numero = 1;
    marco.data = QDate(2024, 3, 1);
    marco.valor = entriestest::R("2,00");
    marco.origem = "LFT";
    marco.contaFiscalDebito = "1.1.01";
    entriestest::insereNoDiario(e.empresa, marco);
    msg::ScriptedMessages script;
    const QList<LinhaCfop> linhas{
        {"1102", "15,50", "1.1.01", "", "7", ""}, {"5102", "7,00", "", "2.1.01", "", ""},
        {"5102", "-1,00", "", "2.1.01", "", ""},  {"5405", "0,00", "", "2.1.01", "", ""},
        {"5405", "abc", "", "2.1.01", "", ""},    {"6102", "3,00", "1.1.00", "", "", ""},
        {"", "", "", "", "", ""},
    };
    ResultadoImportacao r = e.importa(linhas);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.importados, 2);
    EXPECT_EQ(r.naoImportados, 4);
    QStringList lista;
    for (const TImportacao& t : r.registros)
        lista << QString("%1 %2 %3").arg(t.COR_LCT).arg(t.STATUS).arg(t.NUM_LCT);
    // A written entry's source record is the month's mark.
    EXPECT_EQ(lista,
              (QStringList{"202402 SIM 2", "202402 SIM 3", "3 NÃO 0", "4 NÃO 0", "5 NÃO 0", "6 NÃO 0"}));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 LFT 2,00 1.1.01/ 0 0", "2 LFT 15,50 1.1.01/ 101 7",
                                               "3 LFT 7,00 /2.1.01 201 0"}));
    EXPECT_EQ(e.tbtot(), entriestest::tbtotRecontado(e, {}));

    const QStringList antes = e.diarioResumido();
    const QStringList totais = e.tbtot();
    script.expect(msg::Answer::Yes);
    int vezes = 0;
    EXPECT_EQ(e.importa(linhas, [&] { return ++vezes < 2; }).situacao, ResultadoImportacao::Situacao::Interrompido);
    EXPECT_EQ(e.diarioResumido(), antes);
    EXPECT_EQ(e.tbtot(), totais);

    script.expect(msg::Answer::Yes);
    r = e.importa({{"1102", "20,00", "1.1.01", "", "", ""}});
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 LFT 2,00 1.1.01/ 0 0", "2 LFT 20,00 1.1.01/ 101 0"}));
    EXPECT_EQ(e.tbtot(), entriestest::tbtotRecontado(e, {}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

namespace {

// A small chart: two balance-sheet accounts, a result account, an account
// whose first level is 10 and a synthetic one; two histories.
CadastrosCfop Cadastros() {
    CadastrosCfop c;
    c.configuracao = ConfiguracaoEmpresa::novaEmpresa().codifica();
    c.plano = {{"1.1.00", 0, "DISPONIVEL"},
               {"1.1.01", 101, "CAIXA"},
               {"10.1.01", 1001, "COMPENSACAO"},
               {"2.1.01", 201, "FORNECEDORES"},
               {"3.1.01", 301, "VENDAS"}};
    c.historicos = {{7, "VENDA DO MES"}, {8, "COMPRA DO MES"}};
    return c;
}

} // namespace

// An account cell once left: a structural code, a reduced code or the
// beginning of a name gives the structural code without the picker; anything
// else asks the picker, whose choice goes through the same level check; a
// closed picker or an account of the result levels leaves the cell empty.
TEST(ImportaCfop, ContaDaCelula) {
    const CadastrosCfop cad = Cadastros();
    const QString reduzidoCaixa = FormataReduzido(101, cad.configuracao);
    const QString reduzidoVendas = FormataReduzido(301, cad.configuracao);
    const QString resultado = "Não é permitido informar contas de resultado!";
    const struct {
        QString digitado;
        std::optional<QString> escolha; // the picker's answer, when asked
        bool perguntou;
        QString celula, mensagem;
    } casos[] = {
        {"", std::nullopt, false, "", ""},
        {" 1.1.01 ", std::nullopt, false, "1.1.01", ""},
        {reduzidoCaixa, std::nullopt, false, "1.1.01", ""},
        {"FORN", std::nullopt, false, "2.1.01", ""},
        {"1.1.00", std::nullopt, false, "1.1.00", ""}, // no synthetic check in the cell
        {"9.9.99", QString("2.1.01"), true, "2.1.01", ""},
        {"9.9.99", std::nullopt, true, "", ""},
        {"9.9.99", QString("8.8.88"), true, "", ""},
        {"9.9.99", QString("3.1.01"), true, "", resultado},
        {reduzidoVendas, std::nullopt, false, "", resultado},
        {"10.1.01", std::nullopt, false, "", resultado},
    };
    for (const auto& c : casos) {
        bool perguntou = false;
        const ContaDaCelula r = ValidaContaCfop(c.digitado, cad, [&] {
            perguntou = true;
            return c.escolha;
        });
        EXPECT_EQ(perguntou, c.perguntou) << c.digitado.toStdString();
        EXPECT_EQ(r.texto, c.celula) << c.digitado.toStdString();
        EXPECT_EQ(r.mensagem, c.mensagem) << c.digitado.toStdString();
    }
}

// The checks before a run, in their order on a line and line by line: the
// first failure with its line, cell and kind of message.
TEST(ImportaCfop, ValidaGrade) {
    const CadastrosCfop cad = Cadastros();
    const LinhaCfop boa{"1102", "10,00", "1.1.01", "", "7", ""};
    const LinhaCfop branca{};
    const struct {
        QList<LinhaCfop> linhas;
        const char* mensagem; // nullptr: the grid passes
        int linha;
        ColunaCfop coluna;
        bool informacao;
    } casos[] = {
        {{boa, {"5102", "3,00", "", "2.1.01", "0", ""}, {"", "", "", "", "abc", ""}, branca}, nullptr, 0, ColCfop, false},
        {{{"1102", "1,00", "9.9.99", "", "99", ""}}, "Conta Débito na linha: 1 inválida!", 0, ColDebito, false},
        {{boa, {"1102", "1,00", "3.1.01", "", "", ""}},
         "Não é permitido informar contas de resultado! Linha: 2", 1, ColDebito, true},
        {{{"1102", "1,00", "10.1.01", "", "", ""}},
         "Não é permitido informar contas de resultado! Linha: 1", 0, ColDebito, true},
        {{boa, {"5102", "1,00", "", "2.9.99", "", ""}}, "Conta Crédito na linha: 2 inválida!", 1, ColCredito, false},
        {{{"5102", "1,00", "1.1.01", "3.1.01", "", ""}},
         "Não é permitido informar contas de resultado! Linha: 1", 0, ColCredito, true},
        {{{"1102", "1,00", "1.1.01", "", "99", ""}}, "Histórico Padrão na linha: 1 inválido!", 0, ColHistorico, false},
        // a line without CFOP goes through the account and history checks only
        {{boa, {"", "", "", "", "99", ""}}, "Histórico Padrão na linha: 2 inválido!", 1, ColHistorico, false},
        {{{"", "5,00", "", "", "", ""}, boa}, nullptr, 0, ColCfop, false},
        {{{"1102", "1,00", "", "", "8", ""}},
         "É obrigatório informar uma das contas contábeis na linha: 1 inválido!", 0, ColDebito, false},
        {{{"1102", "1,00", "1.1.01", " 1.1.01", "", ""}},
         "Conta débito e conta crédito não podem ser iguais. Linha: 1 inválido!", 0, ColCredito, false},
        // a sum typed over reads as an operator types amounts: what does not
        // read stops the run; a blank one is a line passed over
        {{boa, {"5102", "12,345", "", "2.1.01", "", ""}}, "Valor inválido!", 1, ColValor, false},
        {{{"5102", "1.2.3", "", "2.1.01", "", ""}}, "Valor inválido!", 0, ColValor, false},
        {{{"5102", "1.234", "", "2.1.01", "", ""}, {"1102", "", "1.1.01", "", "", ""}}, nullptr, 0, ColCfop, false},
    };
    for (const auto& c : casos) {
        const auto falha = ValidaGradeCfop(c.linhas, cad);
        if (!c.mensagem) {
            EXPECT_FALSE(falha) << falha->mensagem.toStdString();
            continue;
        }
        ASSERT_TRUE(falha) << c.mensagem;
        EXPECT_EQ(falha->mensagem, QString(c.mensagem));
        EXPECT_EQ(falha->linha, c.linha) << c.mensagem;
        EXPECT_EQ(falha->coluna, c.coluna) << c.mensagem;
        EXPECT_EQ(falha->informacao, c.informacao) << c.mensagem;
    }
}

TEST(ImportaCfop, DescricaoDaLinha) {
    const CadastrosCfop cad = Cadastros();
    EXPECT_EQ(DescricaoLinhaCfop({"1102", "1,00", "1.1.01", "2.1.01", "7", ""}, cad),
              "Conta Débito: CAIXA\r\nConta Crébito: FORNECEDORES\r\nHistórico Padrão: VENDA DO MES");
    EXPECT_EQ(DescricaoLinhaCfop({"1102", "1,00", "", "9.9.99", "99", ""}, cad),
              "Conta Débito: \r\nConta Crébito: \r\nHistórico Padrão: ");
}

// The registries read from the central folder: the chart and TbHis.
TEST(ImportaCfop, CarregaCadastros) {
    EmpresaCfop e;
    entriestest::criaTabela(e.empresa, "TbHis", "TbHis");
    testsupport::executaSql(e.empresa, "INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'VENDA DO MES')");
    const CadastrosCfop c = CarregaCadastrosCfop(e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica());
    ASSERT_NE(c.conta("1.1.01"), nullptr);
    EXPECT_EQ(c.conta("1.1.01")->reduzido, 101);
    EXPECT_EQ(c.conta("9.9.99"), nullptr);
    EXPECT_EQ(c.historicos.value(7), "VENDA DO MES");
    EXPECT_EQ(c.historicos.size(), 1);
}

// The run reports its phases and its progress; closing the window while the
// earlier run's entries are taken back stops there, and nothing changes.
TEST(ImportaCfop, ProgressoEInterrupcaoNaReimportacao) {
    EmpresaCfop e;
    msg::ScriptedMessages script;
    const QList<LinhaCfop> linhas{{"1102", "15,50", "1.1.01", "", "", ""}, {"5102", "7,00", "", "2.1.01", "", ""}};
    QList<int> barra;
    QStringList status;
    ResultadoImportacao r = ImportaTotaisCfop(
        AmbienteImportacao{e.empresa, e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()}, *PeriodoDoMes(2, 2024),
        QDate(2024, 2, 29), linhas, {}, [&](int p) { barra << p; }, [&](const QString& t) { status << t; });
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(status, (QStringList{"Processando importação de lançamentos...", "Processando importação..."}));
    EXPECT_EQ(barra, (QList<int>{0, 0, 0, 50, 100}));

    const QStringList antes = e.diarioResumido();
    const QStringList totais = e.tbtot();
    script.expect(msg::Answer::Yes); // replace the first run
    int vezes = 0;
    QString faseDaParada;
    status.clear();
    r = ImportaTotaisCfop(
        AmbienteImportacao{e.empresa, e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()}, *PeriodoDoMes(2, 2024),
        QDate(2024, 2, 29), linhas,
        [&] {
            if (++vezes < 2)
                return true;
            faseDaParada = status.value(status.size() - 1);
            return false;
        },
        {}, [&](const QString& t) { status << t; });
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Interrompido);
    EXPECT_TRUE(r.mensagem.startsWith("Processo interrompido!"));
    EXPECT_EQ(faseDaParada, "Processando importação de lançamentos..."); // before the second entry taken back
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(e.diarioResumido(), antes);
    EXPECT_EQ(e.tbtot(), totais);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

namespace {

// Three lines of a month, their amounts telling the month apart.
QList<LinhaCfop> LinhasDoMes(int mes) {
    const QString v = QString::number(mes);
    return {{"1102", v + "1,00", "1.1.01", "", "", ""},
            {"5102", v + "2,00", "", "2.1.01", "", ""},
            {"5405", v + "3,00", "", "2.1.01", "", ""}};
}

// The journal's amounts, sorted: each month's run shows as its three amounts.
QStringList ValoresDoDiario(const entriestest::EmpresaDeLancamentos& e) {
    QStringList r;
    for (const Lancamento& l : e.diario())
        r << l.valor.format();
    r.sort();
    return r;
}

QStringList ValoresDosMeses(std::initializer_list<int> meses) {
    QStringList r;
    for (int mes : meses)
        for (const LinhaCfop& l : LinhasDoMes(mes))
            r << l.valor;
    r.sort();
    return r;
}

} // namespace

// A month's re-run replaces what that month's earlier run wrote, whatever
// entry date either run was given (inside the month, after it, before it),
// and never an entry another month's run wrote, even one dated inside this
// month: each month's entries exist once.
TEST(ImportaCfop, ReexecucaoSubstituiOQueOMesGravou) {
    EmpresaCfop e;
    msg::ScriptedMessages script;
    const struct {
        int mes;
        QDate data;
        int substituidos;                 // the earlier run of the month taken back (0: no question)
        std::initializer_list<int> meses; // the months whose entries the journal then holds
    } passos[] = {
        {2, QDate(2024, 2, 10), 0, {2}},
        {2, QDate(2024, 3, 5), 3, {2}},  // after the month
        {2, QDate(2024, 1, 15), 3, {2}}, // before it
        {2, QDate(2024, 3, 5), 3, {2}},
        {3, QDate(2024, 3, 20), 0, {2, 3}}, // February's entries dated 05/03 stay
        {3, QDate(2024, 2, 25), 3, {2, 3}},
        {2, QDate(2024, 2, 29), 3, {2, 3}}, // March's entries dated 25/02 stay
        {3, QDate(2024, 3, 31), 3, {2, 3}},
    };
    for (const auto& p : passos) {
        const std::string caso = std::to_string(p.mes) + " " + p.data.toString("dd/MM/yyyy").toStdString();
        script.clear();
        if (p.substituidos > 0)
            script.expect(msg::Answer::Yes);
        const ResultadoImportacao r = ImportaTotaisCfop(
            AmbienteImportacao{e.empresa, e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()},
            *PeriodoDoMes(p.mes, 2024), p.data, LinhasDoMes(p.mes));
        ASSERT_TRUE(r.concluido()) << caso << ' ' << r.mensagem.toStdString();
        EXPECT_EQ(r.importados, 3) << caso;
        EXPECT_EQ(r.substituidos, p.substituidos) << caso;
        EXPECT_EQ(script.count(), p.substituidos > 0 ? 1 : 0) << caso;
        EXPECT_EQ(ValoresDoDiario(e).join(" "), ValoresDosMeses(p.meses).join(" ")) << caso;
        EXPECT_EQ(e.tbtot(), entriestest::tbtotRecontado(e, {})) << caso;
        EXPECT_TRUE(script.unexpected().isEmpty()) << caso;
    }
}

// Entries an earlier version wrote name no run: a re-run still takes back
// those dated in its month, and leaves those dated in another month.
TEST(ImportaCfop, ReexecucaoAchaOsLancamentosSemMarca) {
    EmpresaCfop e;
    const auto antigo = [&](qint64 numero, const QDate& data, const char* valor) {
        Lancamento l;
        l.numero = numero;
        l.data = data;
        l.valor = entriestest::R(valor);
        l.origem = "LFT";
        l.contaFiscalDebito = "1.1.01";
        entriestest::insereNoDiario(e.empresa, l);
    };
    antigo(1, QDate(2024, 2, 29), "5,00");
    antigo(2, QDate(2024, 3, 1), "6,00");
    testsupport::executaSql(e.empresa, "UPDATE TbLct SET COR_LCT = NULL WHERE NUM_LCT = 1");
    msg::ScriptedMessages script;
    script.expect(msg::Answer::Yes);
    const ResultadoImportacao r = e.importa(LinhasDoMes(2));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 1);
    QStringList esperado = ValoresDosMeses({2}) << "6,00";
    esperado.sort();
    EXPECT_EQ(ValoresDoDiario(e).join(" "), esperado.join(" "));
    EXPECT_TRUE(script.unexpected().isEmpty());
}
