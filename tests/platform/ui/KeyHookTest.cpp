#include "platform/ui/KeyHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using ui::KeyHook;
using ui::WindowKeys;

namespace {

// A window with the usual card: three edits, a memo, a list, an exit button.
struct Window {
    QWidget w;
    QLineEdit* e1 = new QLineEdit;
    QLineEdit* e2 = new QLineEdit;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QComboBox* combo = new QComboBox;
    QLineEdit* e3 = new QLineEdit;
    QPushButton* sair = new QPushButton("&Sair");
    int exits = 0, saves = 0, f4 = 0;
    QList<int> fieldKeysSeen;

    Window() {
        w.setObjectName("ForTeste");
        e1->setObjectName("Ed_Codigo");
        e2->setObjectName("Ed_Nome");
        memo->setObjectName("Mem_Obs");
        combo->setObjectName("Cb_Tipo");
        e3->setObjectName("Ed_Fim");
        sair->setObjectName("BtSair");
        combo->addItems({"A", "B"});
        auto* l = new QVBoxLayout(&w);
        for (QWidget* x :
             {static_cast<QWidget*>(e1), static_cast<QWidget*>(e2), static_cast<QWidget*>(memo),
              static_cast<QWidget*>(combo), static_cast<QWidget*>(e3), static_cast<QWidget*>(sair)})
            l->addWidget(x);
        QObject::connect(sair, &QPushButton::clicked, [this] { ++exits; });
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    WindowKeys keys() {
        WindowKeys k;
        k.exitButton = sair;
        k.enterMovesOn = true;
        k.upMovesBack = true;
        k.save = [this] { ++saves; };
        k.keys[Qt::Key_F4] = [this] { ++f4; };
        k.fieldKeys = [this](QKeyEvent* e, QWidget* r) {
            if (r == e3)
                fieldKeysSeen << e->key();
            return false;
        };
        return k;
    }

    QWidget* byName(const QString& name) { return name.isEmpty() ? nullptr : w.findChild<QWidget*>(name); }
};

void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

class KeyHookTest : public ::testing::Test {
protected:
    void TearDown() override {
        KeyHook::instance().restore();
        KeyHook::instance().clearHandler();
        KeyHook::instance().clearFallback();
    }
};

TEST_F(KeyHookTest, WindowKeyRouting) {
    struct Case {
        const char* start;
        Qt::Key key;
        const char* focusAfter;
        int saves, exits, f4;
    } cases[] = {
        {"Ed_Codigo", Qt::Key_Tab, "Ed_Nome", 0, 0, 0},    // Tab acts as Enter
        {"Ed_Codigo", Qt::Key_Return, "Ed_Nome", 0, 0, 0}, // Enter moves on
        {"Ed_Nome", Qt::Key_Up, "Ed_Codigo", 0, 0, 0},     // Up goes back
        {"Ed_Codigo", Qt::Key_Up, "Ed_Codigo", 0, 0, 0},   // the first field keeps it: no wrap round
        {"Ed_Nome", Qt::Key_PageDown, "Ed_Nome", 1, 0, 0}, // Page Down saves
        {"Ed_Nome", Qt::Key_Escape, "Ed_Nome", 0, 1, 0},   // Esc presses Sair
        {"Ed_Codigo", Qt::Key_F4, "Ed_Codigo", 0, 0, 1},   // function keys run their action
        {"Mem_Obs", Qt::Key_Return, "Mem_Obs", 0, 0, 0},   // Enter is a new line in a memo
        {"Mem_Obs", Qt::Key_Up, "Ed_Nome", 0, 0, 0},       // memo on its first line: back
        {"Cb_Tipo", Qt::Key_Up, "Mem_Obs", 0, 0, 0},       // list on its first item: back
        {"Cb_Tipo", Qt::Key_Return, "Ed_Fim", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Window win;
        KeyHook::instance().setHandler(win.keys().handler(), &win.w);
        win.byName(c.start)->setFocus();
        press(c.key);
        const std::string where = std::string(c.start) + " key " + std::to_string(c.key);
        EXPECT_EQ(QApplication::focusWidget(), win.byName(c.focusAfter)) << where;
        EXPECT_EQ(win.saves, c.saves) << where;
        EXPECT_EQ(win.exits, c.exits) << where;
        EXPECT_EQ(win.f4, c.f4) << where;
    }
}

// Up walks back through the fields of the card it is on and stops at the
// first enabled one: never onto the page's tabs, the scroll frame around the
// window, a button, a disabled field or a field of another page.
TEST_F(KeyHookTest, UpStaysOnTheCard) {
    QScrollArea frame;
    frame.setObjectName("ForRolagem");
    auto* form = new QWidget;
    form->setObjectName("ForPaginas");
    auto* before = new QLineEdit(form);
    before->setObjectName("Ed_Antes");
    auto* pages = new QTabWidget(form);
    auto* list = new QWidget;
    auto* listField = new QLineEdit(list);
    listField->setObjectName("Ed_Lista");
    auto* card = new QWidget;
    auto* button = new QPushButton("...", card);
    button->setObjectName("BtEscolhe");
    auto* code = new QLineEdit(card);
    code->setObjectName("Ed_Codigo");
    auto* name = new QLineEdit(card);
    name->setObjectName("Ed_Nome");
    auto* check = new QCheckBox("Ativo", card);
    check->setObjectName("Cb_Ativo");
    auto* lc = new QVBoxLayout(card);
    for (QWidget* x : {static_cast<QWidget*>(button), static_cast<QWidget*>(code), static_cast<QWidget*>(name),
                       static_cast<QWidget*>(check)})
        lc->addWidget(x);
    pages->addTab(list, "Tabela");
    pages->addTab(card, "Ficha");
    auto* lf = new QVBoxLayout(form);
    lf->addWidget(before);
    lf->addWidget(pages);
    frame.setWidget(form);
    frame.setWidgetResizable(true);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    pages->setCurrentWidget(card);
    WindowKeys keys;
    keys.upMovesBack = true;
    KeyHook::instance().setHandler(keys.handler(), form);

    struct Case {
        QWidget* start;
        bool codeEnabled;
        QWidget* focusAfter;
    } cases[] = {
        {check, true, name},  // back to the previous field
        {name, true, code},   //
        {code, true, code},   // the card's first field: the focus stays
        {name, false, name},  // past a disabled code: stays
        {check, false, name}, //
    };
    for (const Case& c : cases) {
        code->setEnabled(c.codeEnabled);
        c.start->setFocus();
        press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter)
            << c.start->objectName().toStdString() << " code enabled " << c.codeEnabled << ": "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
}

TEST_F(KeyHookTest, MemoAndListKeepTheirOwnUpArrow) {
    Window win;
    KeyHook::instance().setHandler(win.keys().handler(), &win.w);
    win.memo->setPlainText("one\ntwo");
    win.memo->moveCursor(QTextCursor::End);
    win.memo->setFocus();
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), win.memo);
    EXPECT_EQ(win.memo->textCursor().blockNumber(), 0);

