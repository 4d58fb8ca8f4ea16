// A window's activation steps run each time the operator comes back to it
// from another child window of the main window: a registry left browsing on
// its card shows its grid, the client window follows the captions written
// meanwhile, a statement tree is rebuilt, the entries go to their last row,
// the chart's DV column follows the company. A card being typed or altered
// keeps every field and its row.

#include "tests/app/ComJanelaPrincipal.h"

#include "admin/ui/UniTit.h"
#include "core/ConfigEmpresa.h"
#include "core/SelecaoEmpresa.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "parties/ui/UniCli.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/PageControl.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Each case of the test below opens a window, leaves it in some state, opens another child window
// and possibly changes data there, then activates the first window again and checks what its
// activation restored or rebuilt.
class AtivacaoDasJanelasTest : public ComJanelaPrincipal {
protected:
    // The operator clicks the window's frame: its sub-window becomes the active one.
    void volta(QWidget* janela) {
        // The child window's parent must be its MDI sub-window; if not, the assertion fails and
        // returns from this helper without activating anything.
        auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget());
        ASSERT_NE(sub, nullptr);
        pri->Mdi->setActiveSubWindow(sub);
        // Processing events lets the activation be delivered, so the window's activation steps
        // have run before the caller checks it.
        QApplication::processEvents();
    }
    // Returns a marker naming the missing field instead of dereferencing null, so a failing
    // expectation shows which line edit was not found.
    static QString texto(QWidget* janela, const char* nome) {
        if (auto* e = janela->findChild<QLineEdit*>(nome))
            return e->text();
        return "(no " + QString(nome) + ")";
    }
    void entradas() {
        // Writes entries 1 to 3 with values 10, 20 and 30, all on the same date and between the
        // two accounts the test inserts first; the entries case expects the last of them, number
        // 3.
        for (int n = 1; n <= 3; ++n)
            testsupport::executaSql(DiretorioEmpresa,
                                    "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT) "
                                    "VALUES (:P0, '2024-03-15', :P1, '1.1.01', '2.1.01')",
                                    {n, n * 10});
    }
    // Position 17 of the working company's configuration (the DV column).
    static void digitoVerificador(bool usa) {
        // Edits company 1's row in place: sets the character at position 17 of its configuration
        // to 'S' or 'N', writes it back, then refreshes the working company from the row.
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineCaractere(17, usa ? u'S' : u'N');
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        AtualizaEmpresaDeTrabalho();
    }
};

