#include "platform/ui/FieldEntry.h"

#include "platform/ui/CodeField.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A card inside a sub-window of a main window with a menu: a date whose
// entering proposes one (as the cards do, from a focus-in filter), a code
// field that shows its code on entering, another field, and an Ok button
// that takes no focus.
struct Cartao : QObject {
    QMainWindow principal;
    QMdiArea* area = new QMdiArea;
    QWidget* janela = new QWidget;
    ui::MaskEdit* data = new ui::MaskEdit;
    ui::CodeEdit* conta = new ui::CodeEdit;
    QLineEdit* outro = new QLineEdit;
    QPushButton* ok = new QPushButton("Ok");
    QMdiSubWindow* sub = nullptr;
    int propostas = 0;

    Cartao() {
        data->setEditMask("!99/99/9999;1;_");
        data->installEventFilter(this);
        conta->showCodeOnEntry();
        conta->setCode("101", "CAIXA");
        ok->setFocusPolicy(Qt::NoFocus);
        auto* l = new QVBoxLayout(janela);
        for (QWidget* w : {static_cast<QWidget*>(outro), static_cast<QWidget*>(data), static_cast<QWidget*>(conta),
                           static_cast<QWidget*>(ok)})
            l->addWidget(w);
        principal.menuBar()->addMenu("&Relatórios")->addAction("Razão");
        principal.setCentralWidget(area);
        sub = area->addSubWindow(janela);
        principal.resize(600, 400);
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
    void entra(QWidget* campo) {
        outro->setFocus(Qt::TabFocusReason);
        campo->setFocus(Qt::TabFocusReason);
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
// does the focus coming to it after the program took it away to nowhere.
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
    EXPECT_EQ(c.propostas, 3);
}

} // namespace
