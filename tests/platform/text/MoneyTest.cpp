/*
 * Checks Money, a fixed-point amount held as an int64 count of units where 10000 units make one
 * whole (parsed "0,01" is 100 units, and 1000 of them equal fromInt(10)). Text uses Brazilian
 * notation: dots group thousands and a comma marks decimals. parse accepts loose text, while
 * parseTyped applies a field's decimal count and refuses anything that would need rounding.
 * Conversion from double rounds to four decimals, half away from zero, and saturates; one test
 * sends two-decimal amounts through text, a double and back.
 */
#include "platform/text/Money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

Money parsed(const QString& text) {
    // The -777 seed makes a parse that reports success without setting the amount visible; on
    // failure the seed comes back after the expectation records it.
    Money m = Money::fromUnits(-777);
    EXPECT_TRUE(Money::parse(text, m)) << text.toStdString();
    return m;
}

} // namespace

TEST(Money, SumsOfCentsAreExact) {
    // In units this is 1000 + 2000 = 3000, exactly, with no binary fraction involved.
    EXPECT_EQ(parsed("0,10") + parsed("0,20"), parsed("0,30"));
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += parsed("0,01");
    EXPECT_EQ(total, Money::fromInt(10));
}

TEST(Money, FromDoubleRoundsTheWrittenDecimal) {
    struct Case {
        double value;
        int64_t units;
    } cases[] = {
        {0.285, 2850}, {-0.285, -2850}, {1.00005, 10001},  {-1.00005, -10001},
        {0.00004, 0},  {0.00005, 1},    {0.1 + 0.2, 3000}, {1234.56, 12345600},
        {1e-20, 0},    {0.0, 0},        {2.675, 26750},    {999999999.9999, 9999999999999},
    };
    // Each expected count follows the decimal as written, rounded to four places half away from
    // zero: 1.00005 gives 10001, -1.00005 gives -10001, and 0.00004 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromDouble(c.value).units(), c.units) << c.value;
    EXPECT_EQ(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()).units(), 0);
    // A value beyond the range saturates at the largest count.
    EXPECT_EQ(Money::fromDouble(1e300).units(), std::numeric_limits<int64_t>::max());
}

TEST(Money, FormatPatterns) {
    struct Case {
        int64_t units;
        const char* pattern;
        const char* text;
    } cases[] = {
        {12345600, "#,0.00", "1.234,56"},
        {12345600, "#,###,##0.00", "1.234,56"},
        {12345600, "0.00", "1234,56"},
        {12345600, "#0.00", "1234,56"},
        {12345678, "#,0.0000", "1.234,5678"},
        {-12345600, "#,0.00", "-1.234,56"},
        {0, "#,0.00", "0,00"},
        {50, "#,0.00", "0,01"}, // 0,005 rounds away from zero
        {-50, "#,0.00", "-0,01"},
        {-49, "#,0.00", "0,00"}, // no "-0,00"
        {9999999950LL, "#,0.00", "1.000.000,00"},
        {12345, "#,0", "1"},
        {15000, "#,0", "2"},
        {10000000000LL, "#,0.00", "1.000.000,00"},
        {1230000, "##0.00", "123,00"},
        {1000, "0.0#", "0,1"},
        {1230, "0.0#", "0,12"},
    };
    // A comma in the pattern turns on grouping, shown with dots, and the decimal point prints as a
    // comma, so 12345600 units become 1.234,56. 9999999950 units, 999999,995, round up with a
    // carry across every group; -49 units round to zero and drop the sign; with 0.0# the second
    // place appears only when it is nonzero.
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromUnits(c.units).format(QString::fromLatin1(c.pattern)), QString::fromUtf8(c.text))
            << c.units << " " << c.pattern;
    EXPECT_EQ(Money::fromUnits(12345600).format(), QStringLiteral("1.234,56"));
}

TEST(Money, FormatPatternWithSections) {
    // The section after the first semicolon serves negatives and supplies its own marks in place
    // of the minus sign; a third section serves zero.
    EXPECT_EQ(Money::fromUnits(-12345600).format("#,0.00;(#,0.00)"), QStringLiteral("(1.234,56)"));
    EXPECT_EQ(Money::fromUnits(12345600).format("#,0.00;(#,0.00)"), QStringLiteral("1.234,56"));
    EXPECT_EQ(Money::fromUnits(0).format("#,0.00;-#,0.00;zero"), QStringLiteral("zero"));
}

