#pragma once

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

// An INI file read and written by the Windows profile rules, which other
// programs of the suite also follow:
// - section and key names match without regard to case; the first section
//   and the first key of a name win when a name appears twice;
// - a line is "key=value"; blanks around the key and the value are dropped,
//   and the value is otherwise raw text (no quotes or escapes taken away);
//   lines beginning with ';' are comments;
// - writing one key rewrites only that key's line: comments, blank lines,
//   order and line ends of the rest of the file stay byte for byte; a new key
//   goes after the last entry of its section, a new section at the end;
// - a missing file reads as the defaults and is created by the first write;
// - the file is Windows-1252.
// The file is parsed once, at the first call, and every read of the object
// is answered from that parse: an object is one opening of the file. A write
// reads the file afresh, changes its line and reaches the disk at once
// (through a temporary file renamed over the old one), so a write never
// undoes another program's; a new object sees every change made before it.
// A file larger than MaximoBytes is not an INI file of ours: it reads as
// empty and is never written over.
class IniFile {
public:
    // `path` is the file system's path of the file.
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&);
    IniFile& operator=(const IniFile&);

    static constexpr qint64 MaximoBytes = 1024 * 1024;

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal or hexadecimal ("$1F", "0x1F"); the default when the key is
    // missing or its value is not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // A whole number other than 0 is true; the default when missing or not a number.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    // False when the file could not be written. Line breaks in a value are
    // replaced by blanks: a value is one line.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of a section written as one: the file read once, each key
    // set in turn as writeString sets it, and written once (all or none).
    bool writeStrings(const QString& section, const QList<QPair<QString, QString>>& values);
    bool writeInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    bool writeBool(const QString& section, const QString& key, bool value);

    // Removes the key's line; true when nothing is left to remove.
    bool eraseKey(const QString& section, const QString& key);
    // Removes the section's header and every line up to the next section.
    bool eraseSection(const QString& section);

    // Section names in file order, each once, as spelt at its first appearance.
    QStringList sections() const;
    // Key names of the section in file order, as spelt in the file.
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    struct Document;

private:
    const Document& document() const;
    bool store(const Document& doc);

    QString path_;
    mutable std::shared_ptr<const Document> doc_;
};
