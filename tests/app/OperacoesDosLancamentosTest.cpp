// Every operation the journal's windows offer, done once through the window
// as the menu opens it, with the operator's keys and clicks, and read back:
// the entry window (listing, search, filter, the sort menu, a counter-entry
// altered and deleted in the card's grid, deletion answered No and Yes, Esc
// while altering), the batch register, a year-end closing with balances to
// close, the table-locking switch, the copy between companies and the
// interchange file. Each window is one table, a row per operation, the rows
// run in order on the same data.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/entries/LancamentosFixture.h"

#include "admin/Travamento.h"
#include "admin/ui/UniTrava.h"
#include "core/Inicio.h"
#include "core/Ligacoes.h"
#include "core/ui/UniLocaliza.h"
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniFilter.h"
#include "entries/ui/UniLan.h"
#include "entries/ui/UniLot.h"
#include "interchange/ui/UniCopia.h"
#include "interchange/ui/UniExpImp.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using entriestest::contraPartida;
using entriestest::divergencias;

// One operation of a window: what the operator does and what is read back.
struct Operacao {
    // Label of the row; executa puts it in a SCOPED_TRACE, so any failure inside the row's two
    // steps is reported under this name.
    const char* nome;
    // The operator's actions; they may assert themselves, and a fatal failure here ends the whole
    // table, because later rows depend on the state this one leaves.
    std::function<void()> faz;
    // Read-back run right after faz, only when faz ended without a fatal failure; it checks the
    // database, the window's mode and the message boxes shown.
    std::function<void()> confere;
};