    win.combo->setCurrentIndex(1);
    win.combo->setFocus();
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), win.combo);
    EXPECT_EQ(win.combo->currentIndex(), 0);
}

TEST_F(KeyHookTest, FieldRulesSeeTabAsEnter) {
    Window win;
    KeyHook::instance().setHandler(win.keys().handler(), &win.w);
    win.e3->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(win.fieldKeysSeen, QList<int>{Qt::Key_Return});
}

// A nameless dialog over a bound window (a message box, a library's picker)
// keeps its own keys: Esc cancels it and Enter presses its default button,
// never the window's exit or Enter-moves-on.
TEST_F(KeyHookTest, KeysInANamelessDialogAreTheDialogs) {
    struct Caso {
        Qt::Key tecla;
        QDialog::DialogCode resultado;
    };
    for (const Caso& c : {Caso{Qt::Key_Escape, QDialog::Rejected}, Caso{Qt::Key_Return, QDialog::Accepted},
                          Caso{Qt::Key_F4, QDialog::Rejected}}) {
        SCOPED_TRACE(c.tecla);
        Window win;
        KeyHook::instance().setHandler(win.keys().handler(), &win.w);
        QDialog box(&win.w); // a message box has no name
        auto* inBox = new QLineEdit(&box);
        auto* ok = new QPushButton("OK", &box);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        auto* l = new QVBoxLayout(&box);
        l->addWidget(inBox);
        l->addWidget(ok);
        box.show();
        QApplication::setActiveWindow(&box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        inBox->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), inBox);
        press(c.tecla);
        EXPECT_EQ(win.exits, 0);
        EXPECT_EQ(win.f4, 0);
        if (c.tecla == Qt::Key_F4) {
            EXPECT_TRUE(box.isVisible());
        } else {
            EXPECT_FALSE(box.isVisible()); // the dialog's own key closed it
            EXPECT_EQ(box.result(), c.resultado);
        }
    }
}

