#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/RowLocks.h"
#include "platform/text/Money.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QVector>

struct sqlite3_stmt;

// New rows of one table written one at a time by one prepared INSERT, each
// value bound straight from the caller's own (no record of variants): for a
// save that writes a few rows each time and reads none of them back (an
// entry and its counter-entries). The values take the storage rules of a
// cursor's fields (text cut to its column's width, blank text NULL, dates as
// ISO text, money as a cursor stores it); a column given no value is NULL,
// and a required one left so is refused. There is no window, no table event
// and no row lock (a new row is nobody's yet); the table is held open as a
// cursor holds it, so a restructure or a removal waits for close(). Inside a
// write unit each row goes with the unit; outside one it commits on its own.
//
//   db::RowInsert rows;
//   rows.open(folder, "TbLct");
//   const QVector<int>& at = rows.positions(columns);  // kept for the same list
//   rows.setInteger(at[0], 42);
//   rows.setText(at[1], "1.1.01");
//   rows.insert();                                     // every column NULL again
namespace db {

class Database;

class RowInsert {
public:
    explicit RowInsert(Database* database = nullptr);
    ~RowInsert();
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    // db::Error when the table is missing or held exclusively by another station.
    void open(const QString& folder, const QString& table);
    void close();
    bool isOpen() const { return m_stmt != nullptr; }
    QString tableName() const { return m_realName; }

    // The position of each named column (any letter case), -1 for a column
    // the table lacks; found again only when another list is given.
    const QVector<int>& positions(const QStringList& names);

    // Values of the row being made, by position; a position out of range
    // raises db::Error.
    void setInteger(int column, qint64 value);
    void setText(int column, const QString& value);
    void setMoney(int column, Money value);
    void setDate(int column, const QDate& value); // an invalid date is NULL
    void setNull(int column);
    // Writes the row and starts the next one, every column NULL; a failure
    // raises db::Error naming the table, the row not written.
    void insert();
    // Drops the values given so far.
    void cancel();

private:
    Database& db() const;
    const FieldInfo& field(int column) const {
        if (!m_stmt || column < 0 || column >= m_fields.size()) [[unlikely]]
            refuse(column);
        return m_fields.constData()[column];
    }
    [[noreturn]] void refuse(int column) const; // not open, or no such column
    // A value of another type than the column's, as a cursor's field stores it.
    void bindStored(int column, const QVariant& value);
    void bindText(int column, const QString& text);

    Database* m_database;
    QString m_realName, m_schema;
    LockFile m_locks;
    QList<FieldInfo> m_fields;
    QVector<int> m_required;   // fields that must be filled
    QVector<bool> m_filled;    // of the row being made
    QVector<QByteArray> m_text; // the UTF-8 of the texts bound, kept until the step
    QStringList m_names;       // the list positions() last resolved
    QVector<int> m_positions;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace db