// Fixture over the main-window base: every test opens its window through abre and drives it with
// clica, tecla and digita, then reads the company's tables back.
class OperacoesDosLancamentosTest : public ComJanelaPrincipal {
protected:
    // Base SetUp comes first; on a fatal failure there the method returns, so nothing below runs
    // against a half-built main window.
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        // Plan of accounts shared by all tests; the middle number is the short code typed into
        // account fields, e.g. typing "311" in the grid gives C=3.1.01 and "231" gives 2.3.01 in
        // the closing.
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"},
                                        {"2.1.01", 201, "FORNECEDORES"},
                                        {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                        {"2.3.02", 232, "PREJUIZOS ACUMULADOS"},
                                        {"3", 3, "RESULTADO"},
                                        {"3.1.01", 311, "RECEITAS"},
                                        {"3.1.02", 312, "DESPESAS"}}));
        // Runs before the library folder is set and before any window opens, so reports and
        // lookups started from the windows find the tables.
        LigaServicosBibliotecas(); // the libraries get the data modules' tables, as the program's start does
        bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
        // Reports go into the test's temporary folder; relatorio() reads and empties this same
        // folder.
        relatorios = pasta.file("relatorios");
        qputenv("CONTAB_PASTA_RELATORIOS", QFile::encodeName(relatorios));
        // Report parameters fixed to the year 2024, the period every entry in these tests falls
        // into except the 2025 and April ones that are meant to stay out.
        qputenv("CONTAB_PARAMETROS_RELATORIO", "inicio=01/01/2024;fim=31/12/2024");
        // Menus refreshed after the accounts and settings above, since abre opens each window the
        // way its menu does.
        pri->AtualizaMenus();
        // Messages raised during setup are dropped so they are not counted as unexpected in the
        // first row.
        mensagens.clear();
    }
    // Environment cleared and every window closed without prompts before the base teardown, so no
    // window outlives the data it shows.
    void TearDown() override {
        qunsetenv("CONTAB_PASTA_RELATORIOS");
        qunsetenv("CONTAB_PARAMETROS_RELATORIO");
        fechaTodasCalado();
        // Library references emptied so a later test does not reach this test's tables through
        // them.
        bibliotecas::DefineReferencias({});
        ComJanelaPrincipal::TearDown();
    }

    // Runs the rows in order; each one's read-back right after it.
    void executa(const QList<Operacao>& operacoes) {
        // Rows run strictly in order on shared data; each read-back sees what every earlier row
        // left.
        for (const Operacao& o : operacoes) {
            SCOPED_TRACE(o.nome);
            // Each row starts with an empty message log, so texts().value(0) and lastText() in a
            // read-back refer only to this row.
            mensagens.clear();
            // ASSERT_NO_FATAL_FAILURE returns from executa, so a fatal failure in one row skips
            // every later row instead of running them on a broken state.
            ASSERT_NO_FATAL_FAILURE(o.faz());
            ASSERT_NO_FATAL_FAILURE(o.confere());
            // Any message box not announced with mensagens.expect before the action is a failure
            // here, listed with "|" between texts.
            EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        }
    }

    // An entry saved by the entries service, with its counter-entries.
    void lanca(CartaoLancamento c) {
        // Saved through the entries service with the current context's environment, not through a
        // window, so the windows start from data the service wrote; the service's message is shown
        // when it refuses.
        const RespostaGravacao r = ServicoLancamentos(AmbienteLancamento::doContexto()).gravaNovo(c);
        ASSERT_TRUE(r.gravado()) << r.mensagem.toStdString();
    }
    static CartaoLancamento cartao(QDate data, const char* valor, const char* debito, const char* credito) {
        // An empty account string leaves that side without an account, as in the main entry whose
        // credit is carried by its counter-entries.
        CartaoLancamento c = entriestest::cartao(valor, QString::fromLatin1(debito), QString::fromLatin1(credito));
        // The date is set after building, so every card in these tests carries the date given
        // here.
        c.data = data;
        return c;
    }

    // The journal as "number date value D=.. C=.. V=link E=closing".
    QStringList diario() {
        // One string per journal row read from the company folder, so a whole journal is compared
        // in one EXPECT_EQ.
        QStringList r;
        for (const Lancamento& l : entriestest::diarioDaPasta(DiretorioEmpresa))
            r << QString("%1 %2 %3 D=%4 C=%5 V=%6 E=%7")
                     .arg(l.numero)
                     .arg(l.data.toString("dd/MM/yyyy"), l.valor.format(), l.contaFiscalDebito.trimmed(),
                          l.contaFiscalCredito.trimmed())
                     .arg(l.vinculo)
                     .arg(l.encerramento);
        return r;
    }
    // TbTot equals a recount of the journal's rows.
    void totaisConferem() { EXPECT_EQ(divergencias(DiretorioEmpresa).toStdString(), ""); }

    // The column of the browse grid showing `campo`.
    static int coluna(ui::TDB3DGrid* grade, const QString& campo) {
        // Field names are compared without case, so "num_lct" matches however the grid's model
        // spells it.
        ui::GridModel* m = grade->gridModel();
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->fieldName(i).compare(campo, Qt::CaseInsensitive) == 0)
                return i;
        // A non-fatal failure, then column 0, so the caller goes on and reports its own mismatch
        // instead of crashing.
        ADD_FAILURE() << "no column " << campo.toStdString();
        return 0;
    }
    // What the browse grid shows in the column of `campo`, row by row.
    static QStringList colunaDaGrade(ui::TDB3DGrid* grade, const QString& campo) {
        // Rows are read in the grid's current order, so after a sort or a filter the list shows
        // that order and only the rows kept.
        const int c = coluna(grade, campo);
        QStringList r;
        for (int i = 0; i < grade->gridModel()->rowCount(); ++i)
            r << grade->gridModel()->index(i, c).data().toString().trimmed();
        return r;
    }
    // A click on the browse grid's cell in the column of `campo` on the row
    // showing `valor` there.
    static void clicaNaGrade(ui::TDB3DGrid* grade, const QString& campo, const QString& valor) {
        // indexOf takes the first row showing the value; a value not shown fails here before
        // anything is clicked.
        const int linha = colunaDaGrade(grade, campo).indexOf(valor);
        ASSERT_GE(linha, 0) << valor.toStdString();
        const QModelIndex i = grade->gridModel()->index(linha, coluna(grade, campo));
        // Scrolled into view first, so visualRect gives a rectangle that is on screen and the
        // click lands in the cell.
        grade->scrollTo(i);
        clica(grade->viewport(), grade->visualRect(i).center());
    }
    // A click on a cell of a string grid.
    static void clicaNaCelula(QTableWidget* grade, int linha, int col) {
        // Same as clicaNaGrade for the card's string grid, addressed by row and column instead of
        // by value.
        const QModelIndex i = grade->model()->index(linha, col);
        grade->scrollTo(i);
        clica(grade->viewport(), grade->visualRect(i).center());
    }
    // The grid's popup menu (a right click on the grid), its item captioned
    // `legenda` chosen with the arrows and Enter.
    static void ordenaPeloMenu(ui::TDB3DGrid* grade, const QString& legenda) {
        // The menu is opened as a right click at the viewport's centre would open it: the event
        // goes straight to the viewport, and processEvents lets the popup show.
        const QPoint p = grade->viewport()->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, grade->viewport()->mapToGlobal(p));
        QApplication::sendEvent(grade->viewport(), &e);
        QApplication::processEvents();
        // The popup is found as the application's active popup, so a menu that never opened fails
        // here rather than swallowing the arrow keys.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the sort menu did not open";
        QStringList legendas;
        for (QAction* a : menu->actions())
            legendas << a->text();
        // All captions are printed when the wanted one is absent, to show what the menu offered.
        ASSERT_TRUE(legendas.contains(legenda)) << legendas.join("|").toStdString();
        const auto escolhido = [menu] { return menu->activeAction() ? menu->activeAction()->text() : QString(); };
        // Down is pressed at most once more than the number of actions and stops as soon as the
        // wanted item is active, so the loop ends even if the item can never be reached.
        for (int i = 0; i <= menu->actions().size() && escolhido() != legenda; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction() ? menu->activeAction()->text().toStdString() : std::string(),
                  legenda.toStdString());
        // Enter picks the highlighted item; processEvents then lets the sort run before the
        // read-back.
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }

    // `faz` runs inside the next modal dialog the program opens, once it is
    // shown and has the activation, as the window manager gives it.
    static void noDialogo(std::function<void(QDialog*)> faz) {
        // Must be called before the click that opens the dialog: the dialog's exec blocks the
        // test, and the timer keeps firing inside the dialog's own event loop.
        auto* relogio = new QTimer;
        // The attempt counter is shared, because the connected lambda is copied and each copy must
        // see the same count.
        auto tentativas = std::make_shared<int>(0);
        QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, faz, tentativas] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // About five seconds at one tick per 10 ms; after that the timer is stopped and
            // deleted and the test fails instead of waiting forever.
            if (++*tentativas > 500) {
                ADD_FAILURE() << "no dialog opened";
                relogio->deleteLater();
                relogio->stop();
                return;
            }
            // Ticks until a modal dialog is both active and visible; earlier ticks do nothing.
            if (!d || !d->isVisible())
                return;
            // Stopped and deleted before faz runs, so a faz that opens or closes dialogs is not
            // entered a second time.
            relogio->stop();
            relogio->deleteLater();
            // The dialog is activated and the test waits for that, so the keys sent by digita and
            // tecla reach its focus widget.
            d->activateWindow();
            QApplication::setActiveWindow(d);
            QTest::qWaitForWindowActive(d);
            faz(d);
        });
        relogio->start(10);
    }
    // The text of the PDFs written into the reports folder since the last call.
    QString relatorio() {
        QString texto;
        const QDir dir(relatorios);
        // Every PDF in the folder is converted with pdftotext -layout to standard output, so
        // read-backs can search the printed text.
        for (const QString& pdf : dir.entryList({"*.pdf"}, QDir::Files)) {
            QProcess p;
            p.start("/usr/bin/pdftotext", {"-layout", dir.filePath(pdf), "-"});
            // Waits up to 30 seconds; a converter that fails or is absent yields empty text, and
            // the contains checks then fail.
            p.waitForFinished(30000);
            texto += QString::fromUtf8(p.readAllStandardOutput());
            // Each PDF is deleted after reading, so the next call sees only reports written after
            // this one.
            QFile::remove(dir.filePath(pdf));
        }
        return texto;
    }
    // Sets single characters of company 1's configuration string by position and saves it back to
    // TbEmp.
    void configura(std::initializer_list<std::pair<int, QChar>> posicoes) {
        db::Table& emp = TabPadroes->TbEmp;
        // Company 1's record must exist; the edit below works on the located record.
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        // The stored string is decoded, the characters set, and codifica() rebuilds the string
        // that is saved.
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        for (const auto& [p, c] : posicoes)
            cfg.defineCaractere(p, c);
        // The edit must be granted, otherwise setString would change nothing that post could save.
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }
    // Enter until the focus reaches `alvo` (at most `vezes` times).
    static void enterAte(QWidget* alvo, int vezes = 12) {
        // Presses Return while focus is neither the target nor inside it; inside counts because a
        // grid's cell editor is a child of the grid.
        for (int i = 0; i < vezes && QApplication::focusWidget() != alvo && !alvo->isAncestorOf(QApplication::focusWidget()); ++i)
            tecla(Qt::Key_Return);
        // Fails with the name of the widget where focus stopped when `vezes` presses were not
        // enough.
        ASSERT_TRUE(QApplication::focusWidget() == alvo || alvo->isAncestorOf(QApplication::focusWidget()))
            << nomeDoFoco().toStdString();
    }

    // The window of `classe` closed, frame and all (a window that closes
    // itself goes once the event loop has deleted it).
    bool fechada(const char* classe) {
        // Windows that close themselves are deleted through deleteLater; posted deletions are
        // flushed first so filha no longer finds them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return filha(classe) == nullptr;
    }

    QString relatorios;
};