TEST_F(KeyHookTest, FallbackSuspendRestoreAndSavedHandler) {
    Window win;
    int mainEsc = 0;
    KeyHook& hook = KeyHook::instance();
    hook.setFallback([&](QKeyEvent* e, QWidget*) {
        if (e->key() == Qt::Key_Escape)
            ++mainEsc;
        return false;
    });
    win.e1->setFocus();

    press(Qt::Key_Escape); // no window handler: the main window's
    EXPECT_EQ(mainEsc, 1);

    hook.setHandler(win.keys().handler(), &win.w);
    press(Qt::Key_Escape);
    EXPECT_EQ(win.exits, 1);
    EXPECT_EQ(mainEsc, 1);

    // A locate dialog keeps the caller's handler and puts it back on close.
    const ui::KeyHandlerSlot saved = hook.handlerSlot();
    int dialogEsc = 0;
    hook.setHandler([&](QKeyEvent* e, QWidget*) { return e->key() == Qt::Key_Escape && ++dialogEsc; });
    press(Qt::Key_Escape);
    EXPECT_EQ(dialogEsc, 1);
    hook.setHandlerSlot(saved);
    press(Qt::Key_Escape);
    EXPECT_EQ(win.exits, 2);

    // A run-time library call: no handler at all, then the window's again.
    hook.suspend();
    EXPECT_FALSE(hook.current().isSet());
    press(Qt::Key_Escape);
    press(Qt::Key_Tab); // Qt's own Tab: the next field, not an Enter
    EXPECT_EQ(win.exits, 2);
    EXPECT_EQ(mainEsc, 1);
    hook.suspend(); // twice: the first one's saved handler is kept
    hook.restore();
    win.e1->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(win.exits, 3);

    // Removed on close: the main window's handler again.
    hook.clearHandler();
    press(Qt::Key_Escape);
    EXPECT_EQ(mainEsc, 2);
}

TEST_F(KeyHookTest, ActivationHandlerIsSuspendedToo) {
    Window a;
    int calls = 0;
    KeyHook::instance().setActivationHandler([&](QWidget*) { ++calls; });
    Window b;
    b.e1->setFocus();
    const int afterB = calls;
    EXPECT_GT(afterB, 0);
    KeyHook::instance().suspend();
    a.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a.w));
    a.e1->setFocus();
    EXPECT_EQ(calls, afterB);
    KeyHook::instance().restore();
    KeyHook::instance().clearActivationHandler();
}

TEST_F(KeyHookTest, HandlerOfADestroyedWindowIsIgnored) {
    int mainEsc = 0;
    KeyHook::instance().setFallback(
        [&](QKeyEvent* e, QWidget*) { return e->key() == Qt::Key_Escape && ++mainEsc; });
    {
        auto* gone = new QWidget;
        KeyHook::instance().setHandler([](QKeyEvent*, QWidget*) { return true; }, gone);
        delete gone;
    }
    Window win;
    win.e1->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(mainEsc, 1);
}

