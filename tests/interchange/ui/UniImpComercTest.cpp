// The commercial import window: opened from its menu item with "Ambos"
// chosen, a run of the exits only and its listing.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpComerc.h"

#include "core/ui/UniPri.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

namespace {

class UniImpComercTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        entriestest::criaTabela(DiretorioEmpresa, "TBLCTCM", "TbLct");
        fonte(1, "CMC", 10);
        fonte(2, "CMV", 20);
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForImpComerc");
        JanelaCadastro::TearDown();
    }
    void fonte(int n, const char* origem, int valor) {
        testsupport::executaSql(DiretorioEmpresa,
                                "INSERT INTO TBLCTCM (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, COR_LCT) "
                                "VALUES (:P0, :P1, :P2, :P3, '1.1.01', :P4)",
                                {n, QDate::currentDate().addDays(-n), valor, origem, 100 + n});
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpComercTest, OpensFromMenuAndImportsTheExits) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    QAction* item = pri->Item("ComercSer");
    ASSERT_NE(item, nullptr);
    item->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForImpComerc*>(pri->Filha("TForImpComerc"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Sistema Comercial");
    EXPECT_EQ(janela->TipoEscolhido(), 2); // Ambos

    janela->Tipos->button(1)->click(); // Saídas
    mensagens.expect(msg::Answer::Yes); // see the listing
    janela->BtOk->click();
    EXPECT_EQ(janela->UltimoResultado().importados, 1) << mensagens.texts().join("|").toStdString();
    ASSERT_EQ(janela->UltimoResultado().registros.size(), 1);
    EXPECT_EQ(janela->UltimoResultado().registros[0].COR_LCT, 102);
    const QStringList pdfs = listagens();
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].contains("Importação do Comercial para a Quorvalindeto"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
