#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a table looks like: its fields and indexes. The data dictionary
// describes every table of the program in these terms, and the storage layer
// creates and restructures tables from them.
namespace db {

enum class FieldType {
    Text,      // text of `size` characters; longer values are cut on assignment
    SmallInt,  // 16-bit integer
    Integer,   // 32-bit integer
    Float,     // double
    Money,     // fixed point, four decimals (stored as REAL)
    Date,      // ISO text YYYY-MM-DD
    Time,      // ISO text HH:MM:SS
    DateTime,  // ISO text YYYY-MM-DDTHH:MM:SS
    Logical,   // 0/1
    Memo,      // unbounded text
    Blob,      // graphic / binary
    AutoInc,   // integer numbered by the engine
};

// Numbers of every kind; grids and listings set them flush right.
inline bool isNumeric(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Money:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // width of Text fields
    bool required = false;
};

struct IndexDef {
    QString name;        // empty for the primary index
    QStringList fields;  // field names in key order
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
    // A blank key is one value of a unique index, as in the desktop engine:
    // at most one row may have its key blank (SQLite's own unique indexes
    // take any number of NULL keys, and blank text is stored as NULL).
    bool blankIsKey = false;
};

struct TableDef {
    QString name;  // table name as the dictionary spells it (no extension)
    QList<FieldDef> fields;
    QList<IndexDef> indexes;  // primary first when there is one
};

} // namespace db