TEST_F(KeyHookTest, BoundWindowInstallsOnActivationAndRemovesOnClose) {
    Window win;
    KeyHook::instance().bindToWindow(&win.w, win.keys().handler());
    Window other; // activating another window does not remove it
    win.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win.w));
    win.e1->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(win.exits, 1);
    win.w.close();
    EXPECT_FALSE(KeyHook::instance().handlerSlot().isSet());
}

} // namespace

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TEST_F(KeyHookTest, AKeyIgnoredByTheFieldReachesTheHandlerOnce) {
    Window win;
    int seen = 0;
    KeyHook::instance().setHandler([&](QKeyEvent* e, QWidget*) {
        if (e->key() == Qt::Key_F9)
            ++seen;
        return false;
    });
    win.e1->setFocus();
    press(Qt::Key_F9); // the edit ignores it and it travels up to the window
    EXPECT_EQ(seen, 1);
}

// A new key at the address of the last one (both built on the stack) that
// reaches a widget around the previous receiver is not that key travelling
// up: a grid whose cell editor took the last Enter still sees the next one.
TEST_F(KeyHookTest, ANewKeyAtTheOldAddressIsNotTakenForAPropagation) {
    Window win;
    int seen = 0;
    KeyHook::instance().setHandler([&](QKeyEvent* e, QWidget*) {
        if (e->key() == Qt::Key_F9)
            ++seen;
        return true;
    });
    win.e1->setFocus();
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QCoreApplication::sendEvent(win.e1, &tecla);
    win.w.setFocusPolicy(Qt::StrongFocus);
    win.w.setFocus();
    QCoreApplication::sendEvent(&win.w, &tecla); // the same object: the same address
    EXPECT_EQ(seen, 2);
}

TEST_F(KeyHookTest, MdiChildrenInstallTheirHandlersOnActivation) {
    QMdiArea area;
    area.setObjectName("ForPri");
    QString last;
    auto makeChild = [&](const QString& name) {
        auto* child = new QWidget;
        child->setObjectName(name);
        new QLineEdit(child);
        WindowKeys keys;
        keys.keys[Qt::Key_F5] = [&last, name] { last = name; };
        KeyHook::instance().bindToWindow(child, keys.handler()); // before the area wraps it
        return area.addSubWindow(child);
    };
    QMdiSubWindow* a = makeChild("ForHis");
    QMdiSubWindow* b = makeChild("ForCen");
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    a->show();
    b->show();
    area.setActiveSubWindow(a);
    press(Qt::Key_F5);
    EXPECT_EQ(last, "ForHis");
    area.setActiveSubWindow(b);
    press(Qt::Key_F5);
    EXPECT_EQ(last, "ForCen");
    QWidget* childA = a->widget();
    b->close(); // its handler goes; the sub-window activated next installs its own
    EXPECT_EQ(KeyHook::instance().handlerSlot().owner, childA);
    a->close();
    EXPECT_FALSE(KeyHook::instance().handlerSlot().isSet());
}

} // namespace

#include <QDialog>
#include <QTimer>

namespace {

// A modal box over a child window takes the focus away and gives it back;
// on the way the main window's rule may drop the installed handler (for a
// moment no window had the focus) while the child's sub-window never stops
// being the active one. The child's handler comes back with the focus.
TEST_F(KeyHookTest, TheFocusComingBackIntoABoundWindowReinstallsItsHandler) {
    QWidget principal;
    auto* fora = new QLineEdit(&principal);
    auto* area = new QMdiArea(&principal);
    auto* layout = new QVBoxLayout(&principal);
    layout->addWidget(fora);
    layout->addWidget(area);
    auto* child = new QWidget;
    child->setObjectName("ForBan");
    auto* edit = new QLineEdit(child);
    int f5 = 0;
    WindowKeys keys;
    keys.keys[Qt::Key_F5] = [&f5] { ++f5; };
    KeyHook::instance().bindToWindow(child, keys.handler());
    QMdiSubWindow* sub = area->addSubWindow(child);
    principal.show();
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    sub->show();
    area->setActiveSubWindow(sub);
    edit->setFocus();
    press(Qt::Key_F5);
    ASSERT_EQ(f5, 1);

    fora->setFocus();
    KeyHook::instance().clearHandler(); // what the moment without a focused window did
    edit->setFocus();
    press(Qt::Key_F5);
    EXPECT_EQ(f5, 2);

    // The focus never left (it was given back before the window was active
    // again): the next key into the window brings the handler back.
    KeyHook::instance().clearHandler();
    press(Qt::Key_F5);
    EXPECT_EQ(f5, 3);
}

} // namespace