// The entry window: a main entry of 100,00 with two counter-entries, and two
// entries of their own.
TEST_F(OperacoesDosLancamentosTest, JanelaDeLancamentos) {
    // Company 1's configuration is set before the entries are saved and the window opened, so both
    // run under it.
    ASSERT_NO_FATAL_FAILURE(configura({{19, 'N'}, {27, 'N'}, {46, 'N'}, {86, 'N'}, {20, 'S'}}));
    {
        // Main entry debits 1.1.01 with 100,00 and no credit account; its two counter-entries of
        // 60,00 and 40,00 add up to the same 100,00.
        CartaoLancamento c = cartao(QDate(2024, 3, 15), "100,00", "1.1.01", "");
        c.contraPartidas = {contraPartida("60,00"), contraPartida("40,00")};
        // Saved as three rows, numbers 1 to 3, the counter-entries linked to entry 1 and credited
        // to 2.1.01.
        ASSERT_NO_FATAL_FAILURE(lanca(c));
    }
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 3, 20), "250,00", "1.1.01", "2.1.01")));
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 4, 10), "7,50", "2.1.01", "1.1.01")));
    // Baseline journal every later row compares against: entries 1 to 3 as one card, then 4 and 5
    // as plain entries.
    ASSERT_EQ(diario(), (QStringList{"1 15/03/2024 100,00 D=1.1.01 C= V=0 E=0",
                                     "2 15/03/2024 60,00 D= C=2.1.01 V=1 E=0",
                                     "3 15/03/2024 40,00 D= C=2.1.01 V=1 E=0",
                                     "4 20/03/2024 250,00 D=1.1.01 C=2.1.01 V=0 E=0",
                                     "5 10/04/2024 7,50 D=2.1.01 C=1.1.01 V=0 E=0"}));

    // Opened as its menu item opens it; the cast fails if another window class came up.
    auto* lan = qobject_cast<TForLan*>(abre("TForLan"));
    ASSERT_NE(lan, nullptr);
    ui::TDB3DGrid* grade = lan->DBGrid1;
    // The company's entries table, whose current record shows where the window's cursor stands.
    db::Table& tbLan = TabEmpresa->TbLan;
    // Entry numbers in the grid's current order and filter.
    const auto numeros = [&] { return colunaDaGrade(grade, "num_lct"); };
    GradeLancamentos* contra = lan->GradeLan;
    // Cell text of the card's counter-entry grid, addressed through the window's own column map,
    // so the test does not depend on the order of the columns.
    const auto celula = [&](int linha, ColunaGrade c) { return contra->texto(linha, lan->ColunaDe(c)); };

    executa({
        {"Listar",
         [&] { clica(lan->BtListar); },
         [&] {
             // Read from the PDF the Listar button wrote into the reports folder.
             const QString texto = relatorio();
             EXPECT_TRUE(texto.contains("Listagem de Lançamentos")) << texto.toStdString();
             for (const char* valor : {"100,00", "60,00", "40,00", "250,00", "7,50"})
                 EXPECT_TRUE(texto.contains(valor)) << valor << "\n" << texto.toStdString();
             // The button must not be left looking pressed after the report.
             EXPECT_FALSE(lan->BtListar->isDown());
         }},
        {"Localizar",
         [&] {
             // Entry 1 is selected first, so a jump to entry 4 can be told apart from staying put.
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "1"));
             // Registered before the click, because the search dialog is modal and the click does
             // not return until it closes.
             noDialogo([](QDialog* d) {
                 EXPECT_NE(qobject_cast<TForLocaliza*>(d), nullptr);
                 digita("4");
                 tecla(Qt::Key_Return);
             });
             clica(lan->BtLocalizar);
         },
         [&] {
             // The search dialog closed, and both the table's current record and the grid's
             // current row show entry 4.
             EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
             EXPECT_EQ(tbLan.field("num_lct").asInteger(), 4);
             EXPECT_EQ(grade->gridModel()
                           ->index(grade->currentIndex().row(), coluna(grade, "num_lct"))
                           .data()
                           .toString()
                           .trimmed(),
                       "4");
             EXPECT_FALSE(lan->BtLocalizar->isDown());
         }},
        {"ordenar pelo menu",
         [&] { ASSERT_NO_FATAL_FAILURE(ordenaPeloMenu(grade, "Conta débito")); },
         [&] {
             // The sort item sets the table's index to the debit account column.
             EXPECT_EQ(tbLan.indexFieldNames().toUpper(), "CFD_LCT");
             // The counter-entries without a debit account first, then 1.1.01, then 2.1.01.
             const QStringList n = numeros();
             ASSERT_EQ(n.size(), 5);
             EXPECT_EQ(n.mid(2), (QStringList{"1", "4", "5"})) << n.join(" ").toStdString();
         }},
        {"ordenar por Ordenar por:",
         [&] { ASSERT_NO_FATAL_FAILURE(ordenaPeloMenu(grade, "Ordenar por:")); },
         [&] { EXPECT_EQ(numeros(), (QStringList{"1", "2", "3", "4", "5"})); }},
        {"Filtrar",
         [&] {
             noDialogo([](QDialog* d) {
                 auto* f = qobject_cast<TForFilter*>(d);
                 ASSERT_NE(f, nullptr);
                 // The filter dialog must open with focus on the start date, since the typing
                 // below relies on Return moving through its fields.
                 ASSERT_EQ(QApplication::focusWidget(), f->Ed_DataIni) << nomeDoFoco().toStdString();
                 digita("01032024");
                 tecla(Qt::Key_Return);
                 digita("31032024");
                 tecla(Qt::Key_Return);
                 // With 50 in the third field, entry 3 at 40,00 is left out and entry 2 at 60,00
                 // kept; entry 5 falls outside the March dates.
                 digita("50");
                 tecla(Qt::Key_Return);
                 clica(f->Bt_Filtrar);
             });
             clica(lan->BtFiltrar);
         },
         [&] {
             EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
             // 1, 2 and 4 are the March entries kept; the dialog is closed and the button
             // released.
             EXPECT_EQ(numeros(), (QStringList{"1", "2", "4"}));
             EXPECT_FALSE(lan->BtFiltrar->isDown());
         }},
        {"Esc no filtro",
         [&] {
             noDialogo([](QDialog*) {
                 // A new start date is typed and then abandoned with Esc.
                 digita("01042024");
                 tecla(Qt::Key_Escape);
             });
             clica(lan->BtFiltrar);
         },
         [&] {
             EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
             // The filter set in the previous row is unchanged by the Esc.
             EXPECT_EQ(numeros(), (QStringList{"1", "2", "4"}));
         }},
        {"Limpar Filtro",
         [&] {
             // Bt_Retirar removes the filter, bringing back all five entries.
             noDialogo([](QDialog* d) { clica(qobject_cast<TForFilter*>(d)->Bt_Retirar); });
             clica(lan->BtFiltrar);
         },
         [&] { EXPECT_EQ(numeros(), (QStringList{"1", "2", "3", "4", "5"})); }},
        {"Alterar a contra-partida: data, valor e conta na grade, Ok",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "1"));
             // Entry 1 is the main entry, so altering it loads its two counter-entries into the
             // card's grid.
             clica(lan->BtAlterar);
             ASSERT_EQ(lan->Modo, u'a') << mensagens.texts().join("|").toStdString();
             ASSERT_EQ(contra->rowCount(), 2);
             // The grid's first row is entry 2; the edits below count on that order.
             ASSERT_EQ(celula(0, ColunaGrade::Numero).toStdString(), "2");
             // Row 1 (entry 2): 70,00 to 3.1.01.
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 0, lan->ColunaDe(ColunaGrade::Valor)));
             ASSERT_NO_FATAL_FAILURE(digita("70,00"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 0, lan->ColunaDe(ColunaGrade::ContaFiscalCredito)));
             ASSERT_NO_FATAL_FAILURE(digita("311"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 0, lan->ColunaDe(ColunaGrade::HistoricoVariavel)));
             ASSERT_NO_FATAL_FAILURE(digita("AJUSTE"));
             tecla(Qt::Key_Return);
             // Row 2 (entry 3): dated the 16th, 30,00.
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 1, lan->ColunaDe(ColunaGrade::Data)));
             ASSERT_NO_FATAL_FAILURE(digita("16032024"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 1, lan->ColunaDe(ColunaGrade::Valor)));
             ASSERT_NO_FATAL_FAILURE(digita("30,00"));
             tecla(Qt::Key_Return);
             // 70,00 plus 30,00 matches the main entry's 100,00, so Ok saves with no balance
             // question; an extra message would fail executa.
             EXPECT_EQ(lan->Lb_TotalCreditos->text().toStdString(), "100,00");
             clica(lan->BtOk);
         },
         [&] {
             EXPECT_EQ(lan->Modo, u'x') << mensagens.texts().join("|").toStdString();
             // Entry 2 now credits 3.1.01 with 70,00 and entry 3 moved to the 16th with 30,00,
             // both still linked to entry 1.
             EXPECT_EQ(diario(), (QStringList{"1 15/03/2024 100,00 D=1.1.01 C= V=0 E=0",
                                              "2 15/03/2024 70,00 D= C=3.1.01 V=1 E=0",
                                              "3 16/03/2024 30,00 D= C=2.1.01 V=1 E=0",
                                              "4 20/03/2024 250,00 D=1.1.01 C=2.1.01 V=0 E=0",
                                              "5 10/04/2024 7,50 D=2.1.01 C=1.1.01 V=0 E=0"}))
                 << mensagens.texts().join("|").toStdString();
             // The variable history typed in the grid's cell is stored in HVD_LCT of entry 2.
             EXPECT_EQ(daEmpresa("SELECT HVD_LCT FROM TbLct WHERE NUM_LCT = 2").toStdString(), "AJUSTE");
             totaisConferem();
             EXPECT_EQ(daEmpresa("SELECT SUM(ASS_OPR) FROM TbLct").toStdString(), "0");
         }},
        {"Excluir a contra-partida: Ctrl+Del na grade, Page Down",
         [&] {
             // Entry 1 is altered again, this time to drop its second counter-entry, entry 3.
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "1"));
             clica(lan->BtAlterar);
             ASSERT_EQ(lan->Modo, u'a') << mensagens.texts().join("|").toStdString();
             ASSERT_EQ(contra->rowCount(), 2);
             ASSERT_NO_FATAL_FAILURE(clicaNaCelula(contra, 1, lan->ColunaDe(ColunaGrade::Historico)));
             // Ctrl+Del only marks the row, with "*" in the grid's last column; the row is deleted
             // when the card is saved.
             tecla(Qt::Key_Delete, Qt::ControlModifier);
             EXPECT_EQ(contra->texto(1, contra->columnCount() - 1).toStdString(), "*");
             // Page Down from the card's date saves; the entry left unbalanced
             // by the deletion is saved after the balance question.
             clica(lan->Ed_Data);
             // One Yes is queued for the balance question: credits fall to 70,00 against a debit
             // of 100,00.
             mensagens.expect(msg::Answer::Yes);
             tecla(Qt::Key_PageDown);
         },
         [&] {
             // The first message is the credit-total question answered Yes.
             EXPECT_TRUE(mensagens.texts().value(0).startsWith("O valor total informado para lançamento de crédito"))
                 << mensagens.texts().join("|").toStdString();
             EXPECT_EQ(lan->Modo, u'x') << mensagens.texts().join("|").toStdString();
             // Entry 3 is gone and the others keep their numbers; no renumbering follows a
             // deletion.
             EXPECT_EQ(diario(), (QStringList{"1 15/03/2024 100,00 D=1.1.01 C= V=0 E=0",
                                              "2 15/03/2024 70,00 D= C=3.1.01 V=1 E=0",
                                              "4 20/03/2024 250,00 D=1.1.01 C=2.1.01 V=0 E=0",
                                              "5 10/04/2024 7,50 D=2.1.01 C=1.1.01 V=0 E=0"}))
                 << mensagens.texts().join("|").toStdString();
             totaisConferem();
         }},
        {"Alterar e Esc: nada gravado",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "4"));
             clica(lan->BtAlterar);
             ASSERT_EQ(lan->Modo, u'a');
             // The value is selected before typing, so 999,00 replaces the 250,00 instead of
             // adding to it.
             clica(lan->Ed_Valor);
             lan->Ed_Valor->selectAll();
             ASSERT_NO_FATAL_FAILURE(digita("999,00"));
             tecla(Qt::Key_Escape);
         },
         [&] {
             EXPECT_EQ(lan->Modo, u'x');
             // Esc threw the change away: entry 4 still holds 250 in the table.
             EXPECT_EQ(daEmpresa("SELECT VAL_LCT FROM TbLct WHERE NUM_LCT = 4").toStdString(), "250");
             EXPECT_EQ(daEmpresa("SELECT ASS_OPR FROM TbLct WHERE NUM_LCT = 4").toStdString(), "0");
             totaisConferem();
             // Esc while altering only leaves the altering mode; the window stays open.
             EXPECT_FALSE(fechada("TForLan")) << "Esc while altering closed the window";
         }},
        {"Excluir, Não",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "5"));
             // No is queued for the delete confirmation, so the confirmation is the only message
             // and nothing is deleted.
             mensagens.expect(msg::Answer::No);
             clica(lan->BtExcluir);
         },
         [&] {
             // The confirmation text is checked, so the No answered that question and not another.
             EXPECT_EQ(mensagens.lastText().toStdString(), "Deseja realmente excluir o lançamento?");
             EXPECT_EQ(diario().size(), 4);
             EXPECT_EQ(lan->Modo, u'x');
             totaisConferem();
         }},
        {"Excluir, Sim",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lct", "5"));
             mensagens.expect(msg::Answer::Yes);
             clica(lan->BtExcluir);
         },
         [&] {
             // Yes removed entry 5 from the journal and the grid refreshed without it.
             EXPECT_EQ(diario(), (QStringList{"1 15/03/2024 100,00 D=1.1.01 C= V=0 E=0",
                                              "2 15/03/2024 70,00 D= C=3.1.01 V=1 E=0",
                                              "4 20/03/2024 250,00 D=1.1.01 C=2.1.01 V=0 E=0"}));
             EXPECT_EQ(numeros(), (QStringList{"1", "2", "4"}));
             totaisConferem();
         }},
    });
}

