// The text-file import window: opened from its menu item after the access
// check, a missing file named, the three files imported in one run from
// names chosen with the browse buttons.
#include "interchange/ui/JanelasImportaTexto.h"
#include "interchange/ui/UniImpArq.h"

#include "core/ui/UniPri.h"
#include "platform/text/TextFile.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/support/AcessoSupport.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// A fixture for the text-file import window. It registers the import windows, waits until the main
// window is active, refreshes its menus and then clears the messages from startup. Each test
// therefore checks only the messages its own clicks produce. `abre` opens the import window
// through its menu item, `arquivo` writes a source file into the test folder, and `lct` reads from
// the company directory's database. The tests queue the file names the browse dialogs will return,
// click the import button, then check the final message and the tables.
class UniImpArqTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        RegistraJanelasImportaTexto();
        pri = std::make_unique<TForPri>();
        pri->show();
        pri->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        // The menus are refreshed only once the window is active; `abre` expects the import item
        // to be enabled by then.
        pri->AtualizaMenus();
        mensagens.clear();
    }
    void TearDown() override {
        // The main window and its child windows are destroyed before the window registration is
        // removed and the base fixture's state is torn down.
        pri.reset();
        RemoveJanela("TForImpArq");
        JanelaCadastro::TearDown();
    }
    TForImpArq* abre() {
        QAction* item = pri->Item("ImportaodeArquivo1");
        // This uses EXPECT rather than ASSERT because a fatal assertion cannot return a pointer; a
        // missing item yields nullptr, and callers ASSERT on that.
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        // qobject_cast gives nullptr if no child has that name or it is another type, so a window
        // that did not open fails the caller's ASSERT_NE.
        return qobject_cast<TForImpArq*>(pri->Filha("TForImpArq"));
    }
    QString arquivo(const QString& nome, const QStringList& linhas) {
        const QString caminho = pasta.file(nome);
        EXPECT_TRUE(textfile::writeLines(caminho, linhas));
        return caminho;
    }
    // Entries are read with valorSql on the company directory, while history rows in TbHis are
    // read through `valor`.
    QVariant lct(const QString& texto) { return testsupport::valorSql(DiretorioEmpresa, texto); }

    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpArqTest, ImportsTheThreeFilesChosenWithTheBrowseButtons) {
    TForImpArq* janela = abre();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação de Arquivos");
    EXPECT_TRUE(janela->TabelasAbertas);
    EXPECT_TRUE(janela->RB1->isChecked());

    // One history line holds code 12, then its name after padding; it should end up as cod_his 12
    // with name "PAGTO DUPLICATA".
    const QString his = arquivo("his.txt", {"12      PAGTO DUPLICATA"});
    // Each chart line holds a reduced code, a classified code and a name, at fixed columns.
    const QString pla = arquivo("pla.txt", {"101       1.1.01       CAIXA", "201       2.1.01       FORNECEDORES"});
    // A fixed-width entry: a date, debit 1.1.01 and value 250,00 on the first line, history 12 and
    // "NF 1" on the second, a complement, then credit 2.1.01, followed by two empty lines.
    const QString lan = arquivo(
        "lct.txt", {"      " + QString(" 10/03/2024 ") + "1.1.01 " + QString(72, u' ') + "250,00",
                    QString("(12)").leftJustified(36) + QString(31, u' ') + "NF 1", "   CLIENTE", QString(18, u' ') + "2.1.01",
                    "", ""});
    // Each queued name answers the next file dialog, so the order must match the button clicks
    // below: history, chart, entries.
    mensagens.expectFile(his);
    janela->SpeedButton1->click();
    mensagens.expectFile(pla);
    janela->SpeedButton2->click();
    mensagens.expectFile(lan);
    janela->SpeedButton3->click();
    EXPECT_EQ(janela->Ed_Hist->text(), his);
    EXPECT_EQ(janela->Ed_Lanc->text(), lan);
    // There is exactly one file request per browse button, and the first asks for text files only.
    ASSERT_EQ(mensagens.fileRequests().size(), 3);
    EXPECT_EQ(mensagens.fileRequests()[0].filter, "TXT (*.txt)");

    janela->Color95Button1->click();
    EXPECT_EQ(mensagens.lastText(), "Dados importados com sucesso!\nHistórico Padrão \nPlano de Contas \nLançamentos ");
    EXPECT_EQ(valor("SELECT nom_his FROM TbHis WHERE cod_his = 12").toString(), "PAGTO DUPLICATA");
    // The one entry in the file gives exactly one row of origin 'PDS'.
    EXPECT_EQ(lct("SELECT COUNT(*) FROM TbLct WHERE orl_lct = 'PDS'").toInt(), 1);
    EXPECT_EQ(lct("SELECT cfd_lct FROM TbLct").toString(), "2.1.01"); // "1° Crédito"
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

TEST_F(UniImpArqTest, AMissingFileIsNamedAndNothingRuns) {
    TForImpArq* janela = abre();
    ASSERT_NE(janela, nullptr);
    janela->Ed_Hist->setText(arquivo("his.txt", {"12      NAO GRAVAR"}));
    janela->Ed_Lanc->setText(pasta.file("nao-existe.txt"));
    janela->Color95Button1->click();
    EXPECT_EQ(mensagens.lastText(), "Arquivo de Lançamentos não encontrado!");
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Lanc);
    // The history file was valid, yet nothing was written: the missing entries file stops the
    // whole run.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 0);

    // A bad line: its file's message naming the line, nothing written.
    janela->Ed_Lanc->clear();
    janela->Ed_Hist->setText(arquivo("his.txt", {"12      BOM", "XX      RUIM"}));
    mensagens.clear();
    janela->Color95Button1->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro ao importar arquivo de Histórico Padrão!\nLinha 2"))
        << mensagens.lastText().toStdString();
    // The good first line is not kept either when a later line of the same file fails.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 0);
}

TEST_F(UniImpArqTest, TheMenuItemChecksTheOperatorsAccess) {
    // Level 3 is given "NNNN" access for this item, and the operator is set to that level, so the
    // trigger opens nothing.
    testsupport::gravaNivel(1, 3, "IMP_EXP_CONTAB_TXT", "NNNN");
    NivelOperador = 3;
    QAction* item = pri->Item("ImportaodeArquivo1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(pri->Filha("TForImpArq"), nullptr);

    // After the table is changed directly, the refresh reloads TbNiv so the next trigger sees
    // 'SSSS' and opens the window.
    testsupport::executaSql(TabPadroes->TbNiv.databaseName(), "UPDATE TbNiv SET ace_niv = 'SSSS'");
    TabPadroes->TbNiv.refresh();
    item->trigger();
    EXPECT_NE(pri->Filha("TForImpArq"), nullptr);
}

} // namespace
