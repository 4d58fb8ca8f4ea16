// The payroll import windows: each opens from its menu item and runs its
// main path; the file dialog answers Alt+O and leaves "o" to the field,
// except in the Darodiz window, where the O key opens it.

#include "interchange/ui/JanelasFolha.h"
#include "interchange/ui/UniImpFolSolucao.h"
#include "interchange/ui/UniImpFolVispo.h"
#include "interchange/ui/UniImpFolha.h"

#include "core/Acesso.h"
#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/interchange/FolhaFixture.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace folhatest;

namespace {

// Fixture that opens the payroll import windows through the main window's menu. It creates the
// company and central tables those windows use when they are missing, seeds two chart accounts,
// and records each log path a window asks to open instead of opening it.
class FolhaJanelasTest : public JanelaCadastro {
protected:
    // Main window whose menu items open the import windows, which are then looked up as its
    // children by class name; it is reset in TearDown before the window classes are removed.
    std::unique_ptr<TForPri> pri;
    // Paths passed to the log hook installed in SetUp, so tests can check whether an error log was
    // offered and which file it was.
    QStringList logsAbertos;

    void SetUp() override {
        JanelaCadastro::SetUp();
        // Registered before the main window is built and its menus are updated, so the payroll
        // menu items have windows to open.
        RegistraJanelasFolha();
        // Each table is created only when the company folder lacks it, which leaves in place any
        // table the base fixture already made.
        for (const char* t : {"TbLct", "TbTot", "TbCtl"})
            if (!db::Database::instance().exists(DiretorioEmpresa, QString::fromLatin1(t)))
                entriestest::criaTabela(DiretorioEmpresa, QString::fromLatin1(t), QString::fromLatin1(t));
        for (const char* t : {"TbPla", "TbHis", "TbReD", "TbCen"})
            if (!db::Database::instance().exists(DiretorioCentral, QString::fromLatin1(t)))
                entriestest::criaTabela(DiretorioCentral, QString::fromLatin1(t), QString::fromLatin1(t));
        // Account 3.1.01 has reduced code 301 and 2.1.01 has reduced code 201; the tests reach
        // them by full code ("3.1.01"), by reduced code ("201") or in the Darodiz file's padded
        // form ("00301", "00201").
        sql("INSERT INTO TbPla (cde_pla, cdr_pla, dig_pla, nom_pla) VALUES ('3.1.01', 301, 1, 'SALARIOS')");
        sql("INSERT INTO TbPla (cde_pla, cdr_pla, dig_pla, nom_pla) VALUES ('2.1.01', 201, 3, 'A PAGAR')");
        // The hook is global, so TearDown empties it; otherwise a later test would write into this
        // fixture's destroyed list through the captured `this`.
        JanelaFolha::AbreLog() = [this](const QString& caminho) { logsAbertos << caminho; };
        pri = std::make_unique<TForPri>();
        pri->AtualizaMenus();
        // Cleared so each test sees only the messages raised by its own steps, not those raised
        // while the menus were built.
        mensagens.clear();
    }
    void TearDown() override {
        // Emptied before anything else is torn down, because the lambda still refers to this
        // fixture.
        JanelaFolha::AbreLog() = {};
        pri.reset();
        // The window classes are removed after the main window is gone, so no open child outlives
        // its registration.
        for (const char* c : {"TForImpFolha", "TForImpFolVispo", "TFormImpFolSolucao"})
            RemoveJanela(c);
        JanelaCadastro::TearDown();
    }
    // Triggers the menu item, lets pending events run so the window can appear, then finds the
    // child by class name; the cast yields null when the window did not open, which the access
    // tests rely on.
    template <class T> T* abre(const char* item, const char* classe) {
        pri->Item(item)->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<T*>(pri->Filha(classe));
    }
    // Each line is written as Latin-1 and ends with CRLF, the last one included: {"a", "b"}
    // becomes "a\r\nb\r\n" in the test folder.
    QString arquivo(const QStringList& linhas, const char* nome = "folha.txt") {
        QByteArray bytes;
        for (const QString& l : linhas)
            bytes += l.toLatin1() + "\r\n";
        pasta.write(nome, bytes);
        return pasta.file(nome);
    }
    // Counts every journal row in the company folder; the tests compare it before and after a run
    // to see what was written.
    qint64 lancamentos() {
        return testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toLongLong();
    }
};

} // namespace

