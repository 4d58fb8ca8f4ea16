#include "platform/ui/FieldEntry.h"

#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A card inside a sub-window of a main window with a menu: a date whose
// entering proposes one (as the cards do, from a focus-in filter), a code
// field that shows its code on entering, another field. The card's fields
// are laid out by the kind of card; shown() puts it on the screen.
struct CartaoNaJanela : QObject {
    QMainWindow principal;
    QMdiArea* area = new QMdiArea;
    QWidget* janela = new QWidget;
    QLineEdit* outro = new QLineEdit;
    ui::MaskEdit* data = new ui::MaskEdit;
    ui::CodeEdit* conta = new ui::CodeEdit;
    QMdiSubWindow* sub = nullptr;
    ui::FieldExits* saidas = new ui::FieldExits(janela);
    int propostas = 0;
    int checagens = 0;
    bool checaData = false;

    CartaoNaJanela() {
        janela->setObjectName("ForCartao");
        data->setEditMask("!99/99/9999;1;_");
        data->installEventFilter(this);
        conta->showCodeOnEntry();
        conta->setCode("101", "CAIXA");
        principal.menuBar()->addMenu("&Relatórios")->addAction("Razão");
        principal.setCentralWidget(area);
        // The date's leave check, where a test asks for it: a date not
        // whole is refused in words.
        saidas->watch(data, [this] {
            ++checagens;
            if (!checaData || data->text().trimmed().size() == 10)
                return true;
            msg::error("Data inválida!");
            return false;
        });
    }
    void mostra() {
        sub = area->addSubWindow(janela);
        principal.resize(700, 500);
        principal.show();
        QApplication::setActiveWindow(&principal);
        area->setActiveSubWindow(sub);
        (void)QTest::qWaitForWindowActive(&principal);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == data && e->type() == QEvent::FocusIn && data->isBlank() && ui::isEntering(data)) {
            ++propostas;
            data->propose("01/01/2024");
        }
        return false;
    }
};

// The card on one page, with an Ok button that takes no focus.
struct Cartao : CartaoNaJanela {
    QPushButton* ok = new QPushButton("Ok");

    Cartao() {
        ok->setFocusPolicy(Qt::NoFocus);
        auto* l = new QVBoxLayout(janela);
        for (QWidget* w : {static_cast<QWidget*>(outro), static_cast<QWidget*>(data), static_cast<QWidget*>(conta),
                           static_cast<QWidget*>(ok)})
            l->addWidget(w);
        mostra();
    }
    void entra(QWidget* campo) {
        ui::enterField(outro);
        ui::enterField(campo);
    }
};

// The focus coming back to a field it never left: nothing is proposed or
// shown again, what was typed or erased stays.
TEST(FieldEntryTest, VoltaAoCampoNaoEEntrar) {
    const struct Caso {
        const char* como;
        std::function<void(Cartao&)> volta;
    } casos[] = {
        {"a press on a button that takes no focus",
         [](Cartao& c) {
             QTest::mousePress(c.ok, Qt::LeftButton, {}, c.ok->rect().center());
             QTest::mouseRelease(c.ok, Qt::LeftButton, {}, c.ok->rect().center());
         }},
        {"another program",
         [](Cartao& c) {
             QApplication::setActiveWindow(nullptr);
             QApplication::processEvents();
             QApplication::setActiveWindow(&c.principal);
         }},
        {"a box of its own",
         [](Cartao& c) {
             QWidget caixa;
             caixa.show();
             QApplication::setActiveWindow(&caixa);
             caixa.setFocus();
             QApplication::processEvents();
             caixa.close();
             QApplication::setActiveWindow(&c.principal);
         }},
        {"the frame of its sub-window",
         [](Cartao& c) {
             c.sub->setFocus(Qt::MouseFocusReason);
         }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.como);
        Cartao c;
        c.entra(c.data);
        ASSERT_EQ(c.propostas, 1);
        c.data->selectAll();
        QTest::keyClick(c.data, Qt::Key_Backspace);
        ASSERT_TRUE(c.data->isBlank());
        k.volta(c);
        QApplication::processEvents();
        EXPECT_TRUE(c.data->hasFocus());
        EXPECT_TRUE(c.data->isBlank()) << c.data->text().toStdString();
        EXPECT_EQ(c.propostas, 1);

        c.entra(c.conta);
        ASSERT_EQ(c.conta->text(), "101") << "the code shown on entering";
        c.conta->setCursorPosition(3);
        c.conta->deselect();
        k.volta(c);
        QApplication::processEvents();
        EXPECT_TRUE(c.conta->hasFocus());
        EXPECT_FALSE(c.conta->hasSelectedText()) << "selected again";
        QTest::keyClicks(c.conta, "2");
        EXPECT_EQ(c.conta->text().toStdString(), "1012");
    }
}

// Entering it again from another field runs the entering rule again, as
// does the program moving the operator into it after it took the focus
// away to nowhere; the focus merely given back to it does not.
TEST(FieldEntryTest, EntrarDeOutroCampoPropoeDeNovo) {
    Cartao c;
    c.entra(c.data);
    c.data->clear();
    c.entra(c.data);
    EXPECT_EQ(c.propostas, 2);
    EXPECT_EQ(c.data->text().toStdString(), "01/01/2024");
    c.data->clear();
    c.data->clearFocus();
    c.data->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(c.propostas, 2);
    EXPECT_TRUE(c.data->isBlank());
    c.data->clearFocus();
    ui::enterField(c.data);
    EXPECT_EQ(c.propostas, 3);
}

