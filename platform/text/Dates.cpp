/*
 * Converts dates between the typed "dd/mm/yyyy" form and the stored ISO "YYYY-MM-DD" form,
 * checking every part by hand against month lengths and the leap-year rule before a QDate is
 * built. fromText splits on '/' and reads each part through partValue, which strips the edit
 * mask's blanks and underscores. toIso writes the digits directly for years 0..9999 and falls back
 * to arg formatting for any other year.
 */
#include "platform/text/Dates.h"

#include <QStringList>

namespace datas {

namespace {

// The digits of one part of a typed date, without the mask's blanks; -1 when
// the part holds anything else, is empty or is longer than any part (four
// digits): a longer run would overflow before its length is looked at.
int partValue(QString part, int* digits) {
    // The mask's '_' becomes a blank so both are trimmed together: "_5" is read as "5", one digit.
    part.replace(QLatin1Char('_'), QLatin1Char(' '));
    part = part.trimmed();
    *digits = int(part.size());
    if (part.isEmpty() || part.size() > 4)
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

int fullYear(int twoDigitYear) {
    // The cutoff is 75: 74 gives 2074 and 75 gives 1975.
    return twoDigitYear < 75 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

bool isLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return days[month - 1];
}

QString toText(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate fromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    int dayDigits, monthDigits, yearDigits;
    const int day = partValue(parts[0], &dayDigits);
    const int month = partValue(parts[1], &monthDigits);
    int year = partValue(parts[2], &yearDigits);
    // Day and month may have one or two digits. The year is checked below: "202" (three digits)
    // and "0000" are refused.
    if (day < 0 || month < 0 || year < 0 || dayDigits > 2 || monthDigits > 2)
        return {};
    // "1/3/24" becomes 1 March 2024.
    if (yearDigits == 2)
        year = fullYear(year);
    else if (yearDigits != 4 || year < 1)
        return {};
    // "31/02/2024" fails here, because daysInMonth(2, 2024) is 29.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year))
        return {};
    return QDate(year, month, day);
}

bool isBlank(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('_') && c != QLatin1Char('/'))
            return false;
    }
    return true;
}

QString toIso(const QDate& date) {
    if (!date.isValid())
        return {};
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y >= 0 && y <= 9999) {
        // Written digit by digit: dates are stored by the million.
        const char16_t iso[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                                  char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10),
                                  u'-', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10),
                                  u'-', char16_t(u'0' + d / 10), char16_t(u'0' + d % 10)};
        return QString(reinterpret_cast<const QChar*>(iso), 10);
    }
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate fromIso(const QString& text) {
    const QString t = text.trimmed();
    // Takes exactly 10 characters, or more only when the 11th is 'T' or a blank: "2024-03-01x" is
    // refused.
    if (t.size() < 10 || (t.size() > 10 && t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')))
        return {};
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return {};
    int y = 0, m = 0, d = 0;
    // Positions 0..3 hold the year, 5..6 the month and 8..9 the day; 4 and 7 were already checked
    // to be '-'.
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        const int v = c.unicode() - '0';
        if (i < 4)
            y = y * 10 + v;
        else if (i < 7)
            m = m * 10 + v;
        else
            d = d * 10 + v;
    }
    // Year 0000, month 13 or a 30 February are all refused here.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y))
        return {};
    return QDate(y, m, d);
}

} // namespace datas
