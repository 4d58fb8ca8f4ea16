/*
 * Implements the quoted-text and operator readers: quoted text unescapes a doubled quote, and
 * operators try the fixed comparisons, then the caller's pairs, then single characters, advancing
 * i only past what they accept.
 */
#include "platform/db/Lexing.h"

namespace db::lexing {

bool readQuoted(const QString& text, int& i, QString& out) {
    const int n = int(text.size());
    const QChar quote = text[i];
    ++i;
    while (i < n) {
        if (text[i] == quote) {
            // A doubled quote stands for one: 'it''s' gives it's, and i skips both.
            if (i + 1 < n && text[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        out += text[i++];
    }
    // Unclosed: i ends at the text's end, and out keeps what was read.
    return false;
}

QString readSymbol(const QString& text, int& i, QStringView singles,
                   std::initializer_list<QStringView> otherPairs) {
    // Near the end this is one character, which no pair matches.
    const QString two = text.mid(i, 2);
    if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=") {
        i += 2;
        return two == u"!=" ? QStringLiteral("<>") : two;
    }
    for (const QStringView pair : otherPairs) {
        if (two == pair) {
            i += 2;
            return two;
        }
    }
    // Needs i inside the text.
    const QChar c = text[i];
    if (singles.contains(c)) {
        ++i;
        return QString(c);
    }
    return {};
}

} // namespace db::lexing