// Another window of the program over the card: a child window opened over
// it, brought forward, closed, the card minimised and restored, a click on
// another child, a top-level window shown and closed. Whatever Qt does with
// the focus meanwhile (a sub-window losing the active state clears it, a
// minimised one hides its fields), the field the card comes back on keeps
// what was typed or erased: no entering rule runs on it or on a field the
// focus passed through, no leave check, nothing selected.
TEST(FieldEntryTest, OutraJanelaSobreOCartaoNaoEEntrarNemSair) {
    msg::ScriptedMessages script;
    // A child window of the program with a field of its own.
    const auto outraFilha = [](Cartao& c) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        auto* campo = new QLineEdit;
        campo->setObjectName("campoDaOutra");
        l->addWidget(campo);
        QMdiSubWindow* s = c.area->addSubWindow(w);
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
        c.area->setActiveSubWindow(s);
        campo->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        return s;
    };
    const auto volta = [](Cartao& c) {
        c.area->setActiveSubWindow(c.sub);
        QApplication::processEvents();
    };
    const struct Caso {
        const char* como;
        std::function<void(Cartao&)> sobre;
    } casos[] = {
        {"another child opened and the card clicked back",
         [&](Cartao& c) {
             outraFilha(c);
             volta(c);
         }},
        {"another child brought forward and back",
         [&](Cartao& c) {
             QMdiSubWindow* s = outraFilha(c);
             volta(c);
             c.area->setActiveSubWindow(s);
             QApplication::processEvents();
             volta(c);
         }},
        {"another child closed",
         [&](Cartao& c) {
             outraFilha(c)->close();
             QApplication::processEvents();
         }},
        {"the card minimised and restored",
         [&](Cartao& c) {
             c.sub->showMinimized();
             QApplication::processEvents();
             c.sub->showNormal();
             volta(c);
         }},
        {"a click on another child's field",
         [&](Cartao& c) {
             QMdiSubWindow* s = outraFilha(c);
             volta(c);
             auto* campo = s->findChild<QLineEdit*>("campoDaOutra");
             QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(5, 5));
             QApplication::processEvents();
             ASSERT_EQ(c.area->activeSubWindow(), s);
             volta(c);
         }},
        {"the focus cleared by the program while the card is not active",
         [&](Cartao& c) {
             outraFilha(c);
             c.data->clearFocus();
             volta(c);
         }},
        {"a window of its own shown and closed",
         [&](Cartao& c) {
             QWidget janela;
             auto* campo = new QLineEdit(&janela);
             janela.show();
             QApplication::setActiveWindow(&janela);
             campo->setFocus();
             QApplication::processEvents();
             janela.close();
             QApplication::setActiveWindow(&c.principal);
             QApplication::processEvents();
         }},
    };
    for (const Caso& k : casos)
        for (const char* digitado : {"", "2003"}) {
            SCOPED_TRACE(std::string(k.como) + " over \"" + digitado + "\"");
            script.clear();
            Cartao c;
            c.entra(c.data);
            c.checaData = true;
            ASSERT_EQ(c.propostas, 1);
            c.data->selectAll();
            QTest::keyClick(c.data, Qt::Key_Backspace);
            QTest::keyClicks(c.data, digitado);
            const QString antes = c.data->text();
            const int checagens = c.checagens;
            ASSERT_NO_FATAL_FAILURE(k.sobre(c));
            EXPECT_EQ(QApplication::focusWidget(), c.data);
            EXPECT_EQ(c.data->text().toStdString(), antes.toStdString());
            EXPECT_FALSE(c.data->hasSelectedText()) << "selected again";
            EXPECT_EQ(c.propostas, 1) << "entered again";
            EXPECT_EQ(c.checagens, checagens) << "checked as left";
            EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
            if (*digitado) {
                QTest::keyClicks(c.data, "2024");
                EXPECT_EQ(c.data->text().toStdString(), "20/03/2024");
            }
        }
}

// A leave check refused by a click on another field: its box taken and given
// back, the focus back on the field, which was never left: its entering rule
// does not run again, what was typed or erased stays (selected, to be typed
// over). The click passed, the field clicked is entered.
TEST(FieldEntryTest, RecusaPorCliqueVoltaAoCampoSemEntrar) {
    msg::ScriptedMessages script;
    Cartao c;
    c.entra(c.data);
    c.checaData = true;
    for (const char* digitado : {"", "2003"}) {
        SCOPED_TRACE(digitado);
        script.clear();
        c.data->selectAll();
        QTest::keyClick(c.data, Qt::Key_Backspace);
        QTest::keyClicks(c.data, digitado);
        const QString antes = c.data->text();
        QTest::mouseClick(c.outro, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_EQ(script.texts(), QStringList{"Data inválida!"});
        EXPECT_EQ(QApplication::focusWidget(), c.data);
        EXPECT_EQ(c.data->text().toStdString(), antes.toStdString());
        EXPECT_EQ(c.propostas, 1) << "the refused date proposed again";
        EXPECT_EQ(c.data->selectedText().toStdString(), c.data->displayText().toStdString());
    }
    QTest::keyClicks(c.data, "15032024");
    QTest::mouseClick(c.outro, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), c.outro);
    EXPECT_EQ(c.data->text().toStdString(), "15/03/2024");
}

// The card on the first of two pages, bound to the program's keys (Enter
// moves on, Up back, the page keys turn its pages), the main window keeping
// its children on their fields as the program's does; the second page has
// a field of its own.
struct CartaoDePaginas : CartaoNaJanela {
    ui::PageControl* paginas = new ui::PageControl;
    QLineEdit* segunda = new QLineEdit;

