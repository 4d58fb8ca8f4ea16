// Access levels: the rights string of a grid row, the template from the
// system folder, a level's rows written together, and the refusals.

#include "admin/Niveis.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The four arguments are the Inclusão, Alteração, Exclusão and Pesquisa cells. A cell gives "S"
// only when it is "S" after trimming, so lower case "s" or other text count as "N". Any of the
// first three set to "S" also sets Pesquisa, so "S", "N", "N", "N" gives "SNNS".
TEST(NiveisTest, DireitosDaLinha) {
    const struct {
        const char *i, *a, *e, *p, *esperado;
    } casos[] = {
        {"S", "S", "S", "S", "SSSS"}, {"N", "N", "N", "N", "NNNN"}, {"S", "N", "N", "N", "SNNS"},
        {"N", "S", "N", "N", "NSNS"}, {"N", "N", "S", "N", "NNSS"}, {"N", "N", "N", "S", "NNNS"},
        {"", "", "", "", "NNNN"},     {" S ", "", "", "", "SNNS"},  {"s", "x", "", "S", "NNNS"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DireitosDaLinha(c.i, c.a, c.e, c.p), c.esperado) << c.i << c.a << c.e << c.p;
}

// Only all-digit text from 1 to 999999 is accepted. Seven digits, zero, empty text or a letter all
// give 0, the same value that marks an invalid level.
TEST(NiveisTest, NivelDigitado) {
    EXPECT_EQ(NivelDigitado("7"), 7);
    EXPECT_EQ(NivelDigitado("999999"), 999999);
    EXPECT_EQ(NivelDigitado("1000000"), 0);
    EXPECT_EQ(NivelDigitado("000"), 0);
    EXPECT_EQ(NivelDigitado(""), 0);
    EXPECT_EQ(NivelDigitado("1A"), 0);
}

// The fixture starts from a fresh context and a temporary system folder holding the operator,
// level and module tables, with four modules. FP_XYZ is marked as not belonging to this program.
class NiveisBancoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QString sistema;

    void SetUp() override {
        ReiniciaContexto();
        DiretorioRaiz = pasta.path() + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbNiv", "TbMod"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        modulo("CAD_CLI", "Cadastro de Clientes", true);
        modulo("CAD_PLA", "Plano de Contas", true);
        modulo("FP_XYZ", "Folha de outro programa", false);
        modulo("BAC_ARQ", "Backup", true);
    }
    void TearDown() override {
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    // Appends one module row; nosso sets QV_mod, which the template uses to keep only this
    // program's modules.
    void modulo(const char* codigo, const char* descricao, bool nosso) {
        auto t = AbreTabelaSistema("TbMod");
        t->append();
        t->field("cod_mod").setString(codigo);
        t->field("des_mod").setString(descricao);
        t->field("QV_mod").setBoolean(nosso);
        t->post();
    }
    // "level:module=rights" of every row, by row number.
    QStringList linhas() {
        auto t = AbreTabelaSistema("TbNiv");
        t->setIndexFieldNames("num_niv");
        QStringList r;
        // Rows are read in num_niv order, so the list shows the numbering across all levels.
        for (t->first(); !t->eof(); t->next())
            r << QString("%1 %2:%3=%4")
                     .arg(t->field("num_niv").asInteger())
                     .arg(t->field("cod_niv").asInteger())
                     .arg(t->field("mod_niv").asString(), t->field("ace_niv").asString());
        return r;
    }
};

// The template takes this program's modules by description, every right "S";
// a new level writes every row, "NNNN" rows included, numbered on.
TEST_F(NiveisBancoTest, ModeloEInclusao) {
    // FP_XYZ is left out, leaving 3 of the 4 modules. Sorted by description, "Backup" comes first,
    // then "Cadastro de Clientes" and "Plano de Contas".
    QList<DireitosModulo> modelo = ModeloNivel(sistema);
    ASSERT_EQ(modelo.size(), 3);
    EXPECT_EQ(modelo[0].descricao, "Backup");
    EXPECT_EQ(modelo[1].modulo, "CAD_CLI");
    EXPECT_EQ(modelo[2].modulo, "CAD_PLA");
    for (const DireitosModulo& l : modelo)
        EXPECT_EQ(l.direitos, "SSSS");

    modelo[0].direitos = "NNNN";
    modelo[2].direitos = "NNNS";
    // Level 3 takes rows 1 to 3, its "NNNN" row included. Level 8 continues the numbering from 4,
    // so its last module, CAD_PLA, lands on row 6.
    ASSERT_EQ(IncluiNivel(sistema, 3, modelo).resultado, ResultadoNivel::Gravado);
    EXPECT_EQ(linhas(), (QStringList{"1 3:BAC_ARQ=NNNN", "2 3:CAD_CLI=SSSS", "3 3:CAD_PLA=NNNS"}));
    ASSERT_EQ(IncluiNivel(sistema, 8, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    EXPECT_EQ(linhas().last(), "6 8:CAD_PLA=SSSS");

    // Refused inclusions write nothing: the repeated level 3 and level 0 leave six rows.
    EXPECT_EQ(IncluiNivel(sistema, 3, modelo).resultado, ResultadoNivel::JaCadastrado);
    EXPECT_EQ(IncluiNivel(sistema, 0, modelo).resultado, ResultadoNivel::NivelInvalido);
    EXPECT_EQ(linhas().size(), 6);

    // The rights as the access check reads them.
    auto niv = AbreTabelaSistema("TbNiv");
    // For level 3, CAD_PLA's "NNNS" allows Pesquisa only. BAC_ARQ's "NNNN" allows nothing even
    // though its row exists.
    EXPECT_TRUE(NivelPermite(*niv, 3, "CAD_PLA", Pesquisa));
    EXPECT_FALSE(NivelPermite(*niv, 3, "CAD_PLA", Inclusao));
    EXPECT_FALSE(NivelPermite(*niv, 3, "BAC_ARQ", Pesquisa));

    // CarregaNivel returns the same description order, so indices 0 and 2 line up with the
    // template saved above.
    const QList<DireitosModulo> lido = CarregaNivel(sistema, 3);
    EXPECT_EQ(lido[0].direitos, "NNNN");
    EXPECT_EQ(lido[2].direitos, "NNNS");
}

// An alteration rewrites the level's rows; a module added since gets a row
// only when some right is "S".
TEST_F(NiveisBancoTest, AlteracaoCriaSoOsModulosNovosComDireito) {
    // After the two new modules the order by description is Backup, Cadastro de Clientes,
    // Lançamentos, Plano de Contas, Zeta novo. LAN_CON at index 2 has no row yet and so reads
    // "NNNN". The alteration rewrites CAD_CLI as "NSNS" and creates row 4 for LAN_CON because it
    // now has a right, while ZZZ_NOV stays all "N" and gets no row. Level 4 was never included, so
    // altering it gives NaoEncontrado.
    ASSERT_EQ(IncluiNivel(sistema, 3, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    modulo("LAN_CON", "Lançamentos", true);
    modulo("ZZZ_NOV", "Zeta novo", true);
    QList<DireitosModulo> l = CarregaNivel(sistema, 3);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[2].modulo, "LAN_CON"); // by description
    EXPECT_EQ(l[2].direitos, "NNNN");  // no row yet
    l[1].direitos = "NSNS";
    l[2].direitos = "SNNS";
    ASSERT_EQ(AlteraNivel(sistema, 3, l).resultado, ResultadoNivel::Gravado);
    EXPECT_EQ(linhas(), (QStringList{"1 3:BAC_ARQ=SSSS", "2 3:CAD_CLI=NSNS", "3 3:CAD_PLA=SSSS",
                                     "4 3:LAN_CON=SNNS"}));
    EXPECT_EQ(AlteraNivel(sistema, 4, l).resultado, ResultadoNivel::NaoEncontrado);
}

// A row of the level held by another cursor stops the alteration and writes
// nothing of it: the level's rows go together.
TEST_F(NiveisBancoTest, AlteracaoNumaUnidadeSo) {
    // A second cursor holds the last row, CAD_PLA, in edit, so AlteraNivel returns RegistroPreso.
    // After that edit is cancelled all three rows still read "SSSS", which shows the rows before
    // the held one were not rewritten either.
    ASSERT_EQ(IncluiNivel(sistema, 3, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    auto preso = AbreTabelaSistema("TbNiv");
    preso->setIndexFieldNames("num_niv");
    preso->last();
    ASSERT_EQ(preso->edit(), db::EditResult::Granted);
    QList<DireitosModulo> l = CarregaNivel(sistema, 3);
    for (DireitosModulo& m : l)
        m.direitos = "NNNS";
    EXPECT_EQ(AlteraNivel(sistema, 3, l).resultado, ResultadoNivel::RegistroPreso);
    preso->cancel();
    EXPECT_EQ(linhas(), (QStringList{"1 3:BAC_ARQ=SSSS", "2 3:CAD_CLI=SSSS", "3 3:CAD_PLA=SSSS"}));
}

// Operator BIA is at level 3, so excluding that level returns Vinculado with the operator's name
// and keeps all six rows. Level 4 has no operator, so all three of its rows go, and excluding it
// again finds nothing.
TEST_F(NiveisBancoTest, NivelComOperadorNaoSaiOSemOperadorSaiInteiro) {
    ASSERT_EQ(IncluiNivel(sistema, 3, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    ASSERT_EQ(IncluiNivel(sistema, 4, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    auto opr = AbreTabelaSistema("TbOpr");
    opr->append();
    opr->field("cod_opr").setInteger(2);
    opr->field("nom_opr").setString("BIA");
    opr->field("niv_opr").setInteger(3);
    opr->post();
    const GravacaoNivel r = ExcluiNivel(sistema, 3);
    EXPECT_EQ(r.resultado, ResultadoNivel::Vinculado);
    EXPECT_EQ(r.operador, "BIA");
    EXPECT_EQ(linhas().size(), 6);
    EXPECT_EQ(ExcluiNivel(sistema, 4).resultado, ResultadoNivel::Gravado);
    EXPECT_EQ(linhas(), (QStringList{"1 3:BAC_ARQ=SSSS", "2 3:CAD_CLI=SSSS", "3 3:CAD_PLA=SSSS"}));
    EXPECT_FALSE(NivelExiste(sistema, 4));
    EXPECT_EQ(ExcluiNivel(sistema, 4).resultado, ResultadoNivel::NaoEncontrado);
}

// Enter in the rights grid walks the row's rights, then the next row's,
// and saves after the last Pesquisa; the cells take S and N and Backspace.
TEST(NiveisTest, TeclasDaGradeDeDireitos) {
    // Columns 1 to 4 hold the rights, and Enter moves right along a row; column 0 goes to column
    // 1. From column 4 it goes to column 1 of the next row. On column 4 of the last row it asks to
    // save, which with a single row happens on that row's column 4.
    const struct {
        int linha, coluna, linhas;
        CelulaSeguinte esperado;
    } enter[] = {
        {0, 0, 3, {false, 0, 1}}, {0, 1, 3, {false, 0, 2}}, {1, 3, 3, {false, 1, 4}},
        {1, 4, 3, {false, 2, 1}}, {2, 4, 3, {true, 2, 4}},  {0, 4, 1, {true, 0, 4}},
    };
    for (const auto& c : enter) {
        const CelulaSeguinte r = CelulaAposEnter(c.linha, c.coluna, c.linhas);
        EXPECT_EQ(r.grava, c.esperado.grava) << c.linha << "," << c.coluna;
        // The position is compared only when no save is expected; for a save case it is not
        // checked.
        if (!c.esperado.grava) {
            EXPECT_EQ(r.linha, c.esperado.linha) << c.linha << "," << c.coluna;
            EXPECT_EQ(r.coluna, c.esperado.coluna) << c.linha << "," << c.coluna;
        }
    }

    // A typed s or N becomes upper-case "S" or "N", and "\b" with the second argument true gives
    // an empty string. Any other key, or empty text, gives nullopt.
    EXPECT_EQ(TextoDaTeclaNoDireito("s", false), QString("S"));
    EXPECT_EQ(TextoDaTeclaNoDireito("N", false), QString("N"));
    EXPECT_EQ(TextoDaTeclaNoDireito("\b", true), QString());
    EXPECT_EQ(TextoDaTeclaNoDireito("x", false), std::nullopt);
    EXPECT_EQ(TextoDaTeclaNoDireito("", false), std::nullopt);
}

// The level typed for a new level, and the texts of each result.
TEST_F(NiveisBancoTest, NivelNovoEMensagens) {
    // RecusaNivelNovo gives the refusal for a typed level, or nullopt when the level can be
    // created: 0 is invalid, 3 already exists and 4 is free.
    ASSERT_EQ(IncluiNivel(sistema, 3, ModeloNivel(sistema)).resultado, ResultadoNivel::Gravado);
    EXPECT_EQ(RecusaNivelNovo(sistema, 0), ResultadoNivel::NivelInvalido);
    EXPECT_EQ(RecusaNivelNovo(sistema, 3), ResultadoNivel::JaCadastrado);
    EXPECT_EQ(RecusaNivelNovo(sistema, 4), std::nullopt);

    EXPECT_EQ(MensagemGravacaoNivel(ResultadoNivel::NivelInvalido), "Nível inválido!");
    EXPECT_EQ(MensagemGravacaoNivel(ResultadoNivel::JaCadastrado), "Nível já cadastrado!");
    EXPECT_EQ(MensagemGravacaoNivel(ResultadoNivel::NaoEncontrado), "Registro não encontrado!");
    EXPECT_EQ(MensagemGravacaoNivel(ResultadoNivel::RegistroPreso),
              "Não foi possível travar registro para alteração. Processo cancelado!");
    EXPECT_EQ(MensagemGravacaoNivel(ResultadoNivel::Gravado), "");
    // The exclusion text names the linked operator and puts CRLF between its two sentences.
    // RegistroPreso and Falhou share one text for exclusions, unlike the inclusion and alteration
    // messages above.
    EXPECT_EQ(MensagemExclusaoNivel({ResultadoNivel::Vinculado, "BIA", {}}),
              "Este nível está vinculado ao operador BIA.\r\nExclusão impossível!");
    EXPECT_EQ(MensagemExclusaoNivel({ResultadoNivel::NaoEncontrado, {}, {}}), "Registro não encontrado!");
    for (ResultadoNivel r : {ResultadoNivel::RegistroPreso, ResultadoNivel::Falhou})
        EXPECT_EQ(MensagemExclusaoNivel({r, {}, {}}), "Não foi possível excluir um registro do nível desejado!");
    EXPECT_EQ(MensagemExclusaoNivel({ResultadoNivel::Gravado, {}, {}}), "");
}

} // namespace
