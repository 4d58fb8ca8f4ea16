// The tax-books import window: opened from its menu item, the account grid
// resolved from what was typed, a history picked, a run and its listing, a
// second run replacing the first and the grid saved to the suggestion file.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpLiv.h"

#include "core/Procura.h"
#include "core/ui/UniPri.h"
#include "platform/os/Paths.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// A fixture for the tax-books import window. It seeds three chart accounts and a source table
// TbLctLF shaped like TbLct, then fills it with three rows of origins LFE, LFS and FP. The test
// resolves a typed name in the account grid and picks history 7 through an installed record
// selector. It imports and checks the listing and the suggestion file, then clears the filter and
// runs again to replace the first import. `diario` renders the journal as "number origin record
// value reduced-debit", and TearDown removes the selector so later tests get the real picker.
class UniImpLivTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({
            {"1.1.00", 110, "ATIVO CIRCULANTE"},
            {"1.1.01", 101, "CAIXA"},
            {"2.1.01", 201, "FORNECEDORES"}}));
        entriestest::criaTabela(DiretorioEmpresa, "TbLctLF", "TbLct");
        // Row 1 is dated one day back, has value 10 and record 101, debits 1.1.01 and credits
        // 2.1.01, and has history 7.
        fonte(1, "1.1.01", "2.1.01", 10, "LFE", 7);
        fonte(2, "2.1.01", "1.1.01", 20, "LFS", 8);
        // This FP row has history 7 and no credit account, and it appears in neither run's journal
        // below.
        fonte(3, "1.1.01", "", 30, "FP", 7);
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForImpLiv");
        // The empty function removes the selector the test installed, so no later test sees its
        // canned answer.
        InstalaSeletorRegistros({});
        JanelaCadastro::TearDown();
    }
    void fonte(int n, const char* d, const char* c, int valor, const char* origem, int historico) {
        testsupport::executaSql(DiretorioEmpresa,
                                "INSERT INTO TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "CHD_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)",
                                {n, QDate::currentDate().addDays(-n), valor, origem, d, c, 100 + n, historico});
    }
    QStringList diario() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT NUM_LCT, ORL_LCT, COR_LCT, VAL_LCT, CRD_LCT FROM TbLct ORDER BY NUM_LCT");
        q.open();
        QStringList r;
        // For example, "2 LFS 102 20,00 201": the last field is the debit account's reduced code,
        // 201 for 2.1.01.
        for (q.first(); !q.eof(); q.next())
            r << QString("%1 %2 %3 %4 %5")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asString())
                     .arg(q.field(2).asInteger())
                     .arg(q.field(3).asMoney().format())
                     .arg(q.field(4).asInteger());
        return r;
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpLivTest, OpensFromMenuImportsListsAndImportsAgain) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    QAction* item = pri->Item("FisSer");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForImpLiv*>(pri->Filha("TForImpLiv"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Livros Fiscais");
    EXPECT_EQ(janela->TipoEscolhido(), 6); // Todos
    EXPECT_EQ(janela->Ed_Data2->text(), QDate::currentDate().toString("dd/MM/yyyy"));

    // A typed name resolves to the chart's account; an empty grid row stays.
    janela->GradeContas->setItem(0, 0, new QTableWidgetItem("CAI"));
    janela->GradeContas->setCurrentCell(0, 0);
    // Moving down commits the typed "CAI", which resolves to 1.1.01 by name; the grid then has a
    // second row, which stays empty.
    QTest::keyClick(janela->GradeContas, Qt::Key_Down);
    EXPECT_EQ(janela->CodigosDaGrade(), (QStringList{"1.1.01", ""}));
    EXPECT_EQ(janela->GradeContas->item(0, 1)->text(), "CAIXA");

    // A history picked: only rows with history 7 are kept.
    InstalaSeletorRegistros([](const QString& titulo, db::Dataset&, const QStringList&, const QStringList&, bool,
                               QStringList& chaves, const QString&) {
        EXPECT_EQ(titulo, "Seleciona Históricos Padrões");
        chaves = {"7"};
    });
    // Clicking the history box opens the selector, which is replaced here.
    QTest::mouseClick(janela->Cb_Hist, Qt::LeftButton);
    EXPECT_EQ(janela->Historicos, QStringList{"7"});

    mensagens.expect(msg::Answer::Yes); // see the listing
    janela->BtOk->click();
    // Only LFE survives the history-7 filter; its last field 101 is the reduced code of its debit
    // 1.1.01.
    EXPECT_EQ(diario(), QStringList{"1 LFE 101 10,00 101"}) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->UltimoResultado().importados, 1);
    const QStringList pdfs = listagens();
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].contains("Importação do Livros"));
    EXPECT_TRUE(pdfs[0].contains("Total de registros importados : 1"));
    QFile sugestoes(paths::resolve(paths::join(DiretorioEmpresa, "contasqv.txt")));
    ASSERT_TRUE(sugestoes.open(QIODevice::ReadOnly));
    // The grid's resolved codes are written one per line with CRLF, and the empty row adds
    // nothing.
    EXPECT_EQ(sugestoes.readAll(), "1.1.01\r\n");

    // Without the history filter the second run replaces the first.
    QTest::mouseClick(janela->Cb_Hist, Qt::LeftButton);
    mensagens.expect(msg::Answer::Yes); // replace
    mensagens.expect(msg::Answer::No);  // no listing
    janela->BtOk->click();
    // Row 1 was deleted and written again with the same number, and LFS is added as number 2 with
    // record 102.
    EXPECT_EQ(diario(), (QStringList{"1 LFE 101 10,00 101", "2 LFS 102 20,00 201"}));
    EXPECT_TRUE(mensagens.texts().join("|").contains("Serão eliminados 1 lançamentos"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