TEST_F(FolhaJanelasTest, RHWindowImportsFromItsMenuItemAndOffersTheErrorLog) {
    auto* w = abre<TForImpFolha>("FolhaSer", "TForImpFolha");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Importação do Sistema de Folha de Pagamento RH");
    EXPECT_TRUE(w->Ed_Arquivo->text().endsWith(w->NomePadrao()));
    LinhaRH bom;
    bom.debito = QStringLiteral("3.1.01");
    bom.credito = QStringLiteral("201");
    LinhaRH ruim = bom;
    ruim.credito = QStringLiteral("9.9.99");
    // After the leading header line come one good line and one whose credit account does not
    // exist. That gives "2 lines read, 1 imported", and the rejected line is what produces
    // Erros.Log.
    w->Ed_Arquivo->setText(arquivo({"0103202431032024", bom.texto(), ruim.texto()}));
    // With this one scripted Yes, the run ends having opened the error log exactly once.
    mensagens.expect(msg::Answer::Yes);
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(lancamentos(), 1);
    EXPECT_TRUE(mensagens.texts().contains("Foi(ram) lida(s) 2 linha(s) no arquivo.\r\nFoi(ram) importada(s) 1 linha(s)."))
        << mensagens.texts().join('|').toStdString();
    ASSERT_EQ(logsAbertos.size(), 1);
    EXPECT_TRUE(logsAbertos[0].endsWith("Erros.Log"));

    // A batch that is not registered is refused before anything is read.
    mensagens.clear();
    // Batch 009/2024 was never registered, so the run stops at this check and the journal still
    // holds only the one earlier entry.
    w->Ed_Lote->setText("009/2024");
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Lote Informado não está cadastrado!");
    EXPECT_EQ(lancamentos(), 1);
}

// The three write entries: each opens only after the payroll import's right.
TEST_F(FolhaJanelasTest, EachWindowNeedsThePayrollImportRight) {
    QList<QString> pedidos;
    // Records the module each window asks for and refuses them all, so no window opens.
    DefineLiberacaoAcesso([&](int, const QString& modulo) {
        pedidos << modulo;
        return false;
    });
    // With operator level 3, opening a window goes through the access callback.
    NivelOperador = 3;
    const char* itens[][2] = {{"FolhaSer", "TForImpFolha"},
                              {"ImportaoFolhaPagamentoVispo1", "TForImpFolVispo"},
                              {"ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao"}};
    for (const auto& item : itens) {
        pri->Item(item[0])->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(pri->Filha(item[1]), nullptr) << item[0];
    }
    EXPECT_EQ(pedidos, (QList<QString>{"IMP_FOLHA", "IMP_FOLHA", "IMP_FOLHA"}));
    // The override is removed so that later tests get the default access answer.
    DefineLiberacaoAcesso({});
}

TEST_F(FolhaJanelasTest, AltOOpensTheDialogAndAPlainOIsTyped) {
    auto* w = abre<TForImpFolVispo>("ImportaoFolhaPagamentoVispo1", "TForImpFolVispo");
    ASSERT_NE(w, nullptr);
    // The main window must be active for typed keys and the Alt shortcut to reach the file field.
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    w->Ed_Arquivo->clear();
    w->Ed_Arquivo->setFocus();
    QTest::keyClicks(w->Ed_Arquivo, "folha.o");
    EXPECT_EQ(w->Ed_Arquivo->text(), "folha.o");
    EXPECT_TRUE(mensagens.fileRequests().isEmpty());
    const QString escolhido = pasta.file("escolhido.txt");
    // The dialog, once opened, answers with this path, so the field should end up holding it.
    mensagens.expectFile(escolhido);
    QTest::keyClick(w->Ed_Arquivo, Qt::Key_O, Qt::AltModifier);
    // The short wait lets the Alt+O handling finish before the dialog request is counted.
    QTest::qWait(50);
    ASSERT_EQ(mensagens.fileRequests().size(), 1);
    EXPECT_EQ(w->Ed_Arquivo->text(), escolhido);

    // Enter on a batch that is not registered keeps the focus there.
    w->Ed_Lote->setFocus();
    w->Ed_Lote->setText("009/2024");
    QTest::keyClick(w->Ed_Lote, Qt::Key_Return);
    EXPECT_EQ(mensagens.lastText(), "Lote informado não está cadastrado!");
    EXPECT_TRUE(w->Ed_Lote->hasFocus());
}

