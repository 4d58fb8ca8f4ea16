#pragma once

#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <initializer_list>

// Rows as the windows see them: a current record of typed fields, shared by
// table cursors (Table) and query results (Query).
//
// Values follow the storage rules: blank text is NULL, NULL integers and
// floats read as 0, dates are ISO text, logical is 0/1, text is cut to its
// declared width when assigned, money is fixed point (four decimals).
namespace db {

class Dataset;

// The Money of an amount as a REAL column stores it (0 for 0 and NULL): the
// same Money as Money::fromDouble finds through the value's text, straight
// from its four decimals when the double is the one nearest to them.
Money storedMoney(double stored);

enum class FieldKind { Data, Calculated, Lookup };

// Description of one field of a dataset (stored, calculated or looked up).
struct FieldInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool required = false;
    FieldKind kind = FieldKind::Data;
    QString displayFormat; // "#,0.00", "dd/mm/yyyy", ... empty = default
    QVariant defaultValue; // given to new records by Append/Insert
    // Lookup fields: the value of `resultField` in the row of `lookupTable`
    // (folder, name) whose `lookupKeys` equal this record's `keyFields`.
    QString lookupFolder, lookupTable, resultField;
    QStringList keyFields, lookupKeys;
};

// A light handle on one field of the current record of a dataset.
class Field {
public:
    Field(Dataset* owner, int index) : m_owner(owner), m_index(index) {}

    QString name() const;
    FieldType type() const;
    int size() const;
    int index() const { return m_index; }
    const FieldInfo& info() const;

    QVariant value() const; // storage form (null, qint64, double, QString, QByteArray)
    bool isNull() const;
    QString asString() const; // blank for NULL
    qint64 asInteger() const; // 0 for NULL
    double asFloat() const;   // 0 for NULL
    Money asMoney() const;    // 0 for NULL
    QDate asDate() const;     // invalid for NULL
    QDateTime asDateTime() const;
    bool asBoolean() const;
    // Display text: money and floats "#,0.00" style in Brazilian notation,
    // dates "dd/mm/yyyy", or the field's own display format.
    QString displayText() const;

    // Setters: the dataset must be in edit or insert state (calculated fields
    // may be set while calculating). A value of the wrong kind throws db::Error.
    // The typed setters store a value of the field's own kind (text into a
    // text field, an integer into an integer field, a date into a date
    // field) straight in its storage form, by the same rules as setValue.
    void setValue(const QVariant& value);
    void setString(const QString& v);
    void setInteger(qint64 v);
    void setFloat(double v) { setValue(v); }
    void setMoney(Money v);
    void setDate(const QDate& v);
    void setDateTime(const QDateTime& v);
    void setBoolean(bool v) { setValue(v); }
    void clear() { setValue(QVariant()); }
    void setDisplayFormat(const QString& format);

private:
    const QVariant& stored() const; // the current record's value, or a null one
    void store(QVariant&& value);   // a value already in storage form
    Dataset* m_owner;
    int m_index;
};

// True when a text holds nothing but spaces: a text field or parameter
// stores it as NULL.
bool isBlank(QStringView text);
// The record's field of a table's column (name, type, width, required).
FieldInfo fieldInfo(const FieldDef& column);
// Converts a value to the storage form of a field type; throws db::Error
// naming `fieldName` when it does not fit.
QVariant toStorage(const FieldInfo& field, const QVariant& value);
// How much of a text a text or memo field keeps: its leading characters up
// to the field's width (never half a character), or -1 when what it keeps
// is blank and so stored as NULL.
qsizetype storedTextSize(const FieldInfo& field, QStringView text);
// Display text of a stored value under a format (see Field::displayText).
QString displayValue(const FieldInfo& field, const QVariant& value);

// A record detached from any table: the interchange reader fills one across
// several lines, then copies it into a table's new record.
class RecordBuffer {
public:
    RecordBuffer() = default;
    explicit RecordBuffer(const QList<FieldInfo>& fields);
    int indexOf(const QString& name) const;
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    const QList<FieldInfo>& fields() const { return m_fields; }
    const QVector<QVariant>& values() const { return m_values; }
    void clear();

private:
    QList<FieldInfo> m_fields;
    QVector<QVariant> m_values;
};

