// The totals-per-CFOP window: opened from its menu item, a month chosen in
// the controls after it opened is the one processed and written, the grid
// proposes the CFOP table's accounts, and Ok writes the entries.
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/UniImpLivTot.h"

#include "core/Contexto.h"
#include "core/ui/UniPri.h"
#include "interchange/ui/MoveGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

class UniImpLivTotTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        for (const auto& [codigo, reduzido, nome] : std::initializer_list<std::tuple<const char*, int, const char*>>{
                 {"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}})
            ASSERT_EQ(1, sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, tip_pla) VALUES (:P0, :P1, :P2, 'A')",
                             {codigo, reduzido, nome}));
        using db::FieldType;
        db::Database::instance().createTable(
            DiretorioEmpresa, db::TableDef{"TBLEC",
                                           {{"NAT_LEC", FieldType::Text, 5}, {"VAL_LEC", FieldType::Money},
                                            {"DEN_LEC", FieldType::Date}},
                                           {}});
        db::Database::instance().createTable(
            DiretorioEmpresa, db::TableDef{"TBLSC",
                                           {{"NAT_LSC", FieldType::Text, 5}, {"VAL_LSC", FieldType::Money},
                                            {"DEM_LSC", FieldType::Date}, {"CAN_LSC", FieldType::Text, 1}},
                                           {}});
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TBLEC VALUES (:P0, :P1, :P2)",
                                {"1102", 12.5, QDate(2024, 2, 29)});
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TBLSC VALUES (:P0, :P1, :P2, :P3)",
                                {"5102", 30, QDate(2024, 2, 3), "N"});
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)",
                                {"1102", "1.1.01"});
        testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES (:P0, 0, :P1)",
                                {"5102", "2.1.01"});
        TipoEmpresa = u'G';
        RegistraJanelasImportacao();
    }
    void TearDown() override {
        pri.reset();
        RemoveJanela("TForImpLivTot");
        JanelaCadastro::TearDown();
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(UniImpLivTotTest, OpensFromMenuProcessesTheChosenMonthAndWrites) {
    usaPelmora();
    pri = std::make_unique<TForPri>();
    pri->show();
    pri->AtualizaMenus();
    QAction* item = pri->Item("FisSerTot");
    ASSERT_NE(item, nullptr);
    item->trigger();
    mensagens.clear();
    auto* janela = qobject_cast<TForImpLivTot*>(pri->Filha("TForImpLivTot"));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), "Importação do Livros Fiscais por Totais");

    janela->CoBMes->setCurrentIndex(1);
    janela->Ed_Ano->setValue(2024);
    janela->Color95Button1->click();
    ASSERT_EQ(janela->GradeLan->rowCount(), 3) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(janela->GradeLan->Celula(0, 0), "1102");
    EXPECT_EQ(janela->GradeLan->Celula(0, 1), "12,50");
    EXPECT_EQ(janela->GradeLan->Celula(0, 2), "1.1.01");
    EXPECT_EQ(janela->GradeLan->Celula(1, 3), "2.1.01");
    EXPECT_TRUE(janela->GradeLan->LinhaEmBranco(2));

    janela->Ed_DataCt->setText("29/02/2024");
    mensagens.expect(msg::Answer::No); // no listing
    janela->BtOk->click();
    EXPECT_EQ(janela->UltimoResultado().importados, 2) << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(mensagens.texts().join("|").contains("Processo concluído"));
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace
