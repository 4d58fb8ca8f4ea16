#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the encoding of the files exchanged with other programs and
// of the INI files. Inside the program every text is a QString.
namespace encoding {

// Every byte has a character: the five bytes 1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number.
QString fromWindows1252(const QByteArray& bytes);
// Characters that 1252 cannot hold become '?'.
QByteArray toWindows1252(const QString& text);
// True when every character of `text` has a byte in 1252.
bool fitsWindows1252(const QString& text);

} // namespace encoding
