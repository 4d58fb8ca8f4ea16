// The totals-per-CFOP rules: the month's period by the Gregorian rule, the
// source of the sums, the sums on tables built in code and which grid lines
// are written.

#include "interchange/ImportaCfop.h"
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
        if (c.valor)
            EXPECT_EQ(v.format(), QString(c.valor));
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
    EXPECT_EQ(lista, (QStringList{"0 SIM 2", "0 SIM 3", "3 NÃO 0", "4 NÃO 0", "5 NÃO 0", "6 NÃO 0"}));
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
