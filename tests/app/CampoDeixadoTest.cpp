// A field the operator left is where he finds it again, however he left it
// and however he comes back: the chart's description after the window's own
// Enter, a grid cell with its editor open, an erased date after a page and a
// tab press, the next card's pages, a page turned and turned back, Alt and a
// letter nobody takes, a minimised window clicked on its bar, a pinned
// field. Each case is the operator's own keys and clicks on a window opened
// as the menu opens it, and ends with what the field reads and what the save
// stores.

#include "tests/app/ComJanelaPrincipal.h"

#include "companies/ui/JanelaPlano.h"
#include "core/Procura.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Fixture for the return-to-field tests. SetUp installs a record picker that only logs the title
// it was asked to open and hands back no keys, so a test can tell whether a code was resolved
// without the picker. The static builders each return a Volta: one way of leaving a window for
// another and coming back. Every Volta ends by asserting that the MDI area's active child is the
// window handed to it, so a test's later focus check is about the field and not about which window
// is active.
class CampoDeixadoTest : public ComJanelaPrincipal {
protected:
    // The base setup runs first. If it failed fatally, SetUp returns at once, so nothing below
    // runs on a main window the base never finished.
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        // Menus are refreshed before any test fires an action by name, such as CadHis or
        // Minimizar1 through acao().
        pri->AtualizaMenus();
        // A picker that chooses nothing, and tells it opened.
        InstalaSeletorRegistros([this](const QString& titulo, db::Dataset&, const QStringList&,
                                       const QStringList&, bool, QStringList& chaves, const QString&) {
            // Every opening of the picker appends its title. CelulaEmEdicao expects this list to
            // stay empty after an import grid resolves a full code, which shows the picker was
            // never opened.
            escolhas << titulo;
            // Clearing the out-parameter means the picker always returns an empty selection,
            // whatever keys were passed in.
            chaves.clear();
        });
    }
    // The picker is replaced with an empty function before the base teardown. Nothing is then left
    // holding the lambda that captured this fixture after it is gone.
    void TearDown() override {
        InstalaSeletorRegistros({});
        ComJanelaPrincipal::TearDown();
    }
    // Titles logged by the picker. Tests clear it after each pass in which they check it.
    QStringList escolhas;

public:
    // A minimised child restored by its system menu's "Restaurar".
    static void restaura(QMdiSubWindow* sub) {
        // All actions of the subwindow's system menu are scanned, and the last one whose text
        // starts with "Rest" once '&' is removed is kept. This works wherever the mnemonic sits in
        // the caption.
        QAction* restaurar = nullptr;
        for (QAction* a : sub->systemMenu()->actions())
            if (a->text().remove('&').startsWith("Rest"))
                restaurar = a;
        // A fatal assertion is allowed here because restaura returns void. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so their own test stops as well.
        ASSERT_NE(restaurar, nullptr);
        restaurar->trigger();
        // The restore's queued events are processed before isMinimized is read. Without this, the
        // state checked could be the one from before the trigger.
        QApplication::processEvents();
        ASSERT_FALSE(sub->isMinimized());
    }
    // The window's Sair, whatever its caption.
    static QPushButton* botaoSair(QWidget* janela) {
        // A TForLan window gives its own BtSair, and a TCadastroBase gives its BtSair. Any other
        // window gives null.
        if (auto* lan = qobject_cast<TForLan*>(janela))
            return lan->BtSair;
        auto* cadastro = qobject_cast<TCadastroBase*>(janela);
        return cadastro ? cadastro->BtSair : nullptr;
    }

    // The ways the operator leaves a window for another and comes back
    // without moving in it.
    struct Volta {
        // A short description of the way out and back, joined into each pass's SCOPED_TRACE.
        const char* como;
        // Takes the fixture and the window to return to. It asserts fatally inside, so callers run
        // it under ASSERT_NO_FATAL_FAILURE.
        std::function<void(CampoDeixadoTest&, QWidget* janela)> faz;
    };
    // Opens Históricos through the CadHis action and checks that it became the active child. A
    // click on the title of j then makes j active again. Históricos stays open until the test
    // closes all windows.
    static Volta historicosEOTitulo() {
        return {"Históricos by the menu, back by the title", [](CampoDeixadoTest& t, QWidget* j) {
                    ASSERT_NO_FATAL_FAILURE(t.acao("CadHis"));
                    QWidget* his = t.filha("TForHis");
                    ASSERT_NE(his, nullptr);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(his));
                    t.peloTitulo(j);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(j));
                }};
    }
    // Opens Históricos the same way, then closes it with its own Sair. The MDI area alone must
    // then make j active again, with no click on j.
    static Volta historicosFechado() {
        return {"Históricos closed by its Sair", [](CampoDeixadoTest& t, QWidget* j) {
                    ASSERT_NO_FATAL_FAILURE(t.acao("CadHis"));
                    auto* his = qobject_cast<TCadastroBase*>(t.filha("TForHis"));
                    ASSERT_NE(his, nullptr);
                    clica(his->BtSair);
                    // Pending deferred deletions are delivered now, so the closed window is really
                    // destroyed before filha searches for it. processEvents then lets the
                    // activation settle.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QApplication::processEvents();
                    ASSERT_EQ(t.filha("TForHis"), nullptr);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(j));
                }};
    }
    // The child is minimised and then restored from its system menu. The return is checked on
    // activation, not on how activation happened.
    static Volta minimizadaERestaurada() {
        return {"minimised and restored", [](CampoDeixadoTest& t, QWidget* j) {
                    // As its minimise button does.
                    QMdiSubWindow* sub = t.subDe(j);
                    sub->showMinimized();
                    QApplication::processEvents();
                    ASSERT_TRUE(sub->isMinimized());
                    ASSERT_NO_FATAL_FAILURE(restaura(sub));
                    // If restoring did not make the child active again, its title is clicked.
                    // Either way the case tests the focus after the return, not which step
                    // activated the window.
                    if (t.pri->Mdi->activeSubWindow() != sub)
                        t.peloTitulo(j);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), sub);
                }};
    }
    // F9 opens the Período window, which must become active. Esc then closes it, and the MDI area
    // must hand activation back to j.
    static Volta periodoFechadoPorEsc() {
        return {"F9's Período closed by Esc", [](CampoDeixadoTest& t, QWidget* j) {
                    tecla(Qt::Key_F9);
                    QWidget* per = t.filha("TForPer");
                    ASSERT_NE(per, nullptr);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(per));
                    tecla(Qt::Key_Escape);
                    // The same forced deletion as in historicosFechado, so filha cannot still find
                    // the window Esc closed.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QApplication::processEvents();
                    ASSERT_EQ(t.filha("TForPer"), nullptr);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(j));
                }};
    }
    // F2 opens Empresas from wherever the focus is, including a grid. On failure, the message
    // names the widget that held the focus when F2 did nothing.
    static Volta empresasPorF2() {
        return {"F2's Empresas, back by the title", [](CampoDeixadoTest& t, QWidget* j) {
                    tecla(Qt::Key_F2);
                    QWidget* emp = t.filha("TForEmp");
                    ASSERT_NE(emp, nullptr) << "F2 opened no Empresas; focus on " << nomeDoFoco().toStdString();
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(emp));
                    t.peloTitulo(j);
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(j));
                }};
    }
    // Imitates a switch to another program and back. The application's active window is cleared,
    // then set back to the main window, with events processed after each step.
    static Volta outroPrograma() {
        return {"another program and back", [](CampoDeixadoTest& t, QWidget* j) {
                    QApplication::setActiveWindow(nullptr);
                    QApplication::processEvents();
                    QApplication::setActiveWindow(t.pri.get());
                    QApplication::processEvents();
                    ASSERT_EQ(t.pri->Mdi->activeSubWindow(), t.subDe(j));
                }};
    }

};