// The batch register: a batch typed and saved with Page Down, Esc on a new
// card, a period and a group altered, the search, the sort menu, the
// listing, deletion answered No and Yes.
TEST_F(OperacoesDosLancamentosTest, JanelaDeLotes) {
    // A batch of May 2023 written straight into TbCtl, so the window opens with one batch already
    // listed.
    ASSERT_EQ(1, testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCtl (NUM_LOT, STA_LOT, INI_LOT, FIM_LOT) VALUES ('005/2023', 'A', '2023-05-01', '2023-05-31')"));
    usaPelmora();
    auto* lot = qobject_cast<TForLot*>(abre("TForLot"));
    ASSERT_NE(lot, nullptr);
    ui::TDB3DGrid* grade = lot->DBGrid1;
    // The window's own table; its current record shows where a search left the cursor.
    db::Table& ctl = lot->tabela();
    const auto lotes = [&] { return colunaDaGrade(grade, "num_lot"); };
    // One column of a batch read from the database, the batch number passed as a bound parameter
    // and the column name put into the query text.
    const auto lote = [&](const char* coluna, const char* numero) {
        return daEmpresa(QStringLiteral("SELECT %1 FROM TbCtl WHERE NUM_LOT = :P0").arg(QLatin1String(coluna)),
                         {QString::fromLatin1(numero)});
    };

    executa({
        {"Incluir, Page Down",
         [&] {
             clica(lot->BtIncluir);
             ASSERT_EQ(lot->Modo, u'i');
             // A new card opens on the number field.
             ASSERT_EQ(QApplication::focusWidget(), lot->Ed_Num) << nomeDoFoco().toStdString();
             // Return leaves the number empty; with 2024 typed next, the batch is saved as
             // 001/2024, the number the read-back looks for.
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("2024"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("01032024"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("31032024"));
             // Page Down from the end date saves the card.
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(lote("INI_LOT", "001/2024").toStdString(), "2024-03-01") << mensagens.texts().join("|").toStdString();
             EXPECT_EQ(lote("FIM_LOT", "001/2024").toStdString(), "2024-03-31");
             EXPECT_EQ(lote("STA_LOT", "001/2024").toStdString(), "A");
             // After a Page Down save the window stays in insert mode with a new card.
             EXPECT_EQ(lot->Modo, u'i'); // a new card for the next batch
         }},
        {"Esc numa ficha nova: nada gravado",
         [&] {
             // The new card opened by the previous row starts on the number field again.
             ASSERT_EQ(QApplication::focusWidget(), lot->Ed_Num) << nomeDoFoco().toStdString();
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("2024"));
             tecla(Qt::Key_Escape);
         },
         [&] {
             EXPECT_EQ(lot->Modo, u'x');
             // Still only 005/2023 and 001/2024; the card abandoned with Esc wrote nothing.
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbCtl").toStdString(), "2");
             EXPECT_FALSE(fechada("TForLot")) << "Esc on the card closed the window";
         }},
        {"Alterar data, valor e grupo, Ok",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lot", "005/2023"));
             clica(lot->BtAlterar);
             ASSERT_EQ(lot->Modo, u'a') << mensagens.texts().join("|").toStdString();
             // 005/2023 has its period open to change, unlike 001/2024 in the next row.
             ASSERT_TRUE(lot->Ed_Fim->isEnabled());
             clica(lot->Ed_Fim);
             lot->Ed_Fim->selectAll();
             ASSERT_NO_FATAL_FAILURE(digita("30052023"));
             tecla(Qt::Key_Return);
             // Return after the end date moves focus to the debit limit, where the amount is
             // typed.
             ASSERT_EQ(QApplication::focusWidget(), lot->Ed_Deb) << nomeDoFoco().toStdString();
             // Typed with a thousands dot and a decimal comma; stored as 1500.25.
             ASSERT_NO_FATAL_FAILURE(digita("1.500,25"));
             clica(lot->Ed_GDe);
             // The short code 101 is resolved to account 1.1.01 in GRD_LOT.
             ASSERT_NO_FATAL_FAILURE(digita("101"));
             tecla(Qt::Key_Return);
             clica(lot->BtOk);
         },
         [&] {
             EXPECT_EQ(lot->Modo, u'x') << mensagens.texts().join("|").toStdString();
             EXPECT_EQ(lote("FIM_LOT", "005/2023").toStdString(), "2023-05-30");
             EXPECT_EQ(lote("INI_LOT", "005/2023").toStdString(), "2023-05-01");
             EXPECT_EQ(lote("DEB_LOT", "005/2023").toStdString(), "1500.25");
             EXPECT_EQ(lote("GRD_LOT", "005/2023").toStdString(), "1.1.01");
             EXPECT_EQ(lote("ASS_OPR", "005/2023").toStdString(), "0");
         }},
        {"Alterar um lote com tabela: o valor digitado no campo dado",
         [&] {
             // 001/2024 was saved by the first row of this table.
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lot", "001/2024"));
             clica(lot->BtAlterar);
             ASSERT_EQ(lot->Modo, u'a') << mensagens.texts().join("|").toStdString();
             // The batch has its table: its period stays, the card starts on the debit limit.
             ASSERT_FALSE(lot->Ed_Inicio->isEnabled());
             ASSERT_EQ(QApplication::focusWidget(), lot->Ed_Deb) << nomeDoFoco().toStdString();
             // 250 goes into the debit limit the card starts on; Page Down saves it without moving
             // to another field.
             ASSERT_NO_FATAL_FAILURE(digita("250"));
             tecla(Qt::Key_PageDown);
         },
         [&] {
             EXPECT_EQ(lot->Modo, u'x') << mensagens.texts().join("|").toStdString();
             EXPECT_EQ(lote("DEB_LOT", "001/2024").toStdString(), "250");
             // The period saved in the first row is kept.
             EXPECT_EQ(lote("FIM_LOT", "001/2024").toStdString(), "2024-03-31");
         }},
        {"Localizar",
         [&] {
             // 001/2024 is selected first, so reaching 005/2023 shows the search moved the cursor.
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lot", "001/2024"));
             noDialogo([](QDialog*) {
                 // Typing only "005" is enough to reach the batch 005/2023.
                 digita("005");
                 tecla(Qt::Key_Return);
             });
             clica(lot->BtLocalizar);
         },
         [&] {
             EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
             EXPECT_EQ(ctl.field("num_lot").asString().toStdString(), "005/2023");
         }},
        {"ordenar pelo menu",
         [&] { ASSERT_NO_FATAL_FAILURE(ordenaPeloMenu(grade, "Lote")); },
         [&] {
             EXPECT_EQ(ctl.indexFieldNames().toUpper(), "NUM_LOT");
             // Batch numbers sort as text, so 001/2024 comes before 005/2023.
             EXPECT_EQ(lotes(), (QStringList{"001/2024", "005/2023"}));
         }},
        {"Listar",
         [&] { clica(lot->BtListar); },
         [&] {
             // Exactly one listing is expected from one click on Listar, naming both batches.
             const QStringList textos = listagens();
             ASSERT_EQ(textos.size(), 1) << mensagens.texts().join("|").toStdString();
             EXPECT_TRUE(textos[0].contains("001/2024")) << textos[0].toStdString();
             EXPECT_TRUE(textos[0].contains("005/2023")) << textos[0].toStdString();
         }},
        {"Excluir, Não",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lot", "005/2023"));
             mensagens.expect(msg::Answer::No);
             clica(lot->BtExcluir);
         },
         [&] {
             // No keeps both batches in the grid.
             EXPECT_EQ(lotes(), (QStringList{"001/2024", "005/2023"}));
             EXPECT_EQ(lote("ASS_OPR", "005/2023").toStdString(), "0");
         }},
        {"Excluir, Sim",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(grade, "num_lot", "005/2023"));
             mensagens.expect(msg::Answer::Yes);
             clica(lot->BtExcluir);
         },
         [&] {
             // Yes removes 005/2023, leaving only the batch saved in this test.
             EXPECT_EQ(lotes(), (QStringList{"001/2024"}));
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbCtl").toStdString(), "1");
         }},
    });
}

