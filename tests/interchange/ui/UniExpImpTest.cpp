// The interchange window: opened from its menu item after the access check,
// it exports the working company's entries of a period into a folder and
// takes the file back in, with its questions and closing messages; the
// checks of the dates and the folder come first; the filter boxes open the
// picker; closing during a run asks to cancel it.

#include "interchange/ui/JanelasIntercambio.h"
#include "interchange/ui/UniExpImp.h"

#include "core/Acesso.h"
#include "core/Procura.h"
#include "core/ui/UniPri.h"
#include "interchange/Intercambio.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Fixture for the interchange window opened by the "EILSer" item. It makes an exchange folder and
// seeds two accounts, history 3 and two March 2024 entries: one with history 3 and a two-line
// text, one with history 4 and no text.
class UniExpImpTest : public JanelaCadastro {
protected:
    std::unique_ptr<TForPri> pri;
    QString troca;

    void SetUp() override {
        JanelaCadastro::SetUp();
        RegistraJanelasIntercambio();
        pri = std::make_unique<TForPri>();
        pri->AtualizaMenus();
        troca = pasta.file("troca");
        QDir().mkpath(troca);
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.01', 101, 'CAIXA')");
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('2.1.01', 201, 'FORNECEDORES')");
        sql("INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (3, 'PAGAMENTO')");
        // The CRLF inside the text checks that a multi-line entry text comes back whole after
        // export and import.
        lancamento(1, "2024-03-10", 3, "Primeira linha\r\nsegunda linha");
        lancamento(2, "2024-03-20", 4, {});
        mensagens.clear();
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        pri.reset();
        RemoveJanela("TForExpImp");
        JanelaCadastro::TearDown();
    }
    // Every entry is for 12.5, debiting 1.1.01 and crediting 2.1.01; the date is given as ISO text
    // and parsed before binding.
    void lancamento(int numero, const char* data, int historico, const QString& hvd) {
        testsupport::executaSql(DiretorioEmpresa,
                                "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, CHD_LCT, HVD_LCT) "
                                "VALUES (:P0, :P1, 12.5, '1.1.01', '2.1.01', :P2, :P3)",
                                {numero, QDate::fromString(data, Qt::ISODate), historico, hvd});
    }
    // The condition is appended to the query as it stands; the default "1 = 1" counts every entry.
    qint64 lancamentos(const char* onde = "1 = 1") {
        return testsupport::valorSql(DiretorioEmpresa, QStringLiteral("SELECT COUNT(*) FROM TbLct WHERE ") + onde)
            .toLongLong();
    }
    TForExpImp* abre() {
        pri->Item("EILSer")->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<TForExpImp*>(pri->Filha("TForExpImp"));
    }
    // Button 0 chooses export and 1 chooses import; the period is always March 2024, which covers
    // both seeded entries.
    void preenche(TForExpImp* j, int tipo, const QString& local) {
        j->findChild<QRadioButton*>(QStringLiteral("Rg_Tipo_%1").arg(tipo))->setChecked(true);
        j->Ed_Data1->setText("01/03/2024");
        j->Ed_Data2->setText("31/03/2024");
        j->Ed_Local->setText(local);
    }
};

TEST_F(UniExpImpTest, AbreDoMenuExportaEImporta) {
    TForExpImp* j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->objectName(), "ForExpImp");
    EXPECT_EQ(j->windowTitle(), "Exportação e importação de lançamentos contábeis");
    // No type is chosen when the window opens, and the history filter stays disabled until export
    // is chosen.
    EXPECT_EQ(j->GrupoTipo->checkedId(), -1);
    EXPECT_FALSE(j->Cb_Hist->isEnabled());

    preenche(j, 0, troca);
    EXPECT_EQ(j->Lb_Local->text(), "Imforme o local onde será gerado o arquivo de exportação");
    EXPECT_TRUE(j->Cb_Hist->isEnabled());
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Confirma a exportação dos dados?", "Exportação concluída!"}));
    ASSERT_TRUE(QFileInfo::exists(troca + "/Contab_Vispo.txt"));
    // After the run the window is no longer marked as running and its bar is back at zero.
    EXPECT_FALSE(j->EmExecucao);
    EXPECT_EQ(j->Barra->value(), 0);

    // Back into the same company: its empty CNPJ gives a blank header field,
    // so the CNPJ question comes; the entries come in as "TXT".
    mensagens.clear();
    preenche(j, 1, troca);
    EXPECT_FALSE(j->Cb_Hist->isEnabled());
    mensagens.expect(msg::Answer::Yes);
    // The first Yes confirms the import and the second answers the CNPJ question.
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    ASSERT_EQ(mensagens.count(), 3) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(mensagens.texts()[0], "Confirma a importação dos dados?");
    EXPECT_TRUE(mensagens.texts()[1].contains("CNPJ diferente"));
    EXPECT_EQ(mensagens.lastText(), "Importação concluída!");
    // Both exported entries come back marked "TXT" and numbered 3 and 4 after the two originals.
    EXPECT_EQ(lancamentos("ORL_LCT = 'TXT'"), 2);
    EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT HVD_LCT FROM TbLct WHERE NUM_LCT = 3").toString(),
              "Primeira linha\r\nsegunda linha");

    // Again: the earlier import of the period is replaced after the question.
    mensagens.clear();
    // Three Yes answers: the confirmation, the replace question and the CNPJ question, whatever
    // their order.
    for (int i = 0; i < 3; ++i)
        mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_TRUE(mensagens.texts().contains(
        "Já existem lançamentos importados no mesmo período.\r\nDeseja excluir estes lançamentos para importá-los "
        "novamente?"));
    EXPECT_EQ(mensagens.lastText(), "Importação concluída!");
    // 4 = the 2 originals + the 2 re-imported; the first import's 2 entries were deleted.
    EXPECT_EQ(lancamentos(), 4);
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