// The Darodiz window: the O key (either case, Alt too) opens the file
// dialog, also from the file field, which takes no "o"; a cancelled dialog
// leaves the field as it was.
TEST_F(FolhaJanelasTest, DarodizOKeyOpensTheDialog) {
    auto* w = abre<TFormImpFolSolucao>("ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao");
    ASSERT_NE(w, nullptr);
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    const QString escolhido = pasta.file("escolhido.int");
    // Each case gives the modifiers, the dialog's answer (an empty string means it was cancelled)
    // and the field's text before the key is pressed.
    const struct Caso {
        Qt::KeyboardModifiers modificadores;
        const char* resposta; // empty: the dialog cancelled
        const char* antes;
    } casos[] = {
        {Qt::NoModifier, "escolhido.int", ""},
        {Qt::ShiftModifier, "", "/dados/folha.int"},
        {Qt::AltModifier, "escolhido.int", "/dados/folha.int"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.modificadores));
        mensagens.clear();
        w->Ed_Arquivo->setText(c.antes);
        w->Ed_Arquivo->setFocus();
        // An empty QString scripts a cancelled dialog.
        mensagens.expectFile(*c.resposta ? escolhido : QString());
        QTest::keyClick(w->Ed_Arquivo, Qt::Key_O, c.modificadores);
        EXPECT_EQ(mensagens.fileRequests().size(), 1);
        // Compared as std::string so that a failure prints both texts.
        EXPECT_EQ(w->Ed_Arquivo->text().toStdString(),
                  (*c.resposta ? escolhido : QString(c.antes)).toStdString());
    }
}

TEST_F(FolhaJanelasTest, VispoWindowImportsTheFile) {
    auto* w = abre<TForImpFolVispo>("ImportaoFolhaPagamentoVispo1", "TForImpFolVispo");
    ASSERT_NE(w, nullptr);
    LinhaVispo l;
    l.debito = QStringLiteral("3.1.01");
    l.credito = QStringLiteral("2.1.01");
    w->Ed_Arquivo->setText(arquivo({l.texto(), l.texto()}));
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(lancamentos(), 2);
    EXPECT_EQ(mensagens.lastText(), "Foi(ram) lida(s) 2 linha(s) no arquivo.\r\nFoi(ram) importada(s) 2 linha(s).");
    EXPECT_TRUE(logsAbertos.isEmpty());
}

TEST_F(FolhaJanelasTest, DarodizWindowImportsTheBatchAndFillsTheGauge) {
    auto* w = abre<TFormImpFolSolucao>("ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao");
    ASSERT_NE(w, nullptr);
    // This window has no batch field; the batch is taken from the file's lines, as the TbCtl check
    // below shows.
    EXPECT_EQ(w->Ed_Lote, nullptr);
    LinhaDarodiz d;
    d.debito = QStringLiteral("00301");
    LinhaDarodiz c;
    c.credita = true;
    c.credito = QStringLiteral("00201");
    w->Ed_Arquivo->setText(arquivo({d.texto(), c.texto()}, "folha.int"));
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Arquivos importado com sucesso!");
    EXPECT_EQ(lancamentos(), 2);
    // The gauge ends at the number of lines processed, two here.
    EXPECT_EQ(w->Gauge->value(), 2);
    EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT NUM_LOT FROM TbCtl").toString(), "005/2024");

    // A file of two batches is refused, naming the line.
    LinhaDarodiz outro = d;
    outro.lote = QStringLiteral("007");
    w->Ed_Arquivo->setText(arquivo({d.texto(), outro.texto()}, "dois.int"));
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_TRUE(mensagens.lastText().contains("Linha: 2 - Lançamento do lote 007/2024")) << mensagens.lastText().toStdString();
    EXPECT_EQ(lancamentos(), 2);

    // A line the books refuse refuses the batch: the box names it and says
    // nothing was written.
    LinhaDarodiz desconhecida = d;
    desconhecida.debito = QStringLiteral("00999");
    w->Ed_Arquivo->setText(arquivo({d.texto(), desconhecida.texto(), c.texto()}, "recusada.int"));
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Erro ao importar folha de pagamento!\r\n"
                                    "Linha: 2 - Conta débito não encontrada: 00999\r\n"
                                    "Importação não foi executada em virtude dos problemas informados acima!");
    EXPECT_EQ(lancamentos(), 2);
}

