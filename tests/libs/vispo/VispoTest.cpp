/*
 * Table-driven tests for the Vispo helpers: date checking, decimal text to fixed-point numbers and
 * money, padding and capitalising text, telling text from numbers, the numeric key filter, month
 * lengths, a delay that keeps handling events, colour names, Converte and the error display. Each
 * helper is called directly, and the failing input is streamed into the assertion message so a
 * broken case names itself.
 */
#include "libs/vispo/Vispo.h"

#include "platform/messages/ScriptedMessages.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

// Two-digit years pass, and 29/02/00 is taken as a leap day while 29/02/1900 is not. A blank mask,
// a three-digit year, month 13 and day 00 all fail.
TEST(Vispo, TestaData) {
    for (const char* ok : {"01/03/2024", "29/02/2024", "29/02/00", "31/12/74", "01/01/75", "1/1/2024"})
        EXPECT_TRUE(TestaData(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"29/02/2023", "29/02/1900", "31/06/2024", "  /  /    ", "__/__/____", "", "abc",
                            "01/13/2024", "00/01/2024", "01/01/202"})
        EXPECT_FALSE(TestaData(QString::fromLatin1(bad))) << bad;
}

// Results are scaled by 10000: "12,5" gives 125000 and "0,0001" gives 1. "." is a thousands mark
// (so "1.234" is 1234) and "," is the decimal comma. Surrounding spaces are ignored, and text that
// does not parse gives the default.
TEST(Vispo, StrToFloatDef) {
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"1.234,56", 12345600}, {"12,5", 125000}, {"", 0},       {"abc", 0},
        {"-3", -30000},         {" 7 ", 70000},   {"0,0001", 1}, {"1.234", 12340000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloatDef(QString::fromLatin1(c.text), 0), c.expected) << c.text;
    EXPECT_EQ(StrToFloatDef("x", 99), 99);
    // Money uses the same scale, so fromUnits(12345600) equals "1.234,56".
    EXPECT_EQ(StrToMoneyDef("1.234,56"), Money::fromUnits(12345600));
    EXPECT_EQ(StrToMoneyDef("?", Money::fromInt(5)), Money::fromInt(5));
}