    CartaoDePaginas() {
        auto* primeira = new QWidget;
        auto* l1 = new QVBoxLayout(primeira);
        for (QWidget* w : {static_cast<QWidget*>(outro), static_cast<QWidget*>(data), static_cast<QWidget*>(conta)})
            l1->addWidget(w);
        auto* outra = new QWidget;
        (new QVBoxLayout(outra))->addWidget(segunda);
        paginas->addTab(primeira, "Ficha");
        paginas->addTab(outra, "Complemento");
        (new QVBoxLayout(janela))->addWidget(paginas);
        ui::WindowKeys teclas;
        teclas.enterMovesOn = true;
        teclas.upMovesBack = true;
        ui::KeyHook::instance().bindToWindow(janela, teclas.handler());
        ui::keepChildrenOnFields(area);
        mostra();
    }
    void clicaAba(int i) {
        QTabBar* abas = paginas->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
        QApplication::processEvents();
    }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    }
    // Another child window of the program, opened over the card and closed.
    void outraFilhaAbertaEFechada() {
        auto* w = new QLineEdit;
        QMdiSubWindow* s = area->addSubWindow(w);
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
        area->setActiveSubWindow(s);
        w->setFocus();
        QApplication::processEvents();
        s->close();
        QApplication::processEvents();
    }
};

// Qt hands the focus back to a card's field in ways of its own: a page
// turned and turned back (by its tab, by the page keys), the card
// maximised and restored, another window opened and closed over it while it
// is maximised, its sub-window activated by its title. None of them is the
// operator entering the field: it keeps what was typed or erased, selected
// only where it was, nothing is proposed again, and where the page was not
// turned no leave check runs.
TEST(FieldEntryTest, QtDevolveOFocoSemEntrar) {
    msg::ScriptedMessages script;
    const struct Jeito {
        const char* como;
        bool viraPagina;
        std::function<void(CartaoDePaginas&)> sobre;
    } jeitos[] = {
        {"its tab and back by its tab", true,
         [](CartaoDePaginas& c) {
             c.clicaAba(1);
             ASSERT_EQ(c.paginas->currentIndex(), 1);
             c.clicaAba(0);
         }},
        {"Ctrl+PgDn and back by Ctrl+PgUp", true,
         [](CartaoDePaginas& c) {
             c.tecla(Qt::Key_PageDown, Qt::ControlModifier);
             ASSERT_EQ(c.paginas->currentIndex(), 1);
             c.tecla(Qt::Key_PageUp, Qt::ControlModifier);
         }},
        {"its tab and back by Ctrl+PgUp", true,
         [](CartaoDePaginas& c) {
             c.clicaAba(1);
             c.tecla(Qt::Key_PageUp, Qt::ControlModifier);
         }},
        {"Ctrl+PgDn and back by its tab", true,
         [](CartaoDePaginas& c) {
             c.tecla(Qt::Key_PageDown, Qt::ControlModifier);
             c.clicaAba(0);
         }},
        {"the card maximised and restored", false,
         [](CartaoDePaginas& c) {
             c.sub->showMaximized();
             QApplication::processEvents();
             c.sub->showNormal();
             QApplication::processEvents();
         }},
        {"a window opened and closed over the maximised card", false,
         [](CartaoDePaginas& c) {
             c.sub->showMaximized();
             QApplication::processEvents();
             c.outraFilhaAbertaEFechada();
             c.area->setActiveSubWindow(c.sub);
             QApplication::processEvents();
             c.sub->showNormal();
             QApplication::processEvents();
         }},
        {"its title clicked after another child", false,
         [](CartaoDePaginas& c) {
             auto* w = new QLineEdit;
             QMdiSubWindow* s = c.area->addSubWindow(w);
             s->show();
             c.area->setActiveSubWindow(s);
             w->setFocus();
             QApplication::processEvents();
             const QPoint titulo(c.sub->width() / 2,
                                 c.sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, c.sub) / 2);
             QTest::mouseClick(c.sub, Qt::LeftButton, {}, titulo);
             QApplication::processEvents();
             ASSERT_EQ(c.area->activeSubWindow(), c.sub);
         }},
    };
    const struct Deixado {
        const char* como;
        const char* digitado; // after the date's whole text was erased
        bool selecionado;     // then selected whole, as a refusal leaves it
    } deixados[] = {{"erased", "", false}, {"half typed", "2003", false}, {"selected", "2003", true}};
    for (const Jeito& j : jeitos)
        for (const Deixado& d : deixados) {
            SCOPED_TRACE(std::string(j.como) + ", the date " + d.como);
            script.clear();
            CartaoDePaginas c;
            ui::enterField(c.outro);
            ui::enterField(c.data);
            ASSERT_EQ(c.propostas, 1);
            c.data->selectAll();
            QTest::keyClick(c.data, Qt::Key_Backspace);
            QTest::keyClicks(c.data, d.digitado);
            if (d.selecionado)
                c.data->selectAll();
            const QString antes = c.data->displayText();
            const QString selecao = c.data->selectedText();
            const int checagens = c.checagens;
            ASSERT_NO_FATAL_FAILURE(j.sobre(c));
            EXPECT_EQ(c.paginas->currentIndex(), 0);
            EXPECT_EQ(QApplication::focusWidget(), c.data);
            EXPECT_EQ(c.data->displayText().toStdString(), antes.toStdString());
            EXPECT_EQ(c.data->selectedText().toStdString(), selecao.toStdString());
            EXPECT_EQ(c.propostas, 1) << "entered again";
            if (!j.viraPagina)
                EXPECT_EQ(c.checagens, checagens) << "checked as left";
            EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
            if (*d.digitado && !d.selecionado) {
                QTest::keyClicks(c.data, "2024");
                EXPECT_EQ(c.data->text().toStdString(), "20/03/2024");
            }
        }
}

