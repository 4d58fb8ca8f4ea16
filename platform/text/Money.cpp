#include "platform/text/Money.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

Wide pow10(int n) {
    Wide r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

int64_t clampToInt64(Wide v) {
    if (v > Wide(kMax))
        return kMax;
    if (v < Wide(kMin))
        return kMin;
    return int64_t(v);
}

// n / d rounded to the nearest integer, halves away from zero (d > 0).
Wide divRounded(Wide n, Wide d) {
    const bool negative = n < 0;
    Wide a = negative ? -n : n;
    Wide q = a / d;
    if ((a % d) * 2 >= d)
        ++q;
    return negative ? -q : q;
}

} // namespace

// The double is read as the shortest decimal that gives it back (what was
// written when the amount was stored), and that decimal is rounded. So 0.285,
// held in binary as 0.28499999..., is 2850 units, and 1.00005 rounds up.
Money Money::fromDouble(double value) {
    if (std::isnan(value))
        return Money();
    if (std::isinf(value))
        return fromUnits(value > 0 ? kMax : kMin);
    if (value == 0)
        return Money();

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // d.ddddde[+-]XX
    Wide digits = 0;
    int count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            ++count;
        }
    }
    int exponent = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    // value = digits * 10^(exponent - (count - 1)); units = value * 10^4.
    const int shift = exponent - (count - 1) + 4;
    Wide units;
    if (shift >= 0) {
        if (shift > 20)
            return fromUnits(negative ? kMin : kMax);
        units = digits * pow10(shift);
    } else if (shift < -30) {
        units = 0;
    } else {
        units = divRounded(digits, pow10(-shift));
    }
    return fromUnits(clampToInt64(negative ? -units : units));
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const Wide step = pow10(4 - decimals);
    return fromUnits(clampToInt64(divRounded(Wide(units_), step) * step));
}

Money Money::multipliedBy(Money factor) const {
    return fromUnits(clampToInt64(divRounded(Wide(units_) * factor.units_, Scale)));
}

Money Money::dividedBy(Money divisor) const {
    if (divisor.units_ == 0)
        return Money();
    Wide n = Wide(units_) * Scale;
    Wide d = divisor.units_;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromUnits(clampToInt64(divRounded(n, d)));
}

