// The backup window and the backup warning: what the operator sees and
// drives; the work itself is the backup service's (BackupTest).

#include "admin/ui/UniBac.h"

#include "tests/core/SistemaDeTeste.h"

#include "core/ui/UniDesligar.h"
#include "core/ui/UniPri.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <QToolButton>

namespace {

// An invalid date or 30/12/1899 reads as never done; any other date is shown as dd/MM/yyyy. A
// backup counts as late from 4 whole days on: the 7th to the 10th is 3 days and not late, the 7th
// to the 11th is 4. 26 Feb to 2 Mar 2026 is also 4 days. No date at all is always late.
TEST(AvisoBackup, LastBackupTextAndThreshold) {
    EXPECT_EQ(TextoUltimoBackup(QDate()), "Nunca efetuado!");
    EXPECT_EQ(TextoUltimoBackup(QDate(1899, 12, 30)), "Nunca efetuado!");
    EXPECT_EQ(TextoUltimoBackup(QDate(2026, 3, 7)), "07/03/2026");

    // Counted from today's date at midnight: a backup on the 7th (any time
    // of day) is late from the 11th on.
    const struct {
        QDate ultimo;
        QDate hoje;
        bool atrasado;
    } casos[] = {
        {QDate(2026, 3, 7), QDate(2026, 3, 10), false},
        {QDate(2026, 3, 7), QDate(2026, 3, 11), true},
        {QDate(2026, 2, 26), QDate(2026, 3, 2), true},
        {QDate(), QDate(2026, 3, 2), true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TForDesligar::BackupAtrasado(c.ultimo, c.hoje), c.atrasado) << c.ultimo.toString().toStdString();
}

// The Backup button calls the abreBackup callback exactly once and closes the warning.
TEST(AvisoBackup, BackupNowOpensTheWindowAndTheWarningCloses) {
    TForAvisoBackup aviso{QDate()};
    EXPECT_EQ(aviso.findChild<QLabel*>("LbBackup")->text(), "Nunca efetuado!");
    int aberturas = 0;
    aviso.abreBackup = [&aberturas] { ++aberturas; };
    aviso.show();
    QTest::mouseClick(aviso.btBackup, Qt::LeftButton);
    EXPECT_EQ(aberturas, 1);
    EXPECT_FALSE(aviso.isVisible());
}

// The exit warning is cleared before and after the test, and the window registration is removed,
// so no other test sees them.
TEST(AvisoBackup, RegistrationGivesTheMenuItsWindowAndTheExitItsWarning) {
    ServicosDoPrincipal().saida.avisoBackup = {};
    RegistraJanelasBackup();
    EXPECT_TRUE(JanelaRegistrada("TForBac"));
    EXPECT_TRUE(bool(ServicosDoPrincipal().saida.avisoBackup));
    RemoveJanela("TForBac");
    ServicosDoPrincipal().saida.avisoBackup = {};
}

// SetUp starts the test system, adds company 1 "ALFA" with its folder and a TbHis table, and makes
// TbOpr's operator 1 the current operator, using that row's name and password.
class JanelaBackup : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        db::Table emp;
        emp.setDatabaseName(sistema());
        emp.setTableName("TbEmp");
        emp.open();
        emp.append();
        emp.field("cod_emp").setInteger(1);
        emp.field("nom_emp").setString("ALFA");
        emp.post();
        paths::mkpath(empresa(1));
        db::Database::instance().createTable(empresa(1), DicionarioDoPrograma().find("TbHis")->def);
        PosicionaOperador();
        TabPadroes->TbOpr.setIndexFieldNames("cod_opr");
        ASSERT_TRUE(TabPadroes->TbOpr.findKey({1}));
        DefineOperador(1, TabPadroes->TbOpr.field("nom_opr").asString(), TabPadroes->TbOpr.field("sen_opr").asString(), 0);
    }
    // Replaces the whole selection with the given 0-based rows.
    static void seleciona(QListWidget* lista, const QList<int>& linhas) {
        lista->clearSelection();
        for (int i : linhas)
            lista->item(i)->setSelected(true);
    }
};

