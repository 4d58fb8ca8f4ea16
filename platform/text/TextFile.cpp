/*
 * Reads and writes CR LF text files in Windows-1252 or UTF-8. The free functions handle whole
 * files. `LineReader` checks the file's size and sets up its buffer when it is built, then reads
 * one line per `next()` call into that buffer. It keeps a byte count and a line number, records
 * the first fault in its status, and `errorText()` turns that status into a message.
 */
#include "platform/text/TextFile.h"

#include "platform/text/Encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace textfile {

namespace {

// With UTF-8 a leading byte-order mark is dropped first; any other charset goes to the
// Windows-1252 decoder.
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
    // Checked after readAll, so a failure partway through the read also reports false.
    if (ok)
        *ok = f.error() == QFileDevice::NoError;
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "". The empty last piece is dropped and the CRs
    // are chopped, giving "a", "b"; an empty file gives an empty list.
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
    // A short write cancels the save, which leaves the old file as it was.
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
    // Success needs the whole line written and the flush to succeed.
    return f.write(out) == out.size() && f.flush();
}

LineReader::LineReader(const QString& path, qint64 maxFileBytes, int maxLineBytes, Charset charset)
    : file_(path), charset_(charset), maxFileBytes_(maxFileBytes), maxLineBytes_(maxLineBytes) {
    const QFileInfo info(path);
    if (!info.isFile() || !file_.open(QIODevice::ReadOnly)) {
        status_ = Status::CannotOpen;
        return;
    }
    size_ = file_.size();
    if (size_ > maxFileBytes_) {
        status_ = Status::TooLarge;
        file_.close();
        return;
    }
    // Room for the longest line, its CR LF and the byte that tells it is longer.
    buffer_.resize(qsizetype(maxLineBytes_) + 4);
    char mark[3];
    // With Windows1252 the mark is not skipped, so its three bytes are counted once the first line
    // is read.
    if (file_.peek(mark, 3) == 3 && memcmp(mark, "\xEF\xBB\xBF", 3) == 0) {
        bom_ = true;
        if (charset_ == Charset::Utf8) {
            file_.skip(3);
            consumed_ = 3;
        }
    }
}

bool LineReader::next(QString& line) {
    line.clear();
    if (status_ != Status::Ok || !file_.isOpen() || file_.atEnd())
        return false;
    const qint64 n = file_.readLine(buffer_.data(), buffer_.size());
    if (n < 0) {
        status_ = Status::ReadError;
        return false;
    }
    if (n == 0)
        return false;
    ++lineNumber_;
    consumed_ += n;
    if (consumed_ > maxFileBytes_) { // the file grew while being read
        status_ = Status::TooLarge;
        return false;
    }
    qint64 len = n;
    // A missing '\n' means either the buffer filled mid-line or this is a last line without an
    // end.
    const bool ended = buffer_.at(len - 1) == '\n';
    if (ended)
        --len;
    if (ended && len > 0 && buffer_.at(len - 1) == '\r')
        --len;
    // With max 512, a 513-byte line ended by CR LF reads n=515 and len=513, so it is too long.
    if ((!ended && !file_.atEnd()) || len > maxLineBytes_) {
        if (!cut_) {
            status_ = Status::LineTooLong;
            return false;
        }
        len = maxLineBytes_;
        line = decode(QByteArray(buffer_.constData(), len), charset_);
        // The rest of the line, a buffer at a time.
        bool fim = ended;
        // Discards the rest of the long line, one buffer at a time, until its '\n' or the end of
        // the file.
        while (!fim && !file_.atEnd()) {
            const qint64 m = file_.readLine(buffer_.data(), buffer_.size());
            if (m <= 0) {
                status_ = m < 0 ? Status::ReadError : status_;
                break;
            }
            consumed_ += m;
            if (consumed_ > maxFileBytes_) {
                status_ = Status::TooLarge;
                return false;
            }
            fim = buffer_.at(m - 1) == '\n';
        }
        return status_ == Status::Ok;
    }
    // fromRawData avoids a copy; decode finishes before the buffer is reused.
    line = decode(QByteArray::fromRawData(buffer_.constData(), len), charset_);
    return true;
}

QString LineReader::errorText() const {
    switch (status_) {
    case Status::Ok:
        return {};
    case Status::CannotOpen:
        return QStringLiteral("Não foi possível abrir o arquivo %1.").arg(file_.fileName());
    case Status::TooLarge:
        return QStringLiteral("Arquivo grande demais: %1 (o limite é de %2 bytes).")
            .arg(file_.fileName())
            .arg(maxFileBytes_);
    case Status::LineTooLong:
        return QStringLiteral("Linha %1: mais de %2 caracteres.").arg(lineNumber_).arg(maxLineBytes_);
    case Status::ReadError:
        // The failed read did not advance lineNumber_, so the line at fault is the next one.
        return QStringLiteral("Linha %1: erro de leitura do arquivo %2.").arg(lineNumber_ + 1).arg(file_.fileName());
    }
    return {};
}

} // namespace textfile
