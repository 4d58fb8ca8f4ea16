// The cost-centre window on the registry frame, with and without the
// accounting page of real-profit companies.
#include "companies/ui/UniCent.h"

#include "JanelaCadastro.h"
#include "companies/ui/ContasLancamento.h"
#include "companies/ui/UniEmp.h"
#include "companies/ui/UniPla.h"
#include "platform/ui/FieldEntry.h"
#include "platform/db/Database.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/PlanoPadrao.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <functional>

namespace {

class UniCentTest : public JanelaCadastro {
protected:
    void abre() {
        janela = new TForCent;
        janela->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(janela->TabelasAbertas);
    }
    QPushButton* bt(int n) { return janela->findChild<QPushButton*>(QString("BtCen%1").arg(n)); }
    void inclui(const QString& codigo, const QString& nome, const QString& data) {
        janela->Ed_Cod->setText(codigo);
        janela->Ed_Desc->setText(nome);
        janela->Ed_DataCad->setText(data);
        bt(5)->click();
    }
    QPointer<TForCent> janela;
};

// No accounting page: codes upper-cased, duplicates and blanks refused, the
// date required, and the account and history columns never written.
TEST_F(UniCentTest, SemPaginaContabil) {
    abre();
    EXPECT_EQ(janela->Pagina->count(), 2);
    bt(1)->click();
    inclui("a1", "centro um", "05/03/2024");
    EXPECT_EQ(valor("SELECT nom_cen FROM TbCen WHERE cod_cen = 'A1'").toString(), "CENTRO UM");
    EXPECT_EQ(valor("SELECT dat_cen FROM TbCen WHERE cod_cen = 'A1'").toString(), "2024-03-05");
    EXPECT_TRUE(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'A1'").isNull());
    EXPECT_TRUE(valor("SELECT his_cen FROM TbCen WHERE cod_cen = 'A1'").isNull());
    EXPECT_EQ(janela->Modo, u'i');

    struct Recusa {
        const char* codigo;
        const char* nome;
        const char* data;
        const char* mensagem;
    };
    for (const Recusa& r : {Recusa{"A1", "OUTRO", "05/03/2024", "Código já existe!"},
                            Recusa{" ", "OUTRO", "05/03/2024", "Código inválido!"},
                            Recusa{"B2", " ", "05/03/2024", "Descrição inválida!"},
                            Recusa{"B2", "OUTRO", "", "Informe a Data"}}) {
        inclui(r.codigo, r.nome, r.data);
        EXPECT_EQ(mensagens.lastText(), r.mensagem) << r.codigo;
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCen").toInt(), 1);
}

// A date blanked while altering: Ok says "Informe a Data", leaves the field
// empty with the focus on it, and a second Ok does the same (no date nobody
// typed is stored).
TEST_F(UniCentTest, DataApagadaNoOkFicaVazia) {
    sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen) VALUES ('C1', 'VENDAS', '2024-03-05')");
    abre();
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    janela->Ed_DataCad->setFocus();
    janela->Ed_DataCad->clear();
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        mensagens.clear();
        bt(5)->click();
        EXPECT_EQ(mensagens.texts(), QStringList{"Informe a Data"});
        EXPECT_TRUE(janela->Ed_DataCad->isBlank()) << janela->Ed_DataCad->text().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), janela->Ed_DataCad);
        EXPECT_EQ(janela->Modo, u'a');
    }
    EXPECT_EQ(valor("SELECT dat_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "2024-03-05");
}

// A registration date that does not exist is refused with its message,
// whether the card is saved with Ok or the date left with Enter; the focus
// stays on the date and nothing is written.
TEST_F(UniCentTest, DataCadastroInexistenteDizPorQue) {
    abre();
    for (const char* data : {"31/02/2025", "00/00/0000"}) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(data) + (enter ? " Enter" : " Ok"));
            mensagens.clear();
            bt(1)->click();
            janela->Ed_Cod->setText("C1");
            janela->Ed_Desc->setText("VENDAS");
            janela->Ed_DataCad->setFocus();
            janela->Ed_DataCad->setText(data);
            if (enter)
                QTest::keyClick(janela->Ed_DataCad, Qt::Key_Return);
            else
                bt(5)->click();
            EXPECT_EQ(mensagens.texts(), QStringList{"Data inválida!"});
            EXPECT_EQ(QApplication::focusWidget(), janela->Ed_DataCad);
            EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCen").toInt(), 0);
            bt(7)->click(); // Sair
        }
    }
}

