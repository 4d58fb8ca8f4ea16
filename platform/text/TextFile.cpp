#include "platform/text/TextFile.h"

#include "platform/text/Encoding.h"

#include <QFile>
#include <QSaveFile>

namespace textfile {

namespace {

QString decode(const QByteArray& bytes, Charset charset) {
    if (charset == Charset::Utf8) {
        QByteArray b = bytes;
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return QString::fromUtf8(b);
    }
    return encoding::fromWindows1252(bytes);
}

QByteArray encode(const QString& text, Charset charset) {
    return charset == Charset::Utf8 ? text.toUtf8() : encoding::toWindows1252(text);
}

} // namespace

QStringList readLines(const QString& path, bool* ok, Charset charset) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QString text = decode(f.readAll(), charset);
    if (ok)
        *ok = f.error() == QFileDevice::NoError;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not an empty line
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool writeLines(const QString& path, const QStringList& lines, Charset charset) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const QString& line : lines) {
        out += encode(line, charset);
        out += "\r\n";
    }
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool appendLine(const QString& path, const QString& line, Charset charset) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray out = encode(line, charset) + "\r\n";
    return f.write(out) == out.size() && f.flush();
}

} // namespace textfile
