/*
 * Binds Qt variants to SQLite statement parameters, reads result columns back as variants, steps
 * statements while turning failures into db::Error, and opens and closes savepoints. bind takes
 * any variant, with quick paths for null, integer, real and short ASCII text; bindInPlace reuses a
 * caller's scratch buffer, which SQLite does not copy. readColumn refills an existing variant and
 * hands text and blobs to column. Savepoints tied to a session are named by a per-thread nesting
 * depth; the others use a counter that only grows.
 */
#include "platform/db/Sqlite.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db::sql {

namespace {

// The storage forms SQLite takes straight from the variant (null, integer,
// real); false for any other.
bool bindDirect(sqlite3_stmt* stmt, int index, const QVariant& value) {
    // Only these exact type ids match, so an Int or Float variant falls through to bind's general
    // switch; a default-constructed QVariant has UnknownType and binds NULL.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(stmt, index);
        return true;
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, *static_cast<const qint64*>(value.constData()));
        return true;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, *static_cast<const double*>(value.constData()));
        return true;
    default:
        return false;
    }
}

// Copies the ASCII characters at the start of `text` into `out` (room for
// text.size() bytes); the count copied.
qsizetype copyAscii(QStringView text, char* out) {
    // Stops at the first non-ASCII character: for "ação" it copies only "a" and returns 1.
    qsizetype i = 0;
    for (const QChar* in = text.data(); i < text.size() && in[i].unicode() < 0x80; ++i)
        out[i] = char(in[i].unicode());
    return i;
}

} // namespace

// All-ASCII text reuses out's existing allocation; any non-ASCII character replaces out with a
// full UTF-8 conversion.
void toUtf8Into(QStringView text, QByteArray& out) {
    out.resize(text.size());
    if (copyAscii(text, out.data()) < text.size())
        out = text.toUtf8();
}

void bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
    // A short ASCII text through a buffer on the stack (SQLite copies it).
    if (bindDirect(stmt, index, value))
        return;
    if (value.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        char buffer[128];
        // Only text of at most 128 characters that is all ASCII takes the stack path;
        // SQLITE_TRANSIENT makes SQLite copy it before the buffer goes out of scope.
        if (text.size() <= qsizetype(sizeof buffer) && copyAscii(text, buffer) == text.size()) {
            sqlite3_bind_text(stmt, index, buffer, int(text.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    // Reached by long or non-ASCII strings and by every type bindDirect refused.
    if (value.isNull() || !value.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // Bools bind as 0 or 1, smaller integer types widen to int64, and dates and times bind as ISO
    // text such as yyyy-MM-dd.
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
        // The temporary UTF-8 array lives until the end of the call, and SQLITE_TRANSIENT copies
        // it before then.
        sqlite3_bind_text(stmt, index, value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        break;
    case QMetaType::QDateTime:
        sqlite3_bind_text(stmt, index, value.toDateTime().toString(Qt::ISODate).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        break;
    case QMetaType::QTime:
        sqlite3_bind_text(stmt, index, value.toTime().toString(Qt::ISODate).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        break;
    // Any other type binds as its string form.
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Resets on both paths so the statement can be bound and stepped again; any result other than
// SQLITE_DONE, including a returned row, is treated as a failure.
void stepWrite(sqlite3_stmt* stmt, const QString& onde) {
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        sqlite3_reset(stmt);
        throw Error(QStringLiteral("Gravação em %1: %2").arg(onde, msg));
    }
    sqlite3_reset(stmt);
}

// With SQLITE_STATIC, scratch must stay alive and unchanged until the statement is stepped or
// rebound, so each parameter needs its own scratch array.
void bindInPlace(sqlite3_stmt* stmt, int index, const QVariant& value, QByteArray& scratch) {
    // The storage forms straight from the variant; others as bind() takes them.
    if (bindDirect(stmt, index, value))
        return;
    if (value.typeId() != QMetaType::QString) {
        bind(stmt, index, value);
        return;
    }
    toUtf8Into(*static_cast<const QString*>(value.constData()), scratch);
    sqlite3_bind_text(stmt, index, scratch.constData(), int(scratch.size()), SQLITE_STATIC);
}

// setValue reuses the variant's storage when it already holds that type; a NULL clears the variant
// only if it is not already empty.
void readColumn(sqlite3_stmt* stmt, int index, QVariant& into) {
    sqlite3_value* v = sqlite3_column_value(stmt, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        into.setValue(qint64(sqlite3_value_int64(v))); // in place when it held an integer
        return;
    case SQLITE_FLOAT:
        into.setValue(sqlite3_value_double(v));
        return;
    case SQLITE_NULL:
        if (into.isValid())
            into = QVariant();
        return;
    default:
        into = column(stmt, index);
        return;
    }
}

// Any storage class not handled by the cases, such as NULL, gives an invalid QVariant.
QVariant column(sqlite3_stmt* stmt, int index) {
    // One call into the connection (each takes its mutex) instead of two or
    // three: the column's value is read straight away, on this thread, while
    // the statement stands on the row.
    sqlite3_value* v = sqlite3_column_value(stmt, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(v));
        return QVariant(QByteArray(data, sqlite3_value_bytes(v)));
    }
    default:
        return QVariant();
    }
}

// The SQL is converted to temporary UTF-8, and -1 reads it up to its terminator; a failed prepare
// throws with the SQL text attached.
Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)), {}, sql);
}

// Unlike the free step() below, this one does not reset on SQLITE_DONE, so the caller must reset
// before running the statement again.
bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw Error(msg, {}, m_sql);
}

// Resets on SQLITE_DONE so the statement is ready for new bindings; an error message is prefixed
// with what only when it is non-empty.
bool step(sqlite3* db, sqlite3_stmt* stmt, const QString& what) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        return false;
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    throw Error(what.isEmpty() ? msg : what + QStringLiteral(": ") + msg);
}

namespace {
// Being thread_local, each thread counts its own nesting of session savepoints.
thread_local int sessionSavepoints = 0; // depth of the session's open savepoints
}

// With no session savepoint open the first is contab_st1 and a nested one contab_st2. The depth
// grows only after SAVEPOINT succeeds, so a throw leaves it unchanged.
Savepoint::Savepoint(sqlite3* db, Database* session) : m_db(db), m_session(session) {
    if (m_session) {
        m_name = "contab_st" + QByteArray::number(sessionSavepoints + 1);
        run("SAVEPOINT ");
        ++sessionSavepoints;
        return;
    }
    static int counter = 0;
    m_name = "contab_sp" + QByteArray::number(++counter);
    run("SAVEPOINT ");
}

// Session savepoints go through Database::run; others use sqlite3_exec, whose error text is copied
// before being freed.
void Savepoint::run(const char* command) {
    if (m_session) {
        m_session->run(QLatin1String(command) + QLatin1String(m_name));
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(m_db, (command + m_name).constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw Error(msg);
    }
}

// If RELEASE throws, m_done stays false and the destructor later tries ROLLBACK TO and RELEASE.
void Savepoint::release() {
    run("RELEASE ");
    m_done = true;
    if (m_session)
        --sessionSavepoints;
}

// An unreleased savepoint is rolled back and then released. Errors are swallowed because a
// destructor must not throw, and the depth drops even when these commands fail.
Savepoint::~Savepoint() {
    if (m_done)
        return;
    try {
        run("ROLLBACK TO ");
        run("RELEASE ");
    } catch (...) {
    }
    if (m_session)
        --sessionSavepoints;
}

} // namespace db::sql