// The RH and in-house imports write the journal with no other window of the
// company open: each closes the others when it opens.
TEST_F(FolhaJanelasTest, RHAndInHouseWindowsCloseTheOtherWindowsWhenTheyOpen) {
    ASSERT_NE(abre<TFormImpFolSolucao>("ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao"), nullptr);
    // Opening the RH window closes the Darodiz window opened just before it.
    ASSERT_NE(abre<TForImpFolha>("FolhaSer", "TForImpFolha"), nullptr);
    EXPECT_EQ(pri->Filha("TFormImpFolSolucao"), nullptr);
    // The Vispo window likewise closes the RH window, while staying open itself.
    ASSERT_NE(abre<TForImpFolVispo>("ImportaoFolhaPagamentoVispo1", "TForImpFolVispo"), nullptr);
    EXPECT_EQ(pri->Filha("TForImpFolha"), nullptr);
    EXPECT_NE(pri->Filha("TForImpFolVispo"), nullptr);
}

// A run closes them again once its fields pass their checks: not before.
TEST_F(FolhaJanelasTest, ARunClosesTheOtherWindowsOnceItsFieldsPass) {
    auto* w = abre<TForImpFolha>("FolhaSer", "TForImpFolha");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(abre<TFormImpFolSolucao>("ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao"), nullptr);
    // An empty file field fails its check first, so the other window stays open.
    w->Ed_Arquivo->setText(QString());
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(mensagens.lastText(), "Informe o arquivo a importar!");
    EXPECT_NE(pri->Filha("TFormImpFolSolucao"), nullptr);
    LinhaRH bom;
    bom.debito = QStringLiteral("3.1.01");
    bom.credito = QStringLiteral("2.1.01");
    // Once the fields pass, the run closes the Darodiz window and imports the single line.
    w->Ed_Arquivo->setText(arquivo({QStringLiteral("0103202431032024"), bom.texto()}));
    QTest::mouseClick(w->BtOk, Qt::LeftButton);
    EXPECT_EQ(pri->Filha("TFormImpFolSolucao"), nullptr);
    EXPECT_EQ(lancamentos(), 1);
}

// Each payroll window holds the registries its lines are checked against and
// the tables its run writes in the open-table registry while it is open, and
// gives them back when it goes.
TEST_F(FolhaJanelasTest, EachWindowRegistersItsTables) {
    // The registry reports the tables sorted by name; the same list is expected for all three
    // windows.
    const QStringList esperadas{"TbCen", "TbCtl", "TbHis", "TbLct", "TbPla", "TbReD", "TbTot"};
    const struct {
        const char* item;
        const char* classe;
    } janelas[] = {
        {"FolhaSer", "TForImpFolha"},
        {"ImportaoFolhaPagamentoVispo1", "TForImpFolVispo"},
        {"ImportaodaFolhadePagamentoSoluo1", "TFormImpFolSolucao"},
    };
    for (const auto& j : janelas) {
        // Opened as a plain QWidget, since only the object name and the registry are needed here.
        QWidget* w = abre<QWidget>(j.item, j.classe);
        ASSERT_NE(w, nullptr) << j.classe;
        const QString nome = w->objectName();
        EXPECT_EQ(TabelasDaJanela(nome), esperadas) << j.classe << ' ' << mensagens.texts().join("|").toStdString();
        // Deleting the window should give every table back, leaving nothing listed under its name.
        delete w;
        EXPECT_TRUE(TabelasDaJanela(nome).isEmpty()) << j.classe;
    }
}