// A page turned by the operator leaves the field first: a half-typed date
// its check refuses keeps the page, one message, the date back selected as
// typed, so a whole date typed next replaces it (was "12/03/1503").
TEST(FieldEntryTest, RecusaAoVirarAPaginaVoltaSelecionada) {
    msg::ScriptedMessages script;
    const struct {
        const char* como;
        std::function<void(CartaoDePaginas&)> vira;
    } jeitos[] = {
        {"its tab", [](CartaoDePaginas& c) { c.clicaAba(1); }},
        {"Ctrl+PgDn", [](CartaoDePaginas& c) { c.tecla(Qt::Key_PageDown, Qt::ControlModifier); }},
    };
    for (const auto& j : jeitos) {
        SCOPED_TRACE(j.como);
        script.clear();
        CartaoDePaginas c;
        c.checaData = true;
        ui::enterField(c.data);
        c.data->selectAll();
        QTest::keyClick(c.data, Qt::Key_Backspace);
        QTest::keyClicks(c.data, "1203");
        j.vira(c);
        EXPECT_EQ(script.texts(), QStringList{"Data inválida!"});
        EXPECT_EQ(c.paginas->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), c.data);
        EXPECT_EQ(c.data->selectedText().toStdString(), c.data->displayText().toStdString());
        QTest::keyClicks(c.data, "15032024");
        EXPECT_EQ(c.data->text().toStdString(), "15/03/2024");
    }
}

// The operator's own moves enter a field, whatever the focus went through:
// Enter, Tab, Shift+Tab, Up and a click from another field, the program
// moving him to a page's first field. The entering rule runs: the date proposed, the code shown
// selected whole, so what is typed replaces it.
TEST(FieldEntryTest, OsMovimentosDoOperadorEntram) {
    // A key pressed in the field before the date (or after it).
    const auto tecla = [](bool antes, Qt::Key k) {
        return [antes, k](CartaoDePaginas& c) {
            ui::enterField(antes ? static_cast<QWidget*>(c.outro) : c.conta);
            c.tecla(k);
        };
    };
    const struct Movimento {
        const char* como;
        bool naData; // else the code field
        std::function<void(CartaoDePaginas&)> entra;
    } movimentos[] = {
        {"Enter", true, tecla(true, Qt::Key_Return)},
        {"Tab", true, tecla(true, Qt::Key_Tab)},
        {"Shift+Tab", true, tecla(false, Qt::Key_Backtab)},
        {"Up", true, tecla(false, Qt::Key_Up)},
        {"a click from another field", false,
         [](CartaoDePaginas& c) {
             ui::enterField(c.outro);
             QTest::mouseClick(c.conta, Qt::LeftButton, {}, QPoint(6, c.conta->height() / 2));
         }},
        {"the program to the page's first field", true,
         [](CartaoDePaginas& c) {
             c.outro->setEnabled(false);
             ui::enterField(c.segunda);
             c.paginas->setCurrentIndex(0);
             ui::focusFirstField(c.paginas->currentWidget());
         }},
    };
    for (const Movimento& m : movimentos) {
        SCOPED_TRACE(m.como);
        CartaoDePaginas c;
        ASSERT_NO_FATAL_FAILURE(m.entra(c));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), m.naData ? static_cast<QWidget*>(c.data) : c.conta);
        if (m.naData) {
            EXPECT_EQ(c.propostas, 1);
            EXPECT_EQ(c.data->selectedText().toStdString(), "01/01/2024");
            QTest::keyClicks(c.data, "15032024");
            EXPECT_EQ(c.data->text().toStdString(), "15/03/2024");
        } else {
            EXPECT_EQ(c.conta->selectedText().toStdString(), "101");
            QTest::keyClicks(c.conta, "102");
            EXPECT_EQ(c.conta->text().toStdString(), "102");
        }
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab are page keys inside a card, as Ctrl+PgDn and
// Ctrl+PgUp: they turn its pages, never switch to another child window of
// the main window's area, and the keys that follow go to the page shown.
TEST(FieldEntryTest, CtrlTabViraAPaginaDoCartao) {
    CartaoDePaginas c;
    auto* w = new QLineEdit;
    QMdiSubWindow* s = c.area->addSubWindow(w);
    s->show();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ui::enterField(c.outro);
    ASSERT_EQ(c.area->activeSubWindow(), c.sub);
    c.tecla(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(c.area->activeSubWindow(), c.sub) << "another child made active";
    EXPECT_EQ(c.paginas->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), c.segunda);
    c.tecla(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.area->activeSubWindow(), c.sub) << "another child made active";
    EXPECT_EQ(c.paginas->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), c.outro);
}

