// The one reading of typed amounts and rates: a sign, which no field's keys
// type, is no amount, so a pasted "-5" is refused instead of stored.
#include "core/ui/CampoValor.h"

#include "platform/messages/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CampoValorTest, SinalNaoELido) {
    const struct {
        const char* texto;
        int decimais;
        std::optional<Money> lido;
    } casos[] = {
        {"-5", 2, std::nullopt},      {"+5", 2, std::nullopt},
        {" -1.234,56", 2, std::nullopt}, {"-17,5", 2, std::nullopt},
        {"-3", 0, std::nullopt},      {"5", 2, Money::fromInt(5)},
        {"1.234,56", 2, Money::fromUnits(12345600)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorDigitado(QString::fromLatin1(c.texto), c.decimais, Money()), c.lido) << c.texto;
}

// Saving or leaving a field that holds a pasted sign: "Valor inválido!", and
// the focus back on the field with its text selected.
TEST(CampoValorTest, SinalColadoRecusadoEmPalavras) {
    msg::ScriptedMessages mensagens;
    QWidget janela;
    auto* campo = new QLineEdit(&janela);
    auto* outro = new QLineEdit(&janela);
    FiltroNumerico(campo, 2);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    for (const char* colado : {"-5", "+5"}) {
        campo->clear();
        campo->insert(QString::fromLatin1(colado)); // as a paste: past the key filter
        outro->setFocus();
        EXPECT_EQ(ConfereValor(campo, 2, Money()), std::nullopt) << colado;
        EXPECT_EQ(mensagens.lastText(), QStringLiteral("Valor inválido!")) << colado;
        EXPECT_EQ(QApplication::focusWidget(), campo) << colado;
    }
}

} // namespace