TEST(Money, LargestAndSmallestAmountsFormat) {
    const auto max = Money::fromUnits(std::numeric_limits<int64_t>::max());
    const auto min = Money::fromUnits(std::numeric_limits<int64_t>::min());
    // The largest count is 9223372036854775807 units; with two places, ,5807 rounds down to ,58.
    // The smallest is one unit larger in magnitude and still formats with its sign.
    EXPECT_EQ(max.format("#,0.0000"), QStringLiteral("922.337.203.685.477,5807"));
    EXPECT_EQ(max.format("#,0.00"), QStringLiteral("922.337.203.685.477,58"));
    EXPECT_EQ(min.format("#,0.0000"), QStringLiteral("-922.337.203.685.477,5808"));
    EXPECT_EQ(min.format("0.00"), QStringLiteral("-922337203685477,58"));
}

TEST(Money, Parse) {
    struct Case {
        const char* text;
        int64_t units;
    } cases[] = {
        {"1.234,56", 12345600},
        {"12,5", 125000},
        {"-3", -30000},
        {"  7 ", 70000},
        {"1234.56", 12345600},
        {"12.5", 125000},
        {"1.234", 12340000},
        {"1.234.567", 12345670000},
        {"1.2345", 12345},
        {",5", 5000},
        {"+2,00", 20000},
        {"0,00005", 1},
        {"-0,00005", -1},
        {"0,00004", 0},
        {"1.000.000,00", 10000000000},
        {"0.125", 1250},
        {"1234.567", 12345670},
        {".5", 5000},
        {"-1.234", -12340000},
    };
    // A dot with three digits after it is thousands (1.234 reads as 1234), yet 0.125, 1234.567 and
    // 1.2345 read as decimals; a fifth decimal rounds half away from zero, so 0,00005 gives 1
    // unit.
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.text).units(), c.units) << c.text;

    for (const char* bad :
         {"", "  ", "abc", "-", "1,2,3", "12a", "1,234.5", ".", "1.234,5.6", "1.23.456", "12.3456.789"}) {
        // Each refused text must leave the amount at its seed of 42.
        Money m = Money::fromUnits(42);
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad), m)) << bad;
        EXPECT_EQ(m.units(), 42) << bad;
    }
}

TEST(Money, RoundingAndArithmetic) {
    // rounded(n) keeps n decimals, half away from zero: 1.2345 gives 1.23 and 1.235 gives 1.24.
    EXPECT_EQ(Money::fromUnits(12345).rounded(2).units(), 12300);
    EXPECT_EQ(Money::fromUnits(12350).rounded(2).units(), 12400);
    EXPECT_EQ(Money::fromUnits(-12350).rounded(2).units(), -12400);
    EXPECT_EQ(Money::fromUnits(15000).rounded(0).units(), 20000);
    // 1.234,56 x 12,5% = 154,32
    EXPECT_EQ(parsed("1.234,56").multipliedBy(parsed("0,125")).units(), 1543200);
    EXPECT_EQ(parsed("10").dividedBy(parsed("3")).units(), 33333);
    // -6.66666… keeps four decimals as -6.6667, rounded away from zero; dividing by a zero amount
    // gives zero.
    EXPECT_EQ(parsed("-20").dividedBy(parsed("3")).units(), -66667);
    EXPECT_EQ(parsed("10").dividedBy(Money()).units(), 0);
}

// Every amount with two decimals survives: text -> Money -> REAL column ->
// Money -> text. All cents in [-1000, 1000] plus a stride over [-1e6, 1e6].
TEST(Money, TwoDecimalAmountsRoundTripThroughDouble) {
    auto check = [](int64_t cents) {
        // Multiplying cents by 100 gives units, so only the first two of the four decimals are
        // used.
        const Money m = Money::fromUnits(cents * 100);
        const QString text = m.format(QStringLiteral("#,0.00"));
        Money back;
        ASSERT_TRUE(Money::parse(text, back)) << text.toStdString();
        const double stored = back.toDouble();
        const Money read = Money::fromDouble(stored);
        // Both the amount and its two-decimal text must come back unchanged after passing through
        // a double.
        ASSERT_EQ(read, m) << text.toStdString();
        ASSERT_EQ(read.format(QStringLiteral("#,0.00")), text);
    };
    for (int64_t c = -100000; c <= 100000; ++c)
        check(c);
    for (int64_t c = -100000000; c <= 100000000; c += 7919)
        check(c);
    // 7919 does not divide 200000000, so the stride stops short of the upper end, which is checked
    // here.
    check(100000000);
    check(-100000000);
}