// A year-end closing over a year with balances on the result accounts: the
// card typed from the keyboard, the closing entries and the totals read
// back, the listing, Esc on a new card, the closing altered, its
// cancellation answered No and Yes.
TEST_F(OperacoesDosLancamentosTest, JanelaDeEncerramento) {
    // Revenue of 5.000,00 credited to 3.1.01 and expense of 3.000,00 debited to 3.1.02 in 2024.
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 5, 10), "5.000,00", "1.1.01", "3.1.01")));
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 6, 10), "3.000,00", "3.1.02", "1.1.01")));
    // A 2025 entry outside the closed year, which the closing must leave alone.
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2025, 1, 10), "9,00", "3.1.02", "1.1.01"))); // the next year
    auto* enc = qobject_cast<TForEnc*>(abre("TForEnc"));
    ASSERT_NE(enc, nullptr);
    // The three entries before any closing; the closing's entries are compared only after these.
    const QStringList antes = diario();
    // The closing's entries, without their numbers, in value order.
    const auto fechamento = [&] {
        QStringList r;
        for (const QString& l : diario().mid(antes.size()))
            r << l.section(' ', 1);
        std::sort(r.begin(), r.end());
        return r;
    };

    executa({
        {"Incluir: o encerramento pelo teclado",
         [&] {
             clica(enc->BtIncluir);
             ASSERT_EQ(enc->Modo, u'i');
             // A new closing card opens on the type box; Return moves to the first date.
             ASSERT_EQ(QApplication::focusWidget(), enc->Cb_Tipo) << nomeDoFoco().toStdString();
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), enc->Ed_Data1) << nomeDoFoco().toStdString();
             // Start and end of the year, then the date the closing entries get.
             ASSERT_NO_FATAL_FAILURE(digita("01012024"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("31122024"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("31122024"));
             tecla(Qt::Key_Return);
             ASSERT_EQ(QApplication::focusWidget(), enc->Ed_ContaLucro) << nomeDoFoco().toStdString();
             // 231 and 232 give the profit and loss accounts, stored as 2.3.01 and 2.3.02.
             ASSERT_NO_FATAL_FAILURE(digita("231"));
             tecla(Qt::Key_Return);
             ASSERT_NO_FATAL_FAILURE(digita("232"));
             tecla(Qt::Key_Return);
             // Return through the fields that follow, up to the group grid, failing if twelve
             // presses do not reach it.
             ASSERT_NO_FATAL_FAILURE(enterAte(enc->GradeGrupos, 12));
             ASSERT_NO_FATAL_FAILURE(digita("3"));
             tecla(Qt::Key_Return); // resolved, a new row
             tecla(Qt::Key_Return); // the empty last row: Ok
         },
         [&] {
             // The closing only adds entries: the first three rows are unchanged.
             EXPECT_EQ(diario().mid(0, 3), antes);
             // Each result account is closed against 2.3.01 on 31/12/2024 and marked E=1: revenue
             // with D=3.1.01, expense with C=3.1.02; the 2025 expense is not closed.
             EXPECT_EQ(fechamento(), (QStringList{"31/12/2024 3.000,00 D=2.3.01 C=3.1.02 V=0 E=1",
                                                  "31/12/2024 5.000,00 D=3.1.01 C=2.3.01 V=0 E=1"}))
                 << mensagens.texts().join("|").toStdString();
             totaisConferem();
             // The closing record keeps group 3 and both accounts.
             EXPECT_EQ(daEmpresa("SELECT GRU_ENC || ' ' || CLA_ENC || ' ' || CPA_ENC FROM TbEnc").toStdString(),
                       "3 2.3.01 2.3.02");
             // After the save by Return on the empty row, the window stays in insert mode.
             EXPECT_EQ(enc->Modo, u'i');
         }},
        {"Esc numa ficha nova: nada gravado",
         [&] {
             // The new card left by the previous row is filled in partly and then abandoned.
             clica(enc->Ed_Data1);
             ASSERT_NO_FATAL_FAILURE(digita("01012025"));
             tecla(Qt::Key_Escape);
         },
         [&] {
             EXPECT_EQ(enc->Modo, u'x');
             // Still one closing and five journal rows; Esc wrote nothing and the window stays
             // open.
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbEnc").toStdString(), "1");
             EXPECT_EQ(diario().size(), 5);
             EXPECT_FALSE(fechada("TForEnc")) << "Esc on the card closed the window";
         }},
        {"Listar",
         [&] { clica(enc->BtListar); },
         [&] {
             const QString texto = relatorio();
             EXPECT_TRUE(texto.contains("Listagem de Encerramentos de Exercícios")) << texto.toStdString();
             // The closing's date appears on the listing.
             EXPECT_TRUE(texto.contains("31/12/2024")) << texto.toStdString();
         }},
        {"Alterar a data dos lançamentos, Ok",
         [&] {
             clica(enc->BtAlterar);
             ASSERT_EQ(enc->Modo, u'a') << mensagens.texts().join("|").toStdString();
             clica(enc->Ed_DataEnc);
             // Selected first so the new date replaces the old one.
             enc->Ed_DataEnc->selectAll();
             ASSERT_NO_FATAL_FAILURE(digita("30122024"));
             tecla(Qt::Key_Return);
             clica(enc->BtOk);
         },
         [&] {
             EXPECT_EQ(enc->Modo, u'x') << mensagens.texts().join("|").toStdString();
             // Altering re-dates the closing's two entries to 30/12/2024 without adding rows.
             EXPECT_EQ(diario().size(), 5);
             EXPECT_EQ(fechamento(), (QStringList{"30/12/2024 3.000,00 D=2.3.01 C=3.1.02 V=0 E=1",
                                                  "30/12/2024 5.000,00 D=3.1.01 C=2.3.01 V=0 E=1"}));
             totaisConferem();
         }},
        {"Excluir, Não",
         [&] {
             mensagens.expect(msg::Answer::No);
             clica(enc->BtExcluir);
         },
         [&] {
             // No keeps the closing and its two entries.
             EXPECT_EQ(diario().size(), 5);
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbEnc").toStdString(), "1");
             totaisConferem();
         }},
        {"Excluir, Sim",
         [&] {
             mensagens.expect(msg::Answer::Yes);
             clica(enc->BtExcluir);
         },
         [&] {
             // Yes removes the closing and both of its entries, leaving the journal as it was
             // before the closing.
             EXPECT_EQ(diario(), antes) << mensagens.texts().join("|").toStdString();
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbEnc").toStdString(), "0");
             totaisConferem();
         }},
    });
}

