/*
 * Parses an edit mask once into one rule per position (the kind of character taken, whether it is
 * required, a literal, a case conversion), then converts between three forms of a value: the
 * stored text, the edit text with one character per position and spaces for blanks, and the
 * displayed text. fromText picks section filling or sequential filling by whether the mask keeps
 * its literals, and toText undoes that choice. Every conversion reads only the parsed positions
 * and the three mask fields, so an EditMask never changes after construction.
 */
#include "platform/ui/EditMask.h"

#include <QStringList>

namespace ui {

namespace {

// Splits "mask;1;_" at the separators that are not escaped by "\".
QStringList splitFields(const QString& mask) {
    QStringList fields;
    QString current;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // An escaped character is kept with its backslash, so "\;" stays inside the mask field and
        // the position parser below still reads it as a literal.
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            current += c;
            current += mask[++i];
        } else if (c == QLatin1Char(';')) {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current;
    return fields;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

EditMask::EditMask(const QString& mask) : mask_(mask) {
    const QStringList fields = splitFields(mask);
    // Any second field other than "0" keeps the literals ("1" or " 1 " alike); with no second
    // field the default, true, stands.
    if (fields.size() >= 2)
        saveLiterals_ = fields[1].trimmed() != QLatin1String("0");
    // Only the first character of the third field counts; an empty third field leaves '_'.
    if (fields.size() >= 3 && !fields[2].isEmpty())
        blank_ = fields[2][0];

    const QString m = fields.value(0);
    Case charCase = Case::None;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        // The case in force is copied into each position as it is created, so ">" or "<" affects
        // only the positions after it and makes no position itself.
        Position p;
        p.charCase = charCase;
        switch (c.unicode()) {
        case '!':
            // "!" sets leading blanks for the whole mask wherever it appears.
            leadingBlanks_ = true;
            continue;
        case '>':
            charCase = Case::Upper;
            continue;
        case '<':
            // "<>" is read as one token that turns conversion off, rather than as lower case
            // followed by upper case.
            if (i + 1 < m.size() && m[i + 1] == QLatin1Char('>')) {
                ++i;
                charCase = Case::None;
            } else {
                charCase = Case::Lower;
            }
            continue;
        case '\\':
            // A trailing backslash with nothing after it makes no position.
            if (i + 1 >= m.size())
                continue;
            p.literal = m[++i];
            break;
        case 'L':
            p.kind = Kind::Letter;
            p.required = true;
            break;
        case 'l':
            p.kind = Kind::Letter;
            break;
        case 'A':
            p.kind = Kind::AlphaNum;
            p.required = true;
            break;
        case 'a':
            p.kind = Kind::AlphaNum;
            break;
        case 'C':
            p.kind = Kind::Any;
            p.required = true;
            break;
        case 'c':
            p.kind = Kind::Any;
            break;
        case '0':
            p.kind = Kind::Digit;
            p.required = true;
            break;
        case '9':
            p.kind = Kind::Digit;
            break;
        case '#':
            p.kind = Kind::DigitOrSign;
            break;
        default:
            p.literal = c;
            break;
        }
        positions_.push_back(p);
    }
}

bool EditMask::isDate() const {
    static const QString forma = QStringLiteral("99/99/9999");
    // Kind is compared, not requiredness: "00/00/0000" also passes, because '0' and '9' both give
    // Kind::Digit.
    if (positions_.size() != forma.size())
        return false;
    for (int p = 0; p < forma.size(); ++p) {
        const bool barra = forma[p] == QLatin1Char('/');
        if (barra ? !(isLiteral(p) && literal(p) == QLatin1Char('/')) : positions_[p].kind != Kind::Digit)
            return false;
    }
    return true;
}

QChar EditMask::accept(int p, QChar c) const {
    if (p < 0 || p >= positions_.size() || c.isNull())
        return {};
    const Position& pos = positions_[p];
    bool ok = false;
    switch (pos.kind) {
    case Kind::Literal:
        ok = false;
        break;
    case Kind::Letter:
        ok = c.isLetter();
        break;
    case Kind::AlphaNum:
        // Letters may be any Unicode letter, but digits are only ASCII '0' to '9'.
        ok = c.isLetter() || isAsciiDigit(c);
        break;
    case Kind::Any:
        ok = c.isPrint();
        break;
    case Kind::Digit:
        ok = isAsciiDigit(c);
        break;
    case Kind::DigitOrSign:
        ok = isAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-');
        break;
    }
    if (!ok)
        return {};
    if (pos.charCase == Case::Upper)
        return c.toUpper();
    if (pos.charCase == Case::Lower)
        return c.toLower();
    return c;
}

QString EditMask::blankText() const {
    QString s;
    s.reserve(positions_.size());
    for (const Position& p : positions_)
        s += p.kind == Kind::Literal ? p.literal : QLatin1Char(' ');
    return s;
}

// Literals in the text mark where each field ends: a field given fewer
// characters than it holds is padded with blanks, before its characters under
// "!" and after them otherwise ("1/2/2024" into "!99/99/9999" is " 1/ 2/2024").
// A literal that the rest of the text does not hold ends the text there: the
// field before it takes what is left ("3333-4444" into "!\(99\)9999-9999"
// leaves the field blank, as the windows expect of a phone without its area
// code).
QString EditMask::fillSections(const QString& text) const {
    QString out = blankText();
    int j = 0;
    int p = 0;
    const int n = positions_.size();
    auto place = [&](int from, int size, const QString& chars) {
        const QString kept = chars.left(size);
        // Under "!" the kept characters end at the field's last position: for a two-place field
        // given "7", first = from + 2 - 1, so the "7" goes into the second place.
        const int first = leadingBlanks_ ? from + size - kept.size() : from;
        for (int k = 0; k < kept.size(); ++k) {
            const QChar c = accept(first + k, kept[k]);
            // A character the position refuses leaves a blank there; it does not shift the
            // characters after it.
            out[first + k] = c.isNull() ? QLatin1Char(' ') : c;
        }
    };
    while (p < n) {
        if (positions_[p].kind == Kind::Literal) {
            if (j < text.size()) {
                const int found = text.indexOf(positions_[p].literal, j);
                // A literal that is missing from the rest of the text moves j to the end, so every
                // later field stays blank.
                j = found < 0 ? text.size() : found + 1;
            }
            ++p;
            continue;
        }
        int end = p;
        while (end < n && positions_[end].kind != Kind::Literal)
            ++end;
        // The last field, which has no literal after it, takes all the text that is left; place
        // keeps only as many characters as the field has positions.
        int stop = end < n ? text.indexOf(positions_[end].literal, j) : -1;
        if (stop < 0)
            stop = text.size();
        place(p, end - p, text.mid(j, stop - j));
        j = stop;
        p = end;
    }
    return out;
}

QString EditMask::fillSequential(const QString& text) const {
    QString out = blankText();
    int j = 0;
    for (int p = 0; p < positions_.size() && j < text.size(); ++p) {
        if (positions_[p].kind == Kind::Literal)
            continue;
        // A refused character still uses up its input character, so the rest do not move left:
        // "12a45" into "99999;0" gives "12 45".
        const QChar c = accept(p, text[j++]);
        out[p] = c.isNull() ? QLatin1Char(' ') : c;
    }
    return out;
}

QString EditMask::fromText(const QString& text) const {
    return saveLiterals_ ? fillSections(text) : fillSequential(text);
}

QString EditMask::fromEditText(const QString& text) const {
    return fillSections(text);
}

QString EditMask::toText(const QString& editText) const {
    // With literals kept, the edit text is returned as it is, blank spaces included.
    if (saveLiterals_)
        return editText;
    QString s;
    // Blanks inside fields stay as spaces; only the literal positions are dropped.
    for (int p = 0; p < positions_.size() && p < editText.size(); ++p)
        if (positions_[p].kind != Kind::Literal)
            s += editText[p];
    return s;
}

QString EditMask::toDisplay(const QString& editText) const {
    QString s = editText;
    for (int p = 0; p < positions_.size() && p < s.size(); ++p)
        if (positions_[p].kind != Kind::Literal && s[p] == QLatin1Char(' '))
            s[p] = blank_;
    return s;
}

bool EditMask::isBlank(const QString& editText) const {
    // Only the positions the edit text reaches are checked, so an empty edit text counts as blank.
    for (int p = 0; p < positions_.size() && p < editText.size(); ++p)
        if (positions_[p].kind != Kind::Literal && editText[p] != QLatin1Char(' '))
            return false;
    return true;
}

bool EditMask::isComplete(const QString& editText) const {
    for (int p = 0; p < positions_.size(); ++p)
        if (positions_[p].required && (p >= editText.size() || editText[p] == QLatin1Char(' ')))
            return false;
    return true;
}

int EditMask::nextEditable(int p) const {
    // A negative p starts the search at position 0.
    for (int i = qMax(p, 0); i < positions_.size(); ++i)
        if (positions_[i].kind != Kind::Literal)
            return i;
    return -1;
}

int EditMask::previousEditable(int p) const {
    // A p past the end is clamped, so the search starts from the last position.
    for (int i = qMin(p, int(positions_.size())) - 1; i >= 0; --i)
        if (positions_[i].kind != Kind::Literal)
            return i;
    return -1;
}

QString EditMask::formatMaskText(const QString& mask, const QString& value) {
    const EditMask m(mask);
    // A mask with no positions, such as an empty string, gives the value back unchanged.
    if (m.isEmpty())
        return value;
    return m.fromText(value);
}

} // namespace ui
