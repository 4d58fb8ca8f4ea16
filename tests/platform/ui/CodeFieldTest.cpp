#include "platform/ui/CodeField.h"

#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

using ui::CodeCells;
using ui::CodeEdit;
using ui::FieldExits;

namespace {

// A card with a code field resolved from a small registry ("10" and "20" by
// code or by name), a plain field, a value field and a quiet exit button.
struct Card {
    QWidget w;
    CodeEdit* conta = new CodeEdit;
    QLineEdit* nome = new QLineEdit;
    QLineEdit* valor = new QLineEdit;
    QPushButton* sair = new QPushButton("&Sair");
    FieldExits* exits = new FieldExits(&w);
    bool saindo = false;
    int refusals = 0, resolutions = 0, afters = 0;

    Card() {
        w.setObjectName("ForCartao");
        conta->setObjectName("Ed_Conta");
        auto* l = new QVBoxLayout(&w);
        for (QWidget* x : {static_cast<QWidget*>(conta), static_cast<QWidget*>(nome),
                           static_cast<QWidget*>(valor), static_cast<QWidget*>(sair)})
            l->addWidget(x);
        sair->setFocusPolicy(Qt::NoFocus);
        conta->setResolver([this](CodeEdit& e) {
            ++resolutions;
            const QString t = e.text().trimmed().toUpper();
            if (t == "10" || t == "CAIXA")
                e.setCode("10", "CAIXA");
            else if (t == "20" || t == "BANCO")
                e.setCode("20", "BANCO");
            else if (t.isEmpty())
                e.clearCode();
            else {
                ++refusals; // the window's message
                return false;
            }
            return true;
        });
        exits->watch(conta, [this] {
            ++afters;
            return true;
        });
        exits->setQuiet([this] { return saindo; });
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

TEST(CodeEditTest, AChangedTextDropsTheCode) {
    Card c;
    c.conta->setCode("10", "CAIXA");
    QSignalSpy dropped(c.conta, &CodeEdit::codeDropped);
    c.conta->editAs("10"); // the code shown for editing
    EXPECT_EQ(c.conta->code(), "10");
    EXPECT_FALSE(c.conta->isChanged());
    EXPECT_TRUE(c.conta->leaveField());
    EXPECT_EQ(c.conta->text(), "CAIXA") << "left unchanged: the name again, nothing looked up";
    EXPECT_EQ(c.resolutions, 0);
    c.conta->editAs("10");
    c.conta->setFocus();
    QTest::keyClick(c.conta, Qt::Key_Backspace);
    EXPECT_TRUE(c.conta->code().isEmpty()) << "the code goes with the first key";
    EXPECT_TRUE(c.conta->isChanged());
    EXPECT_EQ(dropped.count(), 1);
    QTest::keyClicks(c.conta, "2");
    EXPECT_EQ(dropped.count(), 1);
    c.conta->setCode("20", "BANCO");
    c.conta->setText("CAIXA"); // text set from outside: the code goes too
    EXPECT_TRUE(c.conta->code().isEmpty());
    EXPECT_EQ(dropped.count(), 2);
}

// A field that shows its code on entry shows it selected however it is
// reached: by a key, by the window's own move, or by a click at a point
// inside its text (the click's press puts the caret where it falls; the
// selection comes back once the click is done). A key typed then replaces
// the code; a second click, inside the entered field, places the caret.
TEST(CodeEditTest, TheCodeShownOnEntryIsSelectedHoweverTheFieldIsReached) {
    const struct Modo {
        const char* como;
        std::function<void(Card&)> entra;
    } modos[] = {
        {"Shift+Tab", [](Card& c) { QTest::keyClick(c.nome, Qt::Key_Backtab); }},
        {"the window's move", [](Card& c) { ui::enterField(c.conta); }},
        {"a click", [](Card& c) { QTest::mouseClick(c.conta, Qt::LeftButton, {}, QPoint(6, c.conta->height() / 2)); }},
    };
    for (const Modo& m : modos) {
        SCOPED_TRACE(m.como);
        Card c;
        c.conta->showCodeOnEntry();
        c.conta->setCode("10", "CAIXA");
        ui::enterField(c.nome);
        m.entra(c);
        ASSERT_TRUE(c.conta->hasFocus());
        EXPECT_EQ(c.conta->selectedText(), "10");
        QTest::keyClicks(c.conta, "2");
        EXPECT_EQ(c.conta->text(), "2");
        ui::enterField(c.nome);
        EXPECT_EQ(c.refusals, 1) << "\"2\" is no code: refused, never \"102\"";
        ASSERT_TRUE(c.conta->hasFocus());
        QTest::keyClick(c.conta, Qt::Key_Backspace);
        QTest::keyClicks(c.conta, "20");
        ui::enterField(c.nome);
        EXPECT_EQ(c.conta->code(), "20");
        EXPECT_EQ(c.conta->text(), "BANCO");

        // Already in the field, a click places the caret.
        QTest::mouseClick(c.conta, Qt::LeftButton, {}, QPoint(6, c.conta->height() / 2));
        ASSERT_TRUE(c.conta->hasFocus());
        EXPECT_EQ(c.conta->selectedText(), "20");
        QTest::mouseClick(c.conta, Qt::LeftButton, {}, QPoint(6, c.conta->height() / 2));
        EXPECT_FALSE(c.conta->hasSelectedText());
    }
    // Entered by a press dragged along the text: the part dragged over stays
    // the selection.
    {
        Card c;
        c.conta->showCodeOnEntry();
        c.conta->setCode("1234567890123", "CAIXA");
        c.nome->setFocus();
        const int y = c.conta->height() / 2;
        QTest::mousePress(c.conta, Qt::LeftButton, {}, QPoint(4, y));
        QTest::mouseMove(c.conta, QPoint(30, y));
        QTest::mouseRelease(c.conta, Qt::LeftButton, {}, QPoint(30, y));
        ASSERT_TRUE(c.conta->hasFocus());
        EXPECT_TRUE(c.conta->hasSelectedText());
        EXPECT_NE(c.conta->selectedText(), "1234567890123");
    }
    // Without the rule a click places the caret, as in any edit.
    Card c;
    c.conta->setCode("10", "CAIXA");
    c.nome->setFocus();
    QTest::mouseClick(c.conta, Qt::LeftButton, {}, QPoint(6, c.conta->height() / 2));
    EXPECT_EQ(c.conta->text(), "CAIXA");
    EXPECT_FALSE(c.conta->hasSelectedText());
}

// The same entering selection for a plain edit whose window rewrites its text
// on entry: the click that entered it leaves it selected.
TEST(CodeEditTest, APlainFieldSelectedOnEntryStaysSelectedAfterTheClick) {
    Card c;
    c.nome->setText("1.01.02 - CAIXA");
    struct Entering : QObject {
        QLineEdit* e;
        explicit Entering(QLineEdit* e) : e(e) { e->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* ev) override {
            if (ev->type() == QEvent::FocusIn) {
                e->setText("1.01.02");
                ui::selectWholeOnEntry(e, static_cast<QFocusEvent*>(ev)->reason());
            }
            return false;
        }
    } entering(c.nome);
    c.valor->setFocus();
    QTest::mouseClick(c.nome, Qt::LeftButton, {}, QPoint(6, c.nome->height() / 2));
    ASSERT_TRUE(c.nome->hasFocus());
    EXPECT_EQ(c.nome->selectedText(), "1.01.02");
    QTest::keyClicks(c.nome, "1.01.05");
    EXPECT_EQ(c.nome->text(), "1.01.05");
}

// Every way of leaving runs the resolver as Enter does: the code held is the
// one of the text shown, or the field refuses and keeps the focus.
TEST(FieldExitsTest, EveryWayOfLeavingResolvesOrRefuses) {
    const QList<QString> ways{"Enter", "focusNext", "focusPrevious", "mouse", "Ok"};
    for (const QString& way : ways) {
        for (const bool valid : {true, false}) {
            SCOPED_TRACE((way + (valid ? " valid" : " refused")).toStdString());
            Card c;
            c.conta->setCode("10", "CAIXA");
            c.conta->setFocus();
            c.conta->selectAll();
            QTest::keyClicks(c.conta, valid ? "banco" : "xyz");
            bool left = true;
            if (way == "Enter") {
                left = c.exits->leave(c.conta);
                if (left)
                    ui::enterField(c.nome);
            } else if (way == "focusNext") {
                QTest::keyClick(c.conta, Qt::Key_Tab);
            } else if (way == "focusPrevious") {
                QTest::keyClick(c.conta, Qt::Key_Backtab);
            } else if (way == "mouse") {
                QTest::mouseClick(c.valor, Qt::LeftButton);
            } else {
                left = c.exits->leaveFocused();
            }
            if (valid) {
                EXPECT_TRUE(left);
                EXPECT_EQ(c.conta->code(), "20");
                EXPECT_EQ(c.conta->text(), "BANCO");
                EXPECT_EQ(c.afters, 1) << "the exit check runs once";
            } else {
                EXPECT_EQ(c.refusals, 1);
                EXPECT_TRUE(c.conta->code().isEmpty()) << "never the old code under the new text";
                if (way != "Ok" && way != "Enter")
                    EXPECT_EQ(QApplication::focusWidget(), c.conta);
                else
                    EXPECT_FALSE(left);
                EXPECT_EQ(c.afters, 0);
            }
        }
    }
}

TEST(FieldExitsTest, UnchangedValueIsNotLookedUpAgainAndQuietExitsCheckNothing) {
    Card c;
    c.conta->setCode("77", "CONTA REMOVIDA"); // loaded: not in the registry any more
    c.conta->setFocus();
    QTest::keyClick(c.conta, Qt::Key_Tab);
    EXPECT_EQ(c.resolutions, 0);
    EXPECT_EQ(c.conta->code(), "77");
    EXPECT_EQ(c.afters, 1) << "exit checks run on every exit";

    ui::enterField(c.conta);
    QTest::keyClicks(c.conta, "x");
    c.saindo = true;
    ui::enterField(c.nome);
    EXPECT_EQ(c.refusals, 0) << "Sair leaves silently";
    EXPECT_EQ(c.afters, 1);
}

namespace {

// Three fields in a row: the middle one refuses "99" with a message; the
// others propose a text when entered blank (as a due date proposes today).
struct Row : QObject {
    QWidget w;
    QLineEdit* antes = new QLineEdit;
    QLineEdit* data = new QLineEdit;
    QLineEdit* depois = new QLineEdit;
    FieldExits* exits = new FieldExits(&w);
    int entradas = 0;

    Row() {
        auto* l = new QVBoxLayout(&w);
        for (QLineEdit* e : {antes, data, depois}) {
            l->addWidget(e);
            e->installEventFilter(this);
        }
        exits->watch(data, [this] {
            if (data->text() != "99")
                return true;
            msg::error("Data inválida");
            return false;
        });
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && o != data) {
            ++entradas;
            if (auto* campo = qobject_cast<QLineEdit*>(o); campo->text().isEmpty())
                campo->setText("PROPOSTO");
        }
        return false;
    }
};

} // namespace

// A field's check runs before the field the focus goes to is entered. A
// refusal leaves that field as it was (its entering rule never ran): one
// message, the focus back on the refused field with its text selected, the
// refused click doing nothing where it landed. Passed, the next field is
// entered once.
TEST(FieldExitsTest, CheckRunsBeforeTheNextFieldIsEntered) {
    msg::ScriptedMessages script;
    const struct Saida {
        const char* nome;
        std::function<void(Row&)> sai;
        QLineEdit* Row::*destino;
    } saidas[] = {
        {"click", [](Row& r) { QTest::mouseClick(r.depois, Qt::LeftButton, {}, QPoint(5, 5)); },
         &Row::depois},
        {"Tab", [](Row& r) { QTest::keyClick(r.data, Qt::Key_Tab); }, &Row::depois},
        {"Up", [](Row& r) { ui::focusPrevious(r.data); }, &Row::antes},
    };
    for (const Saida& s : saidas)
        for (const bool recusa : {true, false}) {
            SCOPED_TRACE(std::string(s.nome) + (recusa ? " refused" : " passed"));
            script.clear();
            Row r;
            r.data->setFocus();
            r.antes->clear(); // entered as the window opened
            r.entradas = 0;
            QTest::keyClicks(r.data, recusa ? "99" : "10");
            s.sai(r);
            QLineEdit* destino = r.*s.destino;
            if (recusa) {
                EXPECT_EQ(script.texts(), QStringList{"Data inválida"});
                EXPECT_EQ(QApplication::focusWidget(), r.data);
                EXPECT_EQ(r.data->selectedText(), "99");
                EXPECT_EQ(destino->text(), "") << "entered though the leaving was refused";
                EXPECT_EQ(r.entradas, 0);
                QTest::keyClicks(QApplication::focusWidget(), "1");
                EXPECT_EQ(r.data->text(), "1") << "a key typed after the box replaces the refused text";
            } else {
                EXPECT_TRUE(script.texts().isEmpty());
                EXPECT_EQ(QApplication::focusWidget(), destino);
                EXPECT_EQ(destino->text(), "PROPOSTO");
                EXPECT_EQ(r.entradas, 1);
            }
        }
}

namespace {

// A grid of two rows; column 0 holds codes ("1" and "2" are known).
struct Grid {
    QWidget w;
    QTableWidget* t = new QTableWidget(2, 2);
    QLineEdit* fora = new QLineEdit;
    FieldExits* exits = new FieldExits(&w);
    CodeCells* cells = nullptr;
    int resolutions = 0, refusals = 0;

