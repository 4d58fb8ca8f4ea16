/*
 * Unit tests for the account-code helpers: counting and splitting levels, cutting a code to a
 * level, synthetic and group tests, mask checks, check digits, the choice of chart table and the
 * structural-code validator. The pure functions are called directly. The validator runs first
 * against PlanoFalso, an in-memory chart installed through InstalaFonteContas. It then runs with
 * no source installed, against real TbEmp and TbPla rows set up by EmpresaFixture. A
 * ScriptedMessages member captures the messages, so each refusal's text and kind can be checked.
 */
#include "EmpresaFixture.h"

#include "core/CodigosConta.h"
#include "platform/messages/ScriptedMessages.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Converts to std::string so gtest prints readable values when an expectation fails.
std::string s(const QString& q) {
    return q.toStdString();
}

// Counting stops at the first level that reads as zero. So "1.0.1" gives 1 although a later level
// is 1, "1.x.3" gives 1 and "0.1" gives 0. A "-" separates like a ".", so "1.2-3" has 3 levels.
TEST(CodigosConta, LevelsAboveZero) {
    const struct {
        const char* codigo;
        int niveis;
    } casos[] = {
        {"1.0.1", 1}, {"1.2.03.004", 4}, {"1.2.00.000", 2}, {"01.1", 2},  {"", 0},
        {"0.1", 0},   {"1 .2", 2},       {"1.2-3", 3},      {"1.x.3", 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QuantidadeNiveis(c.codigo), c.niveis) << c.codigo;
}

TEST(CodigosConta, SplitsLevelsWithBlanksAsZeros) {
    // A blank inside a level reads as a zero and the level keeps its width, so " 2" becomes "02".
    Niveis n = SeparaNiveis("1. 2.03-4");
    EXPECT_EQ(n.quantidade, 4);
    EXPECT_EQ(s(n.nivel[0]), "1");
    EXPECT_EQ(s(n.nivel[1]), "02");
    EXPECT_EQ(s(n.nivel[3]), "4");
    EXPECT_FALSE(n.excedeu);

    // An empty code still yields one level, and that level is empty.
    n = SeparaNiveis("");
    EXPECT_EQ(n.quantidade, 1);
    EXPECT_TRUE(n.nivel[0].isEmpty());

    // 40 levels do not fit: the first 30 are kept, nothing is written past them.
    n = SeparaNiveis(QString("1.").repeated(39) + "1");
    EXPECT_EQ(n.quantidade, MaximoNiveis);
    EXPECT_TRUE(n.excedeu);
    EXPECT_EQ(QuantidadeNiveis(QString("1.").repeated(39) + "1"), MaximoNiveis);
}

// With completa true, the levels after nivel become zeros of their own width ("03" becomes "00").
// With it false, those levels are dropped together with their separators. A blank code gives an
// empty result at any level.
TEST(CodigosConta, CodeCutAtALevel) {
    const struct {
        const char* codigo;
        int nivel;
        bool completa;
        const char* esperado;
    } casos[] = {
        {"1.2.03.004", 2, true, "1.2.00.000"},
        {"1.2.03.004", 2, false, "1.2"},
        {"1.2.03.004", 4, false, "1.2.03.004"},
        {"1.2.03.004", 3, true, "1.2.03.000"},
        {"1.2.03.004", 1, true, "1.0.00.000"},
        {"99.999-9", 2, true, "99.999-0"},
        {"99.999-9", 1, false, "99"},
        {"", 2, true, ""},
        {"   ", 1, true, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(s(CodigoNoNivel(c.codigo, c.nivel, c.completa)), c.esperado) << c.codigo << " " << c.nivel;
}

// A code is synthetic when its last level is all zeros; "1" alone is not, and an empty code counts
// as synthetic. For membership the account must be longer than the group, and the group's trailing
// zero levels are ignored, so "1.1.00" holds "1.1.01". Levels are compared as text, so "01.1" does
// not hold "1.1.01".
TEST(CodigosConta, SyntheticAndGroupMembership) {
    EXPECT_FALSE(ContaSintetica("1.0.1"));
    EXPECT_TRUE(ContaSintetica("1.1.00"));
    EXPECT_TRUE(ContaSintetica("1.1.0"));
    EXPECT_FALSE(ContaSintetica("1"));
    EXPECT_TRUE(ContaSintetica(""));

    const struct {
        const char* grupo;
        const char* conta;
        bool dentro;
    } casos[] = {
        {"1.1", "1.1.01", true},    {"1.1", "1.1.01.001", true}, {"1.1.01", "1.1", false},
        {"1.1", "1.1", false},      {"1.1", "1.2.01", false},    {"01.1", "1.1.01", false},
        {"1.1.00", "1.1.01", true}, {"1", "2.1", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ContaDoGrupo(c.grupo, c.conta), c.dentro) << c.grupo << " / " << c.conta;
}

// Valid masks are nines split by separators. In these cases "-" is accepted once, after the last
// "."; a second "-" or a "." after it is refused. An empty level, a leading or trailing separator,
// a blank or any character other than 9 also makes a mask invalid. The 16-level "9.9...9" is 31
// characters, one over the limit.
TEST(CodigosConta, Masks) {
    for (const char* valida : {"9.9.99.999", "99.999-9", "9.99-9", "9", "999999999999999999999999999999"})
        EXPECT_TRUE(ValidaMascara(valida)) << valida;
    for (const char* invalida :
         {"", "  ", "9.99-9.9", "9-9-9", "9..9", "9.", ".9", "-9", "9-", "9.-9", "9.a9", "9 .9", "9.9-99-",
          // codes under it would not fit the 30 characters of a structural code
          "9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9", "9999999999999999999999999999999"})
        EXPECT_FALSE(ValidaMascara(invalida)) << invalida;
}

TEST(CodigosConta, CheckDigits) {
    // Each pair is a reduced code and its expected check digit.
    const int casos[][2] = {{0, 0}, {1, 9}, {5, 1}, {6, 0}, {10, 8}, {123, 6}, {1000, 6}, {12345, 3}};
    for (const auto& c : casos)
        EXPECT_EQ(DigitoVerificador(c[0]), c[1]) << c[0];

    // Position 17 (index 16) of the configuration string decides whether the digit is shown. An
    // "N" there hides it, as FormataReduzido(123, esconde) shows.
    const QString mostra = QString("S").repeated(20);
    const QString esconde = QString("S").repeated(16) + "N" + QString("S").repeated(3);
    EXPECT_EQ(s(FormataReduzido(123, mostra)), "123-6");
    EXPECT_EQ(s(FormataReduzido(6, mostra)), "6-0");
    EXPECT_EQ(s(FormataReduzido(0, mostra)), "0-0");
    EXPECT_EQ(s(FormataReduzido(123, esconde)), "123");
    EXPECT_EQ(s(FormataReduzido(123, "")), "123-6") << "a string too short to say N shows the digit";
}

// Position 73 (index 72) set to "1" marks a second chart, so the fiscal kind "F" uses TbPla2 while
// "G" maps to TbPlaG. A "0" there, or a string too short to reach it, leaves TbPla.
TEST(CodigosConta, ChartTableOfAKind) {
    const QString segundo = QString("S").repeated(72) + "1";
    const QString primeiro = QString("S").repeated(72) + "0";
    EXPECT_EQ(s(TabelaDoPlano("G", segundo)), "TbPlaG");
    EXPECT_EQ(s(TabelaDoPlano("F", segundo)), "TbPla2");
    EXPECT_EQ(s(TabelaDoPlano("", primeiro)), "TbPla");
    EXPECT_EQ(s(TabelaDoPlano("", "SSS")), "TbPla");
}

TEST(CodigosConta, MaskOfATypedCode) {
    const QStringList plano{"01.1.01.001", "2.1.01"};
    QStringList chaves;
    // Records each prefix it is asked for and returns the first chart code that starts with it, so
    // the test sees both the result and the order of tries.
    LocalizaPrefixo localiza = [&](const QString& prefixo) -> std::optional<QString> {
        chaves << prefixo;
        for (const QString& c : plano)
            if (c.startsWith(prefixo))
                return c;
        return std::nullopt;
    };
    EXPECT_EQ(s(MascaraDoCodigo("1", localiza)), "99.9.99.999");
    EXPECT_EQ(chaves, QStringList({"1", "01"}));
    chaves.clear();
    EXPECT_EQ(s(MascaraDoCodigo("1.", localiza)), "99.9.99.999");
    EXPECT_EQ(chaves, QStringList({"1.", "01."}));
    chaves.clear();
    // "002." is tried as "2." first because its leading zeros are dropped before the lookup. That
    // key finds "2.1.01" and yields "9.9.99".
    EXPECT_EQ(s(MascaraDoCodigo("002.", localiza)), "9.9.99");
    EXPECT_EQ(chaves, QStringList({"2."}));
    chaves.clear();
    // Nothing matches "7", "07", "007", "0007" or "00007", so the tries stop after five and the
    // mask is empty.
    EXPECT_EQ(s(MascaraDoCodigo("7", localiza)), "");
    EXPECT_EQ(chaves.size(), 5) << "five keys, each with one more leading zero";
    EXPECT_EQ(s(MascaraDoCodigo("1", {})), "") << "chart not open";
}

// A chart held in memory; records the lookups in order.
class PlanoFalso : public FonteContas {
public:
    // 95 characters of "S", so position 73 is not "1" and the main chart TbPla is chosen.
    QString cfg = QString("S").repeated(95);
    QSet<QString> codigos;
    // Holds each lookup as "tabela:codigo", in call order.
    QStringList consultas;
    // Holds the last table passed to preparaPlano.
    QString preparada;

    QString configuracaoEmpresa() override { return cfg; }
    void preparaPlano(const QString& tabela) override { preparada = tabela; }
    bool contaExiste(const QString& tabela, const QString& codigo) override {
        consultas << tabela + ":" + codigo;
        return codigos.contains(codigo);
    }
};

class ValidaCodigo : public ::testing::Test {
protected:
    // Installs the fake for each test and keeps the previous source so TearDown can put it back.
    // Without that, later tests would keep pointing at a fixture member that no longer exists.
    void SetUp() override { anterior = InstalaFonteContas(&plano); }
    void TearDown() override { InstalaFonteContas(anterior); }

    PlanoFalso plano;
    FonteContas* anterior = nullptr;
    msg::ScriptedMessages mensagens;
};

TEST_F(ValidaCodigo, AcceptsACodeWhoseParentsExistLookingThemUpFromTheNearest) {
    plano.codigos = {"1.0.00.000", "1.2.00.000", "1.2.03.000"};
    QString codigo = "1.2.03.004";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_EQ(s(codigo), "1.2.03.004");
    EXPECT_EQ(plano.consultas,
              QStringList({"TbPla:1.2.03.000", "TbPla:1.2.00.000", "TbPla:1.0.00.000", "TbPla:1.2.03.004"}));
    EXPECT_EQ(s(plano.preparada), "TbPla");
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(ValidaCodigo, Refusals) {
    plano.codigos = {"1.0.00.000", "1.2.00.000", "1.2.03.000", "1.2.03.004"};
    const struct {
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"", "Código estrutural não pode ser vazio!"},
        {"   ", "Código estrutural não pode ser vazio!"},
        {".1", "O código estrutural não pode começar com \".\" ou \"-\""},
        {"-1", "O código estrutural não pode começar com \".\" ou \"-\""},
        {"0.1", "O valor do primeiro nível não pode ser zero!"},
        {"_.1", "O valor do primeiro nível não pode ser zero!"},
        {"1.0.03.004", "O valor do nível 3 não pode ser 03!"},
        {"1.3.01.001", "Não foi cadastrada a conta 1.3.01.000 para que se possa cadastrar a 1.3.01.001"},
        {"1.2.03.004", "Código estrutural já existe!"},
    };
    // Each case starts with an empty message list, so the expected count of one belongs to that
    // code alone.
    for (const auto& c : casos) {
        mensagens.clear();
        QString codigo = c.codigo;
        EXPECT_FALSE(ValidaCodigoEstrutural(codigo, "F")) << c.codigo;
        EXPECT_TRUE(codigo.isEmpty()) << "a refused code is cleared: " << c.codigo;
        ASSERT_EQ(mensagens.count(), 1) << c.codigo;
        EXPECT_EQ(s(mensagens.lastText()), c.mensagem);
        EXPECT_EQ(mensagens.shown().front().kind, msg::Kind::Warning);
    }
}

TEST_F(ValidaCodigo, MaskPlaceholdersBecomeZerosAndAFirstLevelAloneNeedsNoParent) {
    plano.codigos = {"1.0.00", "1.2.00"};
    // The placeholder in "_3" becomes "0" and the code is written back. Its parents "1.2.00" and
    // "1.0.00" both exist.
    QString codigo = "1.2._3";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_EQ(s(codigo), "1.2.03");

    plano.codigos.clear();
    plano.consultas.clear();
    // "1.0.0" has only one non-zero level, so no parent is looked up, only the code itself.
    codigo = "1.0.0";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_EQ(plano.consultas, QStringList({"TbPla:1.0.0"}));
}

TEST_F(ValidaCodigo, ManagerialAndSecondChartUseTheirTables) {
    plano.codigos = {"1.0"};
    QString codigo = "1.1";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "G"));
    EXPECT_EQ(s(plano.preparada), "TbPlaG");

    // Index 72 is position 73; a "1" there switches the fiscal kind to the second chart table.
    plano.cfg[72] = u'1';
    codigo = "1.1";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_EQ(s(plano.preparada), "TbPla2");
}

TEST_F(ValidaCodigo, ACodeLongerThanTheColumnIsRefused) {
    // "1." followed by 30 ones is 32 characters, past the 30 a structural code may hold.
    QString codigo = "1." + QString("1").repeated(30);
    EXPECT_FALSE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_TRUE(codigo.isEmpty());
}

// Without an installed source the services read the data modules: the
// working company's row of TbEmp and the chart components.
class CodigosDosModulos : public ::testing::Test {
protected:
    void SetUp() override {
        // The two companies' configurations differ only in the check-digit flag: company 1 shows
        // the digit and company 2 hides it. The output of FormataReduzido therefore tells which
        // row was read.
        ConfiguracaoEmpresa mostra = ConfiguracaoEmpresa::novaEmpresa();
        mostra.defineMarcado(PosCfg::DVCR, true);
        ConfiguracaoEmpresa esconde = mostra;
        esconde.defineMarcado(PosCfg::DVCR, false);
        empresas.empresa(1, 0, 0, mostra.codifica());
        empresas.empresa(2, 0, 0, esconde.codifica());
        ASSERT_TRUE(empresas.abre(1));
        // Fills the chart component in the central folder with a first-level account, a group and
        // one account under that group.
        db::Table& pla = TabEmpresa->TbPla;
        pla.setDatabaseName(DiretorioCentral);
        pla.open();
        for (const char* cde : {"1.0.00", "1.1.00", "1.1.01"}) {
            pla.append();
            pla.field("cde_pla").setString(cde);
            pla.field("nom_pla").setString(cde);
            pla.post();
        }
        // Another company's row is the current one, as after browsing the company list.
        TabPadroes->TbEmp.setIndexFieldNames("cod_emp");
        ASSERT_TRUE(TabPadroes->TbEmp.findKey({2}));
    }

    EmpresaFixture empresas;
    msg::ScriptedMessages mensagens;
};

TEST_F(CodigosDosModulos, ReducedCodesFollowTheWorkingCompany) {
    // "123-6" shows the digit, so company 1's configuration was used even though the TbEmp cursor
    // is on company 2.
    EXPECT_EQ(s(FormataReduzido(123)), "123-6");
    // Read from the working company's captured row: the cursor stays where it was.
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 2);
}

TEST_F(CodigosDosModulos, CodesAreValidatedAgainstTheChartComponent) {
    // "2.0.00" passes without a parent because its only non-zero level is the first. "1.2.01"
    // fails on its missing parent "1.2.00".
    const struct {
        const char* codigo;
        bool aceito;
        const char* mensagem;
    } casos[] = {
        {"1.1.02", true, nullptr},
        {"2.0.00", true, nullptr},
        {"1.1.01", false, "Código estrutural já existe!"},
        {"1.2.01", false, "Não foi cadastrada a conta 1.2.00 para que se possa cadastrar a 1.2.01"},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        QString codigo = c.codigo;
        EXPECT_EQ(ValidaCodigoEstrutural(codigo, "F"), c.aceito) << c.codigo;
        EXPECT_EQ(mensagens.count(), c.mensagem ? 1 : 0) << c.codigo;
        if (c.mensagem) {
            EXPECT_EQ(s(mensagens.lastText()), c.mensagem);
        }
    }

    // The save step of a new account: the row being inserted stays as it is.
    db::Table& pla = TabEmpresa->TbPla;
    // The lookup runs on the same TbPla that holds this unposted row. The test cancels the row
    // itself so the later case finds the table browsing.
    pla.append();
    pla.field("cde_pla").setString("1.1.05");
    QString codigo = "1.1.05";
    EXPECT_TRUE(ValidaCodigoEstrutural(codigo, "F"));
    EXPECT_EQ(pla.state(), db::State::Insert);
    EXPECT_EQ(s(pla.field("cde_pla").asString()), "1.1.05");
    pla.cancel();

    // The managerial chart was never opened: the failure reaches the caller.
    codigo = "1.1";
    // db::Error propagates instead of becoming a refusal, so no false result is returned here.
    EXPECT_THROW(ValidaCodigoEstrutural(codigo, "G"), db::Error);
}

} // namespace
