// The copy and export windows open from their menu items after their access
// checks and run their main paths.

#include "tests/admin/JanelaAdministracao.h"

#include "core/Estrutura.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "interchange/ExportacaoCempro.h"
#include "interchange/ui/JanelasCopia.h"
#include "interchange/ui/UniCopia.h"
#include "interchange/ui/UniExpDataCemproCont.h"
#include "platform/db/Query.h"
#include "platform/ui/MaskEdit.h"
#include "tests/support/MensagensObservadas.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>


using msg::Answer;

class JanelasCopia : public JanelaAdministracao {
protected:
    void SetUp() override {
        JanelaAdministracao::SetUp();
        RegistraJanelasCopia();
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(2);
        emp.field("nom_emp").setString("EMPRESA 2");
        ASSERT_TRUE(emp.post());
        QDir().mkpath(db::Database::folderPath(sistema()) + "/002");
        ASSERT_TRUE(VerificaEstrutura("TbHis", "TbHis", empresa(1), DiretorioRaiz));
        ASSERT_TRUE(VerificaEstrutura("TbPla", "TbPla", empresa(1), DiretorioRaiz));
        sql("INSERT INTO TbHis (COD_HIS, NOM_HIS, ASS_OPR) VALUES (1, 'D''ÁGUA', 3)");
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.01', 3, 'CAIXA')");
        pri->AtualizaMenus(); // the items wake up now that their windows exist
        mensagens.clear();
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        for (const char* c : {"TForCopia", "TForExpDataCemproCont"})
            RemoveJanela(c);
        JanelaAdministracao::TearDown();
    }
};

TEST_F(JanelasCopia, CopyWindowCopiesHistoriesIntoTheChosenCompany) {
    auto* janela = abre<TForCopia>("ArqCopia", "TForCopia");
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(janela->TbEmp.locate("cod_emp", {2}));
    janela->findChild<QCheckBox*>("Cb_Hist")->setChecked(true);
    // The window stays usable while its question is open and greys only
    // once the copy runs.
    testsupport::MensagensObservadas mensagens;
    QStringList habilitada;
    mensagens.aoMostrar = [&](const QString& texto) {
        habilitada << texto + (janela->isEnabled() ? " (enabled)" : " (greyed)");
    };
    mensagens.expect(Answer::Yes);
    janela->findChild<QPushButton*>("BtCopiar")->click();
    EXPECT_EQ(habilitada,
              (QStringList{"Confirma a cópia dos dados? (enabled)", "Cópia concluída! (greyed)"}));
    EXPECT_EQ(mensagens.lastText(), "Cópia concluída!");
    EXPECT_EQ(testsupport::valorSql(empresa(2), "SELECT NOM_HIS FROM TbHis").toString(), "D'ÁGUA");
    EXPECT_EQ(testsupport::valorSql(empresa(2), "SELECT ASS_OPR FROM TbHis").toInt(), 0);
    EXPECT_TRUE(janela->isEnabled());
}

TEST_F(JanelasCopia, ChartBoxOffersThePickerOverTheCentralChart) {
    auto* janela = abre<TForCopia>("ArqCopia", "TForCopia");
    ASSERT_NE(janela, nullptr);
    QString pastaLida;
    InstalaSeletorRegistros([&](const QString&, db::Dataset& dados, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        pastaLida = static_cast<db::Query&>(dados).databaseName();
        chaves = {"1.1.01"};
    });
    mensagens.expect(Answer::No); // not the whole chart
    janela->findChild<QCheckBox*>("Cb_Fiscal")->click();
    EXPECT_EQ(pastaLida, DiretorioCentral);
    EXPECT_TRUE(janela->Selecao(OpcaoCopia::Fiscal).contasEscolhidas);
    EXPECT_EQ(janela->Selecao(OpcaoCopia::Fiscal).codigos, QStringList{"1.1.01"});
    // Nothing chosen: the box is unticked with its message.
    InstalaSeletorRegistros([](auto&&...) {});
    mensagens.expect(Answer::No);
    janela->findChild<QCheckBox*>("Cb_Fiscal2")->click();
    EXPECT_FALSE(janela->findChild<QCheckBox*>("Cb_Fiscal2")->isChecked());
    EXPECT_EQ(mensagens.lastText(), "Nenhum Plano de Contas selecionado");
    EXPECT_FALSE(janela->Selecao(OpcaoCopia::Fiscal2).contasEscolhidas);
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

TEST_F(JanelasCopia, ExportWindowWritesBothFiles) {
    auto* janela = abre<TForExpDataCemproCont>("ExportaoQuorvalindetoDataCempro1", "TForExpDataCemproCont");
    ASSERT_NE(janela, nullptr);
    janela->Ed_DatIni->setText("01/01/2024");
    janela->Ed_DatFin->setText("31/01/2024");
    janela->findChild<QPushButton*>("BtOk")->click();
    EXPECT_EQ(mensagens.lastText(),
              "Para exportar´é necessário informar um diretório para salvar os arquivos.");
    janela->findChild<QLineEdit*>("Ed_Caminho")->setText(pasta.file("saida"));
    janela->findChild<QPushButton*>("BtOk")->click();
    EXPECT_EQ(mensagens.lastText(), "Processo concluido com sucesso!");
    const QDir destino(pasta.file("saida") + "/" + SubpastaExportacaoCempro());
    EXPECT_TRUE(destino.exists(ArquivoPlanoCempro));
    EXPECT_TRUE(destino.exists(ArquivoLancamentosCempro));
}

// Both windows open only after their access checks; a refusal opens nothing.
TEST_F(JanelasCopia, RefusedAccessOpensNeither) {
    NivelOperador = 3;
    DefineLiberacaoAcesso([](int, const QString&) { return false; });
    EXPECT_EQ(abre<TForCopia>("ArqCopia", "TForCopia"), nullptr);
    EXPECT_EQ(abre<TForExpDataCemproCont>("ExportaoQuorvalindetoDataCempro1", "TForExpDataCemproCont"), nullptr);
}

// The window in sight, as the program shows it: a window out of sight takes
// no key of its own.
TEST_F(JanelasCopia, PageDownOnAChartBoxPressesCopiar) {
    PrimeiraAtivacao = false; // no phrase of the day
    pri->show();
    pri->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    auto* janela = abre<TForCopia>("ArqCopia", "TForCopia");
    ASSERT_NE(janela, nullptr);
    QCheckBox* caixa = janela->findChild<QCheckBox*>("Cb_Fiscal");
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_PageDown);
    EXPECT_EQ(mensagens.lastText(), "Marque as tabelas que deseja copiar!");
}

// The export window holds the chart and registry tables it works over in the
// open-table registry while it is open, and gives them back when it goes.
TEST_F(JanelasCopia, ExportWindowRegistersItsTables) {
    const auto daJanela = [] { return TabelasDaJanela(QStringLiteral("ForExpDataCemproCont")); };
    auto* janela = abre<TForExpDataCemproCont>("ExportaoQuorvalindetoDataCempro1", "TForExpDataCemproCont");
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(daJanela(), (QStringList{"TbBan", "TbCen", "TbCli", "TbFor", "TbHis", "TbPla", "TbPla", "TbPla",
                                       "TbPlaG", "TbReD"}))
        << mensagens.texts().join("|").toStdString();
    delete janela;
    EXPECT_TRUE(daJanela().isEmpty());
}