// The file dialogs list the program's own archives first, and the save
// dialog adds their extension to a name typed without one.
TEST_F(JanelaBackup, FileDialogsShowTheProgramsArchivesFirst) {
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // The scripted answers go in order: the save dialog returns Novo.mbk and the open dialog
    // returns nothing, as if cancelled.
    mensagens.expectFile(pasta.file("Novo.mbk"));
    janela.SpeedButton1->click();
    mensagens.expectFile({});
    janela.SpeedButton2->click();
    ASSERT_EQ(mensagens.fileRequests().size(), 2);
    for (const msg::FileRequest& r : mensagens.fileRequests()) {
        EXPECT_EQ(r.selectedFilter, "Arquivos de Backup (*.mbk)");
        EXPECT_TRUE(r.filter.split(";;").contains(r.selectedFilter)) << r.filter.toStdString();
    }
    EXPECT_TRUE(mensagens.fileRequests()[0].save);
    EXPECT_EQ(mensagens.fileRequests()[0].defaultSuffix, "mbk");
    EXPECT_EQ(janela.findChild<QLineEdit*>("SaveEdit")->text(), pasta.file("Novo.mbk"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

// Row 0 is always the standard files and each company follows. Cb_Pers stays hidden here because
// no Programa/BkpPers.ini exists, unlike in TheBarShowsOnlyWhatThePagesOwnRunDid.
TEST_F(JanelaBackup, BackUpAndRestoreThroughTheWindow) {
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    auto* lista = janela.findChild<QListWidget*>("Lb_Conteudo");
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), "000 - ARQUIVOS PADRÕES");
    EXPECT_EQ(lista->item(1)->text(), "001 - ALFA");
    EXPECT_TRUE(janela.findChild<QLineEdit*>("SaveEdit")->text().endsWith(
        "Bkp" + QDate::currentDate().toString("dd-MM") + ".mbk"));
    EXPECT_TRUE(janela.findChild<QLineEdit*>("Ed_Titulo")->text().startsWith("Backup em "));
    EXPECT_FALSE(janela.findChild<QCheckBox*>("Cb_Pers")->isVisible());

    janela.SaveEdit->setText(pasta.file("Copia.mbk"));
    seleciona(lista, {0, 1});
    QTest::mouseClick(janela.Bt_Gerar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    EXPECT_EQ(janela.Estado(), 0);
    EXPECT_EQ(janela.ProgressBar1->value(), 100) << "a finished backup shows its whole bar";
    ASSERT_TRUE(QFileInfo::exists(pasta.file("Copia.mbk")));

    janela.Pagina->setCurrentIndex(1);
    janela.OpenEdit->setFocus();
    janela.OpenEdit->setText(pasta.file("Copia.mbk"));
    // Enter in OpenEdit reads the archive: its title, its list of contents and its dictionary
    // version.
    QTest::keyClick(janela.OpenEdit, Qt::Key_Return);
    EXPECT_TRUE(janela.Ed_Titulo1->text().startsWith("Backup em "));
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(janela.VersaoArquivo(), VersaoDicionario);
    seleciona(lista, {1});
    QTest::mouseClick(janela.Bt_Restaurar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(janela.ProgressBar1->value(), 100);
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

// The messages of a run, with what the bar showed under each one.
class BarraNasMensagens : public msg::ScriptedMessages {
public:
    QProgressBar* barra = nullptr;
    QMap<QString, int> valores;
    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer padrao) override {
        valores.insert(text, barra ? barra->value() : -1);
        return ScriptedMessages::show(kind, title, text, buttons, padrao);
    }
};

// The bar tells the truth: a finished custom backup shows its whole bar
// while it says so, and the other page shows none until its own run moves it.
TEST_F(JanelaBackup, TheBarShowsOnlyWhatThePagesOwnRunDid) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    BarraNasMensagens mensagens;
    mensagens.barra = janela.ProgressBar1;
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_TRUE(janela.Cb_Pers->isVisible());
    janela.Cb_Pers->setChecked(true);
    janela.SaveEdit->setText(pasta.file("Pers.mbk"));
    seleciona(janela.Lb_Conteudo, {1});
    QTest::mouseClick(janela.Bt_Gerar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    EXPECT_EQ(mensagens.valores.value("Backup concluído com sucesso!"), 100);
    EXPECT_EQ(janela.ProgressBar1->value(), 100) << "a finished custom backup shows its whole bar";

    janela.Pagina->setCurrentIndex(1);
    EXPECT_EQ(janela.ProgressBar1->value(), 0) << "nothing restored yet";
    janela.OpenEdit->setText(pasta.file("Pers.mbk"));
    QTest::keyClick(janela.OpenEdit, Qt::Key_Return);
    seleciona(janela.Lb_Conteudo, {0});
    QTest::mouseClick(janela.Bt_Restaurar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(mensagens.valores.value("Restauração concluída com sucesso!"), 100);
    EXPECT_EQ(janela.ProgressBar1->value(), 100);
    janela.Pagina->setCurrentIndex(0);
    EXPECT_EQ(janela.ProgressBar1->value(), 0) << "nothing backed up yet";
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

// A damaged archive chosen on the restore page: one box, in words, and
// nothing offered.
TEST_F(JanelaBackup, ADamagedArchiveOnTheRestorePageIsOneBoxInWords) {
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    janela.SaveEdit->setText(pasta.file("Copia.mbk"));
    seleciona(janela.Lb_Conteudo, {1});
    QTest::mouseClick(janela.Bt_Gerar, Qt::LeftButton);
    ASSERT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    QByteArray bytes = pasta.read("Copia.mbk");
    // Takes the little-endian 64-bit value at byte 12 as dados and zeroes its middle half from
    // byte 32 on. With dados at 400, that is 200 bytes starting at 132.
    const qint64 dados = qFromLittleEndian<qint64>(bytes.constData() + 12);
    bytes.replace(32 + dados / 4, dados / 2, QByteArray(dados / 2, '\0'));
    pasta.write("Danificado.mbk", bytes);

    mensagens.clear();
    janela.Pagina->setCurrentIndex(1);
    janela.OpenEdit->setFocus();
    janela.OpenEdit->setText(pasta.file("Danificado.mbk"));
    QTest::keyClick(janela.OpenEdit, Qt::Key_Return);
    // Exactly one message box is shown, and the contents list is left empty.
    ASSERT_EQ(mensagens.count(), 1) << mensagens.texts().join("\n---\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Não foi possível obter informações sobre o arquivo!\r\nO arquivo " +
                                        pasta.file("Danificado.mbk") +
                                        " não é um arquivo de backup válido (vazio ou danificado).");
    EXPECT_EQ(janela.Lb_Conteudo->count(), 0);
}

// Typing drops the space, the dot and the accented letter but keeps the colon, backslash and
// hyphen. None of the refusals here lets MarcadorBackup(0) exist.
TEST_F(JanelaBackup, TypedNamesAndChecksBeforeAnyLock) {
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    janela.show();
    janela.SaveEdit->clear();
    janela.SaveEdit->setFocus();
    QTest::keyClicks(janela.SaveEdit, "C:\\Bkp 1.mbk-");
    QKeyEvent acento(QEvent::KeyPress, Qt::Key_Aacute, Qt::NoModifier, QStringLiteral("á"));
    QApplication::sendEvent(janela.SaveEdit, &acento);
    EXPECT_EQ(janela.SaveEdit->text(), "C:\\Bkp1mbk-");

    janela.SaveEdit->clear();
    QTest::keyClick(janela.SaveEdit, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Arquivo inválido!");
    janela.SaveEdit->setText(pasta.file("Copia.bck"));
    janela.Lb_Conteudo->clearSelection();
    QTest::mouseClick(janela.Bt_Gerar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Não há conteúdo selecionado para gerar backup!");
    EXPECT_EQ(janela.ProgressBar1->value(), 0) << "a refused backup shows none";

    janela.Pagina->setCurrentIndex(1);
    janela.OpenEdit->setText(pasta.file("nao-existe.mbk"));
    QTest::mouseClick(janela.Bt_Restaurar, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Arquivo não encontrado: " + pasta.file("nao-existe.mbk"));
    EXPECT_FALSE(QFileInfo::exists(MarcadorBackup(0)));
}

// Tab is Enter in this window: each field does what its Enter does; a
// field without an Enter of its own starts no run; on a button it presses
// the button. A field whose Enter refused in words keeps the focus; from
// the others Tab goes on, so no field holds the keyboard.
TEST_F(JanelaBackup, TabActsAsEnter) {
    TForBac janela(nullptr, ServicosBackupDoPrograma());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.SaveEdit->setText(pasta.file("Copia.mbk"));
    seleciona(janela.Lb_Conteudo, {1});
    QTest::mouseClick(janela.Bt_Gerar, Qt::LeftButton);
    ASSERT_EQ(mensagens.lastText().toStdString(), "Backup concluído com sucesso!");
    const struct Caso {
        int pagina;
        const char* campo;
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {0, "SaveEdit", "", "Arquivo inválido!"},
        {0, "SaveEdit", "/nao/existe/Copia.mbk", "Diretório não encontrado!"},
        {0, "Ed_Titulo", "MEU BACKUP", ""},
        {0, "Bt_Gerar", nullptr, "Não há conteúdo selecionado para gerar backup!"},
        {1, "OpenEdit", "Copia.mbk", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        janela.Pagina->setCurrentIndex(c.pagina);
        janela.Lb_Conteudo->clearSelection();
        janela.Ed_Titulo1->clear();
        QWidget* campo = janela.findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        // A name ending in Copia.mbk that does not start with "/" is placed in the temp folder, so
        // it names the archive made above. "/nao/existe/Copia.mbk" is kept as typed.
        if (auto* edit = qobject_cast<QLineEdit*>(campo))
            edit->setText(QString(c.texto).endsWith("Copia.mbk") && !QString(c.texto).startsWith("/")
                              ? pasta.file(c.texto)
                              : QString(c.texto));
        campo->setFocus();
        mensagens.clear();
        QTest::keyClick(campo, Qt::Key_Tab);
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.mensagem);
        // Focus should stay where it is only when a message was shown or the field is a push
        // button. Every other field should pass focus on.
        const bool fica = *c.mensagem || qobject_cast<QPushButton*>(campo);
        EXPECT_EQ(campo->hasFocus(), fica);
    }
    // The archive named on the restore page was read.
    EXPECT_TRUE(janela.Ed_Titulo1->text().startsWith("Backup em "));
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

} // namespace