// The charts: Incluir, a structural code accepted by Enter (the window's own
// step to the next field), part of the next field typed, another window and
// back; the rest typed goes on in that field, and Page Down stores what the
// card shows. A group's description and an analytic account's reduced code.
TEST_F(CampoDeixadoTest, PlanoDepoisDoProprioEnter) {
    for (const char* tabela : {"TbPla", "TbPlaG"})
        for (const auto& [codigo, nome] : {std::pair{"1.0.00.000", "ATIVO"},
                                           {"2.0.00.000", "PASSIVO"},
                                           {"2.1.00.000", "CIRCULANTE"},
                                           {"2.1.01.000", "FORNECEDORES"}})
            sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, 0, :P1)").arg(tabela),
                {codigo, nome});
    // In each case, Enter after the code lands in campo. The text typed there is split around the
    // trip away, so esperado is antes followed by depois: "CONTA" + " GERAL" gives "CONTA GERAL",
    // and "5" + "6" gives "56".
    const struct Campo {
        const char* como;
        const char* codigo; // typed into the new account's structural code, then Enter
        const char* campo;  // where that Enter leaves the operator
        const char* antes;  // typed there before the return
        const char* depois; // typed after it
        const char* esperado;
        const char* coluna; // what Page Down stores it in
    } campos[] = {
        {"the description", "1.1.00.000", "Ed_Descricao", "CONTA", " GERAL", "CONTA GERAL", "NOM_PLA"},
        {"the reduced code", "2.1.01.001", "Ed_Reduzido", "5", "6", "56", "CDR_PLA"},
    };
    // Three ways out and back. Históricos stays open after the first, so each pass ends by closing
    // all windows.
    const Volta voltas[] = {historicosEOTitulo(), historicosFechado(), minimizadaERestaurada()};
    // Two windows × two fields × three ways give twelve passes. Each opens a fresh window and
    // stores the same code again.
    for (const auto& [classe, tabela] : {std::pair{"TForPla", "TbPla"}, {"TForPlaG", "TbPlaG"}})
        for (const Campo& c : campos)
            for (const Volta& v : voltas) {
                SCOPED_TRACE(std::string(classe) + ", " + c.como + ", " + v.como);
                // Each pass stores c.codigo by Page Down. Deleting it first means every pass
                // starts with that account not yet stored.
                sql(QString("DELETE FROM %1 WHERE CDE_PLA = :P0").arg(tabela), {c.codigo});
                auto* janela = qobject_cast<TJanelaPlano*>(abre(classe));
                ASSERT_NE(janela, nullptr);
                clica(janela->BtIncluir);
                // Incluir must put the window in mode 'i'. If it does not, the messages shown
                // explain why.
                ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
                ASSERT_EQ(QApplication::focusWidget(), janela->Ed_Estrutural) << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita(c.codigo));
                ASSERT_EQ(janela->Ed_Estrutural->text().toStdString(), c.codigo);
                tecla(Qt::Key_Return);
                // CodigoAceito equal to the typed code shows that the window accepted the code on
                // its own Enter. Only then is the move to the next field the window's own step.
                ASSERT_EQ(janela->CodigoAceito.toStdString(), c.codigo)
                    << mensagens.texts().join("|").toStdString();
                auto* campo = janela->findChild<QLineEdit*>(c.campo);
                ASSERT_NE(campo, nullptr);
                ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita(c.antes));
                ASSERT_EQ(campo->text().toStdString(), c.antes);
                // Old messages are dropped, so any message read after the return comes from the
                // return or the save.
                mensagens.clear();

                ASSERT_NO_FATAL_FAILURE(v.faz(*this, janela));
                // EXPECT rather than ASSERT, so the typing below still shows where the keys go
                // when the focus was lost.
                EXPECT_EQ(QApplication::focusWidget(), campo) << "back on " << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita(c.depois));
                EXPECT_EQ(campo->text().toStdString(), c.esperado);
                // Guards against the rest of the text landing in the structural field, which would
                // alter the code being stored.
                EXPECT_EQ(janela->Ed_Estrutural->text().toStdString(), c.codigo) << "the code changed";

                // The rest of the card, and Page Down.
                if (janela->Ed_Descricao->text().isEmpty()) {
                    ui::enterField(janela->Ed_Descricao);
                    ASSERT_NO_FATAL_FAILURE(digita("CONTA NOVA"));
                }
                mensagens.clear();
                tecla(Qt::Key_PageDown);
                EXPECT_EQ(central(QString("SELECT %1 FROM %2 WHERE CDE_PLA = :P0").arg(c.coluna, tabela),
                                  {c.codigo})
                              .toStdString(),
                          c.esperado)
                    << mensagens.texts().join("|").toStdString();
                mensagens.clear();
                clica(janela->BtSair);
                // Closes whatever windows the way out left open, such as Históricos after the
                // first one, so the next pass starts alone.
                fechaTodasCalado();
            }
}

