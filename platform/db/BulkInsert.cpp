#include "platform/db/BulkInsert.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <exception>

namespace db {

TableForNewRows openForNewRows(Database& database, const QString& folder, const QString& table, LockFile& locks) {
    TableForNewRows t;
    t.real = database.tableName(folder, table);
    if (t.real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(table, folder));
    t.schema = database.schemaOf(folder);
    t.reference = t.schema + QLatin1Char('.') + quoteName(t.real);
    for (const FieldDef& f : database.tableDef(folder, t.real).fields) {
        if (f.required && f.type != FieldType::AutoInc)
            t.required.append(int(t.fields.size()));
        t.fields.append(fieldInfo(f));
        t.autoInc = t.autoInc || f.type == FieldType::AutoInc;
    }
    locks.open(Database::folderPath(folder));
    if (!locks.lockTableShared(t.real)) {
        locks.close();
        throw Error(QStringLiteral("Tabela em uso exclusivo por outro usuário: %1").arg(t.real));
    }
    database.cursorOpened(t.schema);
    return t;
}

BulkInsert::BulkInsert(Database* database) : m_database(database) {}

BulkInsert::~BulkInsert() {
    // Rows still held when it goes away without close(): written when the
    // unit is still running (its commit would otherwise miss them); on the
    // way out of an exception they go with the unit's rollback.
    try {
        if (m_pending > 0 && std::uncaught_exceptions() == 0 && db().unitDepth() > 0)
            flush();
    } catch (...) {
    }
    m_pending = 0;
    try {
        close();
    } catch (...) {
    }
}

Database& BulkInsert::db() const {
    return m_database ? *m_database : Database::instance();
}

void BulkInsert::setDatabaseName(const QString& folder) {
    if (isOpen())
        throw Error(QStringLiteral("Tabela %1 aberta: feche antes de mudar a pasta").arg(m_name));
    m_folder = folder;
}

void BulkInsert::setTableName(const QString& name) {
    if (isOpen())
        throw Error(QStringLiteral("Tabela %1 aberta: feche antes de mudar o nome").arg(m_name));
    m_name = name;
}

QString BulkInsert::displayName() const {
    return m_realName.isEmpty() ? m_name : m_realName;
}

void BulkInsert::open() {
    if (isOpen())
        return;
    TableForNewRows t = openForNewRows(db(), m_folder, m_name, m_locks);
    m_realName = t.real;
    m_schema = t.schema;
    m_ref = t.reference;
    m_fields = std::move(t.fields);
    m_required = std::move(t.required);
    m_autoInc = t.autoInc;
    fieldsReset();
    m_columns = int(m_fields.size());
    m_values = QVector<QVariant>(m_columns);
    m_modified = QVector<bool>(m_columns, false);
    m_rows = QVector<QVariant>(qsizetype(BatchRows) * m_columns);
    m_blank = true;
    m_pending = 0;
    m_state = State::Browse;
    db().bulkOpened(this);
}

void BulkInsert::close() {
    if (!isOpen())
        return;
    const bool written = m_pending == 0;
    if (!written)
        flush(); // throws with the table still open, the rows still held
    db().bulkClosed(this);
    for (sqlite3_stmt* s : {m_one, m_batch})
        sqlite3_finalize(s);
    m_one = m_batch = nullptr;
    m_locks.close();
    db().cursorClosed(m_schema);
    m_rows.clear();
    m_text.clear();
    m_state = State::Inactive;
}

void BulkInsert::checkWritable(int index) {
    Dataset::checkWritable(index);
}

void BulkInsert::append() {
    if (!isOpen())
        throw Error(QStringLiteral("Tabela %1 não está aberta").arg(m_name));
    if (m_state == State::Insert)
        cancel();
    // A blank record: a post left it so (its values went to the batch).
    if (!m_blank)
        m_values.fill(QVariant());
    m_blank = false;
    m_modified.fill(false);
    m_state = State::Insert;
}

void BulkInsert::cancel() {
    if (m_state == State::Insert)
        m_state = State::Browse;
}

void BulkInsert::post() {
    if (m_state != State::Insert)
        throw Error(QStringLiteral("%1 não está em modo de inclusão").arg(displayName()));
    for (const int i : std::as_const(m_required))
        if (m_values[i].isNull())
            throw Error(QStringLiteral("O campo %1 de %2 deve ser preenchido").arg(m_fields[i].name, displayName()));
    QVariant* row = m_rows.data() + qsizetype(m_pending++) * m_columns;
    for (int i = 0; i < m_columns; ++i)
        row[i] = std::move(m_values[i]); // leaves the record's value blank
    m_blank = true;
    m_state = State::Browse;
    // Outside a unit each row is its own transaction, written now. A table
    // with an auto-increment field numbers each row from the rows before it.
    if (db().unitDepth() == 0 || m_autoInc || m_pending == BatchRows)
        flush();
}

void BulkInsert::flush() {
    int done = 0;
    try {
        while (m_pending - done >= BatchRows && !m_autoInc) {
            write(done);
            done += BatchRows;
        }
        for (; done < m_pending; ++done)
            write(done);
    } catch (...) {
        m_pending = 0;
        db().markUnitBroken(); // part of the rows may be written: the unit must roll back
        throw;
    }
    if (m_pending > 0)
        db().noteChange(); // cursors of this session read the table again
    m_pending = 0;
}

sqlite3_stmt* BulkInsert::statement(int rows) {
    sqlite3_stmt*& stmt = rows == 1 ? m_one : m_batch;
    if (stmt)
        return stmt;
    // OR FAIL: a statement that keeps what it wrote before a failing row
    // needs no statement journal, so a batch does not copy the pages it
    // changes (70 or so a batch into a table of nine indexes: past SQLite's
    // 64 KiB in memory, thousands of small writes to a temporary file). What
    // a failed batch wrote is undone by its unit, which can then only roll
    // back (Database::markUnitBroken).
    const QString text = QStringLiteral("INSERT OR FAIL") + insertStatement(m_ref, m_fields, rows).mid(6);
    if (sqlite3_prepare_v3(db().handle(), text.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        db().fail(QStringLiteral("Tabela %1").arg(displayName()), {}, text);
    return stmt;
}

// Writes the held rows from `first` on: BatchRows of them by the batch
// statement when there are that many, else the one at `first`.
void BulkInsert::write(int first) {
    const int rows = m_pending - first >= BatchRows && !m_autoInc ? BatchRows : 1;
    sqlite3_stmt* stmt = statement(rows);
    if (m_text.size() < qsizetype(rows) * m_columns)
        m_text.resize(qsizetype(rows) * m_columns);
    const QVariant* values = m_rows.constData() + qsizetype(first) * m_columns;
    for (int n = 0; n < rows * m_columns; ++n)
        sql::bindInPlace(stmt, n + 1, values[n], m_text[n]);
    sql::stepWrite(stmt, displayName());
}

} // namespace db