TEST_F(AtivacaoDasJanelasTest, AtivacaoAoVoltarDeOutraJanela) {
    // Two accounts, three cost centres, a bank, one country in the system tables and three
    // entries: enough rows for each window below to have something to show.
    sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES ('1.1.01', 101, 'CAIXA')");
    sql("INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES ('2.1.01', 201, 'FORNECEDORES')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('B2', 'COMPRAS')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('C3', 'OBRAS')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO', 1, 'C')");
    testsupport::executaSql(sistema(), "INSERT INTO TbGiaPai (cod_pai, nom_pai) VALUES (1, 'ARGENTINA')");
    entradas();
    using Passo = std::function<void(QWidget*)>;
    // Yields null for windows that are not TCadastroBase; naFicha, naTabela and the other steps
    // that call it are only used on windows that are.
    const auto cadastro = [](QWidget* w) { return qobject_cast<TCadastroBase*>(w); };
    const auto naFicha = [cadastro](QWidget* w) {
        // Switching the page directly stands in for the operator's tab click; the registry stays
        // browsing, not editing.
        cadastro(w)->Pagina->setCurrentWidget(cadastro(w)->Ficha); // the operator's click on its tab
    };
    const auto naTabela = [cadastro](QWidget* w) {
        // After activation a browsing registry must be back on its grid, with OK disabled because
        // nothing is being edited.
        EXPECT_EQ(cadastro(w)->Pagina->currentWidget(), cadastro(w)->Tabela);
        EXPECT_FALSE(cadastro(w)->BtOk->isEnabled());
    };
    const auto numeroDoLancamento = [] { return TabEmpresa->TbLan.field("num_lct").asInteger(); };
    // The loop opens janela, runs deixa, opens outra, runs fora there, returns and runs confere;
    // an empty deixa or fora is skipped, and every case sets confere.
    const struct Caso {
        const char* nome;
        const char* janela;
        Passo deixa;       // what the operator leaves the window on
        const char* outra; // the child window the operator goes to
        Passo fora;        // what happens there
        Passo confere;
    } casos[] = {
        {"a registry browsing on its card", "TForCent", naFicha, "TForHis", {}, naTabela},
        {"the banks browsing on their card", "TForBan", naFicha, "TForHis", {}, naTabela},
        {"the client window after a caption was written",
         "TForCli",
         {},
         "TForTit",
         [](QWidget* tit) {
             auto* t = qobject_cast<TForTit*>(tit);
             t->Ed_Campo[0]->setText("CAMPO UM");
             // The button saves and closes the caption window; flushing deferred deletes destroys
             // it now, so the return to the client window comes before the loop's cleanup.
             t->findChild<QPushButton*>("BtTit1")->click(); // saves and closes
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         [](QWidget* w) {
             auto* cli = qobject_cast<TForCli*>(w);
             EXPECT_TRUE(cli->Pagina->isTabVisible(cli->Pagina->indexOf(cli->Complemento)));
             EXPECT_EQ(cli->Lb_Campo[0]->text(), "Campo um:");
         }},
        {"a client card being typed, with a country added meanwhile", "TForCli",
         [cadastro](QWidget* w) {
             auto* cli = qobject_cast<TForCli*>(w);
             cli->BtIncluir->click();
             cli->Ed_Nome->setText("FULANO DE TAL");
             cli->Cb_Paises->setCurrentText("ARGENTINA");
             cli->Ed_Cid->setText("SALTA");
             cli->Ed_Cid->setFocus();
             // 'i' is the mode of a card being typed; the case after this one expects 'a', a card
             // being altered.
             ASSERT_EQ(cadastro(w)->Modo, u'i');
         },
         "TForHis",
         [this](QWidget*) {
             testsupport::executaSql(sistema(),
                                     "INSERT INTO TbGiaPai (cod_pai, nom_pai) VALUES (2, 'URUGUAI')");
         },
         [](QWidget* w) {
             auto* cli = qobject_cast<TForCli*>(w);
             EXPECT_EQ(cli->Modo, u'i');
             EXPECT_EQ(cli->Pagina->currentWidget(), cli->Ficha);
             EXPECT_TRUE(cli->BtOk->isEnabled());
             EXPECT_EQ(cli->Ed_Nome->text(), "FULANO DE TAL");
             EXPECT_EQ(cli->Ed_Cid->text(), "SALTA");
             EXPECT_EQ(cli->Cb_Paises->currentText(), "ARGENTINA");
             // The new country must appear while the one chosen before stays selected, and a count
             // of 2 proves the reread did not append ARGENTINA a second time.
             EXPECT_GE(cli->Cb_Paises->findText("URUGUAI"), 0) << "the countries are read at each activation";
             EXPECT_EQ(cli->Cb_Paises->count(), 2) << "each country listed once";
         }},
        {"a registry card being altered",
         "TForCent",
         [cadastro](QWidget* w) {
             ASSERT_TRUE(cadastro(w)->tabela().locate("cod_cen", {"B2"}));
             cadastro(w)->BtAlterar->click();
             ASSERT_EQ(cadastro(w)->Modo, u'a');
             w->findChild<QLineEdit*>("Ed_Desc")->setText("COMPRAS NOVAS");
         },
         "TForHis",
         {},
         [cadastro](QWidget* w) {
             EXPECT_EQ(cadastro(w)->Modo, u'a');
             EXPECT_EQ(cadastro(w)->Pagina->currentWidget(), cadastro(w)->Ficha);
             // The row under the card must still be B2, not moved by the activation.
             EXPECT_EQ(cadastro(w)->tabela().field("cod_cen").asString(), "B2");
             EXPECT_EQ(texto(w, "Ed_Desc"), "COMPRAS NOVAS");
             EXPECT_TRUE(cadastro(w)->BtOk->isEnabled());
         }},
        {"the entries browsing on their first row",
         "TForLan",
         [](QWidget*) { ASSERT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1})); },
         "TForHis",
         {},
         [numeroDoLancamento](QWidget*) { EXPECT_EQ(numeroDoLancamento(), 3) << "the last row"; }},
        {"an entry being altered",
         "TForLan",
         [](QWidget* w) {
             auto* lan = qobject_cast<TForLan*>(w);
             ASSERT_TRUE(TabEmpresa->TbLan.locate("num_lct", {1}));
             lan->BtAlterar->click();
             ASSERT_EQ(lan->Modo, u'a');
             lan->Ed_Valor->setText("15,00");
         },
         "TForHis",
         {},
         [numeroDoLancamento](QWidget* w) {
             auto* lan = qobject_cast<TForLan*>(w);
             EXPECT_EQ(lan->Modo, u'a');
             // Unlike the browsing case, which expects row 3, an entry being altered keeps row 1
             // and the typed value.
             EXPECT_EQ(numeroDoLancamento(), 1);
             EXPECT_EQ(lan->Ed_Valor->text(), "15,00");
         }},
        {"a statement tree with a line added meanwhile",
         "TForDRE",
         {},
         "TForHis",
         [](QWidget*) {
             testsupport::executaSql(DiretorioEmpresa,
                                     "INSERT INTO TbDREM (COD_DREM, DES_DREM) VALUES ('1.0', 'RECEITA')");
         },
         [](QWidget* w) {
             auto* arvore = w->findChild<QTreeWidget*>();
             ASSERT_NE(arvore, nullptr);
             ASSERT_EQ(arvore->topLevelItemCount(), 1);
             EXPECT_TRUE(arvore->topLevelItem(0)->text(0).contains("RECEITA"));
         }},
        {"the period window with its calendar moved",
         "TForPer",
         [this](QWidget* w) {
             // Stores March 2024 as the operator's period, then only pages the calendar to July
             // 2025; activation must bring the calendar back to the stored month.
             testsupport::executaSql(sistema(), "UPDATE TbOpr SET mes_opr = '03', ano_opr = '24' WHERE cod_opr = :P0",
                                     {CodigoOperador});
             auto* calendario = w->findChild<QCalendarWidget*>("Calendario");
             calendario->setCurrentPage(2025, 7); // moved, not selected
         },
         "TForHis",
         {},
         [](QWidget* w) {
             auto* calendario = w->findChild<QCalendarWidget*>("Calendario");
             EXPECT_EQ(calendario->yearShown(), 2024);
             EXPECT_EQ(calendario->monthShown(), 3);
         }},
        {"the operator switch with an operator added meanwhile",
         "TForSen",
         [](QWidget* w) { w->findChild<QLineEdit*>("Ed_senha")->setText("ABC"); },
         "TForHis",
         [this](QWidget*) {
             testsupport::executaSql(sistema(), "INSERT INTO TbOpr (cod_opr, nom_opr) VALUES (98, 'OUTRO OPERADOR')");
         },
         [](QWidget* w) {
             EXPECT_GE(w->findChild<QComboBox*>("Ed_Nome")->findText("OUTRO OPERADOR"), 0);
             // The operator list is read again with the new operator, while the typed password is
             // cleared.
             EXPECT_EQ(w->findChild<QLineEdit*>("Ed_senha")->text(), "");
         }},
        {"the chart's DV column after the company changed", "TForPla", naFicha, "TForHis",
         [](QWidget*) { digitoVerificador(true); },
         [cadastro](QWidget* w) {
             // Column 2 is the DV column, shown once position 17 is 'S'; setting it back to 'N'
             // afterwards restores the company's configuration.
             EXPECT_FALSE(cadastro(w)->DBGrid1->isColumnHidden(2));
             digitoVerificador(false);
             EXPECT_EQ(cadastro(w)->Pagina->currentWidget(), cadastro(w)->Ficha)
                 << "the chart keeps its page";
         }},
    };
    for (const Caso& c : casos) {
        // Each failure is labelled with the case's name.
        SCOPED_TRACE(c.nome);
        // Cleared per case, so any unexpected message is tied to the case that raised it.
        mensagens.clear();
        QWidget* janela = abre(c.janela);
        ASSERT_NE(janela, nullptr);
        if (c.deixa)
            c.deixa(janela);
        QWidget* outra = abre(c.outra);
        ASSERT_NE(outra, nullptr);
        // The other window must be the active one, so returning is a real change of active window.
        ASSERT_EQ(pri->Mdi->activeSubWindow()->widget(), outra);
        if (c.fora)
            c.fora(outra);
        volta(janela);
        c.confere(janela);
        EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        // The other window may already be closed, as the caption window closes itself when saving.
        if (pri->Filha(c.outra))
            fecha(outra);
        // A card still being typed or altered is left through its exit button before the window is
        // closed.
        if (auto* cad = cadastro(janela); cad && cad->Editando())
            cad->BtSair->click();
        // The entries window is checked through its own mode, since its altered entry must also be
        // left first.
        if (auto* lan = qobject_cast<TForLan*>(janela); lan && lan->Modo == u'a')
            lan->BtSair->click();
        fecha(janela);
    }
}

} // namespace