// A grid cell being typed, its editor open: another window and back (F2's
// Empresas among them: F2 is the main window's from every grid), and
// the rest of the value goes on in the same editor. The entry card's
// counter-entry stores the value typed; the import's account row resolves
// the code typed.
TEST_F(CampoDeixadoTest, CelulaEmEdicao) {
    // Reduced codes 101 and 201 are typed below. The debit is expected to resolve to 1.1.01 and
    // the credit to 2.1.01.
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    // The same four ways are used for the entry grid and for both import grids. F2 is among them
    // because it works from every grid.
    const Volta voltas[] = {historicosEOTitulo(), periodoFechadoPorEsc(), outroPrograma(), empresasPorF2()};
    // The editor open in `grade`, or none.
    const auto editor = [](QAbstractItemView* grade) -> QLineEdit* {
        // A focused QLineEdit counts as the cell's editor only if it lies inside grade. When the
        // focus is elsewhere, the lambda gives null.
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && grade->isAncestorOf(e) ? e : nullptr;
    };
    for (const Volta& v : voltas) {
        SCOPED_TRACE(std::string("the counter-entry's value, ") + v.como);
        auto* lan = qobject_cast<TForLan*>(abre("TForLan"));
        ASSERT_NE(lan, nullptr);
        clica(lan->BtIncluir);
        ASSERT_EQ(lan->Modo, u'i');
        ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("15032024"));
        tecla(Qt::Key_Return);
        // The first Enter can stop on the income/expense item. A second Enter passes it before
        // Ed_Valor is required.
        if (QApplication::focusWidget() != lan->Ed_Valor)
            tecla(Qt::Key_Return); // past the income/expense item
        ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Valor) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("50,25"));
        tecla(Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(digita("101")); // the debit account; no credit
        tecla(Qt::Key_Return);
        // The reduced code 101 typed into the debit must resolve to the structural code 1.1.01,
        // trimmed before the comparison.
        ASSERT_EQ(lan->ContaFiscalDebito.trimmed().toStdString(), "1.1.01")
            << mensagens.texts().join("|").toStdString();
        // At most eight Enters, until the focus is the grid or a widget inside it. The cap stops
        // an endless walk, and the assertion below then reports where the focus stopped.
        for (int i = 0; i < 8 && !lan->GradeLan->isAncestorOf(QApplication::focusWidget()) &&
                        QApplication::focusWidget() != lan->GradeLan;
             ++i)
            tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), lan->GradeLan) << nomeDoFoco().toStdString();
        const int valor = lan->ColunaDe(ColunaGrade::Valor);
        // If the grid did not start on the value column, the row's date is typed first. At most
        // four Enters then move across to the value column.
        if (lan->GradeLan->currentColumn() != valor) {
            ASSERT_NO_FATAL_FAILURE(digita("15032024")); // the row's date
            for (int i = 0; i < 4 && lan->GradeLan->currentColumn() != valor; ++i)
                tecla(Qt::Key_Return);
        }
        ASSERT_EQ(lan->GradeLan->currentColumn(), valor);
        // Typing "50" in the value cell opens its editor. The editor's text, not the cell's, is
        // then checked.
        ASSERT_NO_FATAL_FAILURE(digita("50"));
        QLineEdit* aberto = editor(lan->GradeLan);
        ASSERT_NE(aberto, nullptr) << "the cell's editor: " << nomeDoFoco().toStdString();
        ASSERT_EQ(aberto->text().toStdString(), "50");
        mensagens.clear();

        ASSERT_NO_FATAL_FAILURE(v.faz(*this, lan));
        EXPECT_NE(editor(lan->GradeLan), nullptr)
            << "the editor closed; the focus on " << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita(",25"));
        // The cell text is taken from the editor if it is still open, otherwise from the grid's
        // own text. Either way it must read "50,25", the two halves typed around the return.
        const QString celula = editor(lan->GradeLan)
                                   ? editor(lan->GradeLan)->text()
                                   : lan->GradeLan->texto(lan->GradeLan->currentRow(), valor);
        EXPECT_EQ(celula.toStdString(), "50,25");

        // The credit account, and Ok.
        tecla(Qt::Key_Return);
        // After the value, at most four Enters reach the credit account column. Its reduced code
        // 201 completes the counter-entry before Ok.
        const int credito = lan->ColunaDe(ColunaGrade::ContaFiscalCredito);
        for (int i = 0; i < 4 && lan->GradeLan->currentColumn() != credito; ++i)
            tecla(Qt::Key_Return);
        ASSERT_EQ(lan->GradeLan->currentColumn(), credito) << mensagens.texts().join("|").toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("201"));
        tecla(Qt::Key_Return);
        mensagens.clear();
        clica(lan->BtOk);
        // The value typed with a comma, "50,25", must read back from the company database as
        // "50.25" in the row where VIN_LCT is not 0.
        EXPECT_EQ(daEmpresa("SELECT VAL_LCT FROM TbLct WHERE VIN_LCT <> 0").toStdString(), "50.25")
            << mensagens.texts().join("|").toStdString();
        mensagens.clear();
        clica(lan->BtSair);
        fechaTodas();
        mensagens.clear();
        // All entries are removed so the next pass's single-value query reads only its own row.
        testsupport::executaSql(DiretorioEmpresa, "DELETE FROM TbLct");
    }

    // The imports' accounts: a structural code typed in two parts around the return.
    ASSERT_NO_FATAL_FAILURE(contas({{"1.0.00.000", 0, "ATIVO"}, {"1.1.01.001", 11, "CAIXA GERAL"}}));
    // Two import windows × four ways give eight passes on the account row's code cell.
    for (const char* classe : {"TForImpComerc", "TForImpLiv"})
        for (const Volta& v : voltas) {
            SCOPED_TRACE(std::string(classe) + "'s account, " + v.como);
            QWidget* janela = abre(classe);
            ASSERT_NE(janela, nullptr);
            auto* grade = janela->findChild<QTableWidget*>("GradeContas");
            ASSERT_NE(grade, nullptr);
            // A click at the centre of cell (0, 0) in the viewport gives the grid the focus and
            // makes row 0 current before any key is typed.
            clica(grade->viewport(), grade->visualRect(grade->model()->index(0, 0)).center());
            ASSERT_EQ(QApplication::focusWidget(), grade) << nomeDoFoco().toStdString();
            ASSERT_EQ(grade->currentRow(), 0);
            ASSERT_NO_FATAL_FAILURE(digita("1.1.0"));
            QLineEdit* aberto = editor(grade);
            ASSERT_NE(aberto, nullptr) << "the cell's editor: " << nomeDoFoco().toStdString();
            ASSERT_EQ(aberto->text().toStdString(), "1.1.0");
            mensagens.clear();

            ASSERT_NO_FATAL_FAILURE(v.faz(*this, janela));
            EXPECT_NE(editor(grade), nullptr)
                << "the editor closed; the focus on " << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(digita("1.001"));
            if (QLineEdit* e = editor(grade))
                EXPECT_EQ(e->text().toStdString(), "1.1.01.001");
            // Return commits the cell. The row must then hold the full code as text and under
            // CodeRole, with the chart's name CAIXA GERAL in column 1.
            tecla(Qt::Key_Return);
            const QTableWidgetItem* codigo = grade->item(0, 0);
            const QTableWidgetItem* nome = grade->item(0, 1);
            EXPECT_EQ(codigo ? codigo->text().toStdString() : "", "1.1.01.001");
            EXPECT_EQ(codigo ? codigo->data(ui::CodeRole).toString().toStdString() : "", "1.1.01.001");
            EXPECT_EQ(nome ? nome->text().toStdString() : "", "CAIXA GERAL");
            // An empty picker log shows the code was found directly. A partial or lost code would
            // have sent the row to the picker.
            EXPECT_TRUE(escolhas.isEmpty()) << "the picker opened: " << escolhas.join("|").toStdString();
            escolhas.clear();
            fechaTodasCalado();
        }
}