enum class State { Inactive, Browse, Edit, Insert, Calculating };

class Dataset {
public:
    virtual ~Dataset() = default;

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_eof && m_bof; }

    int fieldCount() const { return int(m_fields.size()); }
    // Field by name, without regard to case; throws db::Error naming the dataset when missing.
    Field field(const QString& name);
    Field field(QLatin1String name);
    Field field(int index) { return Field(this, index); }
    Field operator[](const QString& name) { return field(name); }
    int fieldIndex(const QString& name) const; // -1 when missing
    int fieldIndex(QLatin1String name) const;
    // Changes whenever the dataset's fields change (opened, reopened on
    // another table or query): indexes found by name stay good while it
    // stays the same. Never the same for two different field lists.
    quint64 fieldsVersion() const;
    QStringList fieldNames() const;
    const QList<FieldInfo>& fieldInfos() const { return m_fields; }

    // A copy of the current record (every field, in order).
    RecordBuffer record() const;
    // Copies the matching fields (by name) of a buffer into the current record.
    void setRecord(const RecordBuffer& buffer);

    // Name used in error messages (table or query name).
    virtual QString displayName() const = 0;

protected:
    friend class Field;
    virtual void checkWritable(int index);
    virtual void fieldChanged(int index) { Q_UNUSED(index); }
    // Forgets the names looked up so far: call it after rebuilding m_fields.
    void fieldsReset() const;

    QList<FieldInfo> m_fields;
    QVector<QVariant> m_values; // the current record
    QVector<bool> m_modified;
    State m_state = State::Inactive;
    bool m_eof = true;
    bool m_bof = true;

private:
    template <typename Name>
    int findField(Name name) const;
    // The fields by a hash of their names in capitals (ASCII letters folded),
    // so a loop that reads its fields by name finds each at once. Rebuilt
    // when m_fields changes its storage or size, or at fieldsReset(); a hit
    // is checked against the field's name, a miss searches every field.
    struct NameSlot {
        size_t hash = 0;
        int index = -1;
    };
    mutable QVector<NameSlot> m_lookup; // open addressing, a power of two long
    mutable const FieldInfo* m_lookupData = nullptr;
    mutable qsizetype m_lookupSize = -1;
    // The fields last found for names given as Latin-1 texts, by the text's address.
    struct RecentName {
        const char* data = nullptr;
        qsizetype size = -1;
        int index = 0;
    };
    static constexpr int RecentNames = 64;
    mutable std::array<RecentName, RecentNames> m_recent{};
    mutable quint64 m_fieldsVersion = 0;
};

// Fields named once and found by index: a loop that reads or writes the same
// fields of a dataset row after row looks the names up once, and again only
// when it is handed another dataset or the dataset's fields change.
//
//   static thread_local db::FieldIndexes campos{"NUM_LCT", "DAT_LCT"};
//   const db::FieldIndexes::Found f = campos.in(query);
//   query.field(f[0]).asInteger();     // f.field(query, 0) throws when missing
class FieldIndexes {
public:
    FieldIndexes(std::initializer_list<const char*> names);
    explicit FieldIndexes(const QStringList& names);
    int size() const { return int(m_names.size()); }
    const QString& name(int i) const { return m_names.at(i); }

    // The indexes in one dataset, -1 for a name it lacks.
    class Found {
    public:
        int operator[](int i) const { return m_indexes[i]; }
        // The field of name i, or db::Error naming it when the dataset lacks it.
        Field field(Dataset& dataset, int i) const;

    private:
        friend class FieldIndexes;
        Found(const FieldIndexes& owner, const int* indexes) : m_owner(&owner), m_indexes(indexes) {}
        const FieldIndexes* m_owner;
        const int* m_indexes;
    };
    Found in(const Dataset& dataset);

private:
    QStringList m_names;
    QVector<int> m_indexes;
    quint64 m_version = 0; // of the dataset the indexes were found in
};

} // namespace db
