/*
 * Converts between QString and Windows-1252 bytes using one 32-entry table for bytes 0x80..0x9F;
 * every other byte maps to the code point of the same number. Decoding indexes the table directly.
 * Encoding and fitsWindows1252 both go through byteOf, which scans the table for any character
 * outside the ranges that map to themselves.
 */
#include "platform/text/Encoding.h"

namespace encoding {

namespace {

// 0x80..0x9F; the rest of the bytes are the Latin-1 characters of the same number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of one UTF-16 unit, or -1.
int byteOf(char16_t c) {
    // A code point in 0x80..0x9F has a byte only when the table holds it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString fromWindows1252(const QByteArray& bytes) {
    // One UTF-16 unit per byte, so the size is known up front.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *p++ = QChar(u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char16_t(u));
    }
    return out;
}

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone surrogate is not paired here; byteOf finds no byte for it, so it also becomes
        // '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the BMP: one '?'
            out.append('?');
            continue;
        }
        const int b = byteOf(c.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

bool fitsWindows1252(const QString& text) {
    // Checks each UTF-16 unit, so text holding a surrogate pair gives false.
    for (QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace encoding