#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// A main window with F-key shortcuts in its menu and an MDI child holding an
// editable grid and a field; the child's own keys are F3 (its key list) and
// F4 (a field rule of the grid's cells).
struct MainAndChild {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    QWidget* child = new QWidget;
    QTableWidget* grid = new QTableWidget(2, 2, child);
    QLineEdit* field = new QLineEdit(child);
    QMap<int, QAction*> shortcuts;
    QMap<int, int> childKeys;

    MainAndChild() {
        main.setObjectName("ForPri");
        main.setCentralWidget(area);
        QMenu* menu = main.menuBar()->addMenu("&Arquivos");
        for (const Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F12}) {
            QAction* a = menu->addAction(QString("F%1").arg(k - Qt::Key_F1 + 1));
            a->setShortcut(k);
            shortcuts[k] = a;
        }
        child->setObjectName("ForFilha");
        auto* l = new QVBoxLayout(child);
        l->addWidget(grid);
        l->addWidget(field);
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        WindowKeys keys;
        keys.keys[Qt::Key_F3] = [this] { ++childKeys[Qt::Key_F3]; };
        keys.fieldKeys = [this](QKeyEvent* e, QWidget* w) {
            if (e->key() != Qt::Key_F4 || !grid->isAncestorOf(w))
                return false;
            ++childKeys[Qt::Key_F4];
            return true;
        };
        KeyHook::instance().bindToWindow(child, keys.handler());
        area->addSubWindow(child)->show();
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // The focus where the row asks for it: a cell being typed, the grid, the field.
    void focus(const QString& where) {
        if (where == "field") {
            field->setFocus();
            return;
        }
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        if (where == "cell") {
            QTest::keyClicks(grid, "7");
            ASSERT_NE(QApplication::focusWidget(), grid) << "a cell editor is open";
        }
    }
};

} // namespace

// While the child's window takes a key of its own, the main window's
// shortcut for the same key does not run and the child gets the key once; a
// key the child does not take is still the main window's: F2 from the grid,
// on a cell being edited (the editor stays open with what was typed) or not
// (no editor opens), as from a field.
TEST_F(KeyHookTest, AChildsOwnKeysWinOverTheMainWindowsShortcuts) {
    struct Case {
        const char* focus;
        Qt::Key key;
        bool childTakes;
    };
    const Case cases[] = {
        {"cell", Qt::Key_F2, false},  {"grid", Qt::Key_F2, false},  {"cell", Qt::Key_F3, true},
        {"grid", Qt::Key_F3, true},   {"field", Qt::Key_F3, true},  {"cell", Qt::Key_F4, true},
        {"field", Qt::Key_F4, false}, {"field", Qt::Key_F2, false}, {"cell", Qt::Key_F12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 F%2").arg(c.focus).arg(c.key - Qt::Key_F1 + 1).toStdString());
        MainAndChild m;
        m.focus(c.focus);
        QSignalSpy main(m.shortcuts[c.key], &QAction::triggered);
        QWidget* before = QApplication::focusWidget();
        press(c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.count(), c.childTakes ? 0 : 1);
        if (QString(c.focus) != "field")
            EXPECT_EQ(QApplication::focusWidget(), before) << "the cell's editor stays open, or none opens";
        if (c.childTakes)
            EXPECT_EQ(m.childKeys.value(c.key), 1) << "the child's key runs once";
    }
}
