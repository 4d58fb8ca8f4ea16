#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// Plain text files exchanged with other programs: lines ended by CR LF
// (LF alone is read too), Windows-1252 unless said otherwise. Paths are the
// file system's own (see platform/os/Paths.h for the system's path texts).
namespace textfile {

enum class Charset { Windows1252, Utf8 };

// Every line without its line end; a last line without one counts too.
// `ok` (optional) is false when the file cannot be read.
QStringList readLines(const QString& path, bool* ok = nullptr, Charset charset = Charset::Windows1252);
// Replaces the file with `lines`, each ended by CR LF. The new content
// takes the old one's place only once it is complete on disk.
bool writeLines(const QString& path, const QStringList& lines, Charset charset = Charset::Windows1252);
// Adds one line ended by CR LF at the end of the file, creating it when missing.
bool appendLine(const QString& path, const QString& line, Charset charset = Charset::Windows1252);

// Reads a file one line at a time, holding one line at most: the way to read
// a file that comes from outside. The file's size and each line's length
// are bounded by the caller (what a real file of its kind can be); a file
// over its bound is refused before any line is read.
//
//   textfile::LineReader r(path, 1024 * 1024, 512);
//   QString line;
//   while (r.next(line)) { ... r.lineNumber() ... }
//   if (r.status() != textfile::LineReader::Status::Ok) refuse(r.errorText());
class LineReader {
public:
    enum class Status {
        Ok,          // nothing wrong so far (at the end too)
        CannotOpen,  // missing, not a file, or unreadable
        TooLarge,    // more bytes than maxFileBytes
        LineTooLong, // a line of more than maxLineBytes bytes (its end not counted)
        ReadError,
    };

    LineReader(const QString& path, qint64 maxFileBytes, int maxLineBytes, Charset charset = Charset::Windows1252);

    // The next line without its line end (CR LF or LF); false at the end of
    // the file or when reading stops on a fault (see status()).
    bool next(QString& line);
    Status status() const { return status_; }
    // The number of the line last read, 1 first; on LineTooLong the line at fault.
    int lineNumber() const { return lineNumber_; }
    // True when the file begins with the UTF-8 byte-order mark. With Utf8 the
    // mark is not part of the first line; with Windows1252 it is left in place.
    bool startsWithByteOrderMark() const { return bom_; }
    qint64 fileSize() const { return size_; }
    // A sentence telling the operator what is wrong (empty when nothing is);
    // a line's fault names the line.
    QString errorText() const;

    // Where a longer line is no fault but is taken up to maxLineBytes, the
    // rest of it skipped (off unless set).
    void setCutLongLines(bool cut) { cut_ = cut; }

    qint64 maxFileBytes() const { return maxFileBytes_; }
    int maxLineBytes() const { return maxLineBytes_; }

private:
    QFile file_;
    Charset charset_;
    qint64 maxFileBytes_;
    int maxLineBytes_;
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    int lineNumber_ = 0;
    bool bom_ = false;
    bool cut_ = false;
    Status status_ = Status::Ok;
    QByteArray buffer_;
};

} // namespace textfile
