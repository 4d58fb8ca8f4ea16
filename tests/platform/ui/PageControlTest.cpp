#include "platform/ui/PageControl.h"

#include "platform/ui/KeyHook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using ui::PageControl;

namespace {

struct Pages {
    PageControl pages;
    bool allow = true;
    QList<QPair<int, int>> asked;
    Pages() {
        pages.addTab(new QLabel("grid"), "Tabela");
        pages.addTab(new QLabel("card"), "Ficha");
        pages.addTab(new QLabel("more"), "&Outros");
        pages.setVeto([this](int from, int to) {
            asked << qMakePair(from, to);
            return allow;
        });
        pages.show();
        pages.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&pages));
    }
    void click(int index) {
        QTabBar* bar = pages.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
};

TEST(PageControlTest, OperatorChangesAskTheVeto) {
    struct Case {
        const char* how;
        bool allow;
        int pageAfter;
    } cases[] = {
        {"click", false, 0},     {"click", true, 1},     {"ctrl+tab", false, 0}, {"ctrl+tab", true, 1},
        {"bar-right", false, 0}, {"bar-right", true, 1}, {"request", false, 0},  {"request", true, 1},
        {"mnemonic", false, 0},  {"mnemonic", true, 2},
    };
    for (const Case& c : cases) {
        Pages p;
        p.allow = c.allow;
        QSignalSpy changed(&p.pages, &QTabWidget::currentChanged);
        const QString how = c.how;
        if (how == "click")
            p.click(1);
        else if (how == "ctrl+tab")
            QTest::keyClick(&p.pages, Qt::Key_Tab, Qt::ControlModifier);
        else if (how == "bar-right")
            QTest::keyClick(p.pages.tabBar(), Qt::Key_Right);
        else if (how == "request")
            EXPECT_EQ(p.pages.requestCurrentIndex(1), c.allow);
        else if (how == "mnemonic")
            QTest::keyClick(&p.pages, Qt::Key_O, Qt::AltModifier);
        const std::string where = std::string(c.how) + (c.allow ? " allowed" : " refused");
        EXPECT_EQ(p.pages.currentIndex(), c.pageAfter) << where;
        EXPECT_EQ(changed.count(), c.pageAfter == 0 ? 0 : 1) << where;
        ASSERT_EQ(p.asked.size(), 1) << where;
        EXPECT_EQ(p.asked[0], qMakePair(0, c.pageAfter == 0 ? (how == "mnemonic" ? 2 : 1) : c.pageAfter))
            << where;
    }
}

TEST(PageControlTest, ProgramChangesDoNotAsk) {
    Pages p;
    p.allow = false;
    p.pages.setCurrentIndex(1);
    EXPECT_EQ(p.pages.currentIndex(), 1);
    EXPECT_TRUE(p.asked.isEmpty());
    p.click(1); // the current page: nothing to ask
    EXPECT_TRUE(p.asked.isEmpty());
}

TEST(PageControlTest, PressedButtonWaitCursorAndStatus) {
    QPushButton b("Locali&zar");
    ui::pressionar(&b, true);
    EXPECT_TRUE(ui::pressionado(&b));
    EXPECT_TRUE(b.isChecked());
    ui::pressionar(&b, false);
    EXPECT_FALSE(ui::pressionado(&b));

    {
        ui::WaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QStringList shown;
    ui::showStatus("nobody listens");
    ui::setStatusSink([&](const QString& t) { shown << t; });
    ui::showStatus("Gravando...");
    ui::showStatus("");
    ui::setStatusSink(nullptr);
    EXPECT_EQ(shown, (QStringList{"Gravando...", ""}));
}

} // namespace