// A coded field a page hands the operator is not entered by the turn: it
// shows what it showed. His first key enters it, and what it showed (code
// and name, or a bare code) is replaced, never joined. A click into it first
// ends the handing: a field showing the name of its held code then shows
// the code, selected, as a click entering it does, and the key replaces
// it; a bare code takes the caret where he clicked, and the key joins it.
TEST(FieldEntryTest, PrimeiraTeclaNoCampoEntregueSubstitui) {
    const struct Caso {
        const char* como;
        const char* codigo;
        const char* nome;
        bool mostraCodigo;
        bool clique;
        const char* aposClique; // the text after the click, selected whole ("": nothing selected)
        const char* digitado;   // the text after "12"
    } casos[] = {
        {"code and name", "101", "CAIXA", true, false, "", "12"},
        {"code and name, clicked first", "101", "CAIXA", true, true, "101", "12"},
        {"a bare code", "0", "0", false, false, "", "12"},
        {"a bare code, clicked first", "0", "0", false, true, "", "012"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.como);
        CartaoDePaginas c;
        auto* entregue = new ui::CodeEdit;
        if (k.mostraCodigo)
            entregue->showCodeOnEntry();
        entregue->setCode(k.codigo, k.nome);
        static_cast<QVBoxLayout*>(c.segunda->parentWidget()->layout())->insertWidget(0, entregue);
        QWidget::setTabOrder(entregue, c.segunda);
        ui::enterField(c.outro);
        c.clicaAba(1);
        ASSERT_EQ(QApplication::focusWidget(), entregue);
        EXPECT_EQ(entregue->text().toStdString(), k.nome) << "entered by the turn";
        EXPECT_TRUE(ui::isHanded(entregue));
        if (k.clique) {
            QTest::mouseClick(entregue, Qt::LeftButton, {}, QPoint(entregue->width() - 4, entregue->height() / 2));
            EXPECT_FALSE(ui::isHanded(entregue)) << "the click ends the handing";
            if (*k.aposClique) {
                EXPECT_EQ(entregue->text().toStdString(), k.aposClique);
                EXPECT_EQ(entregue->selectedText().toStdString(), k.aposClique);
            } else {
                EXPECT_EQ(entregue->text().toStdString(), k.nome);
                EXPECT_FALSE(entregue->hasSelectedText());
            }
        }
        QTest::keyClicks(entregue, "12");
        EXPECT_EQ(entregue->text().toStdString(), k.digitado);
    }
}

// A click into a coded field the operator was handed ends the handing,
// however it was handed (a page turned for a new record, a refusal in
// words, a return from another window to a handed field): the caret stands
// where he clicked, past the text or inside it, nothing is selected, and
// the keys join the text there. Without the click the first key still
// replaces it.
TEST(FieldEntryTest, CliqueNoCampoEntregueJuntaAsTeclas) {
    msg::ScriptedMessages script;
    const struct Jeito {
        const char* como;
        std::function<void(CartaoDePaginas&, ui::CodeEdit*)> entrega;
    } jeitos[] = {
        {"a page turned for a new record",
         [](CartaoDePaginas& c, ui::CodeEdit*) {
             ui::newRecord(c.janela);
             ui::enterField(c.outro);
             c.clicaAba(1);
         }},
        {"a refusal in words",
         [](CartaoDePaginas& c, ui::CodeEdit* f) {
             c.clicaAba(1);
             ui::enterField(c.segunda);
             msg::error("Código inválido!");
             c.saidas->voltaAoCampo(f);
             QApplication::processEvents();
         }},
        {"a page turned, another child and back",
         [](CartaoDePaginas& c, ui::CodeEdit*) {
             ui::enterField(c.outro);
             c.clicaAba(1);
             c.outraFilhaAbertaEFechada();
         }},
    };
    const struct Clique {
        const char* onde;
        int antes; // characters left of the click; -1: past the end; -2: no click
    } cliques[] = {{"past the end", -1}, {"inside the text", 2}, {"no click", -2}};
    for (const Jeito& j : jeitos)
        for (const Clique& k : cliques) {
            SCOPED_TRACE(std::string(j.como) + ", " + k.onde);
            CartaoDePaginas c;
            auto* entregue = new ui::CodeEdit;
            entregue->setCode("1100", "1100");
            static_cast<QVBoxLayout*>(c.segunda->parentWidget()->layout())->insertWidget(0, entregue);
            QWidget::setTabOrder(entregue, c.segunda);
            j.entrega(c, entregue);
            ASSERT_EQ(QApplication::focusWidget(), entregue);
            ASSERT_TRUE(ui::isHanded(entregue));
            const QString texto = entregue->text();
            int cursor = 0;
            if (k.antes != -2) {
                const int x = k.antes < 0
                                  ? entregue->width() - 4
                                  : 4 + QFontMetrics(entregue->font()).horizontalAdvance(texto.left(k.antes));
                QTest::mouseClick(entregue, Qt::LeftButton, {}, QPoint(x, entregue->height() / 2));
                EXPECT_FALSE(ui::isHanded(entregue));
                EXPECT_FALSE(entregue->hasSelectedText());
                cursor = entregue->cursorPosition();
                if (k.antes < 0)
                    EXPECT_EQ(cursor, texto.size());
                else
                    EXPECT_TRUE(cursor > 0 && cursor < texto.size()) << cursor;
            }
            QTest::keyClicks(entregue, "25");
            const QString quer = k.antes == -2 ? QString("25") : texto.left(cursor) + "25" + texto.mid(cursor);
            EXPECT_EQ(entregue->text().toStdString(), quer.toStdString());
        }
}