// The station's table-locking switch: ticked and Ok writes the program's
// INI; unticked and Sair, or Esc, writes nothing.
TEST_F(OperacoesDosLancamentosTest, JanelaDeTravamento) {
    // Reads the locking setting from the program's INI on each call, so each read-back sees what
    // the window wrote.
    const auto ini = [] { return TravamentoConfigurado(ArquivoIniPrograma()); };
    // The switch starts off, so the first row proves that Ok wrote it.
    ASSERT_FALSE(ini());
    TForTrava* trava = nullptr;
    // Each row closes the window, so each one opens it again through the menu.
    const auto abreTrava = [&] {
        trava = qobject_cast<TForTrava*>(abre("TForTrava"));
        ASSERT_NE(trava, nullptr);
    };
    executa({
        {"marcar e Ok",
         [&] {
             ASSERT_NO_FATAL_FAILURE(abreTrava());
             EXPECT_FALSE(trava->Cb_Trava->isChecked());
             // Clicked near the left edge at half height, where a check box draws its indicator,
             // so the click toggles it.
             clica(trava->Cb_Trava, QPoint(8, trava->Cb_Trava->height() / 2));
             EXPECT_TRUE(trava->Cb_Trava->isChecked());
             clica(trava->Bt_Ok);
         },
         [&] {
             EXPECT_TRUE(ini());
             EXPECT_TRUE(fechada("TForTrava"));
         }},
        {"desmarcar e Sair",
         [&] {
             ASSERT_NO_FATAL_FAILURE(abreTrava());
             // On reopening, the box shows the value the previous row saved.
             EXPECT_TRUE(trava->Cb_Trava->isChecked());
             clica(trava->Cb_Trava, QPoint(8, trava->Cb_Trava->height() / 2));
             clica(trava->Bt_Sair);
         },
         [&] {
             // Sair left the INI as it was, ticked, even though the box had been unticked.
             EXPECT_TRUE(ini());
             EXPECT_TRUE(fechada("TForTrava"));
         }},
        {"desmarcar e Esc",
         [&] {
             ASSERT_NO_FATAL_FAILURE(abreTrava());
             clica(trava->Cb_Trava, QPoint(8, trava->Cb_Trava->height() / 2));
             tecla(Qt::Key_Escape);
         },
         [&] {
             // Esc also wrote nothing, and it closes the window.
             EXPECT_TRUE(ini());
             EXPECT_TRUE(fechada("TForTrava"));
         }},
        {"desmarcar e Ok",
         [&] {
             ASSERT_NO_FATAL_FAILURE(abreTrava());
             clica(trava->Cb_Trava, QPoint(8, trava->Cb_Trava->height() / 2));
             clica(trava->Bt_Ok);
         },
         [&] { EXPECT_FALSE(ini()); }},
    });
}

