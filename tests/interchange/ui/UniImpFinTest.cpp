// The financial import window: opened from its menu item with its own
// controls, a run writing a settled payable and a free cheque, a second run
// replacing both and offering the listing, a period with nothing to import
// and a source batch that is not a number.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpFin.h"

#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/interchange/FinanceiroFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace financeirotest;

QString dia(int atras) {
    return QDate::currentDate().addDays(-atras).toString("dd/MM/yyyy");
}

class UniImpFinTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('1.1.01', 101, 'CAIXA', 'A')"));
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(configuracao());
        ASSERT_TRUE(emp.post());
        const QString pasta = DiretorioEmpresa;
        criaLancamentos(pasta, "TbLanPag");
        criaCheques(pasta, "TbChqPag");
        entriestest::criaTabela(pasta, "TBLCTFN", "TbLct");
        const QByteArray pago = dia(2).toLatin1(), vence = dia(1).toLatin1();
        lan(pasta, "TbLanPag", {1, "B", pago.constData(), pago.constData(), "100,00", "1.1.01", "2.1.01", 7});
        cheque(pasta, "TbChqPag", {500, pago.constData(), vence.constData(), "5,00", "1.1.01"});
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForImpFin");
        JanelaCadastro::TearDown();
    }
    // "number origin record reduced-debit" per entry.
    QStringList diario() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT NUM_LCT || ' ' || ORL_LCT || ' ' || COR_LCT || ' ' || IFNULL(CRD_LCT, 0) FROM TbLct "
                 "ORDER BY NUM_LCT");
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpFinTest, OpensFromMenuImportsImportsAgainAndLists) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    EXPECT_FALSE(pri->ItensAguardandoJanela().contains("FinSer (TForImpFin)"));
    QAction* item = pri->Item("FinSer");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForImpFin*>(pri->Filha("TForImpFin"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Financeiro");
    EXPECT_EQ(janela->TipoEscolhido(), 2); // Ambos
    EXPECT_EQ(janela->DatasCheque->checkedId(), 1);
    EXPECT_EQ(janela->Cb_Historico->count(), 5);
    EXPECT_EQ(janela->Cb_Historico->currentIndex(), -1);
    EXPECT_NE(janela->findChild<QGroupBox*>("Gb_Filtros"), nullptr);
    bool datas = false;
    for (const QLabel* l : janela->findChildren<QLabel*>())
        datas = datas || l->text() == "Datas";
    EXPECT_TRUE(datas);
    // Digits only, three at most.
    janela->Ed_Lote->setFocus();
    QTest::keyClicks(janela->Ed_Lote, "1a2'34");
    EXPECT_EQ(janela->Ed_Lote->text(), "123");
    janela->Ed_Lote->clear();
    // The selection boxes take neither the space bar nor letters (no picker opens).
    janela->Cb_Hist->setFocus();
    QTest::keyClick(janela->Cb_Hist, Qt::Key_Space);
    QTest::keyClicks(janela->Cb_Hist, "a ");
    EXPECT_FALSE(janela->Cb_Hist->isChecked());

    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    EXPECT_EQ(diario().join('|').toStdString(), "1 FP 1 101|2 FCP 500 0") << mensagens.texts().join("|").toStdString();

    mensagens.expect(msg::Answer::Yes); // replace the payable
    mensagens.expect(msg::Answer::Yes); // replace the cheque
    mensagens.expect(msg::Answer::Yes); // see the listing
    janela->BtOk->click();
    // Renumbered after the journal's last entry once the earlier ones are gone.
    EXPECT_EQ(diario().join('|').toStdString(), "3 FP 1 101|4 FCP 500 0");
    EXPECT_EQ(janela->UltimoResultado().substituidos, 2);
    const QString textos = mensagens.texts().join("|");
    EXPECT_TRUE(textos.contains("Serão eliminados 1 lançamentos")) << textos.toStdString();
    EXPECT_TRUE(textos.contains("Serão eliminados 1 cheques"));
    const QStringList pdfs = listagens();
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].contains("Importação do Financeiro para Quorvalindeto"));
    EXPECT_TRUE(pdfs[0].contains("Receber/Pagar"));
    EXPECT_TRUE(pdfs[0].contains("Cheque Pagar"));

    // A period with nothing: only the cheques, then the warning.
    mensagens.clear();
    janela->Ed_Data1->setText("01/01/2000");
    janela->Ed_Data2->setText("31/01/2000");
    mensagens.expect(msg::Answer::Yes);
    janela->BtOk->click();
    EXPECT_EQ(mensagens.lastText(), "Não foi encontrado nenhum lançamento no período selecionado!");

    // A source batch typed around the field's checks is refused.
    janela->Ed_Lote->setText("1'");
    janela->BtOk->click();
    EXPECT_TRUE(mensagens.lastText().contains("Lote do Financeiro inválido"));
    EXPECT_EQ(diario().join('|').toStdString(), "3 FP 1 101|4 FCP 500 0");
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
