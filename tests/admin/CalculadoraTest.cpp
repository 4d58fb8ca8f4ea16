// The desk calculator's working: key sequences as typed on the keyboard,
// the display and the tape lines they leave.

#include "admin/Calculadora.h"

#include <gtest/gtest.h>

namespace {

// One row of the key-sequence table: the keys fed in order, the display text expected after the
// last key, and the tape lines expected, oldest first. An empty list means the keys left nothing
// on the tape.
struct Caso {
    const char* teclas; // characters as typed ('\r' is Enter, '\b' Backspace)
    const char* display;
    QStringList fita;
};

// Feeds each character to a fresh calculator one at a time, so every case starts with no pending
// operation, no memory and an empty tape.
Calculadora digita(const QString& teclas) {
    Calculadora c;
    for (QChar t : teclas)
        c.tecla(t);
    return c;
}

TEST(CalculadoraTest, SequenciasDeTeclas) {
    const Caso casos[] = {
        {"2+3\r", "5", {"2 +  3 = 5"}},
        {"2+3+4\r", "9", {"2 +  3 = 5", "5 +  4 = 9"}},
        {"10-4\r", "6,00", {"10 -  4 = 6,00"}},
        {"2+3\r", "5", {"2 +  3 = 5"}},
        {"2+3\r\r\r", "9", {"2 +  3 = 5", "5 = 7", "7 = 9"}},
        {"200*10%", "20", {"200 * 10% = 20"}},
        {"4f", "0,25", {"1/4 = 0,25"}},
        {"9r", "3", {"Sqrt(9) = 3"}},
        {"5+\r", "10", {"5 +  5 = 10"}},
        {"5+*2\r", "10", {"5 +  2 = 10"}},
        {"1/3\r", "0,33333333333", {"1 /  3 = 0,33333333333"}},
        {"1,,5", "1,5", {}},
        {",5", "0,5", {}},
        {"2,5*2\r", "5", {"2,5 *  2 = 5"}},
        {"7-9\r", "-2,00", {"7 -  9 = -2,00"}},
        {"5m", "-5", {}},
        {"5m\b", "-", {}},
        {"5\b", "0", {}},
        {"12+3 ", "0", {}},   // ON/C keeps the tape, drops the calculation
        {"5s", "5", {}},
        {"5s9e", "5", {}},    // MRC shows the memory
        {"5s 2e7", "57", {}}, // a digit after MRC is appended
        {"8s3d", "3", {}},
        {"8s3de", "5", {}},
        {"1+2\r", "3", {"1 +  2 = 3"}},
        {"12+3a", "12", {}}, // CE shows A again
        {"2+3\rc", "5", {}}, // "LIMPAR LOG"
    };
    // Each case builds its own calculator, so repeated rows such as "2+3\r" check that the same
    // keys give the same result, not that state carries over. The key string is streamed into each
    // failure message to name the case.
    for (const Caso& c : casos) {
        // fromLatin1 keeps '\r' and '\b' as the single control characters the calculator reads as
        // Enter and Backspace.
        const Calculadora calc = digita(QString::fromLatin1(c.teclas));
        EXPECT_EQ(calc.display(), QString::fromUtf8(c.display)) << c.teclas;
        EXPECT_EQ(calc.fita(), c.fita) << c.teclas;
    }
}

TEST(CalculadoraTest, TrezeDigitosRecusamODecimoTerceiro) {
    Calculadora c;
    // Twelve digits fit and are accepted; the thirteenth is refused and sets recusou, leaving
    // twelve sevens on the display.
    for (int i = 0; i < 12; ++i) {
        c.tecla(u'7');
        EXPECT_FALSE(c.recusou());
    }
    c.tecla(u'7');
    EXPECT_TRUE(c.recusou());
    EXPECT_EQ(c.display(), QString(12, u'7'));
    // A new number after an operation starts afresh, whatever the width.
    c.tecla(u'+');
    c.tecla(u'1');
    EXPECT_FALSE(c.recusou());
    EXPECT_EQ(c.display(), "1");
}

// After storing 4, the first MRC shows 4 and keeps the memory. The second shows 4 again and clears
// it. The third then shows 0.
TEST(CalculadoraTest, MemoriaDuasVezesMostraELimpa) {
    Calculadora c = digita("4s");
    EXPECT_TRUE(c.memoriaUsada());
    c.tecla(u'e');
    EXPECT_EQ(c.display(), "4");
    EXPECT_TRUE(c.memoriaUsada());
    c.tecla(u'e');
    EXPECT_EQ(c.display(), "4");
    EXPECT_FALSE(c.memoriaUsada());
    c.tecla(u'e');
    EXPECT_EQ(c.display(), "0");
}

TEST(CalculadoraTest, MenosSozinhoValeZero) {
    // "-" alone (a minus sign left after erasing) reads as 0 in every use.
    Calculadora c = digita("5m\b");
    ASSERT_EQ(c.display(), "-");
    c.tecla(u'+');
    c.tecla(u'3');
    c.tecla(u'\r');
    EXPECT_EQ(c.display(), "3");
    // Storing a display of "-" keeps 0, so the later MRC shows "0".
    Calculadora m = digita("5m\bs");
    m.tecla(u'e');
    EXPECT_EQ(m.display(), "0");
    // valor is static and reads both a lone minus and the division-by-zero text as 0.
    EXPECT_EQ(Calculadora::valor("-"), 0.0);
    EXPECT_EQ(Calculadora::valor("Divisão por zero"), 0.0);
}

TEST(CalculadoraTest, DivisaoPorZeroMostraErroESegue) {
    const struct {
        const char* teclas;
        QString display;
        QString linha;
    } casos[] = {
        {"8/0\r", Calculadora::textoDivisaoPorZero(), "8 /  0 = " + Calculadora::textoDivisaoPorZero()},
        {"0f", Calculadora::textoDivisaoPorZero(), "1/0 = " + Calculadora::textoDivisaoPorZero()},
        {"4mr", Calculadora::textoValorInvalido(), "Sqrt(-4) = " + Calculadora::textoValorInvalido()},
    };
    // value(0) gives an empty string when the tape is empty, so a missing line fails the
    // comparison instead of reading out of range.
    for (const auto& c : casos) {
        Calculadora calc = digita(QString::fromLatin1(c.teclas));
        EXPECT_EQ(calc.display(), c.display) << c.teclas;
        EXPECT_EQ(calc.fita().value(0), c.linha) << c.teclas;
        // The next number starts a new calculation.
        for (QChar t : QStringLiteral("6+1\r"))
            calc.tecla(t);
        EXPECT_EQ(calc.display(), "7") << c.teclas;
        EXPECT_EQ(calc.fita().last(), "6 +  1 = 7") << c.teclas;
    }
}

// 't', 'L' and Esc return requests for the window to act on. 'x' is not handled, and tecla reports
// that through the optional flag pointer.
TEST(CalculadoraTest, TeclasDaJanela) {
    Calculadora c;
    EXPECT_EQ(c.tecla(u't'), Calculadora::Pedido::Transferir);
    EXPECT_EQ(c.tecla(u'L'), Calculadora::Pedido::AlternarFita);
    EXPECT_EQ(c.tecla(QChar(0x1b)), Calculadora::Pedido::Fechar);
    // The flag starts true, so the check proves tecla wrote false rather than leaving it
    // untouched.
    bool tratada = true;
    c.tecla(u'x', &tratada);
    EXPECT_FALSE(tratada);
}

// formatoGeral uses a decimal comma, drops trailing zeros and writes large values in E notation,
// so 1e20 gives "1E20". formatoFixo always shows two decimals, and -0.001 rounds to "0,00" with no
// minus sign.
TEST(CalculadoraTest, FormatosDoResultado) {
    EXPECT_EQ(Calculadora::formatoGeral(0.25), "0,25");
    EXPECT_EQ(Calculadora::formatoGeral(1e20), "1E20");
    EXPECT_EQ(Calculadora::formatoGeral(-3), "-3");
    EXPECT_EQ(Calculadora::formatoFixo(6), "6,00");
    EXPECT_EQ(Calculadora::formatoFixo(-0.001), "0,00");
}

} // namespace
