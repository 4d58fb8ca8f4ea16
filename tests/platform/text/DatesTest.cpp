/*
 * Tests for datas, which reads dd/mm/yyyy texts typed through an input mask, turning two-digit
 * years into full ones with 75 as the pivot. It also converts dates to and from display text and
 * ISO yyyy-mm-dd.
 */
#include "platform/text/Dates.h"

#include <gtest/gtest.h>

TEST(Dates, ReadsTypedDates) {
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"01/03/2024", QDate(2024, 3, 1)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {"15/06/74", QDate(2074, 6, 15)}, // below 75: 20xx
        {"15/06/75", QDate(1975, 6, 15)},
        {"15/06/00", QDate(2000, 6, 15)},
        {"15/06/99", QDate(1999, 6, 15)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2000", QDate(2000, 2, 29)},
        {"29/02/24", QDate(2024, 2, 29)},
        {"1/3/2024", QDate(2024, 3, 1)},
        {"01/03/24  ", QDate(2024, 3, 1)}, // what a mask for four digits leaves
        {"01/03/24__", QDate(2024, 3, 1)},
        {" 01/03/2024 ", QDate(2024, 3, 1)},
    };
    // Each failure message names its text, so a failing entry can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(datas::fromText(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(Dates, RefusesInvalidDates) {
    // These are refused: impossible calendar dates (1900 is not a leap year), a zero day or month,
    // blank masks, missing or extra parts, letters, years of three or one digits or of value zero,
    // other separators and spaces inside a part.
    for (const char* text :
         {"29/02/2023", "29/02/1900", "31/04/2024", "00/01/2024", "32/01/2024", "10/13/2024", "10/00/2024",
          "  /  /    ", "__/__/____", "", "01/03", "01/03/2024/1", "ab/03/2024", "01/03/202", "01/03/2",
          "001/03/2024", "01/03/0000", "1-3-2024", "01/03/20 24",
          // parts far too long are refused before their value is taken
          "01/03/99999999999", "01/03/4294969296", "99999999999/03/2024", "01/4294967297/2024",
          "01/03/000000000000000000002024"})
        EXPECT_FALSE(datas::fromText(QString::fromLatin1(text)).isValid()) << text;
}

TEST(Dates, BlankMask) {
    // Blank means only spaces, slashes and underscores, as an untouched mask leaves; any digit or
    // letter makes the text not blank.
    for (const char* text : {"", "  /  /    ", "__/__/____", "   ", "  /  /  "})
        EXPECT_TRUE(datas::isBlank(QString::fromLatin1(text))) << text;
    for (const char* text : {"01/  /    ", "x", "  /  /2024"})
        EXPECT_FALSE(datas::isBlank(QString::fromLatin1(text))) << text;
}

TEST(Dates, TextAndIso) {
    EXPECT_EQ(datas::toText(QDate(2024, 3, 1)), QStringLiteral("01/03/2024"));
    // The year is zero-padded to four digits, and an invalid date gives an empty text.
    EXPECT_EQ(datas::toText(QDate(987, 12, 5)), QStringLiteral("05/12/0987"));
    EXPECT_EQ(datas::toText(QDate()), QString());
    EXPECT_EQ(datas::toIso(QDate(2024, 3, 1)), QStringLiteral("2024-03-01"));
    EXPECT_EQ(datas::toIso(QDate()), QString());
    EXPECT_EQ(datas::toIso(QDate(999, 12, 31)), QStringLiteral("0999-12-31"));
    EXPECT_EQ(datas::toIso(QDate(9999, 10, 9)), QStringLiteral("9999-10-09"));
    // A year past 9999 is written with all its digits.
    EXPECT_EQ(datas::toIso(QDate(10000, 1, 2)), QStringLiteral("10000-01-02"));
    EXPECT_EQ(datas::fromIso("2024-02-29"), QDate(2024, 2, 29));
    // A time after T or a space is ignored, but other trailing text, a one-digit month or another
    // separator makes the date invalid.
    EXPECT_EQ(datas::fromIso("2024-03-01T10:20:30"), QDate(2024, 3, 1));
    EXPECT_EQ(datas::fromIso("2024-03-01 10:20:30"), QDate(2024, 3, 1));
    for (const char* bad : {"2023-02-29", "2024-3-01", "2024/03/01", "", "01/03/2024", "2024-03-01x"})
        EXPECT_FALSE(datas::fromIso(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(Dates, DaysInMonthAndYears) {
    EXPECT_EQ(datas::daysInMonth(2, 2024), 29);
    EXPECT_EQ(datas::daysInMonth(2, 2023), 28);
    EXPECT_EQ(datas::daysInMonth(2, 1900), 28);
    EXPECT_EQ(datas::daysInMonth(2, 2000), 29);
    EXPECT_EQ(datas::daysInMonth(4, 2024), 30);
    EXPECT_EQ(datas::daysInMonth(12, 2024), 31);
    // A month outside 1 to 12 gives 0.
    EXPECT_EQ(datas::daysInMonth(13, 2024), 0);
    EXPECT_EQ(datas::fullYear(74), 2074);
    EXPECT_EQ(datas::fullYear(75), 1975);
    // fullYear uses the same pivot as fromText: 0 to 74 become 20xx, and 75 to 99 become 19xx.
    EXPECT_EQ(datas::fullYear(0), 2000);
}
