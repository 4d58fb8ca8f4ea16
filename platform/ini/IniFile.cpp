/*
 * Reads and edits an INI-style text file while keeping every other line exactly as it was, line
 * ends included. The whole file is decoded from Windows-1252 into a Document, a list of lines,
 * each with its own line end. Lookups take the first section header that matches without regard to
 * case, then the first matching key inside it. Reads use a document loaded once and then cached.
 * Each write loads the file again, edits the line list, saves it only when something changed, and
 * then replaces the cache. A file over MaximoBytes reads as empty, and every write to it returns
 * false.
 */
#include "platform/ini/IniFile.h"

#include "platform/text/Encoding.h"

#include <QFile>
#include <QSaveFile>

namespace {

// One physical line of the file: its text (without the line end) and the
// bytes of the line end it had ("\r\n", "\n", "\r" or empty at the end).
struct Line {
    QString text;
    QByteArray end;
};

} // namespace

// Held by IniFile as a shared pointer to a const Document, so copies of an IniFile share one
// loaded document until either of them writes.
struct IniFile::Document {
    QList<Line> lines;
    // load switches this to "\n" only when the file has LF lines and no CRLF at all, so files with
    // only bare CR line ends still get "\r\n" for added lines.
    QByteArray newline = "\r\n"; // the file's own line end, for lines we add
    // Set by load when the file exceeds MaximoBytes; such a document has no lines, and store
    // refuses to write it.
    bool tooLarge = false;        // not ours: read as empty, never written
};