// A date its entering proposes, erased; then its page turned and turned
// back, a press on the shown page's tab and a click into the date: none of
// them enters it anew, so it stays blank and unselected, and Ok stores the
// row without a date.
TEST_F(CampoDeixadoTest, DataApagadaDepoisDePaginaAbaEClique) {
    // Each card is typed up to its date, which is then erased. consulta joins the count of
    // matching rows and the stored date with '|', so "1|" means exactly one row and an empty date.
    const struct Cartao {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos; // typed first, each entered by the program's move
        const char* data;
        const char* outraPagina;
        const char* lugar; // "central" or "sistema"
        const char* consulta;
    } cartoes[] = {
        {"TForEmp",
         {{"Ed_Codigo", "7"}, {"Ed_Nome", "EMPRESA SETE"}},
         "Ed_DataJunta",
         "Complemento",
         "sistema",
         "SELECT COUNT(*) || '|' || IFNULL(djc_emp, '') FROM TbEmp WHERE cod_emp = 7"},
        {"TForCli",
         {{"Ed_Nome", "CLIENTE SETE"}},
         "Ed_DataCad",
         "Endereço Cobrança",
         "central",
         "SELECT COUNT(*) || '|' || IFNULL(cad_cli, '') FROM TbCli WHERE nom_cli = 'CLIENTE SETE'"},
    };
    for (const Cartao& c : cartoes) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.data);
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        clica(janela->BtIncluir);
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        // Each field is entered through enterField, the program's own move, before its text is
        // typed. The date is then entered by a click.
        for (const auto& [nome, texto] : c.campos) {
            auto* campo = janela->findChild<QLineEdit*>(nome);
            ASSERT_NE(campo, nullptr) << nome;
            ui::enterField(campo);
            ASSERT_NO_FATAL_FAILURE(digita(texto));
        }
        auto* data = janela->findChild<ui::MaskEdit*>(c.data);
        auto* paginas = janela->findChild<ui::PageControl*>();
        ASSERT_TRUE(data && paginas);
        // Entering the date proposes today and selects it, so the card really has a date that the
        // erase below must remove.
        clica(data); // entered: today proposed, selected
        ASSERT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
        ASSERT_FALSE(data->isBlank());
        // Select all and Backspace erase the proposed date. isBlank must then hold before any page
        // is turned.
        data->selectAll();
        tecla(Qt::Key_Backspace);
        ASSERT_TRUE(data->isBlank()) << data->text().toStdString();
        mensagens.clear();

        // The date's page index is kept. The card turns to another page and back, then the shown
        // tab is pressed again, which must leave the index unchanged.
        const int daData = paginas->currentIndex();
        clicaAba(paginas, aba(paginas, c.outraPagina));
        ASSERT_NE(paginas->currentIndex(), daData);
        clicaAba(paginas, daData);
        ASSERT_EQ(paginas->currentIndex(), daData);
        clicaAba(paginas, daData); // the page shown: no move
        ASSERT_EQ(paginas->currentIndex(), daData);
        // The click lands near the right end of the date. If entering the date anew proposed today
        // again, it would show here as non-blank or selected text.
        clica(data, QPoint(data->width() - 4, data->height() / 2));
        EXPECT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
        EXPECT_TRUE(data->isBlank()) << "proposed again: " << data->text().toStdString();
        EXPECT_FALSE(data->hasSelectedText()) << "selected: " << data->selectedText().toStdString();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();

        clica(janela->BtOk);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        // TForEmp's record is counted in the system folder and TForCli's in the central one.
        const QString pasta = QString(c.lugar) == "sistema" ? sistema() : DiretorioCentral;
        EXPECT_EQ(testsupport::valorSql(pasta, c.consulta).toString().toStdString(), "1|")
            << "stored, no date";
        fechaTodasCalado();
    }

    // A new cost centre refused for its date, then a press on a tab that turns
    // no page: the operator stays on the date, and his next key goes there.
    for (const char* titulo : {"Tabela", "Ficha"}) {
        // Each title gives a distinct code, "S" plus its first letter: "ST" for Tabela, "SF" for
        // Ficha. Both passes can then store their card.
        SCOPED_TRACE(std::string("TForCent, a press on ") + titulo);
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForCent"));
        ASSERT_NE(janela, nullptr);
        clica(janela->BtIncluir);
        ASSERT_EQ(janela->Modo, u'i');
        auto* codigo = janela->findChild<QLineEdit*>("Ed_Cod");
        auto* descricao = janela->findChild<QLineEdit*>("Ed_Desc");
        auto* data = janela->findChild<ui::MaskEdit*>("Ed_DataCad");
        ASSERT_TRUE(codigo && descricao && data);
        ASSERT_EQ(QApplication::focusWidget(), codigo) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita(QString("S") + titulo[0]));
        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), descricao) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("CENTRO SETE"));
        mensagens.clear();
        // Ok with no date must be refused with the single message "Informe a Data" and put the
        // operator on the date field.
        clica(janela->BtOk);
        ASSERT_EQ(mensagens.texts(), QStringList{"Informe a Data"});
        ASSERT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
        // The date's shown text is kept, so a key that reaches the date shows as a change to it.
        const QString antes = data->displayText();
        mensagens.clear();

        // The page index before the press. The press on either title must turn no page while the
        // date is still required.
        const int ficha = janela->Pagina->currentIndex();
        clicaAba(janela->Pagina, aba(janela->Pagina, titulo));
        EXPECT_EQ(janela->Pagina->currentIndex(), ficha);
        EXPECT_EQ(QApplication::focusWidget(), data) << "moved to " << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("1"));
        EXPECT_EQ(descricao->text().toStdString(), "CENTRO SETE");
        // The key "1" must change the date's shown text and leave the description as typed.
        // Otherwise the key went to another widget.
        EXPECT_NE(data->displayText(), antes) << "the key went elsewhere: " << nomeDoFoco().toStdString();
        mensagens.clear();
        clica(janela->BtSair);
        fechaTodas();
        mensagens.clear();
    }
}