// The copy between companies: company 2 chosen on the grid, the standard
// histories ticked; Copiar answered No copies nothing, Yes copies them.
TEST_F(OperacoesDosLancamentosTest, JanelaDeCopia) {
    db::Table& emp = TabPadroes->TbEmp;
    // Company 2 is added to the companies table with a new company's configuration, as the copy's
    // target.
    ASSERT_TRUE(emp.append());
    emp.field("cod_emp").setInteger(2);
    emp.field("nom_emp").setString("EMPRESA 2");
    emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
    ASSERT_TRUE(emp.post());
    // The folder of company 2's data is created under the system's database folder.
    QDir().mkpath(db::Database::folderPath(sistema()) + "/002");
    // A standard history in the current company, the one the copy is meant to carry over.
    ASSERT_EQ(1, sql("INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (7, 'PAGAMENTO DE FORNECEDOR')"));
    auto* copia = qobject_cast<TForCopia*>(abre("TForCopia"));
    ASSERT_NE(copia, nullptr);
    // "none" while company 2 has no TbHis table, otherwise the number of its histories.
    const auto copiados = [&] {
        return db::Database::instance().exists(empresa(2), "TbHis")
                   ? testsupport::valorSql(empresa(2), "SELECT COUNT(*) FROM TbHis").toString()
                   : QStringLiteral("none");
    };
    executa({
        {"Copiar, Não",
         [&] {
             ASSERT_NO_FATAL_FAILURE(clicaNaGrade(copia->DB3DGrid1, "cod_emp", "2"));
             // The standard-histories box is found by object name and ticked.
             clica(copia->findChild<QCheckBox*>("Cb_Hist"));
             mensagens.expect(msg::Answer::No);
             clica(copia->BtCopiar);
         },
         [&] {
             EXPECT_EQ(mensagens.texts().value(0).toStdString(), "Confirma a cópia dos dados?");
             // After No, company 2 has either no TbHis table or an empty one.
             EXPECT_TRUE(copiados() == "none" || copiados() == "0") << copiados().toStdString();
         }},
        {"Copiar, Sim",
         [&] {
             mensagens.expect(msg::Answer::Yes);
             clica(copia->BtCopiar);
         },
         [&] {
             // The copy brought history 7 into company 2 and left company 1's single history in
             // place.
             EXPECT_EQ(mensagens.lastText().toStdString(), "Cópia concluída!");
             EXPECT_EQ(testsupport::valorSql(empresa(2), "SELECT COD_HIS || ' ' || NOM_HIS FROM TbHis").toString().toStdString(),
                       "7 PAGAMENTO DE FORNECEDOR");
             EXPECT_EQ(testsupport::valorSql(empresa(1), "SELECT COUNT(*) FROM TbHis").toString().toStdString(), "1");
         }},
        {"Sair",
         [&] { clica(copia->BtSair); },
         [&] {
             EXPECT_TRUE(fechada("TForCopia"));
         }},
    });
}