    Grid() {
        auto* l = new QVBoxLayout(&w);
        l->addWidget(t);
        l->addWidget(fora);
        t->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                t->setItem(r, col, new QTableWidgetItem);
        cells = new CodeCells(t, [this](const QModelIndex& i) {
            ++resolutions;
            const QString s = i.data().toString().trimmed();
            if (s != "1" && s != "2") {
                ++refusals;
                return false;
            }
            CodeCells::setResolved(t->model(), i, "ITEM " + s, s);
            return true;
        });
        exits->watch(cells);
        CodeCells::setResolved(t->model(), t->model()->index(0, 0), "ITEM 1", "1");
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        t->setFocus();
        t->setCurrentCell(0, 0);
    }
    QString code(int r) const { return t->item(r, 0)->data(ui::CodeRole).toString(); }
};

} // namespace

TEST(CodeCellsTest, CellLeftByArrowMouseOrOkIsResolvedOrRefused) {
    for (const QString way : {"Down", "mouse", "Ok"}) {
        for (const bool valid : {true, false}) {
            SCOPED_TRACE((way + (valid ? " valid" : " refused")).toStdString());
            Grid g;
            QTest::keyClicks(g.t, valid ? "2" : "9"); // the first key starts the edit
            ASSERT_NE(QApplication::focusWidget(), g.t) << "an editor is open";
            if (way == "Down") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            } else if (way == "mouse") {
                QTest::mouseClick(g.fora, Qt::LeftButton);
            } else {
                EXPECT_EQ(g.exits->leaveFocused(), valid);
            }
            QCoreApplication::processEvents();
            if (valid) {
                EXPECT_EQ(g.code(0), "2");
                EXPECT_EQ(g.t->item(0, 0)->text(), "ITEM 2");
            } else {
                EXPECT_TRUE(g.code(0).isEmpty()) << "the typed text never carries the old code";
                EXPECT_EQ(g.t->currentRow(), 0);
                EXPECT_TRUE(g.t->hasFocus());
            }
        }
    }
}

TEST(CodeCellsTest, PassingThroughALoadedRowLooksNothingUp) {
    Grid g;
    CodeCells::setResolved(g.t->model(), g.t->model()->index(1, 0), "ITEM GONE", "55");
    QTest::keyClick(g.t, Qt::Key_Down);
    QTest::keyClick(g.t, Qt::Key_Up);
    QTest::mouseClick(g.fora, Qt::LeftButton);
    EXPECT_EQ(g.resolutions, 0);
    EXPECT_EQ(g.code(1), "55");
    // An edit that leaves the text as it was keeps the code.
    g.t->setFocus();
    g.t->setCurrentCell(1, 0);
    QTest::keyClick(g.t, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(g.code(1), "55");
}

// A refused field of a card held in a sub-window, left by a mouse press and
// release on another page's tab: the press first hands the focus to the
// sub-window's frame (the nearest widget that takes a click), which passes it
// straight back to the field. That round trip is no leaving; the field is
// checked once, whether the page change asks it (the veto) or the field is
// checked as its page goes away (no veto). One message, the field's page
// shown, the focus on it, its text selected.
TEST(FieldExitsTest, APageTabClickedInASubWindowChecksOnce) {
    msg::ScriptedMessages script;
    for (const bool vetoAsks : {true, false}) {
        SCOPED_TRACE(vetoAsks ? "the veto asks" : "no veto");
        script.clear();
        QMdiArea area;
        auto* form = new QWidget;
        auto* pages = new ui::PageControl(form);
        auto* cnpj = new QLineEdit;
        auto* primeira = new QWidget;
        (new QVBoxLayout(primeira))->addWidget(cnpj);
        auto* segunda = new QWidget;
        (new QVBoxLayout(segunda))->addWidget(new QLineEdit);
        pages->addTab(primeira, "Ficha");
        pages->addTab(segunda, "Complemento");
        (new QVBoxLayout(form))->addWidget(pages);
        auto* exits = new FieldExits(form);
        int vezes = 0;
        exits->watch(cnpj, [cnpj, &vezes] {
            if (cnpj->text() == "ok" || ++vezes > 3) // a message asked again and again ends here
                return true;
            msg::information("C.N.P.J. inválido!");
            return false;
        });
        if (vetoAsks)
            pages->setVeto([exits](int, int) { return exits->leaveFocused(); });
        area.addSubWindow(form)->show();
        area.resize(500, 300);
        area.show();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        cnpj->setFocus();
        QTest::keyClicks(cnpj, "123");
        QTabBar* abas = pages->tabBar();
        const QPoint aba = abas->tabRect(1).center();
        QTest::mousePress(abas, Qt::LeftButton, {}, aba);
        QTest::mouseRelease(abas, Qt::LeftButton, {}, aba);
        QCoreApplication::processEvents();
        EXPECT_EQ(script.texts(), QStringList{"C.N.P.J. inválido!"});
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), cnpj);
        EXPECT_EQ(cnpj->selectedText(), "123");
        // Corrected, the same click changes the page.
        script.clear();
        cnpj->setText("ok");
        QTest::mousePress(abas, Qt::LeftButton, {}, aba);
        QTest::mouseRelease(abas, Qt::LeftButton, {}, aba);
        QCoreApplication::processEvents();
        EXPECT_TRUE(script.texts().isEmpty());
        EXPECT_EQ(pages->currentIndex(), 1);
    }
}