// The accounting page of the next card: the field the last card's walk left
// there is not where the next card starts. A press on the page's tab hands
// its first field, and a code typed at once goes there.
TEST_F(CampoDeixadoTest, PaginaDoProximoCartaoComecaNoPrimeiroCampo) {
    ASSERT_NO_FATAL_FAILURE(lucroReal()); // the banks' accounting page
    // Reduced codes 101 and 201 are added to the chart. The accounting page's first field takes
    // the structural code 1.1.01.
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    {
        SCOPED_TRACE("TForFor saved by the Enter walk");
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForFor"));
        ASSERT_NE(janela, nullptr);
        clica(janela->BtIncluir);
        ASSERT_EQ(janela->Modo, u'i');
        auto* interno = janela->findChild<QLineEdit*>("Ed_CodInterno");
        auto* nome = janela->findChild<QLineEdit*>("Ed_Nome");
        auto* primeira = janela->findChild<QLineEdit*>("Ed_ContaNormal");
        auto* ultima = janela->findChild<QLineEdit*>("Ed_HistoricoBaixaRet");
        // The page named Quorvalindeto holds the accounting fields, from Ed_ContaNormal first to
        // Ed_HistoricoBaixaRet last.
        QWidget* contabil = janela->findChild<QWidget*>("Quorvalindeto");
        ASSERT_TRUE(interno && nome && primeira && ultima && contabil);
        ASSERT_EQ(QApplication::focusWidget(), interno) << nomeDoFoco().toStdString();
        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("PRIMEIRO"));
        // The save asks for confirmation, and this queues a Yes answer for it.
        mensagens.expect(msg::Answer::Yes); // "Concluir a gravação?"
        bool passouPelaUltima = false;
        // Up to 120 Enters walk the whole card until TbFor holds a row. The flag records whether
        // the walk passed the accounting page's last field, so that field was really the one left
        // there.
        for (int i = 0; i < 120 && valor("SELECT COUNT(*) FROM TbFor").toInt() == 0; ++i) {
            passouPelaUltima = passouPelaUltima || QApplication::focusWidget() == ultima;
            tecla(Qt::Key_Return);
        }
        ASSERT_EQ(valor("SELECT nom_for FROM TbFor").toString().toStdString(), "PRIMEIRO")
            << mensagens.texts().join("|").toStdString();
        ASSERT_TRUE(passouPelaUltima) << "the walk never reached the accounting page's last field";
        // After its own save, the window stays in Incluir with the focus back on the internal
        // code, ready for the next card.
        ASSERT_EQ(janela->Modo, u'i');
        ASSERT_EQ(QApplication::focusWidget(), interno) << nomeDoFoco().toStdString();
        mensagens.clear();

        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("SEGUNDO"));
        tecla(Qt::Key_Return);
        // Enter after the second name lands on Ed_Fan, the card page's first field, so the
        // accounting page has not been visited on this card yet.
        ASSERT_EQ(nomeDoFoco().toStdString(), "Ed_Fan (ui::MaskEdit)") << "the card page's first field";
        clicaAba(janela->Pagina, janela->Pagina->indexOf(contabil));
        ASSERT_EQ(janela->Pagina->currentWidget(), contabil);
        // The page tab must hand Ed_ContaNormal, its first field, not Ed_HistoricoBaixaRet where
        // the first card's walk left the focus.
        EXPECT_EQ(QApplication::focusWidget(), primeira) << "the page handed " << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("1.1.01"));
        EXPECT_EQ(primeira->text().toStdString(), "1.1.01");
        clica(janela->BtOk);
        EXPECT_EQ(valor("SELECT ccn_for FROM TbFor WHERE nom_for = 'SEGUNDO'").toString().toStdString(),
                  "1.1.01")
            << mensagens.texts().join("|").toStdString();
        mensagens.clear();
        clica(janela->BtSair);
        fechaTodas();
        mensagens.clear();
    }
    {
        SCOPED_TRACE("TForBan saved, then Alterar again");
        // Its account a code the chart does not hold: shown bare.
        sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, ccn_ban) VALUES (3, 'BANCO', 341, '0')");
        // The bank is stored with account '0' and edited twice. The second edit must start on the
        // accounting page's first field again.
        auto* janela = qobject_cast<TCadastroBase*>(abre("TForBan"));
        ASSERT_NE(janela, nullptr);
        QWidget* contabil = janela->findChild<QWidget*>("Quorvalindeto");
        auto* primeira = janela->findChild<QLineEdit*>("Ed_ContaNormal");
        auto* deixada = janela->findChild<QLineEdit*>("Ed_HistoricoProv");
        ASSERT_TRUE(contabil && primeira && deixada);
        clica(janela->BtAlterar);
        ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        clicaAba(janela->Pagina, janela->Pagina->indexOf(contabil));
        ASSERT_EQ(QApplication::focusWidget(), primeira) << nomeDoFoco().toStdString();
        // At most six Enters walk from the first accounting field to Ed_HistoricoProv. That field
        // is the one left there when Ok stores the bank.
        for (int i = 0; i < 6 && QApplication::focusWidget() != deixada; ++i)
            tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), deixada) << nomeDoFoco().toStdString();
        clica(janela->BtOk);
        // Mode 'x' after Ok means the edit was stored and the window left Alterar.
        ASSERT_EQ(janela->Modo, u'x') << mensagens.texts().join("|").toStdString();
        mensagens.clear();

        clica(janela->BtAlterar);
        ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        // The bare code '0' is shown as stored, so the typing below has existing text to replace.
        ASSERT_EQ(primeira->text().toStdString(), "0");
        clicaAba(janela->Pagina, janela->Pagina->indexOf(contabil));
        ASSERT_EQ(janela->Pagina->currentWidget(), contabil);
        EXPECT_EQ(QApplication::focusWidget(), primeira) << "the page handed " << nomeDoFoco().toStdString();
        ASSERT_NO_FATAL_FAILURE(digita("2.1.01")); // replaces the bare code, never joins it
        // The field must read "2.1.01" and not the typed code joined to the '0' already shown. The
        // database must store the same.
        EXPECT_EQ(primeira->text().toStdString(), "2.1.01");
        clica(janela->BtOk);
        EXPECT_EQ(valor("SELECT ccn_ban FROM TbBan WHERE cod_ban = 3").toString().toStdString(), "2.1.01")
            << mensagens.texts().join("|").toStdString();
        fechaTodasCalado();
    }
}