// A coded field showing the name of the code it holds never takes keys
// into that name, however the operator came back to it: "102" typed (he
// entered the field), the page turned (its check shows "BANCO") and turned
// back, then whatever other return; the first key enters the field, so its
// entering shows the code, selected, and "101" replaces it (never
// "BANCO101"). A click there first shows the code selected too where an
// entering rule shows it (the field's own or its window's); where none
// does, the caret goes where he clicked and the first key still replaces
// the name whole.
TEST(FieldEntryTest, NomeDoCodigoNaoTomaTeclasNaVolta) {
    msg::ScriptedMessages script;
    // The window's own entering rule: the code shown selected, as the
    // entry card's accounts do.
    struct RegraDaJanela : QObject {
        ui::CodeEdit* campo;
        explicit RegraDaJanela(ui::CodeEdit* c) : QObject(c), campo(c) { c->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn && ui::isEntering(campo) && campo->hasCode() && !campo->isChanged()) {
                campo->editAs(campo->code());
                ui::selectWholeOnEntry(campo, static_cast<QFocusEvent*>(e)->reason());
            }
            return false;
        }
    };
    const struct Campo {
        const char* como;
        std::function<void(ui::CodeEdit*)> prepara;
        bool mostraCodigo; // a click shows the code selected
    } campos[] = {
        {"its own rule shows the code", [](ui::CodeEdit* e) { e->showCodeOnEntry(); }, true},
        {"its window's rule shows the code", [](ui::CodeEdit* e) { new RegraDaJanela(e); }, true},
        {"no entering rule", [](ui::CodeEdit*) {}, false},
    };
    const struct Volta {
        const char* como;
        std::function<void(CartaoDePaginas&)> faz;
    } voltas[] = {
        {"its tab and back by its tab",
         [](CartaoDePaginas& c) {
             c.clicaAba(1);
             c.clicaAba(0);
         }},
        {"Ctrl+PgDn and back by Ctrl+PgUp",
         [](CartaoDePaginas& c) {
             c.tecla(Qt::Key_PageDown, Qt::ControlModifier);
             c.tecla(Qt::Key_PageUp, Qt::ControlModifier);
         }},
        {"a page and back, another child and back",
         [](CartaoDePaginas& c) {
             c.tecla(Qt::Key_PageDown, Qt::ControlModifier);
             c.tecla(Qt::Key_PageUp, Qt::ControlModifier);
             c.outraFilhaAbertaEFechada();
         }},
        {"a page and back, the card maximised and restored",
         [](CartaoDePaginas& c) {
             c.clicaAba(1);
             c.clicaAba(0);
             c.sub->showMaximized();
             QApplication::processEvents();
             c.sub->showNormal();
             QApplication::processEvents();
         }},
        {"a page and back, another program and back",
         [](CartaoDePaginas& c) {
             c.clicaAba(1);
             c.tecla(Qt::Key_PageUp, Qt::ControlModifier);
             QApplication::setActiveWindow(nullptr);
             QApplication::processEvents();
             QApplication::setActiveWindow(&c.principal);
             QApplication::processEvents();
         }},
    };
    for (const Campo& k : campos)
        for (const Volta& v : voltas)
            for (const bool clique : {false, true}) {
                SCOPED_TRACE(std::string(k.como) + ", " + v.como + (clique ? ", a click" : ""));
                script.clear();
                CartaoDePaginas c;
                auto* campo = new ui::CodeEdit;
                k.prepara(campo);
                campo->setResolver([](ui::CodeEdit& e) {
                    const QString t = e.text().trimmed();
                    if (t == "101")
                        e.setCode("101", "CAIXA");
                    else if (t == "102")
                        e.setCode("102", "BANCO");
                    else if (t.isEmpty())
                        e.clearCode();
                    else
                        return false;
                    return true;
                });
                c.saidas->watch(campo);
                static_cast<QVBoxLayout*>(c.conta->parentWidget()->layout())->addWidget(campo);
                campo->show();
                ui::enterField(c.outro);
                ui::enterField(campo);
                QTest::keyClicks(campo, "102");
                ASSERT_NO_FATAL_FAILURE(v.faz(c));
                ASSERT_EQ(c.paginas->currentIndex(), 0);
                ASSERT_EQ(QApplication::focusWidget(), campo);
                EXPECT_EQ(campo->text().toStdString(), "BANCO") << "its check ran as the page turned";
                EXPECT_EQ(campo->code().toStdString(), "102");
                EXPECT_FALSE(campo->hasSelectedText()) << "a return selects nothing";
                if (clique) {
                    QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 4, campo->height() / 2));
                    EXPECT_EQ(campo->selectedText().toStdString(), k.mostraCodigo ? "102" : "");
                    EXPECT_EQ(campo->text().toStdString(), k.mostraCodigo ? "102" : "BANCO");
                }
                QTest::keyClicks(campo, "101");
                EXPECT_EQ(campo->text().toStdString(), "101");
                ui::enterField(c.outro);
                EXPECT_EQ(campo->code().toStdString(), "101");
                EXPECT_EQ(campo->text().toStdString(), "CAIXA");
                EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
            }
}

// Pages remember where the operator left them: a field left on a page he
// turns away from comes back as he left it (its text, its caret) when he
// turns back, by its tab or by the page keys; a page he had not been on
// hands him its first field, not entered (nothing proposed), and its first
// key there enters it. A new record makes the pages forget: the page
// shown next hands its first field, never the last record's.
TEST(FieldEntryTest, PaginaViradaEDesviradaVoltaAoCampoDeixado) {
    msg::ScriptedMessages script;
    const struct Jeito {
        const char* como;
        std::function<void(CartaoDePaginas&, int)> vira; // to page i
    } jeitos[] = {
        {"its tab", [](CartaoDePaginas& c, int i) { c.clicaAba(i); }},
        {"the page keys",
         [](CartaoDePaginas& c, int i) {
             c.tecla(i == 1 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
         }},
    };
    for (const Jeito& j : jeitos) {
        SCOPED_TRACE(j.como);
        CartaoDePaginas c;
        auto* terceira = new QLineEdit;
        c.segunda->parentWidget()->layout()->addWidget(terceira);
        terceira->show();
        ui::enterField(c.outro);
        ui::enterField(c.conta);
        ASSERT_EQ(c.conta->selectedText().toStdString(), "101");
        QTest::keyClicks(c.conta, "10");
        c.conta->setCursorPosition(1);
        j.vira(c, 1);
        ASSERT_EQ(c.paginas->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), c.segunda) << "the page's first field";
        EXPECT_TRUE(ui::isHanded(c.segunda));
        ui::enterField(terceira);
        QTest::keyClicks(terceira, "X");
        j.vira(c, 0);
        ASSERT_EQ(c.paginas->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), c.conta);
        EXPECT_EQ(c.conta->text().toStdString(), "10");
        EXPECT_EQ(c.conta->cursorPosition(), 1);
        EXPECT_FALSE(c.conta->hasSelectedText());
        QTest::keyClicks(c.conta, "2");
        EXPECT_EQ(c.conta->text().toStdString(), "120");
        j.vira(c, 1);
        EXPECT_EQ(QApplication::focusWidget(), terceira) << "the field left on the page";
        QTest::keyClicks(terceira, "Y");
        EXPECT_EQ(terceira->text().toStdString(), "XY");
        j.vira(c, 0);
        ui::newRecord(c.janela);
        ui::enterField(c.outro);
        j.vira(c, 1);
        EXPECT_EQ(QApplication::focusWidget(), c.segunda) << "the last record's field";
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
    }
}

