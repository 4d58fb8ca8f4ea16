// The code-mask dialogs, driven by their keys.
#include "companies/ui/UniCriaMascara.h"

#include "companies/Mascaras.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/MaskEdit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UniCriaMascaraTest : public ::testing::Test {
protected:
    void TearDown() override { CodigoMascara.clear(); }
    msg::ScriptedMessages mensagens;
    ui::MaskEdit codigo;
};

// (dialog, mask typed, digits) -> (code, edit mask, caret), through Enter in
// the mask field.
TEST_F(UniCriaMascaraTest, OkDaMascaraDigitada) {
    struct Caso {
        bool cria;
        const char* mascara;
        const char* digitado;
        bool aceita;
        const char* codigo;
        int cursor;
    };
    const Caso casos[] = {
        {false, "9.99.999", "1", true, "1.00.000", 2},
        {false, "99.99.999", "1", true, "10.00.000", 3},
        {false, "9.9.999", "12", true, "1.2.000", 4},
        {true, "99.9.99", "12", true, "12.0.00", 3},
        {true, "9.9", "123", true, "1.2", 2},
        {false, ".99", "1", false, "", 0},
        {true, "", "1", false, "", 0},
        {false, "0.99", "1", false, "", 0}, // OK disabled for the mouse; Enter runs it and refuses
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.cria << " " << c.mascara << " / " << c.digitado);
        codigo.setEditMask("");
        codigo.setText("");
        mensagens.clear();
        CodigoMascara = c.digitado;
        std::unique_ptr<TMascaraDialogo> d;
        if (c.cria)
            d = std::make_unique<TForCriaMascara>(&codigo);
        else
            d = std::make_unique<TForMascara>(&codigo);
        d->show();
        d->campoMascara()->clear();
        QTest::keyClicks(d->campoMascara(), c.mascara);
        if (QString(c.mascara) == "0.99")
            EXPECT_FALSE(d->botaoOk()->isEnabled());
        QTest::keyClick(d->campoMascara(), Qt::Key_Return);
        if (!c.aceita) {
            EXPECT_EQ(mensagens.lastText(), "Máscara inválida");
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(CodigoMascara, c.digitado);
            continue;
        }
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(CodigoMascara, c.codigo);
        EXPECT_EQ(codigo.editMask(), QString("!") + c.mascara + ";1;0");
        EXPECT_EQ(codigo.text(), c.codigo);
        EXPECT_EQ(codigo.selectionStart(), c.cursor);
    }
}

// The chart's dialog: OK follows the first group; the list copies the
// model chosen; Up from the first model stays there; Sair keeps the digits.
TEST_F(UniCriaMascaraTest, DialogoDoPlano) {
    CodigoMascara = "1";
    TForMascara d(&codigo);
    d.show();
    EXPECT_FALSE(d.botaoOk()->isEnabled());
    QTest::keyClicks(d.campoMascara(), "9.99");
    EXPECT_TRUE(d.botaoOk()->isEnabled());
    QTest::keyClicks(d.campoMascara(), "x");
    EXPECT_EQ(d.campoMascara()->text(), "9.99");
    d.listaModelos()->setCurrentRow(2);
    EXPECT_EQ(d.campoMascara()->text(), "9.9.999-9999");
    QTest::keyClick(d.campoMascara(), Qt::Key_Down);
    EXPECT_EQ(d.campoMascara()->text(), "99.9.999-9999");
    QTest::keyClick(d.campoMascara(), Qt::Key_Up);
    QTest::keyClick(d.campoMascara(), Qt::Key_Up);
    QTest::keyClick(d.campoMascara(), Qt::Key_Up);
    QTest::keyClick(d.campoMascara(), Qt::Key_Up);
    EXPECT_EQ(d.campoMascara()->text(), "9.99.999");
    d.botaoSair()->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(CodigoMascara, "1");
    EXPECT_EQ(codigo.text(), "");
}

// The statement editors' dialog starts on its first model, walks the list
// with Down to the last one, and its Sair empties the digits.
TEST_F(UniCriaMascaraTest, DialogoDosDemonstrativos) {
    CodigoMascara = "12";
    TForCriaMascara d(&codigo);
    d.show();
    EXPECT_EQ(d.campoMascara()->text(), "9.9");
    EXPECT_TRUE(d.botaoOk()->isEnabled());
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(d.campoMascara(), Qt::Key_Down);
        EXPECT_EQ(d.campoMascara()->text(), d.listaModelos()->currentItem()->text());
    }
    EXPECT_EQ(d.campoMascara()->text(), "999.999.9999");
    d.listaModelos()->setCurrentRow(0);
    d.listaModelos()->setFocus();
    QTest::keyClick(d.listaModelos(), Qt::Key_Up); // on the first model: back to the field
    EXPECT_EQ(d.listaModelos()->currentRow(), 0);
    QTest::keyClick(d.listaModelos(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(CodigoMascara.isEmpty());
}

} // namespace
