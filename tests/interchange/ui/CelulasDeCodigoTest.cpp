// The import windows' code cells: what the grid shows is what the run uses.
// A cell typed into is resolved however it is left (Enter, Tab, the arrows,
// a click elsewhere, Ok); a row the window loaded keeps its stored code.
// (Up and Down leave no cell of the totals grid: Ok resolves it there.)
#include "interchange/ui/JanelasImportacao.h"
#include "interchange/ui/MoveGrid.h"
#include "interchange/ui/UniImpLiv.h"
#include "interchange/ui/UniImpLivTot.h"

#include "core/Procura.h"
#include "core/ui/UniPri.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/os/Paths.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/interchange/ui/LivrosPorTotais.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

class CelulasDeCodigoTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.00", 110, "ATIVO CIRCULANTE"},
                                        {"1.1.01", 101, "CAIXA"},
                                        {"2.1.01", 201, "FORNECEDORES"}}));
        ASSERT_EQ(1, sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (7, 'VENDAS DO MES')"));
        // The tax books of the import by entries.
        entriestest::criaTabela(DiretorioEmpresa, "TbLctLF", "TbLct");
        testsupport::executaSql(DiretorioEmpresa,
                                "INSERT INTO TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "CHD_LCT) VALUES (1, :P0, 10, 'LFE', '1.1.01', '2.1.01', 101, 7)",
                                {QDate::currentDate().addDays(-1)});
        // The tax books of the import by totals.
        interchangetest::criaLivrosPorTotais(DiretorioEmpresa);
        sql("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES ('1102', 0, '1.1.01')");
        sql("INSERT INTO TbCnl (cod_cnl, chi_cnl, cct_cnl) VALUES ('5102', 0, '2.1.01')");
        TipoEmpresa = u'G';
        RegistraJanelasImportacao();
        // A picker answered by nobody: a text that finds nothing stays unresolved.
        InstalaSeletorRegistros([](const QString&, db::Dataset&, const QStringList&, const QStringList&, bool,
                                   QStringList& chaves, const QString&) { chaves.clear(); });
    }
    void TearDown() override {
        InstalaSeletorRegistros({});
        pri.reset();
        RemoveJanela("TForImpLiv");
        RemoveJanela("TForImpLivTot");
        JanelaCadastro::TearDown();
    }
    QWidget* abre(const char* item, const char* classe) {
        pri = std::make_unique<TForPri>();
        pri->show();
        pri->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        pri->AtualizaMenus();
        QAction* a = pri->Item(item);
        if (!a)
            return nullptr;
        a->trigger();
        QCoreApplication::processEvents();
        mensagens.clear();
        return pri->Filha(classe);
    }
    std::unique_ptr<TForPri> pri;
};