// A refusal hands the operator the field refused: his place from then on.
// A press on the shown page's tab, or the card's frame taking the focus,
// brings him back there, never to the field he had been in before the
// refusal, and what he types goes into it.
TEST(FieldEntryTest, RecusaEntregaOCampoRecusado) {
    msg::ScriptedMessages script;
    CartaoDePaginas c;
    ui::enterField(c.data);
    ui::enterField(c.outro);
    QTest::keyClicks(c.outro, "DESCRICAO");
    // A save refusing the date, its box over the card.
    msg::information("Informe a Data");
    c.saidas->voltaAoCampo(c.data);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.data);
    EXPECT_TRUE(ui::isHanded(c.data));
    for (const char* como : {"the shown tab", "the frame"}) {
        SCOPED_TRACE(como);
        if (std::string(como) == "the frame")
            c.sub->setFocus(Qt::MouseFocusReason);
        else
            c.clicaAba(0);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.data);
    }
    QTest::keyClicks(QApplication::focusWidget(), "15032024");
    EXPECT_EQ(c.data->text().toStdString(), "15/03/2024");
    EXPECT_EQ(c.outro->text().toStdString(), "DESCRICAO");
}

// A cell being edited is a place: whatever takes the keys from its window
// (another child over it, another program, a box, the card minimised), the
// return finds the same cell's editor open with what was typed, its caret
// where it was, nothing committed or selected; the next keys go on there.
TEST(FieldEntryTest, CelulaEmEdicaoVoltaAberta) {
    msg::ScriptedMessages script;
    const struct Volta {
        const char* como;
        std::function<void(Cartao&)> sai;
    } voltas[] = {
        {"another child and back",
         [](Cartao& c) {
             auto* w = new QLineEdit;
             QMdiSubWindow* s = c.area->addSubWindow(w);
             s->setAttribute(Qt::WA_DeleteOnClose);
             s->show();
             c.area->setActiveSubWindow(s);
             w->setFocus();
             QApplication::processEvents();
             c.area->setActiveSubWindow(c.sub);
             QApplication::processEvents();
             s->close();
             QApplication::processEvents();
         }},
        {"another program",
         [](Cartao& c) {
             QApplication::setActiveWindow(nullptr);
             QApplication::processEvents();
             QApplication::setActiveWindow(&c.principal);
             QApplication::processEvents();
         }},
        {"a box", [](Cartao&) { msg::information("Aviso"); }},
        {"the card minimised and restored",
         [](Cartao& c) {
             c.sub->showMinimized();
             QApplication::processEvents();
             c.sub->showNormal();
             c.area->setActiveSubWindow(c.sub);
             QApplication::processEvents();
         }},
    };
    for (const Volta& v : voltas) {
        SCOPED_TRACE(v.como);
        script.clear();
        Cartao c;
        auto* grade = new QTableWidget(2, 2);
        grade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        c.janela->layout()->addWidget(grade);
        grade->show();
        ui::enterField(grade);
        grade->setCurrentCell(0, 1);
        QTest::keyClick(grade, Qt::Key_5); // opens the cell's editor
        QWidget* editor = grade->indexWidget(grade->currentIndex());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_0);
        ASSERT_NO_FATAL_FAILURE(v.sai(c));
        EXPECT_EQ(grade->indexWidget(grade->currentIndex()), editor) << "the editor closed";
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(grade->item(0, 1), nullptr) << "committed on the way out";
        auto* linha = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(linha, nullptr);
        EXPECT_FALSE(linha->hasSelectedText());
        QTest::keyClicks(QApplication::focusWidget(), ",25");
        EXPECT_EQ(linha->text().toStdString(), "50,25");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits once the key is handled
        ASSERT_NE(grade->item(0, 1), nullptr);
        EXPECT_EQ(grade->item(0, 1)->text().toStdString(), "50,25");
    }
}

