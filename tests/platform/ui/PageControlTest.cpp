#include "platform/ui/PageControl.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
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