// A date a card proposes (today's) is replaced whole by what the operator
// types, whether the field is reached by key or by a click inside the date:
// "2/1/25" typed over it is stored as 02/01/2025, or refused in words where
// the field takes the year in full; never merged into another date unseen
// ("24/12/2526"). The cost centre's registration date, the chart account's
// date and a new company's commercial registry date.
TEST_F(UniCentTest, DataPropostaSubstituidaPorInteiro) {
    PlanoPadrao([this](const QString& c, int r, const QString& n) {
        sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)", {c, r, n});
    });
    struct Cartao {
        const char* nome;
        // Opens the window, starts the card and gives the date field, on its page.
        std::function<ui::MaskEdit*(QPointer<QWidget>&)> abre;
        std::function<void(QWidget*)> grava;
        std::function<QVariant()> guardado; // the stored date, when saved
        const char* recusa;                 // the refusal instead; nothing saved
    };
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    const QList<Cartao> cartoes = {
        {"centro de custos",
         [&](QPointer<QWidget>& j) {
             auto* c = new TForCent;
             j = c;
             c->show();
             QCoreApplication::processEvents();
             c->findChild<QPushButton*>("BtCen1")->click();
             c->Ed_Cod->setText("C1");
             c->Ed_Desc->setText("VENDAS");
             c->Ed_Desc->setFocus();
             return c->Ed_DataCad;
         },
         [](QWidget* j) { j->findChild<QPushButton*>("BtCen5")->click(); },
         [&] { return valor("SELECT dat_cen FROM TbCen WHERE cod_cen = 'C1'"); }, nullptr},
        {"plano de contas",
         [&](QPointer<QWidget>& j) {
             sql("UPDATE TbPla SET DAT_PLA = NULL");
             auto* p = new TForPla;
             j = p;
             p->show();
             QCoreApplication::processEvents();
             p->tabela().setIndexFieldNames("CDE_PLA");
             p->tabela().locate("CDE_PLA", {"1.1.01.003"});
             p->BtAlterar->click();
             p->Pagina->setCurrentWidget(p->Drevantil);
             p->Ed_RefPla->setFocus();
             return p->Ed_Data;
         },
         [](QWidget* j) { static_cast<TForPla*>(j)->BtOk->click(); },
         [&] { return valor("SELECT DAT_PLA FROM TbPla WHERE CDE_PLA = '1.1.01.003'"); }, nullptr},
        {"empresa",
         [&](QPointer<QWidget>& j) {
             auto* e = new TForEmp;
             j = e;
             e->show();
             QCoreApplication::processEvents();
             e->findChild<QPushButton*>("BtEmp1")->click();
             e->Ed_Codigo->setText("12");
             e->Ed_Nome->setText("DOZE");
             if (auto* area = qobject_cast<QScrollArea*>(
                     e->Ed_DataJunta->parentWidget()->parentWidget()->parentWidget()))
                 area->ensureWidgetVisible(e->Ed_DataJunta);
             e->Ed_Reg->setFocus();
             return e->Ed_DataJunta;
         },
         [](QWidget* j) { j->findChild<QPushButton*>("BtEmp6")->click(); },
         [&] { return testsupport::valorSql(sistema(), "SELECT djc_emp FROM TbEmp WHERE cod_emp = 12"); },
         "Data inválida!"},
    };
    for (const Cartao& c : cartoes) {
        for (const bool mouse : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (mouse ? " pelo mouse" : " pelo teclado"));
            QPointer<QWidget> j;
            ui::MaskEdit* data = c.abre(j);
            ASSERT_TRUE(j);
            QApplication::setActiveWindow(j);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
            ASSERT_TRUE(data->isEnabled());
            ASSERT_FALSE(data->hasFocus());
            if (mouse)
                QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(4, data->height() / 2));
            else
                ui::enterField(data); // as the card's Enter moves it
            QCoreApplication::processEvents();
            ASSERT_TRUE(data->hasFocus());
            EXPECT_EQ(data->text().toStdString(), hoje.toStdString());
            QTest::keyClicks(data, "2/1/25");
            mensagens.clear();
            c.grava(j);
            if (c.recusa) {
                EXPECT_EQ(mensagens.lastText().toStdString(), c.recusa);
                EXPECT_FALSE(c.guardado().isValid()) << c.guardado().toString().toStdString();
            } else {
                EXPECT_EQ(c.guardado().toString().toStdString(), "2025-01-02")
                    << mensagens.texts().join("|").toStdString();
            }
            delete j;
            QCoreApplication::processEvents();
            sql("DELETE FROM TbCen");
        }
    }
}