namespace {

using Document = IniFile::Document;

Document load(const QString& path) {
    Document doc;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return doc;
    // What the file holds, up to one byte past the limit: a read of the limit
    // itself would take a megabyte of memory for a file of a few lines.
    QByteArray bytes;
    // The size is checked before reading, so an oversized file is never read into memory.
    const qint64 size = f.size();
    if (size > IniFile::MaximoBytes) {
        doc.tooLarge = true;
        return doc;
    }
    // One extra byte is reserved so that a file which grows past the limit during the read can
    // still trip the check below.
    bytes.reserve(size + 1);
    char chunk[4096];
    for (qint64 got; (got = f.read(chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, got);
        if (bytes.size() > IniFile::MaximoBytes) {
            doc.tooLarge = true; // grew since its size was read
            return doc;
        }
    }
    qsizetype start = 0;
    bool sawLf = false, sawCrLf = false;
    // Splits the bytes into physical lines. For example, "a\r\nb\n" gives ("a","\r\n") and
    // ("b","\n"). A final line end does not create an extra empty line, and a lone '\r' counts as
    // a line end.
    while (start < bytes.size()) {
        qsizetype i = start;
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
            ++i;
        Line line;
        line.text = encoding::fromWindows1252(bytes.mid(start, i - start));
        if (i < bytes.size()) {
            // CR is paired with LF only when LF immediately follows it; a CR at the last byte or
            // before other text becomes an end of its own.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                line.end = "\r\n";
                sawCrLf = true;
            } else {
                line.end = bytes.mid(i, 1);
                if (bytes[i] == '\n')
                    sawLf = true;
            }
        }
        start = i + line.end.size();
        doc.lines.append(line);
    }
    // A file that mixes both styles keeps "\r\n" for lines that are added.
    if (!sawCrLf && sawLf)
        doc.newline = "\n";
    return doc;
}

bool save(const QString& path, const Document& doc) {
    QByteArray out;
    for (const Line& line : doc.lines) {
        out += encoding::toWindows1252(line.text);
        out += line.end;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write is cancelled and leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a section header line, or a null string for other lines.
QString sectionName(const QString& text) {
    // For example, "[ Geral ] ; x" gives "Geral". With no ']', the rest of the line is the name.
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    // A header such as "[]" must still count as a header, so the name is made empty but not null;
    // callers treat null as "not a header".
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// Splits an entry line; false for comments and lines without '='.
bool entry(const QString& text, QString* key, QString* value) {
    // Only the first '=' splits the line, so a value may itself contain '='. Both the key and the
    // value are trimmed.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (key)
        *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

// Lines [begin, end) of the first section of that name; begin is the header; -1 when absent.
void findSection(const Document& doc, const QString& section, int* begin, int* end) {
    *begin = -1;
    *end = -1;
    // A section runs until the next header of any name. Later sections with the same name are
    // never seen.
    for (int i = 0; i < doc.lines.size(); ++i) {
        const QString name = sectionName(doc.lines[i].text);
        if (name.isNull())
            continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (sameName(name, section))
            *begin = i;
    }
    if (*begin >= 0)
        *end = int(doc.lines.size());
}

int findKey(const Document& doc, int begin, int end, const QString& key) {
    // The scan starts after the header line and returns the first key that matches without regard
    // to case.
    for (int i = begin + 1; i < end; ++i) {
        QString k;
        if (entry(doc.lines[i].text, &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QString oneLine(QString s) {
    // Line breaks become spaces so that a written key or value can never spill onto extra lines of
    // the file.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Accepts an optional sign and a "$" or "0x" hexadecimal prefix. The ten-digit limit keeps v well
// inside qint64, since 16^10 fits, before the range check. For example, "-$10" gives -16, and
// "3000000000" is rejected.
bool parseInteger(const QString& text, int* out) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty() || t.size() > 10)
        return false;
    qint64 v = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
    }
    // Hexadecimal texts name 32-bit patterns ("$FFFFFFFF" is -1).
    if (base == 16 && v > INT32_MAX && v <= 0xFFFFFFFFLL)
        v = qint32(quint32(v));
    if (negative)
        v = -v;
    // Decimal values outside int fail here, and so do negated hex patterns such as "-$80000000"
    // after wrapping.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int(v);
    return true;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {}
IniFile::~IniFile() = default;
IniFile::IniFile(const IniFile&) = default;
IniFile& IniFile::operator=(const IniFile&) = default;

// Loaded on first use and kept until a write on this object replaces it; later changes to the file
// by others are not seen by reads.
const IniFile::Document& IniFile::document() const {
    if (!doc_)
        doc_ = std::make_shared<const Document>(load(path_));
    return *doc_;
}

// When saving fails, the cache keeps the previous document.
bool IniFile::store(const Document& doc) {
    if (doc.tooLarge)
        return false;
    if (!save(path_, doc))
        return false;
    doc_ = std::make_shared<const Document>(doc);
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Document& doc = document();
    int begin, end;
    findSection(doc, section, &begin, &end);
    if (begin < 0)
        return defaultValue;
    const int i = findKey(doc, begin, end, key);
    if (i < 0)
        return defaultValue;
    QString value;
    entry(doc.lines[i].text, nullptr, &value);
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    int v;
    // readString is called with an empty default, so a missing key and a value that is not a
    // number both fall back to defaultValue.
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any nonzero integer reads as true. A text such as "true" is not an integer, so it yields the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

namespace {

// Sets the key's value in the document as a write of that key leaves the
// file; false when the document already held it so.
bool setValue(Document& doc, const QString& section, const QString& key, const QString& value) {
    const QString newText = oneLine(key).trimmed() + QLatin1Char('=') + oneLine(value);
    int begin, end;
    findSection(doc, section, &begin, &end);
    // When the section is missing, the last line is first given a line end, so the new header
    // starts on a line of its own.
    if (begin < 0) {
        // A new section at the end, after a blank line when the file has content.
        if (!doc.lines.isEmpty()) {
            if (doc.lines.last().end.isEmpty())
                doc.lines.last().end = doc.newline;
            if (!doc.lines.last().text.trimmed().isEmpty())
                doc.lines.append({QString(), doc.newline});
        }
        doc.lines.append({QLatin1Char('[') + oneLine(section).trimmed() + QLatin1Char(']'), doc.newline});
        doc.lines.append({newText, doc.newline});
        return true;
    }
    const int i = findKey(doc, begin, end, key);
    // Returning false for an unchanged value lets the writer skip saving the file.
    if (i >= 0) {
        // Keep the key's own spelling and the line end; only the value changes.
        QString k;
        entry(doc.lines[i].text, &k, nullptr);
        const QString text = k + QLatin1Char('=') + oneLine(value);
        if (doc.lines[i].text == text)
            return false;
        doc.lines[i].text = text;
        return true;
    }
    // After the last non-blank line of the section.
    int at = end;
    while (at - 1 > begin && doc.lines[at - 1].text.trimmed().isEmpty())
        --at;
    if (doc.lines[at - 1].end.isEmpty())
        doc.lines[at - 1].end = doc.newline;
    doc.lines.insert(at, {newText, doc.newline});
    return true;
}

} // namespace

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values) {
    // The file is reloaded instead of using the cache, so edits made by others since the last load
    // are kept.
    Document doc = load(path_);
    if (doc.tooLarge)
        return false;
    bool changed = false;
    for (const auto& [key, value] : values)
        changed = setValue(doc, section, key, value) || changed;
    // When nothing changed, the freshly loaded document still refreshes the cache, and the call
    // counts as a success without writing.
    if (!changed) {
        doc_ = std::make_shared<const Document>(std::move(doc));
        return true;
    }
    return store(doc);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first matching line in the first section of that name is removed. A missing key counts
// as success.
bool IniFile::eraseKey(const QString& section, const QString& key) {
    Document doc = load(path_);
    if (doc.tooLarge)
        return false;
    int begin, end;
    findSection(doc, section, &begin, &end);
    const int i = begin < 0 ? -1 : findKey(doc, begin, end, key);
    if (i < 0) {
        doc_ = std::make_shared<const Document>(std::move(doc));
        return true;
    }
    doc.lines.removeAt(i);
    return store(doc);
}

bool IniFile::eraseSection(const QString& section) {
    Document doc = load(path_);
    if (doc.tooLarge)
        return false;
    int begin, end;
    findSection(doc, section, &begin, &end);
    if (begin < 0) {
        doc_ = std::make_shared<const Document>(std::move(doc));
        return true;
    }
    // Removes everything from the header up to the next header, including comments and blank
    // lines.
    doc.lines.remove(begin, end - begin);
    return store(doc);
}

// Names appear in file order. Duplicates are dropped without regard to case, keeping the first
// spelling seen.
QStringList IniFile::sections() const {
    const Document& doc = document();
    QStringList out;
    for (const Line& line : doc.lines) {
        const QString name = sectionName(line.text);
        if (name.isNull())
            continue;
        bool seen = false;
        for (const QString& s : out)
            seen = seen || sameName(s, name);
        if (!seen)
            out.append(name);
    }
    return out;
}

// Keys come from the first section of that name only, deduplicated like sections.
QStringList IniFile::keys(const QString& section) const {
    const Document& doc = document();
    int begin, end;
    findSection(doc, section, &begin, &end);
    QStringList out;
    if (begin < 0)
        return out;
    for (int i = begin + 1; i < end; ++i) {
        QString k;
        if (!entry(doc.lines[i].text, &k, nullptr))
            continue;
        bool seen = false;
        for (const QString& s : out)
            seen = seen || sameName(s, k);
        if (!seen)
            out.append(k);
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    const Document& doc = document();
    int begin, end;
    findSection(doc, section, &begin, &end);
    return begin >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Document& doc = document();
    int begin, end;
    findSection(doc, section, &begin, &end);
    return begin >= 0 && findKey(doc, begin, end, key) >= 0;
}
