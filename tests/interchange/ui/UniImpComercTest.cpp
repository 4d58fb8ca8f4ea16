// The commercial import window: opened from its menu item with "Ambos"
// chosen, a run of the exits only and its listing with the movement type
// on each record's second line; a run into a new batch's own table, with the
// batch field keeping no keys of its own and no warning on the default date.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpComerc.h"

#include "core/ui/UniPri.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include "interchange/ImportaComercial.h"
#include "platform/db/Database.h"
#include "platform/os/Paths.h"
#include "platform/ui/MaskEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
    TForImpComerc* abre() {
        pri = std::make_unique<TForPri>();
        pri->show();
        pri->activateWindow();
        if (!QTest::qWaitForWindowActive(pri.get()))
            return nullptr;
        pri->AtualizaMenus();
        QAction* item = pri->Item("ComercSer");
        if (!item)
            return nullptr;
        item->trigger();
        mensagens.clear();
        return qobject_cast<TForImpComerc*>(pri->Filha("TForImpComerc"));
    }
    std::unique_ptr<TForPri> pri;
};

// The line after the first line of `texto` that contains `marca`, trimmed.
QString linhaSeguinte(const QString& texto, const QString& marca) {
    const QStringList linhas = texto.split(u'\n');
    for (int i = 0; i + 1 < linhas.size(); ++i)
        if (linhas[i].contains(marca))
            return linhas[i + 1].trimmed();
    return QStringLiteral("(no line with %1)").arg(marca);
}

TEST_F(UniImpComercTest, OpensFromMenuAndImportsTheExits) {
    usaPelmora();
    TForImpComerc* janela = abre();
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
    // The second title line under the first, the movement under the record.
    EXPECT_EQ(linhaSeguinte(pdfs[0], "Cód. Origem"), "Tipo de Movimento") << pdfs[0].toStdString();
    EXPECT_EQ(linhaSeguinte(pdfs[0], "SIM"), "Vendas") << pdfs[0].toStdString();
    EXPECT_FALSE(pdfs[0].contains("Compras"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

TEST_F(UniImpComercTest, RunsIntoANewBatchsOwnTable) {
    TForImpComerc* janela = abre();
    ASSERT_NE(janela, nullptr);

    // A default date raises no warning here: it only replaces the dates.
    janela->Ed_DataCt->setFocus();
    janela->Ed_DataCt->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    janela->Ed_LoteCt->setFocus();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    janela->Ed_DataCt->clear();

    // Enter, Up and Page Down do nothing in the batch field.
    janela->Ed_LoteCt->setFocus();
    janela->Ed_LoteCt->setText("007/2024");
    for (int tecla : {Qt::Key_Return, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(janela->Ed_LoteCt, Qt::Key(tecla));
    EXPECT_EQ(QApplication::focusWidget(), janela->Ed_LoteCt);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();

    mensagens.expect(msg::Answer::Yes); // create the batch
    mensagens.expect(msg::Answer::No);  // no listing
    janela->BtOk->click();
    const ResultadoImportacao& r = janela->UltimoResultado();
    EXPECT_EQ(r.importados, 2) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(r.lote, "007/2024");
    EXPECT_EQ(janela->Ed_LoteCt->text(), "007/2024");
    EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLcl0072024").toInt(), 2);
    EXPECT_EQ(testsupport::valorSql(DiretorioEmpresa, "SELECT COUNT(*) FROM TbLct").toInt(), 0);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// The run's listing shows in a preview that leaves the program usable:
// maximised, not modal, the suggestions written as it shows; the program's
// windows take keys while it is open, its own Esc closes it alone, and it
// still paints its rows once the run has returned.
TEST_F(UniImpComercTest, ListingPreviewLeavesTheProgramUsable) {
    usaPelmora();
    qunsetenv("CONTAB_PASTA_LISTAGENS"); // the preview, not a PDF
    TForImpComerc* janela = abre();
    ASSERT_NE(janela, nullptr);
    const QString sugestoes =
        paths::resolve(paths::join(DiretorioEmpresa, ImportaComercial::ArquivoSugestoes()));
    QFile::remove(sugestoes);
    // A preview that holds the program is closed after a while, so that the test ends.
    bool modal = false, sugestoesAntes = true;
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            if (d->objectName() == "TForPreviaLivro") {
                modal = true;
                sugestoesAntes = QFile::exists(sugestoes);
                d->reject();
            }
    });
    guarda.start(300);
    mensagens.expect(msg::Answer::Yes); // see the listing
    janela->BtOk->click();
    guarda.stop();
    EXPECT_EQ(janela->UltimoResultado().importados, 2) << mensagens.texts().join("|").toStdString();
    EXPECT_FALSE(modal);
    EXPECT_TRUE(sugestoesAntes);
    EXPECT_TRUE(QFile::exists(sugestoes));
    QWidget* previa = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TForPreviaLivro" && w->isVisible())
            previa = w;
    ASSERT_NE(previa, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(previa->windowState() & Qt::WindowMaximized);
    // The rows are the preview's own: painted again after the run returned.
    auto* pagina = previa->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pagina, nullptr);
    pagina->updatePreview();
    EXPECT_EQ(pagina->pageCount(), 1);

    // Back in the program: its window takes keys while the preview is open.
    // (The window system tells a window it is active a moment after it is.)
    pri->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    QTest::qWait(50);
    janela->Ed_Data1->setFocus();
    janela->Ed_Data1->setText(QString());
    janela->Ed_Data1->setCursorPosition(0);
    QTest::keyClicks(janela->Ed_Data1, "01022024");
    EXPECT_EQ(janela->Ed_Data1->text(), "01/02/2024");
    EXPECT_TRUE(previa->isVisible());

    // In the preview, Esc is the preview's: it closes, the import window stays.
    QPointer<QWidget> vigia(previa);
    previa->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(previa));
    QTest::qWait(50);
    QTest::keyClick(previa, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(vigia.isNull() || !vigia->isVisible());
    EXPECT_NE(pri->Filha("TForImpComerc"), nullptr);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
