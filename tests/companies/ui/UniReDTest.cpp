// The income and expense window on the registry frame.
#include "companies/ui/UniReD.h"

#include "JanelaCadastro.h"
#include "core/Inicio.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class UniReDTest : public JanelaCadastro {
protected:
    void abre() {
        janela = new TForReD;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtReD%1").arg(n)); }
    QPointer<TForReD> janela;
};

// Automatic codes; a blank value saves 0; the next item keeps the sides just
// chosen; the CPMF code of installations that use it is checked before any
// lock.
TEST_F(UniReDTest, InclusaoComCodigosAutomaticos) {
    QFile marca(QDir(PastaPrograma()).filePath("Ostrel.dll"));
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    abre();
    ASSERT_TRUE(janela->UsaCpmf());
    bt(1)->click();
    ASSERT_EQ(janela->Modo, u'i');
    EXPECT_EQ(janela->Cb_DC->currentIndex(), 0);
    janela->Ed_Nome->setText("ALUGUEL");
    janela->ED_VALOR->setText("1.234,56");
    janela->Cb_DC->setCurrentIndex(1);
    janela->Cb_ES->setCurrentIndex(1);
    janela->Ed_CPMF->setText("7");
    bt(5)->click();
    EXPECT_EQ(janela->Cb_DC->currentIndex(), 1); // kept for the next item
    janela->Ed_Nome->setText("ENERGIA");
    bt(5)->click();

    janela->Ed_Nome->setText("AGUA");
    janela->Ed_CPMF->setText("99999999999");
    bt(5)->click();
    EXPECT_EQ(mensagens.lastText(), "Código do CPMF inválido!");

    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD").toInt(), 2);
    EXPECT_EQ(valor("SELECT nom_ReD FROM TbReD WHERE cod_ReD = 1").toString(), "ALUGUEL");
    EXPECT_DOUBLE_EQ(valor("SELECT val_ReD FROM TbReD WHERE cod_ReD = 1").toDouble(), 1234.56);
    EXPECT_EQ(valor("SELECT d_c_ReD || e_s_ReD || n_o_ReD FROM TbReD WHERE cod_ReD = 1").toString(), "CSN");
    EXPECT_EQ(valor("SELECT som_ReD FROM TbReD WHERE cod_ReD = 1").toInt(), 7);
    EXPECT_EQ(valor("SELECT d_c_ReD FROM TbReD WHERE cod_ReD = 2").toString(), "C");
    EXPECT_DOUBLE_EQ(valor("SELECT val_ReD FROM TbReD WHERE cod_ReD = 2").toDouble(), 0);
    EXPECT_TRUE(valor("SELECT COB_ReD FROM TbReD WHERE cod_ReD = 2").isNull());
}

// Not real profit: an alteration keeps the accounting columns as stored.
TEST_F(UniReDTest, AlteracaoMantemColunasContabeis) {
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD, n_o_ReD, ccn_red, ccrb_red, tmc_red) "
        "VALUES (5, 'TARIFA', 'X', 'S', 'O', '1.1.01', '2.1.01', 'C')");
    abre();
    EXPECT_EQ(janela->Pagina->count(), 2);
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_EQ(janela->Cb_DC->currentIndex(), -1); // a stored side no list item names
    EXPECT_EQ(janela->CB_NO->currentIndex(), 1);
    janela->Ed_Nome->setText("TARIFA BANCARIA");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_ReD FROM TbReD WHERE cod_ReD = 5").toString(), "TARIFA BANCARIA");
    EXPECT_EQ(valor("SELECT d_c_ReD FROM TbReD WHERE cod_ReD = 5").toString(), "A");
    EXPECT_EQ(valor("SELECT ccn_red || ccrb_red || tmc_red FROM TbReD WHERE cod_ReD = 5").toString(),
              "1.1.012.1.01C");
}

} // namespace

namespace {

// An item that entries of a company using this central folder name is not
// deleted; an unused one is.
TEST_F(UniReDTest, ExclusaoRecusadaComLancamentos) {
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (1, 'USADA')");
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (2, 'LIVRE')");
    db::Query q;
    q.setDatabaseName(DiretorioEmpresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, RED_LCT) VALUES (1, 1)");
    q.exec();
    abre();
    for (int codigo : {1, 2}) {
        ASSERT_TRUE(janela->tabela().locate("cod_ReD", {codigo}));
        mensagens.expect(msg::Answer::Yes);
        bt(3)->click();
    }
    EXPECT_TRUE(mensagens.texts().join("|").contains("lançamentos da empresa 001"))
        << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbReD").toInt(), 1);
    EXPECT_EQ(valor("SELECT cod_ReD FROM TbReD").toInt(), 1);
}

} // namespace