// Patterns in the desktop notation: '0' a digit always shown, '#' a digit shown
// when significant, ',' anywhere before the '.' asks for thousands groups, the
// '.' marks the decimals. The output always uses '.' for groups and ',' for
// decimals. Text other than these characters is copied as it stands; a ';'
// splits a pattern for positive amounts from one for negative amounts (shown
// without their own minus) and one for zero.
QString Money::format(const QString& pattern) const {
    QString section = pattern.isEmpty() ? QStringLiteral("#,0.00") : pattern;
    bool signInPattern = false;
    const QStringList sections = section.split(QLatin1Char(';'));
    if (sections.size() > 1) {
        if (units_ < 0 && !sections[1].isEmpty()) {
            section = sections[1];
            signInPattern = true;
        } else {
            section = sections[0];
        }
        if (sections.size() > 2 && !sections[2].isEmpty() && units_ == 0)
            section = sections[2];
    }

    // Where the number sits in the pattern: from the first to the last of "#0,.".
    auto isNumberChar = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i) {
        if (isNumberChar(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString number = section.mid(first, last - first + 1);

    const int dot = number.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? number : number.left(dot);
    const QString decPart = dot < 0 ? QString() : number.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    int maxDec = minDec + int(decPart.count(QLatin1Char('#')));
    if (maxDec > 4)
        maxDec = 4;

    const Wide step = pow10(4 - maxDec);
    Wide value = Wide(units_);
    const bool negative = value < 0;
    if (negative)
        value = -value;
    value = divRounded(value, step); // in units of 10^-maxDec

    const Wide decScale = pow10(maxDec);
    Wide whole = value / decScale;
    Wide frac = value % decScale;

    QString digits;
    if (whole == 0) {
        digits = QString();
    } else {
        while (whole > 0) {
            digits.prepend(QChar(u'0' + int(whole % 10)));
            whole /= 10;
        }
    }
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));
    if (grouping) {
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char('.'));
    }

    QString decimals;
    if (maxDec > 0) {
        decimals.resize(maxDec);
        for (int i = maxDec - 1; i >= 0; --i) {
            decimals[i] = QChar(u'0' + int(frac % 10));
            frac /= 10;
        }
        while (decimals.size() > minDec && decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
    }

    QString out = digits;
    if (!decimals.isEmpty())
        out += QLatin1Char(',') + decimals;
    if (out.isEmpty())
        out = QStringLiteral("0");
    const bool shownNonZero = value != 0;
    if (negative && shownNonZero && !signInPattern)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

// Brazilian notation: ',' is the decimal comma and '.' groups thousands.
// Without a comma, well-formed thousands groups ("1.234", "12.345.678") are
// read as such; otherwise a single '.' is a decimal point ("1234.56", "12.5",
// "0.125", "1234.567"), so numbers written by other programs read as they
// mean.
// Blanks around the number and a leading '+' or '-' are accepted; anything
// else, or no digit at all, is not a number. Decimals beyond the fourth are
// rounded half away from zero.
bool Money::parse(const QString& text, Money& out) {
    return parseWith(text, out);
}

namespace {

// Thousands groups as written in Brazilian notation: a first group of one
// to three digits not starting with 0, then groups of three.
bool wellFormedGroups(const QStringList& groups) {
    if (groups.isEmpty() || groups[0].isEmpty() || groups[0].size() > 3 || groups[0][0] == QLatin1Char('0'))
        return false;
    for (qsizetype g = 1; g < groups.size(); ++g)
        if (groups[g].size() != 3)
            return false;
    return true;
}

bool asciiDigits(QStringView s) {
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

bool Money::parseTyped(const QString& text, Money& out, int decimals, Sign sign) {
    decimals = std::clamp(decimals, 0, 4);
    QString t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))) {
        if (sign == Sign::Refused)
            return false;
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1).trimmed();
    }
    if (t.isEmpty() || t.count(QLatin1Char(',')) > 1)
        return false;

    QString whole;
    QString fraction;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        if (whole.contains(QLatin1Char('.'))) {
            const QStringList groups = whole.split(QLatin1Char('.'));
            if (!wellFormedGroups(groups))
                return false;
            whole = groups.join(QString());
        }
    } else if (t.contains(QLatin1Char('.'))) {
        const QStringList groups = t.split(QLatin1Char('.'));
        if (wellFormedGroups(groups)) {
            whole = groups.join(QString());
        } else if (groups.size() == 2 && groups[1].size() < 3) {
            whole = groups[0]; // a keypad's decimal point
            fraction = groups[1];
        } else {
            return false;
        }
    } else {
        whole = t;
    }
    if (!asciiDigits(whole) || !asciiDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return false;
    if (fraction.size() > decimals)
        return false;
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == QLatin1Char('0'))
        ++lead;
    if (whole.size() - lead > 13)
        return false;

    int64_t units = 0;
    for (qsizetype i = lead; i < whole.size(); ++i)
        units = units * 10 + (whole[i].unicode() - '0');
    units *= Scale;
    int64_t place = Scale;
    for (QChar c : std::as_const(fraction)) {
        place /= 10;
        units += (c.unicode() - '0') * place;
    }
    out = fromUnits(negative ? -units : units);
    return true;
}

bool Money::parseWith(const QString& text, Money& out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    const QString body = t.mid(i).trimmed();
    if (body.isEmpty())
        return false;

    const int commas = int(body.count(QLatin1Char(',')));
    const int dots = int(body.count(QLatin1Char('.')));
    if (commas > 1)
        return false;

    QChar decimalMark = QLatin1Char(',');
    if (commas == 0 && dots > 0) {
        // Thousands groups only when they are well formed.
        const bool grouped = wellFormedGroups(body.split(QLatin1Char('.')));
        if (!grouped) {
            if (dots > 1)
                return false;
            decimalMark = QLatin1Char('.');
        }
    }

    Wide whole = 0;
    Wide frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool inDecimals = false;
    bool anyDigit = false;
    for (QChar c : body) {
        if (c == decimalMark) {
            if (inDecimals)
                return false;
            inDecimals = true;
        } else if (c == QLatin1Char('.')) {
            if (inDecimals)
                return false; // a group mark after the decimals
        } else if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            const int d = c.unicode() - '0';
            if (!inDecimals) {
                whole = whole * 10 + d;
                if (whole > Wide(kMax))
                    return false;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        } else {
            return false;
        }
    }
    if (!anyDigit)
        return false;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    Wide units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (negative)
        units = -units;
    if (units > Wide(kMax) || units < Wide(kMin))
        return false;
    out = fromUnits(int64_t(units));
    return true;
}