// Amounts and rates as an operator types them, in Brazilian notation: a
// comma is the decimal comma and makes the dots groups; without one,
// well-formed groups are thousands and a lone dot with fewer than three
// digits after it is a keypad's decimal point; never more decimals than the
// field takes, never 13 integer digits exceeded, never a rounding.
TEST(Money, ParseTypedAmounts) {
    struct Case {
        const char* text;
        int decimals;
        bool ok;
        int64_t units;
    } cases[] = {
        {"1.234,56", 2, true, 12345600},
        {"1234,56", 2, true, 12345600},
        {"1234.56", 2, true, 12345600},   // a keypad's decimal point
        {"1234.5", 2, true, 12345000},
        {"1.234", 2, true, 12340000},     // thousands, as everywhere in Brazil
        {"1.234.567", 2, true, 12345670000},
        {"12.345.678", 2, true, 123456780000},
        {"0,01", 2, true, 100},
        {",5", 2, true, 5000},
        {"12,", 2, true, 120000},
        {"12,345", 2, false, 0},          // a third decimal is never rounded away
        {"0,005", 2, false, 0},
        {"12,345.67", 2, false, 0},
        {"1.23.4", 2, false, 0},
        {"1.2345", 2, false, 0},
        {"1234.567", 2, false, 0},
        {"0.500", 2, false, 0},
        {"01.234", 2, false, 0},
        {"1.23,45", 2, false, 0},
        {"1,2,3", 2, false, 0},
        {"abc", 2, false, 0},
        {"12a", 2, false, 0},
        {"", 2, false, 0},
        {",", 2, false, 0},
        {".", 2, false, 0},
        {"-3", 2, true, -30000},
        {"-1.234,5", 2, true, -12345000},
        {" 7 ", 2, true, 70000},
        {"9999999999999,99", 2, true, 99999999999999900}, // 13 integer digits
        {"10000000000000", 2, false, 0},                  // 14
        {"0009999999999999", 2, true, 99999999999990000}, // leading zeros do not count
        {"17.5", 2, true, 175000},                        // rates
        {"2,5", 2, true, 25000},
        {"2.5", 2, true, 25000},
        {"17,5", 1, true, 175000},
        {"17,55", 1, false, 0},
        {"12", 0, true, 120000},
        {"12,5", 0, false, 0},
        {"1.234", 0, true, 12340000},
        {"12,3456", 4, true, 123456},
    };
    // decimals is the most digits the field takes after the comma: 17,5 passes with one and 17,55
    // fails; with zero, 12,5 fails while 1.234 is still thousands.
    for (const auto& c : cases) {
        Money m = Money::fromUnits(-777);
        // The -777 seed shows that a refusal leaves the amount untouched.
        EXPECT_EQ(Money::parseTyped(QString::fromLatin1(c.text), m, c.decimals), c.ok) << c.text;
        EXPECT_EQ(m.units(), c.ok ? c.units : -777) << c.text;
    }
}

// A field without a sign key reads a sign, whichever, as no amount at all.
TEST(MoneyTest, ParseTypedRefusesASignWhereNoneIsTyped) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"-5", false}, {"+5", false}, {" -1.234,5", false}, {"- 3", false}, {"5", true}, {"1.234,56", true}};
    for (const auto& c : cases) {
        Money m = Money::fromUnits(-777);
        // With Sign::Refused, a minus or plus is refused even with spaces around it; the amount is
        // checked only on refusal.
        EXPECT_EQ(Money::parseTyped(QString::fromLatin1(c.text), m, 2, Money::Sign::Refused), c.ok) << c.text;
        if (!c.ok)
            EXPECT_EQ(m.units(), -777) << c.text;
    }
}