// The interchange file: an export of March answered No writes nothing, Yes
// writes the file; the file imported back brings its entries in, with the
// totals.
TEST_F(OperacoesDosLancamentosTest, JanelaDeExportacaoImportacao) {
    // Two March entries of 12,50 and 30,00, 42,50 in all; the April entry lies outside the period
    // typed.
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 3, 10), "12,50", "1.1.01", "2.1.01")));
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 3, 20), "30,00", "2.1.01", "1.1.01")));
    ASSERT_NO_FATAL_FAILURE(lanca(cartao(QDate(2024, 4, 1), "1,00", "2.1.01", "1.1.01"))); // outside the period
    ASSERT_GE(sql("UPDATE TbPla SET TIP_PLA = NULL"), 1); // a number in the dictionary
    const QString troca = pasta.file("troca");
    QDir().mkpath(troca);
    // The file the export must write into the typed folder and the import reads back.
    const QString arquivo = troca + "/Contab_Vispo.txt";
    auto* ei = qobject_cast<TForExpImp*>(abre("TForExpImp"));
    ASSERT_NE(ei, nullptr);
    // The choice, the period and the folder typed.
    const auto preenche = [&](int tipo) {
        clica(ei->findChild<QRadioButton*>(QStringLiteral("Rg_Tipo_%1").arg(tipo)));
        clica(ei->Ed_Data1);
        ei->Ed_Data1->selectAll();
        ASSERT_NO_FATAL_FAILURE(digita("01032024"));
        clica(ei->Ed_Data2);
        ei->Ed_Data2->selectAll();
        ASSERT_NO_FATAL_FAILURE(digita("31032024"));
        clica(ei->Ed_Local);
        ei->Ed_Local->selectAll();
        ASSERT_NO_FATAL_FAILURE(digita(troca));
    };
    executa({
        {"Exportar, Não",
         [&] {
             // The export's fields are filled only here; the Yes row that follows reuses them.
             ASSERT_NO_FATAL_FAILURE(preenche(0));
             mensagens.expect(msg::Answer::No);
             clica(ei->BtOk);
         },
         [&] {
             // The confirmation is the only message, and no file was written.
             EXPECT_EQ(mensagens.texts(), QStringList{"Confirma a exportação dos dados?"});
             EXPECT_FALSE(QFileInfo::exists(arquivo));
         }},
        {"Exportar, Sim",
         [&] {
             mensagens.expect(msg::Answer::Yes);
             clica(ei->BtOk);
         },
         [&] {
             EXPECT_EQ(mensagens.lastText().toStdString(), "Exportação concluída!");
             QFile f(arquivo);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QString texto = QString::fromLatin1(f.readAll());
             // The value may be written with a comma, a dot or no separator, so all three forms
             // are accepted.
             EXPECT_TRUE(texto.contains("12,50") || texto.contains("12.50") || texto.contains("1250"))
                 << texto.toStdString();
             // The file's lines end in CR LF.
             EXPECT_TRUE(texto.contains("\r\n"));
         }},
        {"Importar, Sim",
         [&] {
             ASSERT_NO_FATAL_FAILURE(preenche(1));
             // Three Yes answers are queued for the questions the import asks.
             for (int i = 0; i < 3; ++i)
                 mensagens.expect(msg::Answer::Yes);
             clica(ei->BtOk);
         },
         [&] {
             EXPECT_EQ(mensagens.lastText().toStdString(), "Importação concluída!")
                 << mensagens.texts().join("|").toStdString();
             // The two March entries come back marked 'TXT' in ORL_LCT, 12,50 plus 30,00 giving
             // 42.5; the April entry was never exported.
             EXPECT_EQ(daEmpresa("SELECT COUNT(*) FROM TbLct WHERE ORL_LCT = 'TXT'").toStdString(), "2");
             EXPECT_EQ(daEmpresa("SELECT SUM(VAL_LCT) FROM TbLct WHERE ORL_LCT = 'TXT'").toStdString(), "42.5");
             totaisConferem();
         }},
        {"Sair",
         [&] { clica(ei->BtSair); },
         [&] { EXPECT_TRUE(fechada("TForExpImp")); }},
    });
}

} // namespace