// A real-profit company whose chart file is missing: the page shows but
// stays disabled, and an alteration leaves its columns as they were.
TEST_F(UniCentTest, PaginaSemPlanoNaoSobrescreveColunas) {
    lucroReal();
    TabEmpresa->TbPla.close();
    ASSERT_TRUE(db::Database::instance().remove(DiretorioCentral, "TbPla"));
    sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen, con_cen, his_cen) VALUES ('C1', 'ADM', '2024-01-02', "
        "'1.1.01', 7)");
    abre();
    EXPECT_EQ(janela->Pagina->count(), 3);
    EXPECT_FALSE(janela->Contas->ativa());
    bt(2)->click();
    ASSERT_EQ(janela->Modo, u'a');
    EXPECT_FALSE(janela->findChild<QLineEdit*>("Ed_Conta")->isEnabled());
    janela->Ed_Desc->setText("ADMINISTRACAO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT nom_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "ADMINISTRACAO");
    EXPECT_EQ(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "1.1.01");
    EXPECT_EQ(valor("SELECT his_cen FROM TbCen WHERE cod_cen = 'C1'").toInt(), 7);
}

// With its chart the page loads and writes back what the row holds; a new
// cost centre saved from the card writes the empty account and history.
TEST_F(UniCentTest, PaginaComPlanoGravaContaEHistorico) {
    lucroReal();
    sql("INSERT INTO TbCen (cod_cen, nom_cen, dat_cen, con_cen, his_cen) VALUES ('C1', 'ADM', '2024-01-02', "
        "'1.1.01', 7)");
    abre();
    ASSERT_TRUE(janela->Contas->ativa());
    bt(2)->click();
    EXPECT_TRUE(janela->findChild<QLineEdit*>("Ed_Conta")->isEnabled());
    EXPECT_EQ(janela->Contas->conta(0), "1.1.01");
    EXPECT_EQ(janela->findChild<QLineEdit*>("Ed_Conta")->text(), "1.1.01"); // not in the chart: shown as stored
    janela->Ed_Desc->setText("ADMINISTRACAO");
    bt(5)->click();
    EXPECT_EQ(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'C1'").toString(), "1.1.01");
    EXPECT_EQ(valor("SELECT his_cen FROM TbCen WHERE cod_cen = 'C1'").toInt(), 7);

    bt(1)->click();
    inclui("C2", "VENDAS", "01/01/2024");
    EXPECT_TRUE(valor("SELECT con_cen FROM TbCen WHERE cod_cen = 'C2'").isNull());
    EXPECT_EQ(valor("SELECT his_cen FROM TbCen WHERE cod_cen = 'C2'").toInt(), 0);
}

} // namespace
