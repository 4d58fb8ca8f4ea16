/*
 * Writes new rows through one prepared INSERT kept for the life of an open(). open() takes the
 * table's locks through openForNewRows, prepares the statement and sizes the per-column state.
 * Each set call binds one parameter and records in m_filled whether the column now holds a value.
 * insert() checks the required columns against m_filled, steps, and clears every binding for the
 * next row. close() finalizes the statement before giving back the locks and the cursor count, so
 * the calls go open, positions, the set calls, insert, as often as needed, then close.
 */
#include "platform/db/RowInsert.h"

#include "platform/db/BulkInsert.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/text/Dates.h"

namespace db {

RowInsert::RowInsert(Database* database) : m_database(database) {}

// A destructor may not let an exception out (it would terminate), so a failure while closing is
// dropped here.
RowInsert::~RowInsert() {
    try {
        close();
    } catch (...) {
    }
}

Database& RowInsert::db() const {
    return m_database ? *m_database : Database::instance();
}

void RowInsert::open(const QString& folder, const QString& table) {
    // Reopening first gives back the previous statement, its locks and its cursor count.
    close();
    TableForNewRows t = openForNewRows(db(), folder, table, m_locks);
    const QString text = insertStatement(t.reference, t.fields);
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be stepped many times.
    if (sqlite3_prepare_v3(db().handle(), text.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        // openForNewRows has already taken the locks and counted a cursor on the schema; both are
        // undone before the failure is reported.
        m_locks.close();
        db().cursorClosed(t.schema);
        db().fail(QStringLiteral("Tabela %1").arg(t.real), {}, text);
    }
    m_realName = t.real;
    m_schema = t.schema;
    m_fields = std::move(t.fields);
    m_required = std::move(t.required);
    m_filled = QVector<bool>(m_fields.size(), false);
    m_text = QVector<QByteArray>(m_fields.size());
    // Cleared so the next positions() call resolves its names against this table's fields rather
    // than the previous one's.
    m_names.clear();
    m_positions.clear();
    m_stmt = stmt;
}

void RowInsert::close() {
    if (!m_stmt)
        return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_locks.close();
    db().cursorClosed(m_schema);
    m_text.clear();
}

const QVector<int>& RowInsert::positions(const QStringList& names) {
    // isSharedWith is true only for the same list or a copy sharing its data; an equal list built
    // anew is resolved again.
    if (names.isSharedWith(m_names) && m_positions.size() == names.size())
        return m_positions;
    m_names = names;
    m_positions.clear();
    // Names are trimmed and compared in any letter case, and the first field that matches wins;
    // for example {" val_lct ", "xyz"}, with VAL_LCT at index 3, gives {3, -1}.
    for (const QString& name : names) {
        const QString wanted = name.trimmed();
        int at = -1;
        for (int i = 0; i < m_fields.size() && at < 0; ++i)
            if (m_fields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
                at = i;
        m_positions.append(at);
    }
    return m_positions;
}

void RowInsert::refuse(int column) const {
    if (!m_stmt)
        throw Error(QStringLiteral("Tabela %1 não está aberta").arg(m_realName));
    throw Error(QStringLiteral("Campo %1 inexistente em %2").arg(column).arg(m_realName));
}

void RowInsert::bindStored(int column, const QVariant& value) {
    const QVariant stored = toStorage(m_fields[column], value);
    sql::bindInPlace(m_stmt, column + 1, stored, m_text[column]);
    // A value the storage rules turn into NULL, such as blank text, leaves the column unfilled, so
    // a required column given it is refused at insert().
    m_filled[column] = !stored.isNull();
}

void RowInsert::bindText(int column, const QString& text) {
    // The UTF-8 of the kept characters, into the column's own buffer
    // (reused from row to row), which SQLite reads at the step.
    const qsizetype n = text.isEmpty() ? -1 : storedTextSize(m_fields.constData()[column], text);
    if (n < 0) {
        setNull(column);
        return;
    }
    QByteArray& out = m_text[column];
    sql::toUtf8Into(QStringView(text).first(n), out);
    // With SQLITE_STATIC, SQLite reads the bytes in place at the step, so each column needs its
    // own buffer that stays unchanged until then.
    sqlite3_bind_text(m_stmt, column + 1, out.constData(), int(out.size()), SQLITE_STATIC);
    m_filled[column] = true;
}

void RowInsert::setInteger(int column, qint64 value) {
    const FieldType type = field(column).type;
    // Only the integer column types take the value as is; any other type goes through the same
    // conversion a cursor's field applies.
    if (type != FieldType::Integer && type != FieldType::SmallInt && type != FieldType::AutoInc) {
        bindStored(column, QVariant(value));
        return;
    }
    sqlite3_bind_int64(m_stmt, column + 1, value);
    m_filled[column] = true;
}

void RowInsert::setText(int column, const QString& value) {
    const FieldType type = field(column).type;
    if (type != FieldType::Text && type != FieldType::Memo) {
        bindStored(column, QVariant(value));
        return;
    }
    bindText(column, value);
}

void RowInsert::setMoney(int column, Money value) {
    const FieldType type = field(column).type;
    if (type != FieldType::Money && type != FieldType::Float) {
        bindStored(column, QVariant(value.toDouble()));
        return;
    }
    // Already fixed point: stored as is, as a cursor's field stores it.
    sqlite3_bind_double(m_stmt, column + 1, value.toDouble());
    m_filled[column] = true;
}

void RowInsert::setDate(int column, const QDate& value) {
    if (field(column).type != FieldType::Date) {
        bindStored(column, value.isValid() ? QVariant(value) : QVariant());
        return;
    }
    if (!value.isValid()) {
        setNull(column);
        return;
    }
    int y = 0, m = 0, d = 0;
    value.getDate(&y, &m, &d);
    // A year outside 0..9999 does not fit four digits, so it takes the general ISO writer.
    if (y < 0 || y > 9999) {
        bindText(column, datas::toIso(value));
        return;
    }
    // yyyy-MM-dd straight into the column's buffer, as datas::toIso writes it.
    QByteArray& out = m_text[column];
    out.resize(10);
    char* p = out.data();
    // For 2024-01-05 the digits are {2,0,2,4,0,1,0,5}; positions 4 and 7 take '-', and k advances
    // only on digit positions, giving "2024-01-05".
    const int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
    for (int i = 0, k = 0; i < 10; ++i)
        p[i] = i == 4 || i == 7 ? '-' : char('0' + digits[k++]);
    sqlite3_bind_text(m_stmt, column + 1, out.constData(), 10, SQLITE_STATIC);
    m_filled[column] = true;
}

void RowInsert::setNull(int column) {
    // Called only for its range check, which raises for a closed statement or a bad position.
    field(column);
    // A column not filled is NULL already: every value is cleared after each
    // row, and one given NULL was bound so.
    if (!m_filled[column])
        return;
    sqlite3_bind_null(m_stmt, column + 1);
    m_filled[column] = false;
}

void RowInsert::insert() {
    if (!m_stmt)
        throw Error(QStringLiteral("Tabela %1 não está aberta").arg(m_realName));
    // Required columns are checked before stepping. A missing one drops the values given so far,
    // so the next row starts empty.
    for (const int i : std::as_const(m_required))
        if (!m_filled[i]) {
            // The name is copied before cancel() runs, for the message.
            const QString name = m_fields[i].name;
            cancel();
            throw Error(QStringLiteral("O campo %1 de %2 deve ser preenchido").arg(name, m_realName));
        }
    try {
        sql::stepWrite(m_stmt, m_realName);
    } catch (...) {
        // A failed step also drops the bound values, so nothing of the unwritten row carries into
        // the next one.
        cancel();
        throw;
    }
    // Noted only after a successful step.
    db().noteChange(); // cursors of this session read the table again
    cancel();
}

void RowInsert::cancel() {
    if (!m_stmt)
        return;
    // Every parameter reads as NULL again, which is what lets setNull() skip columns that were
    // never filled.
    sqlite3_clear_bindings(m_stmt);
    m_filled.fill(false);
}

} // namespace db