// The width cuts longer text and pads shorter text. L pads on the right and R on the left. C
// splits the padding with the extra space on the right, so "ab" at width 5 gets one space before
// and two after. A width of zero or less gives an empty string.
TEST(Vispo, AlignText) {
    struct Case {
        const char* text;
        int width;
        const char* how;
        const char* expected;
    } cases[] = {
        {"abc", 5, "L", "abc  "}, {"abcdef", 3, "L", "abc"}, {"abc", 3, "L", "abc"},  {"", 2, "L", "  "},
        {"abc", 0, "L", ""},      {"abc", 5, "R", "  abc"},  {"ab", 5, "C", " ab  "}, {"abc", -1, "L", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignText(QString::fromLatin1(c.text), c.width, 0, QString::fromLatin1(c.how)),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.width << c.how;
    // Accented letters count as one character each, so "Ação" gets two pad spaces at width 6.
    EXPECT_EQ(AlignText(QStringLiteral("Ação"), 6, 0, "L"), QStringLiteral("Ação  "));
}

// Every word is lowercased with its first letter raised, and runs of spaces are kept. A letter
// after "/" starts a new word, but one after an apostrophe does not, and a word that begins with a
// digit keeps its letters lowercase.
TEST(Vispo, PrimeiraLetraMaiuscula) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"AÇÃO CONTÁBIL", "Ação Contábil"},
        {"plano de contas", "Plano De Contas"},
        {"ÉPOCA  ÚNICA", "Época  Única"},
        {"CONTAS A PAGAR/RECEBER", "Contas A Pagar/Receber"},
        {"D'ÁGUA", "D'água"},
        {"", ""},
        {"1º TRIMESTRE", "1º Trimestre"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrimeiraLetraMaiuscula(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// EString is false only for number-shaped text: an optional sign, surrounding spaces, and at most
// one "," or "." with digits on both sides. Repeated separators, a leading or trailing separator,
// a bare sign or any letter make it text.
TEST(Vispo, EString) {
    for (const char* number : {"12", "-3", "+4", " 15 ", "12,50", "1.5"})
        EXPECT_FALSE(EString(QString::fromLatin1(number))) << number;
    for (const char* text : {"", "abc", "12a", "1.1.01", "1,2,3", "-", "12,", ",5", "Silva 12"})
        EXPECT_TRUE(EString(QString::fromLatin1(text))) << text;
}

// The key filter of amount, rate and code fields, at the end of the text:
// digits, one decimal comma, "." only before it, the decimals bound.
TEST(Vispo, Numerico) {
    struct Case {
        const char* current;
        char16_t key;
        int decimals;
        char16_t kept; // 0 = dropped
    } cases[] = {
        {"12", u'5', 0, u'5'},     {"12", u'a', 0, 0},        {"12", u',', 0, 0},       {"12", u'.', 0, 0},
        {"12", u',', 2, u','},     {"12", u'.', 2, u'.'},     {"12,5", u',', 2, 0},     {"12,5", u'.', 2, 0},
        {"1.234", u',', 2, u','},  {"1.234", u'.', 2, u'.'},  {"1.234,5", u'6', 2, u'6'}, {"12,34", u'5', 2, 0},
        {"12,3", u'4', 2, u'4'},   {"12,34", u'\b', 2, u'\b'}, {"17,5", u'0', 1, 0},      {"1234.5", u'6', 2, u'6'},
        {"12", u'\b', 0, u'\b'},   {"12", u'\r', 2, u'\r'},   {"", u'-', 2, u'-'},      {"1", u'-', 2, 0},
        {"", u' ', 2, 0},          {"", u'é', 2, 0},          {"12", u'x', 2, 0},
    };
    // With 0 decimals neither separator is taken. "12,34" with two decimals refuses a third digit,
    // and "17,5" with one decimal is already full. Backspace and Return always pass, and "-"
    // passes only on empty text.
    for (const auto& c : cases)
        EXPECT_EQ(Numerico(QString::fromLatin1(c.current), QChar(c.key), c.decimals), QChar(c.kept))
            << c.current << " key " << int(c.key) << " decimals " << c.decimals;
}

// The same filter in the middle of the text: what counts is what stands
// after the insertion point.
TEST(Vispo, NumericoNaPosicao) {
    struct Case {
        const char* current;
        int position;
        char16_t key;
        char16_t kept;
    } cases[] = {
        {"12,34", 0, u'9', u'9'},  // more integer digits before full decimals
        {"12,34", 2, u'9', u'9'},
        {"12,34", 3, u'9', 0},     // a third decimal
        {"12,3", 3, u'9', u'9'},
        {"12,34", 1, u'.', u'.'},  // a group mark before the comma
        {"12,34", 4, u'.', 0},     // never after it
        {"1234", 1, u',', 0},      // would leave three decimals
        {"1234", 2, u'.', u'.'},
        {"1234", 2, u',', u','},
        {"1.234", 1, u',', 0},     // a comma before a group mark
    };
    // Every case uses two decimals; the position counts characters from the start, so 0 is before
    // the first digit and 3 in "12,34" is just after the comma.
    for (const auto& c : cases)
        EXPECT_EQ(Numerico(QString::fromLatin1(c.current), QChar(c.key), 2, c.position), QChar(c.kept))
            << c.current << " at " << c.position << " key " << char(c.key);
}

TEST(Vispo, Dias) {
    // February follows the Gregorian rule: 2100 is divisible by 100 but not by 400, so it has 28
    // days.
    EXPECT_EQ(Dias(2, 2024), 29);
    EXPECT_EQ(Dias(2, 2023), 28);
    EXPECT_EQ(Dias(2, 2100), 28);
    EXPECT_EQ(Dias(1, 2024), 31);
    EXPECT_EQ(Dias(11, 2024), 30);
}

// Delay must keep the event loop running, so the 10 ms timer fires during the 60 ms wait; the
// one-second bound only catches a runaway wait.
TEST(Vispo, DelayWaitsAndRunsEvents) {
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    Delay(60);
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(fired);
}

// Named colours map to and from their names, and parsing ignores case ("CLRED"). Other values
// become "$" plus eight hex digits, decimal text is read as a number, and unknown or empty text
// gives the default.
TEST(Vispo, ColourTextRoundTrip) {
    EXPECT_EQ(ColorToStr(0x0000FF), "clRed");
    EXPECT_EQ(ColorToStr(0xFF00000F), "clBtnFace");
    EXPECT_EQ(ColorToStr(0x00123456), "$00123456");
    EXPECT_EQ(StrToColor("CLRED"), 0x0000FFu);
    EXPECT_EQ(StrToColor("$00123456"), 0x00123456u);
    EXPECT_EQ(StrToColor("255"), 255u);
    EXPECT_EQ(StrToColor("nada", 7), 7u);
    EXPECT_EQ(StrToColor("", 7), 7u);
    // The round trip passes 1 as the default, so a failed parse cannot match any of these values
    // by chance, the zero colour included.
    for (TColor c : {TColor(0), TColor(0xFFFFFF), TColor(0x00ABCDEF), TColor(0xFF00000F), TColor(0xFF000019),
                     TColor(0x1FFFFFFF), TColor(0x20000000), TColor(0x80000001), TColor(0xC0DCC0)})
        EXPECT_EQ(StrToColor(ColorToStr(c), 1), c) << ColorToStr(c).toStdString();
}

// Only properties are pinned: equal input gives equal output, a one-letter change alters it, the
// output differs from the input, and it is cut to the given length but never padded ("AB" stays
// two characters).
TEST(Vispo, ConverteIsFixed) {
    EXPECT_EQ(Converte("SENHA", 8), Converte("SENHA", 8));
    EXPECT_NE(Converte("SENHA", 8), Converte("SENHB", 8));
    EXPECT_NE(Converte("SENHA", 8), QString("SENHA"));
    EXPECT_EQ(Converte("SENHA123456", 8).size(), 8);
    EXPECT_EQ(Converte("AB", 8).size(), 2);
}

// TrataErro shows a single error-kind message that joins the step and the failure with a newline,
// whether the failure is an exception or a plain string.
TEST(Vispo, TrataErroShowsTheStepAndTheFailure) {
    msg::ScriptedMessages script;
    TrataErro("Não foi possível gravar", std::runtime_error("disco cheio"));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.shown()[0].kind, msg::Kind::Error);
    EXPECT_EQ(script.lastText(), QStringLiteral("Não foi possível gravar\ndisco cheio"));
    TrataErro("Passo", QStringLiteral("falha ç"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Passo\nfalha ç"));
}
