// The module access check: the module table first, level 0, the positions of
// ace_niv, and the hand-off to the rights override.

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Compared with the whole shown text, CRLF included, so any change to the wording or the line
// break fails the missing-module test.
const QString ModuloNegado = QStringLiteral("Módulo não disponível.\r\nAcesso negado.");

// Each test gets a fresh temporary program folder holding only TbMod and TbNiv, plus a recording
// override. The access check is expected to read these tables through DiretorioRaiz.
class AcessoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    // One entry per call to the installed override, holding the operation and module in call
    // order. An empty list proves the module table or the level alone decided the result.
    QList<QPair<int, QString>> pedidosLiberacao;
    // The value the recording override hands back. Tests set it before each check because the
    // override is asked again every time.
    bool respostaLiberacao = false;

    QString sistema() const { return pasta.path() + "/Tabelas"; }

    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas");
        // The trailing slash matters: sistema() appends "/Tabelas" to the folder path, and the
        // checks are expected to find their tables under this root.
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbMod", "TbNiv"})
            db::Database::instance().createTable(sistema(), dic.find(nome)->def);
        // The first argument of gravaNivel is num_niv and the second is cod_niv, the level. So the
        // filter "cod_niv = 5" used later leaves only row 3.
        testsupport::gravaModulo("CAD_PLA");
        testsupport::gravaModulo("LAN_CON");
        testsupport::gravaNivel(1, 3, "CAD_PLA", "SSNS");
        testsupport::gravaNivel(2, 3, "LAN_CON", "SS");
        testsupport::gravaNivel(3, 5, "CAD_PLA", "NNNN");
        // Replaces the rights override for the whole test; TearDown removes it again with an empty
        // function.
        DefineLiberacaoAcesso([this](int operacao, const QString& mod) {
            pedidosLiberacao.append({operacao, mod});
            return respostaLiberacao;
        });
    }

    // Resets every global this fixture set: the override, the table provider, the open tables and
    // the context, including NivelOperador. Without this, a later test would inherit them.
    void TearDown() override {
        DefineLiberacaoAcesso({});
        DefineTabelasAcesso({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
};

// A module missing from TbMod is refused before the level is looked at. That holds even at level
// 0, and the override is never offered.
TEST_F(AcessoTest, ModuloAusenteRecusaAteONivelZeroSemOferecerLiberacao) {
    for (int nivelOperador : {0, 3}) {
        NivelOperador = nivelOperador;
        // Cleared on each pass so that each level has to raise its own single error.
        mensagens.clear();
        EXPECT_FALSE(VerificaAcesso(Pesquisa, "REL_BALANCO"));
        ASSERT_EQ(mensagens.count(), 1);
        EXPECT_EQ(mensagens.shown()[0].kind, msg::Kind::Error);
        EXPECT_EQ(mensagens.lastText(), ModuloNegado);
    }
    EXPECT_TRUE(pedidosLiberacao.isEmpty());
}

TEST_F(AcessoTest, NivelZeroPassaSemLerOsNiveis) {
    // Without TbNiv at all, a level-0 check still passes.
    db::Database::instance().remove(sistema(), "TbNiv");
    NivelOperador = 0;
    // Level 0 passes every operation from 1 to 4, even though the levels table was removed just
    // above.
    for (int op = 1; op <= 4; ++op)
        EXPECT_TRUE(VerificaAcesso(op, "LAN_CON"));
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_TRUE(pedidosLiberacao.isEmpty());
}

TEST_F(AcessoTest, PosicoesDoAcessoDoNivel) {
    // Level 3: CAD_PLA "SSNS", LAN_CON "SS" (too short for 3 and 4), no row for
    // other modules; level 5: CAD_PLA "NNNN".
    struct Caso {
        int nivel;
        const char* modulo;
        int operacao;
        // When this is false, the level refuses and the override, which answers false here, makes
        // the final result false.
        bool direto; // granted without the override
    } casos[] = {
        {3, "CAD_PLA", 1, true},  {3, "CAD_PLA", 2, true},  {3, "CAD_PLA", 3, false},
        {3, "CAD_PLA", 4, true},  {3, "LAN_CON", 1, true},  {3, "LAN_CON", 2, true},
        {3, "LAN_CON", 3, false}, {3, "LAN_CON", 4, false}, {5, "CAD_PLA", 4, false},
        {5, "LAN_CON", 4, false}, {3, "CAD_PLA", 0, false}, {3, "CAD_PLA", 5, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("nivel %1 %2 op %3").arg(c.nivel).arg(c.modulo).arg(c.operacao).toStdString());
        NivelOperador = c.nivel;
        pedidosLiberacao.clear();
        respostaLiberacao = false;
        // Operation n reads the nth character of the access string. "SSNS" refuses 3, "SS" has no
        // positions 3 or 4, and operations 0 and 5 fall outside. Level 5 has no row for LAN_CON.
        EXPECT_EQ(VerificaAcesso(c.operacao, c.modulo), c.direto);
        if (c.direto) {
            EXPECT_TRUE(pedidosLiberacao.isEmpty());
        } else {
            // Each refusal by the level asks the override exactly once, passing the same operation
            // and module.
            ASSERT_EQ(pedidosLiberacao.size(), 1);
            EXPECT_EQ(pedidosLiberacao[0].first, c.operacao);
            EXPECT_EQ(pedidosLiberacao[0].second, c.modulo);
        }
    }
    EXPECT_EQ(mensagens.count(), 0); // a level refusal has no message of its own
}

TEST_F(AcessoTest, ALiberacaoDecideARecusaDoNivel) {
    NivelOperador = 3;
    respostaLiberacao = true;
    // The override's answer becomes the result. Nothing is cached, so the second call with false
    // is refused.
    EXPECT_TRUE(VerificaAcesso(Exclusao, "CAD_PLA"));
    respostaLiberacao = false;
    EXPECT_FALSE(VerificaAcesso(Exclusao, "CAD_PLA"));
    EXPECT_EQ(pedidosLiberacao.size(), 2);
    // Nothing is remembered: the next check asks again.
    respostaLiberacao = true;
    EXPECT_TRUE(VerificaAcesso(Exclusao, "CAD_PLA"));
    EXPECT_EQ(pedidosLiberacao.size(), 3);

    // Without an override installed a refusal stays a refusal.
    DefineLiberacaoAcesso({});
    EXPECT_FALSE(VerificaAcesso(Exclusao, "CAD_PLA"));
}

TEST_F(AcessoTest, ATabelaDeNiveisFicaComoEstavaEAdeModulosNaOrdemDaBusca) {
    // The levels window keeps TbNiv filtered on the level it shows; the check
    // reads every level without disturbing it (filter, order, row).
    auto tbMod = AbreTabelaSistema("TbMod");
    auto tbNiv = AbreTabelaSistema("TbNiv");
    // Puts TbNiv in the state the levels window leaves it in. The index is mod_niv, the filter is
    // level 5, and the cursor sits on num_niv 3, the only visible row.
    tbNiv->setIndexFieldNames("mod_niv");
    tbNiv->setFilter("cod_niv = 5");
    tbNiv->setFiltered(true);
    tbNiv->first();
    ASSERT_EQ(tbNiv->field("num_niv").asInteger(), 3);
    // The check is handed these open cursors instead of opening its own, so any change it makes to
    // them shows up in the assertions below.
    DefineTabelasAcesso([&] {
        TabelasAcesso t;
        t.TbMod = tbMod.get();
        t.TbNiv = tbNiv.get();
        return t;
    });

    NivelOperador = 3;
    EXPECT_TRUE(VerificaAcesso(Pesquisa, "CAD_PLA")); // the filter would have hidden level 3
    EXPECT_FALSE(VerificaAcesso(Exclusao, "CAD_PLA"));
    // NivelPermite reads the given cursor directly. Level 3 passes even though the filter on that
    // cursor hides it.
    EXPECT_TRUE(NivelPermite(*tbNiv, 3, "LAN_CON", Alteracao));
    EXPECT_FALSE(NivelPermite(*tbNiv, 5, "CAD_PLA", Pesquisa));
    EXPECT_TRUE(tbNiv->filtered());
    EXPECT_EQ(tbNiv->filter(), "cod_niv = 5");
    EXPECT_EQ(tbNiv->indexFieldNames().toLower(), "mod_niv");
    EXPECT_EQ(tbNiv->field("num_niv").asInteger(), 3);
    EXPECT_EQ(tbNiv->recordCount(), 1);
    // TbMod stays on its cod_mod order and is left on the module row that the checks looked up.
    EXPECT_EQ(tbMod->indexFieldNames().toLower(), "cod_mod");
    EXPECT_EQ(tbMod->field("cod_mod").asString(), "CAD_PLA");
}

// Only an uppercase S at the 1-based position grants. A lowercase letter, a string that is too
// short, an empty string and position 0 all refuse.
TEST(AcessoConcedido, SoOSNaPosicao) {
    EXPECT_TRUE(AcessoConcedido("SNNN", 1));
    EXPECT_FALSE(AcessoConcedido("sSSS", 1));
    EXPECT_FALSE(AcessoConcedido("SSS", 4));
    EXPECT_FALSE(AcessoConcedido("", 1));
    EXPECT_FALSE(AcessoConcedido("SSSS", 0));
}

} // namespace
