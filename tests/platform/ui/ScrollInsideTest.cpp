// A window that scrolls inside itself: it fits its MDI area, its fields are
// reached by the keyboard, and it stays the same object to its keys, its
// close and its lookups.

#include "platform/ui/KeyHook.h"
#include "platform/ui/ScrollInside.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A card taller than any screen: a column of named edits; it counts the
// keys its fields leave alone and may refuse to close.
class Card : public QWidget {
public:
    explicit Card(int fields) {
        setObjectName("ForCartao");
        auto* l = new QVBoxLayout(this);
        for (int i = 0; i < fields; ++i) {
            auto* e = new QLineEdit;
            e->setObjectName(QStringLiteral("Ed_%1").arg(i));
            e->setMinimumHeight(30);
            l->addWidget(e);
        }
    }
    QLineEdit* field(int i) const { return findChild<QLineEdit*>(QStringLiteral("Ed_%1").arg(i)); }
    QList<int> keysSeen;
    bool refuseClose = false;
    int closes = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override { keysSeen << e->key(); }
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        e->setAccepted(!refuseClose);
    }
};

class ScrollInsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        main.resize(1280, 800);
        main.setCentralWidget(area);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // Opened as the main window opens its children.
    QMdiSubWindow* open(QWidget* window) {
        ui::scrollInside(window);
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->showNormal();
        ui::fitInArea(sub);
        area->setActiveSubWindow(sub);
        QApplication::processEvents();
        return sub;
    }
    QRect room() const { return QRect(QPoint(0, 0), area->viewport()->size()); }
    // The part of `w` the viewport of its window's scroll area shows.
    static ::testing::AssertionResult shown(QWidget* window, QWidget* w) {
        QWidget* view = ui::insideScroll(window)->viewport();
        const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
        if (QRect(QPoint(0, 0), view->size()).contains(r))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w->objectName().toStdString() << " at " << r.x() << "," << r.y()
                                             << " " << r.width() << "x" << r.height() << " outside "
                                             << view->width() << "x" << view->height();
    }

    QMainWindow main;
    QMdiArea* area = new QMdiArea;
};

TEST_F(ScrollInsideTest, ATallWindowFitsAndItsFieldsScrollIntoView) {
    auto* card = new Card(60);
    const QSize natural = card->sizeHint();
    ASSERT_GT(natural.height(), room().height());
    QMdiSubWindow* sub = open(card);

    EXPECT_TRUE(room().contains(sub->geometry())) << sub->geometry().height() << " in " << room().height();
    EXPECT_EQ(sub->widget(), card) << "the window stays the sub-window's widget";
    EXPECT_EQ(card->parentWidget(), sub);
    EXPECT_NE(card->findChild<QLineEdit*>("Ed_59"), nullptr) << "found by name from the window";

    card->field(59)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(shown(card, card->field(59)));
    EXPECT_FALSE(shown(card, card->field(0)));
    card->field(0)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(shown(card, card->field(0)));
}

TEST_F(ScrollInsideTest, ASmallWindowKeepsItsNaturalSize) {
    auto* card = new Card(3);
    const QSize natural = card->sizeHint();
    QMdiSubWindow* sub = open(card);
    EXPECT_EQ(card->size(), natural);
    EXPECT_FALSE(ui::insideScroll(card)->verticalScrollBar()->isVisible());
    EXPECT_EQ(ui::scrollInside(card), ui::insideScroll(card)) << "done once";
    EXPECT_TRUE(room().contains(sub->geometry()));
}

// Keys go where they went: Enter moving on through the key hook, and the
// page keys a field leaves alone reach the window, not the scroll bars.
TEST_F(ScrollInsideTest, TheWindowsKeysStillWork) {
    auto* card = new Card(60);
    ui::WindowKeys keys;
    keys.enterMovesOn = true;
    ui::KeyHook::instance().bindToWindow(card, keys.handler());
    open(card);
    card->field(57)->setFocus();
    QApplication::processEvents();
    const int scrolled = ui::insideScroll(card)->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QTest::keyClick(card->field(57), Qt::Key_Return);
    EXPECT_TRUE(card->field(58)->hasFocus());
    EXPECT_TRUE(shown(card, card->field(58)));
    QTest::keyClick(card->field(58), Qt::Key_PageUp);
    EXPECT_EQ(card->keysSeen, QList<int>{Qt::Key_PageUp});
    EXPECT_GE(ui::insideScroll(card)->verticalScrollBar()->value(), scrolled);
    ui::KeyHook::instance().clearHandler();
}

// Closing the frame asks the window, which may refuse.
TEST_F(ScrollInsideTest, ClosingTheFrameAsksTheWindow) {
    auto* card = new Card(3);
    card->refuseClose = true;
    QMdiSubWindow* sub = open(card);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(card->closes, 1);
    card->refuseClose = false;
    EXPECT_TRUE(sub->close());
    EXPECT_EQ(card->closes, 2);
}

// A window's own scrolling page follows the focus too, however the field got
// it (a key handler's setFocus is not followed by the page itself).
TEST_F(ScrollInsideTest, TheWindowsOwnScrollingPagesFollowTheFocus) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setFixedSize(300, 200);
    auto* card = new Card(40);
    card->setMinimumWidth(600); // wider than the page: it scrolls sideways too
    page->setWidget(card);
    l->addWidget(page);
    open(w);
    card->field(39)->setFocus();
    QApplication::processEvents();
    const QRect r(card->field(39)->mapTo(page->viewport(), QPoint(0, 0)), card->field(39)->size());
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), page->viewport()->height());
    EXPECT_EQ(page->horizontalScrollBar()->value(), 0) << "the field's start was in sight: no sideways scroll";
}

// Hand-placed children keep their places and whether they were hidden.
TEST_F(ScrollInsideTest, HandPlacedChildrenKeepTheirPlaces) {
    auto* w = new QWidget;
    auto* a = new QLabel("a", w);
    a->setGeometry(10, 900, 50, 20);
    auto* b = new QLabel("b", w);
    b->setGeometry(20, 40, 50, 20);
    b->hide();
    open(w);
    EXPECT_EQ(a->geometry(), QRect(10, 900, 50, 20));
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_GE(ui::insideScroll(w)->widget()->minimumHeight(), 920) << "room for the lowest one";
}

// A frame placed partly outside the area (a saved position from a larger
// screen) comes back inside it, no larger than the area.
TEST_F(ScrollInsideTest, AFrameOutsideTheAreaIsBroughtIn) {
    auto* card = new Card(3);
    QMdiSubWindow* sub = open(card);
    sub->setGeometry(room().width() - 50, room().height() - 20, 400, 3000);
    ui::fitInArea(sub);
    EXPECT_TRUE(room().contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y();
    EXPECT_EQ(sub->height(), room().height());
    EXPECT_EQ(sub->width(), 400);
}

} // namespace
