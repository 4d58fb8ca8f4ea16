// The DARF import window: opened from its menu item without a kind choice
// or batch group, a run writing the prepared "DF" rows only, a second run
// replacing the first.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpDarf.h"

#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

// A fixture for the DARF import window. It adds one chart account, 1.1.01 with reduced code 101,
// and creates a source table TbLctDF shaped like TbLct. It then seeds two source rows: one of
// origin "DF" and one of origin "LFE". `diario` reads back the journal as "number origin record
// reduced-debit" lines. The test opens the window from its menu item, runs it once and checks that
// only the DF row arrived, then runs it again and checks that the same single row replaced the
// first.
class UniImpDarfTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        // `sql` returns the number of rows affected, and exactly one insert is required.
        ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES ('1.1.01', 101, 'CAIXA', 'A')"));
        entriestest::criaTabela(DiretorioEmpresa, "TbLctDF", "TbLct");
        // Row 1 is dated one day back, has value 10 and record 100+1 = 101, and carries reduced
        // debit 123.
        fonte(1, 10, "DF");
        // Row 2, of origin LFE, is dated two days back with record 102; it must never reach the
        // journal.
        fonte(2, 20, "LFE");
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForImpDarf");
        JanelaCadastro::TearDown();
    }
    void fonte(int n, int valor, const char* origem) {
        testsupport::executaSql(DiretorioEmpresa,
                                "INSERT INTO TbLctDF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, COR_LCT, CRD_LCT) "
                                "VALUES (:P0, :P1, :P2, :P3, '1.1.01', :P4, 123)",
                                {n, QDate::currentDate().addDays(-n), valor, origem, 100 + n});
    }
    QStringList diario() {
        db::Query q;
        q.setDatabaseName(DiretorioEmpresa);
        q.setSql("SELECT NUM_LCT, ORL_LCT, COR_LCT, CRD_LCT FROM TbLct ORDER BY NUM_LCT");
        q.open();
        QStringList r;
        // Each journal row becomes, for example, "1 DF 101 123": number, origin, record, then
        // reduced debit.
        for (q.first(); !q.eof(); q.next())
            r << QString("%1 %2 %3 %4")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asString())
                     .arg(q.field(2).asInteger())
                     .arg(q.field(3).asInteger());
        return r;
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpDarfTest, OpensFromMenuImportsAndImportsAgain) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    QAction* item = pri->Item("DarfSer");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The messages from opening the window are dropped, so the queued answers below meet only the
    // run's own questions.
    mensagens.clear();
    auto* janela = qobject_cast<TForImpDarf*>(pri->Filha("TForImpDarf"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Darf");
    // The window may have no batch group at all, or may hold a hidden one; either case passes.
    EXPECT_TRUE(janela->Rg_Gravar == nullptr || !janela->Rg_Gravar->isVisible());

    // The queued answers are consumed in order, one per question the run asks.
    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    // The prepared reduced code goes in, not the chart's (101).
    EXPECT_EQ(diario(), QStringList{"1 DF 101 123"}) << mensagens.texts().join("|").toStdString();

    // On the second run the first question is whether to replace the earlier import; answering Yes
    // deletes the one row before writing again.
    mensagens.expect(msg::Answer::Yes); // replace
    mensagens.expect(msg::Answer::No);  // no listing
    janela->BtOk->click();
    // The row is still number 1 and there is no duplicate: the replacement removed the first run's
    // row.
    EXPECT_EQ(diario(), QStringList{"1 DF 101 123"});
    EXPECT_TRUE(mensagens.texts().join("|").contains("Serão eliminados 1 lançamentos"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