// Alt and a letter that no menu and no button takes does nothing: nothing
// typed into the field, whatever its filter; a button's letter presses it.
TEST(FieldEntryTest, AltComLetraQueNinguemTomaNaoDigita) {
    Cartao c;
    int pressoes = 0;
    auto* gravar = new QPushButton("&Gravar");
    gravar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(gravar, &QPushButton::clicked, [&pressoes] { ++pressoes; });
    c.janela->layout()->addWidget(gravar);
    gravar->show();
    ui::enterField(c.outro);
    QTest::keyClicks(c.outro, "12");
    for (Qt::Key k : {Qt::Key_W, Qt::Key_Q, Qt::Key_E, Qt::Key_5})
        QTest::keyClick(c.outro, k, Qt::AltModifier);
    QTest::keyClick(c.outro, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.outro->text().toStdString(), "12");
    QTest::keyClick(c.outro, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(pressoes, 1);
    EXPECT_EQ(c.outro->text().toStdString(), "12");
}

// A card out of sight takes no keys into its fields, however it was made
// the active child (all children minimised, its bar clicked); once restored
// the keys reach its field again.
TEST(FieldEntryTest, JanelaForaDaVistaNaoRecebeTeclas) {
    Cartao c;
    ui::enterField(c.outro);
    QTest::keyClicks(c.outro, "1.2");
    auto* w = new QLineEdit;
    QMdiSubWindow* s = c.area->addSubWindow(w);
    s->show();
    c.area->setActiveSubWindow(s);
    QApplication::processEvents();
    s->showMinimized();
    c.sub->showMinimized();
    QApplication::processEvents();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ASSERT_TRUE(c.sub->isMinimized());
    QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : c.sub;
    QTest::keyClicks(foco, "10/0");
    EXPECT_EQ(c.outro->text().toStdString(), "1.2");
    c.sub->showNormal();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.outro);
    QTest::keyClicks(c.outro, "3");
    EXPECT_EQ(c.outro->text().toStdString(), "1.23");
}

// A card out of sight takes no key of its own either: minimised, made the
// active child again (the focus rests on its frame), its Page Down, Enter and
// Ok's letter save nothing and its fields take nothing; Esc still closes it.
// Restored, Page Down saves from the field the operator left.
TEST(FieldEntryTest, JanelaForaDaVistaNaoTomaTeclasDaJanela) {
    Cartao c;
    c.principal.setObjectName("ForPri"); // the program's windows have names: Esc is theirs
    int gravacoes = 0;
    c.ok->setText("&Ok");
    QObject::connect(c.ok, &QPushButton::clicked, [&gravacoes] { ++gravacoes; });
    int saidas = 0;
    auto* sair = new QPushButton("&Sair", c.janela);
    QObject::connect(sair, &QPushButton::clicked, [&saidas] { ++saidas; });
    ui::WindowKeys teclas;
    teclas.exitButton = sair;
    teclas.enterMovesOn = true;
    teclas.save = [&gravacoes] { ++gravacoes; };
    ui::KeyHook::instance().bindToWindow(c.janela, teclas.handler());
    c.area->setActiveSubWindow(nullptr);
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ui::enterField(c.outro);
    QTest::keyClicks(c.outro, "1.2");
    c.sub->showMinimized();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ASSERT_TRUE(c.sub->isMinimized());
    for (const auto& [tecla, mods] : {std::pair{Qt::Key_PageDown, Qt::NoModifier},
                                      std::pair{Qt::Key_Return, Qt::NoModifier},
                                      std::pair{Qt::Key_O, Qt::AltModifier}}) {
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, tecla, mods);
        QApplication::processEvents();
    }
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(c.outro->text().toStdString(), "1.2");
    c.sub->showNormal();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.outro);
    QTest::keyClick(c.outro, Qt::Key_PageDown);
    EXPECT_EQ(gravacoes, 1);
    c.sub->showMinimized();
    c.area->setActiveSubWindow(c.sub);
    QApplication::processEvents();
    QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(foco, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(saidas, 1) << "Esc still presses the card's Sair out of sight";
    EXPECT_EQ(gravacoes, 1);
}

// A top-level window (a dialog) comes back on the field the operator is
// in, whatever control Qt was told to give the focus to while it was away.
TEST(FieldEntryTest, JanelaDeTopoVoltaAoCampoDoOperador) {
    QWidget dialogo;
    dialogo.setObjectName("ForDialogo");
    auto* l = new QVBoxLayout(&dialogo);
    auto* primeiro = new QLineEdit;
    auto* segundo = new QLineEdit;
    l->addWidget(primeiro);
    l->addWidget(segundo);
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    ui::enterField(segundo);
    QTest::keyClicks(segundo, "ABC");
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    primeiro->setFocus(Qt::OtherFocusReason); // Qt's own, while away
    QApplication::setActiveWindow(&dialogo);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), segundo);
    QTest::keyClicks(QApplication::focusWidget(), "D");
    EXPECT_EQ(segundo->text().toStdString(), "ABCD");
    EXPECT_TRUE(primeiro->text().isEmpty());
}

// A program without windows that links this library runs clean: the field
// watcher is for windowed programs only and treats no application object as
// one (the sanitizer build reports any such cast and fails the program).
// The program moves the operator while his window is away (a box over it,
// another program): the field he was moved to is where he is, and it is
// entered as the window comes back, its entering rule running then; the
// field he left is no longer his place.
TEST(FieldEntryTest, MovimentoComAJanelaAusenteEntraNaVolta) {
    Cartao c;
    c.entra(c.outro);
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    ui::enterField(c.data);
    EXPECT_EQ(ui::operatorField(c.sub), c.data);
    EXPECT_EQ(c.propostas, 0);
    QApplication::setActiveWindow(&c.principal);
    QApplication::processEvents();
    EXPECT_TRUE(c.data->hasFocus());
    EXPECT_EQ(c.propostas, 1) << "entered as the window came back";
    EXPECT_EQ(c.data->text().toStdString(), "01/01/2024");
}

TEST(FieldEntryTest, ProgramaSemJanelasNaoTemVigia) {
    QProcess p;
    p.start(testsupport::testBinDir() + "/console_station", {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardError().contains("runtime error"));
}

} // namespace