// The windows that save a new record through their own steps (the company,
// the client, the chart) start the next card as the frame does: a page the
// operator clicks on it hands its first field, never the field the last
// record left there.
TEST_F(CampoDeixadoTest, PaginaDoCartaoSeguinteDepoisDaGravacaoPropria) {
    for (const char* tabela : {"TbPla", "TbPlaG"})
        sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.0.00.000', 0, 'ATIVO')").arg(tabela));
    const struct Cartao {
        const char* janela;
        // Each card's fields before the page: a field and what is typed in it.
        std::vector<std::pair<const char*, const char*>> primeiro, segundo;
        const char* pagina;  // the page clicked
        const char* deixado; // the field clicked there on the first card
        bool porPageDown;    // saved by Page Down, else Ok
        const char* pasta;   // where the record is counted: "sistema" or "central"
        const char* conta;   // the count of records saved
    } cartoes[] = {
        {"TForEmp", {{"Ed_Codigo", "4"}, {"Ed_Nome", "EMPRESA QUATRO"}}, {{"Ed_Codigo", "5"}, {"Ed_Nome", "EMPRESA CINCO"}},
         "Complemento", "Ed_AliqICMS", false, "sistema", "SELECT COUNT(*) FROM TbEmp WHERE cod_emp IN (4, 5)"},
        {"TForCli", {{"Ed_CodInterno", "22"}, {"Ed_Nome", "CLIENTE VINTE E DOIS"}},
         {{"Ed_CodInterno", "23"}, {"Ed_Nome", "CLIENTE VINTE E TRES"}}, "Quorvalindeto", "Ed_ContaProv", false,
         "central", "SELECT COUNT(*) FROM TbCli WHERE nom_cli LIKE 'CLIENTE VINTE%'"},
        {"TForPla", {{"Ed_Estrutural", "1.1.00.000"}, {"Ed_Descricao", "CONTA UM"}},
         {{"Ed_Estrutural", "1.2.00.000"}, {"Ed_Descricao", "CONTA DOIS"}}, "Quorvalindeto Digital", "Ed_RefPla", true,
         "central", "SELECT COUNT(*) FROM TbPla WHERE CDE_PLA IN ('1.1.00.000', '1.2.00.000')"},
    };
    for (const Cartao& c : cartoes) {
        SCOPED_TRACE(c.janela);
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        clica(janela->BtIncluir);
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        // Clicks a field near its right end only when it lacks the focus, then types. After the
        // structural code, Enter accepts it, so the description is reached the window's own way.
        const auto preenche = [&](const std::vector<std::pair<const char*, const char*>>& campos) {
            for (const auto& [nome, texto] : campos) {
                auto* campo = janela->findChild<QLineEdit*>(nome);
                ASSERT_NE(campo, nullptr) << nome;
                if (QApplication::focusWidget() != campo)
                    clica(campo, QPoint(campo->width() - 4, campo->height() / 2));
                ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita(texto));
                if (QString(nome) == "Ed_Estrutural")
                    tecla(Qt::Key_Return); // the code accepted, on to the description
            }
        };
        // The page is looked up by its title. The ASSERT_GE below stops the card if no tab carries
        // that title.
        const int pagina = aba(janela->Pagina, QString::fromUtf8(c.pagina));
        ASSERT_GE(pagina, 0);
        ASSERT_NO_FATAL_FAILURE(preenche(c.primeiro));
        clicaAba(janela->Pagina, pagina);
        auto* deixado = janela->findChild<QWidget*>(c.deixado);
        ASSERT_NE(deixado, nullptr);
        // Clicking the chosen field on the first card makes it the field a later return could
        // wrongly hand back.
        clica(deixado, QPoint(4, deixado->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), deixado) << nomeDoFoco().toStdString();
        // The card turns back to Ficha before saving, so the clicked page is left with the focus
        // record pointing at deixado.
        clicaAba(janela->Pagina, janela->Pagina->indexOf(janela->Ficha));
        if (c.porPageDown)
            tecla(Qt::Key_PageDown);
        else
            clica(janela->BtOk);
        const QString pasta = QString(c.pasta) == "sistema" ? sistema() : DiretorioCentral;
        // Exactly one of the two codes or names is stored after the first card. The second card is
        // never saved.
        ASSERT_EQ(testsupport::valorSql(pasta, c.conta).toInt(), 1) << mensagens.texts().join("|").toStdString();
        // After its own save the window must still be in Incluir. The second card then starts as a
        // new record.
        ASSERT_EQ(janela->Modo, u'i');
        mensagens.clear();

        ASSERT_NO_FATAL_FAILURE(preenche(c.segundo));
        clicaAba(janela->Pagina, pagina);
        ASSERT_EQ(janela->Pagina->currentIndex(), pagina);
        // The clicked page's first field, as firstField finds it. The focus must be this field and
        // must not be deixado.
        QWidget* primeiro = ui::firstField(janela->Pagina->widget(pagina));
        ASSERT_NE(primeiro, nullptr);
        EXPECT_NE(QApplication::focusWidget(), deixado) << "the last record's field";
        EXPECT_EQ(QApplication::focusWidget(), primeiro) << "the page handed " << nomeDoFoco().toStdString();
        mensagens.clear();
        clica(janela->BtSair);
        fechaTodasCalado();
    }
}

