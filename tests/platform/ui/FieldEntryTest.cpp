#include "platform/ui/FieldEntry.h"

#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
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
// Enter, Tab, Shift+Tab, Up and a click from another field, a click into the
// field a page's tab handed the focus to, the program moving him to a page's
// first field. The entering rule runs: the date proposed, the code shown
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
        {"a click into the field its page's tab handed the focus to", false,
         [](CartaoDePaginas& c) {
             ui::enterField(c.conta);
             c.conta->deselect();
             c.conta->setCursorPosition(1);
             c.clicaAba(1);
             c.clicaAba(0);
             ASSERT_EQ(QApplication::focusWidget(), c.conta);
             ASSERT_FALSE(c.conta->hasSelectedText()) << "the tab entered it";
             c.conta->leaveField(); // shown as Qt hands it back: the name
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