namespace {

// A window of four pages, the third hidden, each with a field whose own
// rule saves on Page Down (whatever the modifiers, as many fields' rules
// read it), bound through the window keys.
struct PagedWindow {
    QWidget window;
    PageControl* pages = nullptr;
    QList<QLineEdit*> fields;
    int saves = 0;
    PagedWindow() {
        window.setObjectName("ForPaginas");
        auto* layout = new QVBoxLayout(&window);
        pages = new PageControl(&window);
        layout->addWidget(pages);
        for (const char* name : {"Tabela", "Ficha", "Oculta", "Outra"}) {
            auto* page = new QWidget;
            auto* field = new QLineEdit(page);
            field->setObjectName(QString("Ed_") + name);
            (new QVBoxLayout(page))->addWidget(field);
            fields << field;
            pages->addTab(page, name);
        }
        pages->setTabVisible(2, false);
        ui::WindowKeys keys;
        keys.enterMovesOn = true;
        keys.fieldKeys = [this](QKeyEvent* e, QWidget*) {
            if (e->key() != Qt::Key_PageDown)
                return false;
            ++saves;
            return true;
        };
        ui::KeyHook::instance().bindToWindow(&window, keys.handler());
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

// The page keys move to the next or previous visible page (round the ends),
// the focus goes to the new page's first field, a hidden page is never
// entered, the veto is asked, and no field's Page Down rule ever sees them.
TEST(PageControlTest, PageKeysChangeVisiblePagesOnlyAndNeverReachTheFields) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QList<int> walk; // the pages shown after each press, from page 0
    };
    const Case cases[] = {
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, {1, 3, 0}},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, {1, 3, 0}},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, {3, 1, 0}},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWindow w;
        w.fields[0]->setFocus();
        for (int expected : c.walk) {
            QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
            EXPECT_EQ(w.pages->currentIndex(), expected);
            EXPECT_EQ(QApplication::focusWidget(), w.fields[expected]);
        }
        EXPECT_EQ(w.saves, 0);
        // Refused by the veto: the page and the focus stay.
        w.pages->setVeto([](int, int) { return false; });
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        EXPECT_EQ(w.pages->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), w.fields[0]);
        // Page Down alone is still the field's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(w.saves, 1);
    }
}

// Page controls inside pages: the keys walk the outer pages with each inner
// control's visible pages in their page's place (forward into it on its
// first, backward on its last), the same wherever the focus is (a field of
// an inner page, the inner tab bar, a button beside the pages), and each
// veto is asked.
TEST(PageControlTest, PageKeysWalkNestedPagesAsOneRow) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outer = new PageControl(&window);
    auto* beside = new QPushButton("Sair", &window);
    layout->addWidget(outer);
    layout->addWidget(beside);
    outer->addTab(new QLineEdit, "A");
    auto* holder = new QWidget;
    auto* inner = new PageControl(holder);
    (new QVBoxLayout(holder))->addWidget(inner);
    for (const char* name : {"B1", "B2", "B3"})
        inner->addTab(new QLineEdit, name);
    inner->setTabVisible(1, false);
    outer->addTab(holder, "B");
    outer->addTab(new QLineEdit, "C");
    ui::KeyHook::instance().bindToWindow(&window, ui::WindowKeys{}.handler());
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto where = [&] {
        return outer->currentIndex() == 1 ? inner->tabText(inner->currentIndex()) : outer->tabText(outer->currentIndex());
    };
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* focus;
        QStringList walk; // from A
    };
    const QStringList forward{"B1", "B3", "C", "A"};
    const QStringList backward{"C", "B3", "B1", "A"};
    const Case cases[] = {
        {"forward from a field", Qt::Key_PageDown, Qt::ControlModifier, nullptr, forward},
        {"forward from the button", Qt::Key_Tab, Qt::ControlModifier, beside, forward},
        {"backward from a field", Qt::Key_PageUp, Qt::ControlModifier, nullptr, backward},
        {"backward from the button", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, beside, backward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outer->setCurrentIndex(0);
        inner->setCurrentIndex(0);
        (c.focus ? c.focus : outer->currentWidget())->setFocus();
        QStringList walk;
        for (int n = 0; n < c.walk.size(); ++n) {
            QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
            walk << where();
            if (c.focus)
                c.focus->setFocus();
        }
        EXPECT_EQ(walk, c.walk);
    }

    // From the inner tab bar the row is the same; the inner veto is asked.
    outer->setCurrentIndex(1);
    inner->setCurrentIndex(2);
    inner->tabBar()->setFocus();
    QTest::keyClick(inner->tabBar(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(where(), "C");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(where(), "B3");
    inner->setVeto([](int, int) { return false; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(where(), "B3");
}
