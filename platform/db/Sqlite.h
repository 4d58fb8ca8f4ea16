#pragma once

// Small helpers over the SQLite C interface, for use inside platform/db only.

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace db {
class Database;
}

namespace db::sql {

// Binds a value in its storage form: null, integer, real, text or blob.
void bind(sqlite3_stmt* stmt, int index, const QVariant& value);
// The same, text bound in place: its UTF-8 form is written into `scratch`,
// whose memory is reused from row to row, and SQLite reads it from there.
// The caller keeps `scratch` unchanged until the statement has stepped and
// binds the parameter again before the next step. For loops that bind the
// same statement row after row (a cursor's insert and update).
void bindInPlace(sqlite3_stmt* stmt, int index, const QVariant& value, QByteArray& scratch);
// The UTF-8 of a text into `out`, whose memory is reused: plain ASCII is
// copied byte by byte, anything else takes Qt's encoder (one allocation).
void toUtf8Into(QStringView text, QByteArray& out);
// Steps a write (insert, update) once and resets the statement; a failure
// throws db::Error "Gravação em <onde>: <SQLite's message>".
void stepWrite(sqlite3_stmt* stmt, const QString& onde);
// Reads a column as a QVariant (null, qint64, double, QString, QByteArray).
QVariant column(sqlite3_stmt* stmt, int index);
// The same into a variant kept from row to row: a number read where a number
// was is written in place.
void readColumn(sqlite3_stmt* stmt, int index, QVariant& into);

// A prepared statement finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    operator sqlite3_stmt*() const { return m_stmt; }
    // Steps once: true on a row, false when done; throws db::Error on failure.
    bool step();
    void bind(int index, const QVariant& v) { sql::bind(m_stmt, index, v); }
    QVariant value(int index) const { return column(m_stmt, index); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Steps a statement that belongs to someone else; resets it on completion or
// failure. Throws db::Error with `what` on failure.
bool step(sqlite3* db, sqlite3_stmt* stmt, const QString& what = {});

// Runs SAVEPOINT ... RELEASE around a block; rolls back to it when not released.
// With the session, the savepoint is named by its depth and its statements
// come from the session's cache (a savepoint around every statement that
// writes would otherwise parse two statements each time).
class Savepoint {
public:
    explicit Savepoint(sqlite3* db, Database* session = nullptr);
    ~Savepoint();
    void release();

private:
    void run(const char* command);
    sqlite3* m_db;
    Database* m_session;
    QByteArray m_name;
    bool m_done = false;
};

} // namespace db::sql