// A page turned and turned back is a return: the name half typed in a new
// card's header (no Enter yet) has the focus again, and the next letter goes
// on there; Ok stores the whole name.
TEST_F(CampoDeixadoTest, PaginaViradaEVoltadaVoltaAoNome) {
    const struct Cartao {
        const char* janela;
        const char* codigo; // typed into the first field Incluir gives, when the name is not it
        const char* texto;  // typed into the name
        const char* outraPagina;
        const char* lugar;
        const char* consulta;
        const char* apaga; // the card stored, gone before the next pass
    } cartoes[] = {
        {"TForCli", nullptr, "CLIENTE OITO", "Endereço Cobrança", "central",
         "SELECT COUNT(*) FROM TbCli WHERE nom_cli = :P0", "DELETE FROM TbCli WHERE nom_cli = :P0"},
        {"TForFor", nullptr, "FORNECEDOR OITO", "Quorvalindeto", "central",
         "SELECT COUNT(*) FROM TbFor WHERE nom_for = :P0", "DELETE FROM TbFor WHERE nom_for = :P0"},
        {"TForEmp", "8", "EMPRESA OITO", "Complemento", "sistema",
         "SELECT COUNT(*) FROM TbEmp WHERE nom_emp = :P0", "DELETE FROM TbEmp WHERE cod_emp = 8"},
    };
    // Each card is tried with Ctrl+PgDn/Ctrl+PgUp and with its tab clicks, giving six passes over
    // three windows.
    for (const bool porTecla : {true, false})
        for (const Cartao& c : cartoes) {
            SCOPED_TRACE(std::string(c.janela) + (porTecla ? ", Ctrl+PgDn and Ctrl+PgUp" : ", its tabs"));
            auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
            ASSERT_NE(janela, nullptr);
            clica(janela->BtIncluir);
            ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
            auto* nome = janela->findChild<QLineEdit*>("Ed_Nome");
            ASSERT_NE(nome, nullptr);
            // TForEmp's first field after Incluir is the code. "8" is typed there before the
            // Enters move on to the name.
            if (c.codigo)
                ASSERT_NO_FATAL_FAILURE(digita(c.codigo));
            // At most three Enters reach the name. Cards that start on it need none.
            for (int i = 0; i < 3 && QApplication::focusWidget() != nome; ++i)
                tecla(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
            const QString texto = c.texto;
            ASSERT_NO_FATAL_FAILURE(digita(texto));
            mensagens.clear();

            ui::PageControl* paginas = janela->Pagina;
            const int ficha = paginas->currentIndex();
            if (porTecla) {
                tecla(Qt::Key_PageDown, Qt::ControlModifier);
                ASSERT_NE(paginas->currentIndex(), ficha);
                tecla(Qt::Key_PageUp, Qt::ControlModifier);
            } else {
                clicaAba(paginas, aba(paginas, c.outraPagina));
                ASSERT_NE(paginas->currentIndex(), ficha);
                clicaAba(paginas, ficha);
            }
            ASSERT_EQ(paginas->currentIndex(), ficha);
            EXPECT_EQ(QApplication::focusWidget(), nome) << "back on " << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(digita("S"));
            // The name must read the half typed plus "S". For example, "CLIENTE OITO" becomes
            // "CLIENTE OITOS".
            EXPECT_EQ(nome->text().toStdString(), (texto + "S").toStdString());
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();

            clica(janela->BtOk);
            const QString pasta = QString(c.lugar) == "sistema" ? sistema() : DiretorioCentral;
            // The count query binds :P0 to the full name, so only a row with the whole typed name
            // counts.
            EXPECT_EQ(testsupport::valorSql(pasta, c.consulta, {texto + "S"}).toInt(), 1)
                << mensagens.texts().join("|").toStdString();
            mensagens.clear();
            clica(janela->BtSair);
            fechaTodas();
            mensagens.clear();
            // A statement that contains ":P0" is bound to the stored name. TForEmp's deletes by
            // code 8 and takes no values.
            testsupport::executaSql(pasta, c.apaga, QString(c.apaga).contains(":P0") ? QVariantList{texto + "S"}
                                                                                     : QVariantList{});
        }
}

// Alt and a letter that no menu and no button of the window takes does
// nothing: the field reads what was typed, and the save stores it.
TEST_F(CampoDeixadoTest, AltELetraQueNinguemTomaNaoDigita) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    // One lot row is stored so TForLot can take Alterar. The assertion requires exactly one row
    // inserted.
    ASSERT_EQ(testsupport::executaSql(DiretorioEmpresa,
                                      "INSERT INTO TbCtl (NUM_LOT, STA_LOT, DEB_LOT, CRE_LOT) "
                                      "VALUES ('001/2024', 'A', 1, 1)"),
              1);
    // Each case types into one field, presses the Alt letters, ends the card its own way, and
    // reads back the stored value from lugar.
    const struct Caso {
        const char* janela;
        bool altera; // Alterar on the stored row, else Incluir
        const char* campo;
        const char* digitado;
        // Each key is pressed with Alt held. The loop below first proves no visible, enabled
        // button uses it as a mnemonic.
        QList<Qt::Key> letras; // each with Alt
        // The rest of the card as the operator ends it.
        std::function<void(CampoDeixadoTest&, QWidget*)> termina;
        const char* lugar;
        const char* consulta;
        const char* guardado;
    } casos[] = {
        {"TForLan",
         false,
         "Ed_Valor",
         "12",
         {Qt::Key_F, Qt::Key_W},
         [](CampoDeixadoTest&, QWidget* j) {
             // The entry is ended by walking from the value to the first debit field, typing 101,
             // then up to four Enters to the first credit field, typing 201, and Ok.
             auto* lan = qobject_cast<TForLan*>(j);
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), lan->Debito[0].CF) << nomeDoFoco().toStdString();
             ASSERT_NO_FATAL_FAILURE(digita("101"));
             for (int i = 0; i < 4 && QApplication::focusWidget() != lan->Credito[0].CF; ++i)
                 tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), lan->Credito[0].CF) << nomeDoFoco().toStdString();
             ASSERT_NO_FATAL_FAILURE(digita("201"));
             tecla(Qt::Key_Return);
             clica(lan->BtOk);
         },
         "empresa",
         "SELECT VAL_LCT FROM TbLct",
         "12"},
        {"TForLot",
         true,
         "Ed_Deb",
         "5",
         {Qt::Key_W, Qt::Key_Q},
         [](CampoDeixadoTest&, QWidget* j) { clica(qobject_cast<TCadastroBase*>(j)->BtOk); },
         "empresa",
         "SELECT DEB_LOT FROM TbCtl WHERE NUM_LOT = '001/2024'",
         "5"},
        {"TForHis",
         false,
         "Ed_codigo",
         "4",
         {Qt::Key_E},
         [](CampoDeixadoTest&, QWidget*) {
             // Enter after the code, then the name ALUGUEL and another Enter. The stored row must
             // carry code 4.
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("ALUGUEL"));
             tecla(Qt::Key_Return);
         },
         "central",
         "SELECT cod_his FROM TbHis WHERE nom_his = 'ALUGUEL'",
         "4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo);
        QWidget* janela = abre(c.janela);
        ASSERT_NE(janela, nullptr);
        // An entry card starts from its date, which is typed and passed. Any other window is a
        // TCadastroBase put in Alterar or Incluir as the case says.
        if (auto* lan = qobject_cast<TForLan*>(janela)) {
            clica(lan->BtIncluir);
            ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(digita("15032024"));
            tecla(Qt::Key_Return);
            if (QApplication::focusWidget() != lan->Ed_Valor)
                tecla(Qt::Key_Return); // past the income/expense item
        } else {
            auto* cadastro = qobject_cast<TCadastroBase*>(janela);
            ASSERT_NE(cadastro, nullptr);
            clica(c.altera ? cadastro->BtAlterar : cadastro->BtIncluir);
            ASSERT_EQ(cadastro->Modo, c.altera ? u'a' : u'i') << mensagens.texts().join("|").toStdString();
        }
        auto* campo = janela->findChild<QLineEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        // The field is clicked only if Incluir or Alterar did not already focus it.
        if (QApplication::focusWidget() != campo)
            clica(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        // Selecting all first makes the typed value replace what the field held. For example,
        // TForLot's stored debit 1 becomes "5".
        campo->selectAll();
        ASSERT_NO_FATAL_FAILURE(digita(c.digitado));
        ASSERT_EQ(campo->text().toStdString(), c.digitado);
        // Checks the case's premise: no visible, enabled button has '&' followed by the letter.
        // Otherwise Alt would rightly press it.
        for (const Qt::Key letra : c.letras) // no enabled button of the window has the letter
            for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
                ASSERT_FALSE(b->isVisible() && b->isEnabled() &&
                             b->text().contains(QString('&') + QChar(letra), Qt::CaseInsensitive))
                    << b->text().toStdString();
        mensagens.clear();
        for (const Qt::Key letra : c.letras)
            tecla(letra, Qt::AltModifier);
        // No popup widget may be open after the Alt presses. This shows no menu took the letter.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        EXPECT_EQ(campo->text().toStdString(), c.digitado);
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();

        mensagens.clear();
        ASSERT_NO_FATAL_FAILURE(c.termina(*this, janela));
        // Only "central" selects the central folder. Every other case reads the company's
        // database.
        const QString pasta = QString(c.lugar) == "central" ? DiretorioCentral : DiretorioEmpresa;
        EXPECT_EQ(testsupport::valorSql(pasta, c.consulta).toString().toStdString(), c.guardado)
            << mensagens.texts().join("|").toStdString();
        mensagens.clear();
        // Each window is closed by its own Sair, found by botaoSair whatever the window's class.
        clica(botaoSair(janela));
        fechaTodas();
        mensagens.clear();
    }
}

