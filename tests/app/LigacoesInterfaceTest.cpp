// The window-side connections the main block makes at start: the rights
// override offered by the access check, the theme icons the libraries ask
// for, the appearance and key hooks that come with the main window, and an
// exit that goes on without the backup warning window.

#include "tests/core/SistemaDeTeste.h"

#include "admin/ui/UniDireito.h"
#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/Periodo.h"
#include "app/Programa.h"
#include "core/ui/Aparencia.h"
#include "core/ui/UniPri.h"
#include "platform/db/Table.h"
#include "platform/ui/KeyHook.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

class LigacoesInterfaceTest : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        NomeOperador = "ZUVARU";
        SenhaOperador = TabPadroes->TbOpr.lookup("cod_opr", {1}, "sen_opr").toString();
        CodigoOperador = 1;
        mensagens.clear();
    }
    void TearDown() override {
        principal.reset();
        DefineLiberacaoAcesso({});
        DefineLeitorAparencia({});
        bibliotecas::Servicos() = bibliotecas::ServicosPadrao();
        NivelOperador = 0;
        SistemaDeTeste::TearDown();
    }
    // The main window and the connections, in the order the main block makes them.
    void iniciaJanelas() {
        principal = std::make_unique<TForPri>();
        LigaServicosDaInterface();
    }
    std::unique_ptr<TForPri> principal;
};

// A level refused by TbNiv offers the override window, which may still refuse.
TEST_F(LigacoesInterfaceTest, RecusaPorNivelOfereceALiberacao) {
    ASSERT_TRUE(TabPadroes->TbMod.locate("cod_mod", {"CAD_PLA"})) << "a module the system ships";
    db::Table& niv = TabPadroes->TbNiv;
    ASSERT_TRUE(niv.append());
    niv.field("num_niv").setInteger(1);
    niv.field("cod_niv").setInteger(3);
    niv.field("mod_niv").setString("CAD_PLA");
    niv.field("ace_niv").setString("NNNS");
    ASSERT_TRUE(niv.post());
    NivelOperador = 3;

    DefineLiberacaoAcesso({});
    bool ofereceu = false;
    const auto cancelaJanela = [&] {
        QTimer::singleShot(0, [&] {
            auto* janela = qobject_cast<TForDireito*>(QApplication::activeModalWidget());
            ASSERT_NE(janela, nullptr);
            ofereceu = true;
            EXPECT_EQ(janela->Modulo, "CAD_PLA");
            EXPECT_EQ(janela->Operacao, Inclusao);
            janela->BtSen2->click();
        });
    };
    EXPECT_FALSE(VerificaAcesso(Inclusao, "CAD_PLA"));
    EXPECT_FALSE(ofereceu);

    iniciaJanelas();
    cancelaJanela();
    EXPECT_FALSE(VerificaAcesso(Inclusao, "CAD_PLA"));
    EXPECT_TRUE(ofereceu);
    EXPECT_TRUE(VerificaAcesso(Pesquisa, "CAD_PLA")) << "a granted operation asks nobody";
}

// The libraries' IconeDoOperador reaches the appearance routines, which read
// the logged operator's row of the system data module.
TEST_F(LigacoesInterfaceTest, IconeEAparenciaDoOperadorDoModulo) {
    db::Table& opr = TabPadroes->TbOpr;
    ASSERT_TRUE(opr.locate("cod_opr", {1}));
    ASSERT_EQ(opr.edit(), db::EditResult::Granted);
    opr.field("tpf_opr").setString("Degradê");
    opr.field("cid_opr").setString("clRed");
    ASSERT_TRUE(opr.post());
    iniciaJanelas();

    const std::optional<AparenciaOperador> aparencia = AmbienteDoOperador().operador;
    ASSERT_TRUE(aparencia.has_value());
    EXPECT_EQ(aparencia->tpf, "Degradê");
    EXPECT_EQ(aparencia->cid, "clRed");

    const ContabFn_IconeDoOperador icone = bibliotecas::Servicos().IconeDoOperador;
    char saida[256] = "x";
    EXPECT_EQ(icone("ForHis", saida, sizeof saida), 0u) << "no theme icons for this operator";
    EXPECT_STREQ(saida, "");
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join('|').toStdString();

    // An operator whose row is gone.
    NomeOperador = "NINGUEM";
    CodigoOperador = 99;
    EXPECT_EQ(icone("ForHis", saida, sizeof saida), 0u);
    EXPECT_EQ(mensagens.lastText(), "Operador não encontrado:NINGUEM\r\nProcesso cancelado.");
}

// The hourglass of the core services shows on the screen, nested or not.
TEST_F(LigacoesInterfaceTest, AmpulhetaDosServicosApareceNaTela) {
    iniciaJanelas();
    const auto forma = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    {
        AmpulhetaTemporaria externa;
        EXPECT_EQ(forma(), Qt::WaitCursor);
        {
            AmpulhetaTemporaria interna;
            DefineCursor(Cursor::Normal); // a question in the middle of the work
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            DefineCursor(Cursor::Ampulheta);
        }
        EXPECT_EQ(forma(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    InstalaGanchoCursor({});
}

// The key hooks a library suspends around its own windows.
TEST_F(LigacoesInterfaceTest, BibliotecaSuspendeERestauraAtalhos) {
    iniciaJanelas();
    const ServicosBiblioteca& s = bibliotecas::Servicos();
    ASSERT_FALSE(ui::KeyHook::instance().isSuspended());
    s.SuspendeAtalhos();
    EXPECT_TRUE(ui::KeyHook::instance().isSuspended());
    s.RestauraAtalhos();
    EXPECT_FALSE(ui::KeyHook::instance().isSuspended());
}

} // namespace

// With the program's connections made, every menu item and button has its
// window: none is left waiting.
TEST_F(LigacoesInterfaceTest, NenhumItemAguardaSuaJanela) {
    iniciaJanelas();
    EXPECT_EQ(principal->ItensAguardandoJanela(), QStringList());
}
