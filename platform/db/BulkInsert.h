#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/RowLocks.h"

#include <QByteArray>
#include <QVector>

struct sqlite3_stmt;

// The bulk path: many new rows added to one table, for loops that write and
// read none of them back (imports). The record is a Dataset, so it is filled
// by field name with the storage rules of a cursor's fields (blank text NULL,
// widths, ISO dates, money); there is no window, no table event and no row
// lock (a new row is nobody's yet). The table is held open as a cursor holds
// it, so a restructure or a removal waits for close().
//
//   db::WriteUnit unit(folder);
//   db::BulkInsert rows;
//   rows.setDatabaseName(folder);
//   rows.setTableName("TbLct");
//   rows.open();
//   for (...) { rows.append(); rows.field("NUM_LCT").setInteger(n); ...; rows.post(); }
//   unit.commit();                       // the rows still held are written first
//
// Inside a write unit the posted rows are kept and written BatchRows at a
// time, by one prepared multi-row INSERT OR FAIL reused for every batch:
// SQLite then opens the table's b-trees once per batch, not once per row,
// and keeps no statement journal for it. They reach the table when the batch
// is full, at flush() or close(), and before the unit commits (the unit
// writes them first; a unit that rolls back drops them). Flush before
// reading the table back in the same unit. Outside a unit each post is
// written at once, its own transaction. A failed write raises db::Error
// naming the table; the rows before the failing one may be written, so the
// unit it ran in can only roll back: its commit (or that of a unit inside
// it) refuses and rolls back, while a rollback of that unit undoes them.
namespace db {

class Database;

// A table opened to add rows to (BulkInsert, RowInsert): held open as a
// cursor holds it, through `locks` and the session's count of its folder's
// cursors (give both back when done). db::Error when the table is missing
// or held exclusively by another station.
struct TableForNewRows {
    QString real, schema, reference; // the real name, its folder's schema, "schema"."Real"
    QList<FieldInfo> fields;
    QVector<int> required; // the fields that must be filled
    bool autoInc = false;  // a field numbers itself
};
TableForNewRows openForNewRows(Database& database, const QString& folder, const QString& table, LockFile& locks);

class BulkInsert : public Dataset {
public:
    static constexpr int BatchRows = 64;

    explicit BulkInsert(Database* database = nullptr);
    ~BulkInsert() override;
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void setDatabaseName(const QString& folder);
    void setTableName(const QString& name);
    void open();  // db::Error when missing or held exclusively
    void close(); // writes the rows still held
    void append(); // a blank record
    void post();   // the record joins the batch; the required fields checked
    void cancel(); // the record is dropped
    void flush();  // the rows held are written now
    int pendingRows() const { return m_pending; }
    QString displayName() const override;

protected:
    void checkWritable(int index) override;

private:
    friend class Database;
    Database& db() const;
    sqlite3_stmt* statement(int rows);
    void write(int rows);

    Database* m_database;
    QString m_folder, m_name, m_realName, m_schema, m_ref;
    LockFile m_locks;
    int m_columns = 0;
    bool m_autoInc = false;
    QVector<int> m_required;           // the fields that must be filled
    // The batch, posted and not written yet: row r's values at r * m_columns.
    // A post moves the record's values in, leaving the record blank for the
    // next append().
    QVector<QVariant> m_rows;
    bool m_blank = true;               // the record holds no value
    int m_pending = 0;
    QVector<QByteArray> m_text;        // the UTF-8 of the texts bound, reused
    sqlite3_stmt* m_one = nullptr;     // INSERT of one row
    sqlite3_stmt* m_batch = nullptr;   // INSERT of BatchRows rows
};

} // namespace db