// One way of leaving a cell being typed; `fora` is another field of the
// window, `ok` its Ok button.
struct Saida {
    const char* nome;
    std::function<void(QWidget* fora, QPushButton* ok)> sai;
};
const Saida Saidas[] = {
    {"Enter", [](QWidget*, QPushButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
    {"Tab", [](QWidget*, QPushButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
    {"Down", [](QWidget*, QPushButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }},
    {"Up", [](QWidget*, QPushButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }},
    {"Clique", [](QWidget* fora, QPushButton*) { QTest::mouseClick(fora, Qt::LeftButton); }},
    {"Ok", [](QWidget*, QPushButton* ok) { QTest::mouseClick(ok, Qt::LeftButton); }},
};

// A cell of a window's grid typed over and left each way: the cell shows
// the code found, and Ok runs with it.
struct Celula {
    const char* janela;
    int coluna;
    const char* digitado;
    const char* resolvido;
};
const Celula Celulas[] = {
    {"ForImpLiv GradeContas", 0, "CAI", "1.1.01"},
    {"ForImpLivTot Conta Crédito", 3, "FORN", "2.1.01"},
    {"ForImpLivTot Histórico", 4, "VENDAS DO MES", "7"},
};

TEST_F(CelulasDeCodigoTest, CelulaDigitadaResolvidaDeQualquerModo) {
    for (const Celula& c : Celulas)
        for (const Saida& s : Saidas) {
            SCOPED_TRACE(std::string(c.janela) + " " + s.nome);
            const bool livTot = QString(c.janela).startsWith("ForImpLivTot");
            QTableWidget* grade = nullptr;
            QWidget* fora = nullptr;
            QPushButton* ok = nullptr;
            QWidget* j = nullptr;
            // Up leaves a cell below the first row.
            int linha = QString(s.nome) == "Up" ? 1 : 0;
            if (livTot) {
                sql("DELETE FROM TbLct");
                auto* t = qobject_cast<TForImpLivTot*>(abre("FisSerTot", "TForImpLivTot"));
                ASSERT_NE(t, nullptr);
                t->CoBMes->setCurrentIndex(1);
                t->Ed_Ano->setValue(2024);
                t->Color95Button1->click();
                t->Ed_DataCt->setText("29/02/2024");
                ASSERT_EQ(t->GradeLan->rowCount(), 3);
                grade = t->GradeLan;
                fora = t->Ed_DataCt;
                ok = t->BtOk;
                j = t;
            } else {
                sql("DELETE FROM TbLct");
                QFile::remove(paths::resolve(paths::join(DiretorioEmpresa, "contasqv.txt"))); // the last run's rows
                auto* t = qobject_cast<TForImpLiv*>(abre("FisSer", "TForImpLiv"));
                ASSERT_NE(t, nullptr);
                if (linha == 1) { // a loaded row above the one typed
                    t->GradeContas->setRowCount(2);
                    t->GradeContas->setItem(0, 0, new QTableWidgetItem("2.1.01"));
                }
                grade = t->GradeContas;
                fora = t->Ed_Data1;
                ok = t->BtOk;
                j = t;
            }
            // Credit of the first row (its debit is the CFOP's), debit of the second.
            const int coluna = livTot && c.coluna == 3 && linha == 1 ? 2 : c.coluna;
            const char* digitado = coluna == 2 ? "CAI" : c.digitado;
            const QString resolvido = coluna == 2 ? "1.1.01" : c.resolvido;
            grade->setFocus();
            grade->setCurrentCell(linha, coluna);
            // The first key opens the cell's editor, which takes the rest.
            QTest::keyClick(grade, digitado[0]);
            ASSERT_NE(QApplication::focusWidget(), grade) << "a cell editor is open";
            QTest::keyClicks(QApplication::focusWidget(), digitado + 1);
            mensagens.expect(msg::Answer::No); // no listing
            s.sai(fora, ok);
            QCoreApplication::processEvents();
            // The totals grid keeps Up and Down: the cursor stays in the cell,
            // which shows what was typed until Ok leaves it.
            const bool fica = livTot && (QString(s.nome) == "Up" || QString(s.nome) == "Down");
            const QTableWidgetItem* i = grade->item(linha, coluna);
            EXPECT_EQ((i ? i->text() : QString()).toStdString(), fica ? digitado : resolvido.toStdString())
                << mensagens.texts().join("|").toStdString();
            if (!livTot) {
                const QTableWidgetItem* nome = grade->item(linha, 1);
                EXPECT_EQ((nome ? nome->text() : QString()).toStdString(), "CAIXA");
            }
            if (QString(s.nome) != "Ok")
                QTest::mouseClick(ok, Qt::LeftButton);
            const QTableWidgetItem* depois = grade->item(linha, coluna);
            EXPECT_EQ((depois ? depois->text() : QString()).toStdString(), resolvido.toStdString());
            if (livTot) {
                const char* campo = coluna == 4 ? "CHD_LCT" : coluna == 3 ? "CFC_LCT" : "CFD_LCT";
                const double quantia = linha == 0 ? 12.5 : 30;
                EXPECT_EQ(valor(QString("SELECT %1 FROM TbLct WHERE ORL_LCT = 'LFT' AND VAL_LCT = :P0").arg(campo),
                                {quantia})
                              .toString()
                          .toStdString(),
                          resolvido.toStdString())
                    << mensagens.texts().join("|").toStdString();
            } else {
                EXPECT_EQ(valor("SELECT COUNT(*) FROM TbLct WHERE ORL_LCT = 'LFE'").toInt(), 1)
                    << mensagens.texts().join("|").toStdString();
            }
            EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
            j->close();
            pri.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// Rows the window loaded are passed through and run as they are: nothing is
// looked up again, even an account the chart no longer has.
TEST_F(CelulasDeCodigoTest, LinhaCarregadaNaoEProcuradaDeNovo) {
    sql("UPDATE TbCnl SET cct_cnl = '1.1.09' WHERE cod_cnl = '1102'");
    auto* t = qobject_cast<TForImpLivTot*>(abre("FisSerTot", "TForImpLivTot"));
    ASSERT_NE(t, nullptr);
    t->CoBMes->setCurrentIndex(1);
    t->Ed_Ano->setValue(2024);
    t->Color95Button1->click();
    TMoveGrid* g = t->GradeLan;
    ASSERT_EQ(g->Celula(0, 2), "1.1.09");
    g->setFocus();
    g->setCurrentCell(0, 2);
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(g, Qt::Key_Down);
    QTest::mouseClick(t->Ed_DataCt, Qt::LeftButton);
    EXPECT_EQ(g->Celula(0, 2).toStdString(), "1.1.09");
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
}

} // namespace
