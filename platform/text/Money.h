#pragma once

#include <QString>
#include <cstdint>
#include <compare>

// An amount of money: a fixed-point number with four decimals, held as a
// count of 1/10000 units. Sums and differences are exact; conversion from the
// REAL stored in a column rounds to the nearest unit.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.units_ = units; return m; }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * Scale); }
    // Nearest 1/10000, halves away from zero.
    static Money fromDouble(double value);

    constexpr int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / double(Scale); }
    constexpr bool isZero() const { return units_ == 0; }

    // The same amount rounded to `decimals` places (0..4), halves away from zero.
    Money rounded(int decimals = 2) const;
    // Product with another fixed-point number (a rate, a quantity), rounded to four decimals.
    Money multipliedBy(Money factor) const;
    // Quotient by another fixed-point number, rounded to four decimals; zero divisor gives zero.
    Money dividedBy(Money divisor) const;

    constexpr Money operator-() const { return fromUnits(-units_); }
    constexpr Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
    constexpr Money operator*(int64_t n) const { return fromUnits(units_ * n); }
    Money& operator+=(Money o) { units_ += o.units_; return *this; }
    Money& operator-=(Money o) { units_ -= o.units_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

    // Brazilian notation, independent of the machine's locale.
    // format("#,0.00") -> "1.234,56"; format("#,###,##0.00") the same digits;
    // format("0.00") -> "1234,56". Rounds half away from zero at the last shown decimal.
    QString format(const QString& pattern = QStringLiteral("#,0.00")) const;

    // Reads an amount typed or written in Brazilian notation ("1.234,56",
    // "12,5", "-3", " 7 "). Returns false, leaving `out` untouched, when the
    // text holds no number.
    static bool parse(const QString& text, Money& out);
    // Reads an amount or rate as an operator types it, in Brazilian
    // notation. With a ",", it is the decimal comma and any "." must mark
    // well-formed thousands groups ("1.234,56"). Without one, well-formed
    // groups are thousands ("1.234" is 1234, "1.234.567"), and a single "."
    // followed by fewer digits than a group is the decimal point of a keypad
    // that types "." ("1234.5", "17.5"). At most `decimals` decimals and 13
    // integer digits (leading zeros aside); blanks around, and a sign
    // before the digits unless `sign` is Sign::Refused (a field whose keys
    // hold no sign: a pasted "-5" is not an amount there). False, leaving
    // `out` untouched, for anything else ("12,345" with two decimals,
    // "12,345.67", "1.23.4", "abc", ""): nothing typed is ever rounded or
    // read as zero.
    enum class Sign { Taken, Refused };
    static bool parseTyped(const QString& text, Money& out, int decimals = 2, Sign sign = Sign::Taken);

private:
    static bool parseWith(const QString& text, Money& out);
    int64_t units_ = 0;
};