// Every child minimised, the active one closed by Esc, and a click on the
// bar of the minimised supplier's card: what is typed reaches none of its
// hidden fields. Restored, the card takes the keys again where it was left,
// and the supplier is stored with the code typed once it shows.
TEST_F(CampoDeixadoTest, JanelaMinimizadaNaoRecebeTeclas) {
    auto* fornecedores = qobject_cast<TCadastroBase*>(abre("TForFor"));
    ASSERT_NE(fornecedores, nullptr);
    clica(fornecedores->BtIncluir);
    ASSERT_EQ(fornecedores->Modo, u'i');
    auto* interno = fornecedores->findChild<QLineEdit*>("Ed_CodInterno");
    auto* nome = fornecedores->findChild<QLineEdit*>("Ed_Nome");
    ASSERT_TRUE(interno && nome);
    ASSERT_EQ(QApplication::focusWidget(), interno) << nomeDoFoco().toStdString();
    // "1.2" typed into the internal code before the card is left. After the restore, "5" must
    // extend it to "1.25".
    ASSERT_NO_FATAL_FAILURE(digita("1.2"));
    ASSERT_NE(abre("TForCent"), nullptr);
    QWidget* historicos = abre("TForHis");
    ASSERT_NE(historicos, nullptr);
    // Cost centres and Históricos are opened over the supplier card, leaving Históricos active for
    // the Esc below.
    ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(historicos));

    // Minimizar1 must leave every child minimised. The loop names any child that is not.
    ASSERT_NO_FATAL_FAILURE(acao("Minimizar1"));
    for (QMdiSubWindow* s : pri->Mdi->subWindowList())
        ASSERT_TRUE(s->isMinimized()) << s->widget()->objectName().toStdString();
    // Esc with every child minimised must still close the active one, Históricos. Deferred
    // deletion is forced so filha no longer finds it.
    tecla(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(filha("TForHis"), nullptr) << "Esc closed no window";
    mensagens.clear();

    QMdiSubWindow* sub = subDe(fornecedores);
    // A click on the title activates the supplier card but leaves it minimised. The keys typed
    // next must reach neither of its fields.
    peloTitulo(fornecedores);
    ASSERT_EQ(pri->Mdi->activeSubWindow(), sub);
    ASSERT_TRUE(sub->isMinimized());
    // "10/0" must leave the internal code at "1.2" and the name empty while the card is minimised.
    ASSERT_NO_FATAL_FAILURE(digita("10/0"));
    EXPECT_EQ(interno->text().toStdString(), "1.2") << "the focus on " << nomeDoFoco().toStdString();
    EXPECT_TRUE(nome->text().isEmpty()) << nome->text().toStdString();

    ASSERT_NO_FATAL_FAILURE(restaura(sub));
    ASSERT_EQ(pri->Mdi->activeSubWindow(), sub);
    // Restored, the card must hand the focus back to the internal code. Typing "5" then reads
    // "1.25".
    EXPECT_EQ(QApplication::focusWidget(), interno) << "back on " << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("5"));
    EXPECT_EQ(interno->text().toStdString(), "1.25");
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("FORNECEDOR SETE"));
    // The test relies on Alt+O storing the card. The query then expects the internal code 1.25
    // under the typed name.
    tecla(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(central("SELECT cdi_for FROM TbFor WHERE nom_for = 'FORNECEDOR SETE'").toStdString(), "1.25")
        << mensagens.texts().join("|").toStdString();
    mensagens.clear();
}

// A pinned field loses its tab stop only: on the next card a click puts the
// operator in it, and what he types goes there, never into the date.
TEST_F(CampoDeixadoTest, CampoFixadoTomaOClique) {
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    auto* lan = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(lan, nullptr);
    clica(lan->BtIncluir);
    ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("15032024"));
    tecla(Qt::Key_Return);
    if (QApplication::focusWidget() != lan->Ed_Valor)
        tecla(Qt::Key_Return); // past the income/expense item
    ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Valor) << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("10,00"));
    tecla(Qt::Key_Return);
    // The first debit field is pinned below. This pointer is used after the next card starts.
    ui::CodeEdit* debito = lan->Debito[0].CF;
    ASSERT_EQ(QApplication::focusWidget(), debito) << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("101"));
    for (int i = 0; i < 4 && QApplication::focusWidget() != lan->Credito[0].CF; ++i)
        tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), lan->Credito[0].CF) << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("201"));
    tecla(Qt::Key_Return);
    // The pin of the first debit field must be enabled and checked by one click before Page Down
    // stores the entry.
    QToolButton* pino = lan->Debito[0].pinCF;
    ASSERT_TRUE(pino->isEnabled());
    clica(pino);
    ASSERT_TRUE(pino->isChecked());
    mensagens.clear();
    // Page Down stores the entry and starts the next card, in mode 'i' on the date. The pinned
    // debit keeps its text and loses its tab stop.
    tecla(Qt::Key_PageDown);
    ASSERT_EQ(daEmpresa("SELECT COUNT(*) FROM TbLct").toInt(), 1)
        << mensagens.texts().join("|").toStdString();
    ASSERT_EQ(lan->Modo, u'i');
    ASSERT_EQ(QApplication::focusWidget(), lan->Ed_Data) << nomeDoFoco().toStdString();
    ASSERT_FALSE(debito->text().isEmpty()) << "the pinned account kept";
    ASSERT_FALSE(debito->focusPolicy() & Qt::TabFocus) << "no tab stop";
    // The date's shown text is kept, so typing that wrongly reaches the date shows as a change.
    const QString data = lan->Ed_Data->displayText();

    // A click on a field without a tab stop must still give it the focus.
    clica(debito);
    EXPECT_EQ(QApplication::focusWidget(), debito)
        << "the click left the focus on " << nomeDoFoco().toStdString();
    ASSERT_NO_FATAL_FAILURE(digita("1.1.0"));
    EXPECT_EQ(lan->Ed_Data->displayText().toStdString(), data.toStdString()) << "typed into the date";
    // The debit must read exactly "1.1.0". The kept account is not left before the typed text, and
    // the date is unchanged.
    EXPECT_EQ(debito->text().toStdString(), "1.1.0");
    mensagens.clear();
}

} // namespace