TEST_F(UniExpImpTest, SemDireitoAJanelaNaoAbre) {
    NivelOperador = 1; // no TbNiv row grants it, and no override is installed
    EXPECT_EQ(abre(), nullptr);
    NivelOperador = 0;
    EXPECT_NE(abre(), nullptr);
}

TEST_F(UniExpImpTest, ValidacaoAntesDeQualquerTrabalho) {
    TForExpImp* j = abre();
    ASSERT_NE(j, nullptr);
    // No choice: the checks run and nothing else, with no message.
    j->Ed_Data1->setText("01/03/2024");
    j->Ed_Data2->setText("31/03/2024");
    j->Ed_Local->setText(troca);
    j->BtOk->click();
    // With no type chosen, the click ends after the checks: no message and no file.
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(troca + "/Contab_Vispo.txt"));

    preenche(j, 0, troca);
    // A two-digit year leaves blanks in the date mask, which is refused before any work.
    j->Ed_Data1->setText("01/03/24");
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_EQ(mensagens.lastText(), "Não pode haver espaços numa data!");

    preenche(j, 0, troca + "/nao-existe");
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_EQ(mensagens.lastText(), "Local informado não foi encontrado!");

    preenche(j, 0, troca);
    // An April period holds no entries, so the export stops with its message.
    j->Ed_Data1->setText("01/04/2024");
    j->Ed_Data2->setText("30/04/2024");
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_EQ(mensagens.lastText(), "Não há lançamentos no período informado!");

    // A refused import names the line and changes nothing.
    pasta.write("troca/Contab_Vispo.txt", "01/03/202431/03/2024              \r\nLCxx\r\n");
    preenche(j, 1, troca);
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_TRUE(mensagens.lastText().contains("linha 2")) << mensagens.lastText().toStdString();
    EXPECT_EQ(lancamentos(), 2);
}

TEST_F(UniExpImpTest, FiltroDeHistoricosEscolhidoNoSeletor) {
    QStringList titulos;
    // The picker must be offered in multi-select mode, and it returns history 3 as the only
    // choice.
    InstalaSeletorRegistros([&](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&,
                                bool varios, QStringList& chaves, const QString&) {
        titulos << titulo;
        EXPECT_TRUE(varios);
        chaves = {"3"};
    });
    TForExpImp* j = abre();
    ASSERT_NE(j, nullptr);
    preenche(j, 0, troca);
    // Ticking the box opens the picker at once, and its choice lands in ListaHistoricos.
    j->Cb_Hist->setChecked(true);
    EXPECT_EQ(titulos, QStringList{"Seleciona Históricos Padrões"});
    EXPECT_EQ(j->ListaHistoricos, QStringList{"3"});
    mensagens.expect(msg::Answer::Yes);
    j->BtOk->click();
    EXPECT_EQ(mensagens.lastText(), "Exportação concluída!");
    const QByteArray arquivo = pasta.read("troca/Contab_Vispo.txt");
    EXPECT_EQ(arquivo.count("\r\nLC"), 1); // only the entry with history 3
}

TEST_F(UniExpImpTest, FecharDuranteOProcessoPedeCancelamento) {
    TForExpImp* j = abre();
    ASSERT_NE(j, nullptr);
    // The window sits inside an MDI subwindow; closing that subwindow runs the window's close
    // handling.
    auto* sub = qobject_cast<QMdiSubWindow*>(j->parentWidget());
    ASSERT_NE(sub, nullptr);
    j->EmExecucao = true; // as while a run processes events
    mensagens.expect(msg::Answer::Yes);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens.lastText(), "Deseja cancelar o processo?");
    // A Yes sets the cancel flag and keeps the window open, so the running process can stop by
    // itself.
    EXPECT_TRUE(j->Cancelar);
    EXPECT_EQ(pri->Filha("TForExpImp"), j);
    // Cleared so the window is no longer treated as running when TearDown closes it.
    j->EmExecucao = false;
}

} // namespace
