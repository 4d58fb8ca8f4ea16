// The calculator's window: keys typed into it, its tape, the transfer into
// the window below, and the key handlers of the windows around it.

#include "admin/ui/UniCalc.h"

#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void ativa(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

TEST(UniCalcTest, TeclasEFita) {
    TForCalc calc;
    ativa(&calc);
    QTest::keyClicks(calc.EdDisplay, "2+3");
    QTest::keyClick(calc.EdDisplay, Qt::Key_Tab); // Tab acts as "="
    EXPECT_EQ(calc.EdDisplay->text(), "5");
    EXPECT_EQ(calc.mLog->toPlainText(), "2 +  3 = 5");
    calc.findChild<QPushButton*>("btn7")->click();
    calc.findChild<QPushButton*>("BtnMmais")->click();
    EXPECT_EQ(calc.EdDisplay->text(), "7");
    EXPECT_EQ(calc.LbMemoria->text(), "M");
    const int largura = calc.width();
    QTest::keyClick(calc.EdDisplay, Qt::Key_L);
    EXPECT_EQ(calc.width(), largura > 521 ? 313 : 522);
    EXPECT_TRUE(calc.mLog->toPlainText().isEmpty());
}

TEST(UniCalcTest, EscFechaSemDevolverOAtalhoDeOutraJanela) {
    // The window below the calculator binds its own handler and closes while
    // the calculator stays open: no handler of a freed window ever comes back.
    bool chamado = false;
    auto* abaixo = new QWidget;
    abaixo->setObjectName("ForTeste");
    ui::KeyHook::instance().bindToWindow(abaixo, [&chamado](QKeyEvent*, QWidget*) {
        chamado = true;
        return false;
    });
    ativa(abaixo);

    QPointer<TForCalc> calc = new TForCalc;
    calc->setAttribute(Qt::WA_DeleteOnClose);
    ativa(calc);
    abaixo->close();
    delete abaixo;
    QApplication::processEvents();

    QTest::keyClicks(calc->EdDisplay, "9*9");
    QTest::keyClick(calc->EdDisplay, Qt::Key_Return);
    EXPECT_EQ(calc->EdDisplay->text(), "81");
    QTest::keyClick(calc->EdDisplay, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(calc.isNull());
    EXPECT_FALSE(chamado);
    EXPECT_FALSE(ui::KeyHook::instance().handlerSlot().isSet());
}

TEST(UniCalcTest, TransfereParaOCampoDaJanelaAbaixo) {
    QWidget abaixo;
    abaixo.setObjectName("ForLan");
    auto* campo = new QLineEdit(&abaixo);
    auto* mascara = new ui::MaskEdit(&abaixo);
    auto* layout = new QVBoxLayout(&abaixo);
    layout->addWidget(campo);
    layout->addWidget(mascara);
    ativa(&abaixo);
    campo->setFocus();
    QApplication::processEvents();

    QPointer<TForCalc> calc = new TForCalc;
    calc->setAttribute(Qt::WA_DeleteOnClose);
    ativa(calc);
    ASSERT_EQ(TForCalc::JanelaAbaixo(), &abaixo);
    QTest::keyClicks(calc->EdDisplay, "12,5t");
    EXPECT_EQ(campo->text(), "12,5");
    EXPECT_FALSE(calc.isNull()); // the calculator stays open

    mascara->setFocus();
    QTest::keyClicks(calc->EdDisplay, "t");
    EXPECT_EQ(mascara->text(), "12,5");

    // Nothing focused below: "T" closes the calculator.
    abaixo.setFocus();
    mascara->clearFocus();
    campo->clearFocus();
    QTest::keyClicks(calc->EdDisplay, "t");
    QApplication::processEvents();
    EXPECT_TRUE(calc.isNull());
}

} // namespace
