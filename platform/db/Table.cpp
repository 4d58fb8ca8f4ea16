/*
 * A cursor over one SQLite table. It opens the table under file locks and keeps a window of rows
 * read ahead in the current order. It moves, searches, edits, posts and deletes through prepared
 * statements cached by their text. Reads pass through three steps: viewConditions turns the range
 * and filter into one to three WHERE parts, runSeek reads those parts in turn with a LIMIT, and
 * seek reads past a key. takeWindow and stepWindow make those reads the current row. Every write
 * bumps change counters kept per session, and stale() compares them with the counts last seen to
 * decide whether cached rows can still be used. edit and remove take the row lock before firing
 * their events, and post, cancel or remove give it back through releaseLock.
 */
#include "platform/db/Table.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#ifdef CONTAB_HAVE_FILTEREXPR
#include "platform/db/FilterExpr.h"
#endif

#include <QThread>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace db {

namespace {

// The first window covers a screen of a grid.
constexpr int FirstFetch = 32;
// Upper bound on window growth. stepWindow multiplies m_fetchSize by four on each read past the
// window, so reads go 32, 128, 512 and then stay at 512.
constexpr int MaxFetch = 512;
// Read-ahead after a post that starts a new window: the next move reads
// FirstFetch rows (each window read grows it by four).
constexpr int PostFetch = FirstFetch / 4;

// Changes made through the cursors of a session, in all and by table. A
// cursor's cached rows go stale when its own table changes through a cursor,
// or when the session changes anything the cursors do not count (a
// statement, a restructure, a unit's end): not when a cursor of another table
// posts, so a loop that edits one table and posts totals in another keeps its
// read-ahead. Node-based maps: the cursors keep pointers to their counts.
struct CursorChanges {
    // Counts every change posted through any cursor of the session, whatever its table.
    quint64 all = 0;
    // Keyed in open by the folder path, a slash and the upper-cased real table name, so cursors
    // that opened the same table share one count.
    std::unordered_map<QString, quint64> byTable;
};

// One entry per session, created zeroed on first use. Only this function touches the map and it
// never erases, so the pointers that open stores stay valid.
CursorChanges& cursorChanges(const Database* session) {
    static std::unordered_map<const Database*, CursorChanges> log;
    return log[session];
}

// An empty list gives "1", which is always true in SQLite. Callers can therefore always write
// "WHERE x AND y", and countWhere tests for "1" to leave the WHERE out.
QString joinAnd(const QStringList& parts) {
    if (parts.isEmpty())
        return QStringLiteral("1");
    return parts.join(QStringLiteral(" AND "));
}

// Two blanks are equal, and a blank never equals a value. Otherwise plain QVariant equality. Range
// bounds and key fields may be blank, so they compare through this.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

// A null database means db() falls back to Database::instance() on each call.
Table::Table(Database* database) : m_database(database) {}

Table::~Table() {
    // Whatever the events captured may already be gone: a cursor destroyed
    // open is closed (an edit cancelled) without firing them.
    for (Event* e : {&beforeOpen, &afterOpen, &beforeClose, &afterClose, &beforeInsert, &afterInsert,
                     &onNewRecord, &beforeEdit, &afterEdit, &beforePost, &afterPost, &beforeCancel,
                     &afterCancel, &beforeDelete, &afterDelete, &onCalcFields})
        *e = nullptr;
    // Dropped before close, so close's notifyListeners reaches nobody.
    m_listeners.clear();
    // close may throw (a cancel, a statement, a lock). A destructor must not let that out, so it
    // is swallowed.
    try {
        close();
    } catch (...) {
    }
    // close calls forgetTable only when the table is open; this call also covers a table that was
    // never opened.
    db().forgetTable(this);
}

Database& Table::db() const {
    return m_database ? *m_database : Database::instance();
}

void Table::requireOpen() const {
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("A tabela %1 não está aberta").arg(displayName()));
}

// Every move or search first posts a pending edit or insert. A post that throws stops the move.
void Table::requireBrowse() {
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Table::setDatabaseName(const QString& folder) {
    if (isOpen())
        throw Error(
            QStringLiteral("A tabela %1 está aberta: feche-a antes de mudar a pasta").arg(displayName()));
    m_folder = folder;
}

void Table::setTableName(const QString& name) {
    if (isOpen())
        throw Error(
            QStringLiteral("A tabela %1 está aberta: feche-a antes de mudar o nome").arg(displayName()));
    // A ".db" suffix is dropped in any case: " Contas.DB " becomes "Contas". The real name is
    // cleared, so open resolves it again.
    m_name = name.trimmed();
    if (m_name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        m_name.chop(3);
    m_realName.clear();
}

bool Table::exists() const {
    return db().exists(m_folder, m_name);
}

// Stored in m_extra. open puts these fields after the stored ones each time it runs, so a field
// added while the table is open appears at the next open.
void Table::addCalculatedField(const QString& name, FieldType type, int size) {
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.kind = FieldKind::Calculated;
    m_extra.append(f);
}

void Table::addLookupField(const QString& name, FieldType type, const QString& lookupFolder,
                           const QString& lookupTable, const QString& lookupKeys, const QString& keyFields,
                           const QString& resultField, int size) {
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.kind = FieldKind::Lookup;
    f.lookupFolder = lookupFolder;
    f.lookupTable = lookupTable;
    // Both lists are split on ';' with empty parts dropped: "A;;B" gives two names. calculate
    // pairs them by position and skips the field when the counts differ.
    f.lookupKeys = lookupKeys.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    f.keyFields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    f.resultField = resultField;
    m_extra.append(f);
}

void Table::setDefault(const QString& field, const QVariant& value) {
    // Trimmed and upper-cased here. append looks them up by the upper-cased field name, so the
    // match ignores case.
    m_defaults.insert(field.trimmed().toUpper(), value);
}

// An index into the stored fields only (m_def.fields), found by a linear, case-insensitive search
// after trimming. Returns -1 when no field matches.
int Table::realField(const QString& name) const {
    const QString n = name.trimmed();
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Table::notifyListeners() {
    if (m_listeners.empty())
        return;
    // Listeners are held weakly. Expired ones are skipped here and pruned after the loop.
    const auto listeners = m_listeners; // a listener may add another
    for (const auto& weak : listeners)
        if (const Listener listener = weak.lock())
            (*listener)();
    std::erase_if(m_listeners, [](const auto& weak) { return weak.expired(); });
}

// A missing handler counts as agreement. An Abort thrown by the handler becomes false, so the
// caller refuses the operation. Any other exception propagates.
bool Table::fire(const Event& e) {
    if (!e)
        return true;
    try {
        e(*this);
    } catch (const Abort&) {
        return false;
    }
    return true;
}

// --- Opening -------------------------------------------------------------

void Table::open() {
    if (isOpen())
        return;
    if (m_name.isEmpty())
        throw Error(QStringLiteral("Nome da tabela não informado"));
    // An empty result means the table does not exist in that folder.
    const QString real = db().tableName(m_folder, m_name);
    if (real.isEmpty())
        throw Error(QStringLiteral("Tabela não encontrada: %1 (pasta %2)").arg(m_name, m_folder));
    // An aborted before-open leaves the table closed without an error.
    if (!fire(beforeOpen))
        return;
    m_realName = real;
    m_schema = db().schemaOf(m_folder);
    m_unitKey = Database::unitKey(m_schema, real);
    m_ref = m_schema + QLatin1Char('.') + quoteName(real);
    m_def = db().tableDef(m_folder, real);
    const QString path = Database::folderPath(m_folder);
    // The cursor keeps pointers to its session's counters and to its table's counter. changesNow
    // and noteOwnChange read and bump them.
    CursorChanges& changes = cursorChanges(&db());
    m_cursorChanges = &changes.all;
    m_tableChanges = &changes.byTable[path + QLatin1Char('/') + real.toUpper()];
    m_locks.open(path);
    // An exclusive cursor needs the table to itself; a shared one only needs nobody else to hold
    // it exclusively. On refusal the lock file is closed again before throwing.
    const bool granted = m_exclusive ? m_locks.lockTableExclusive(real) : m_locks.lockTableShared(real);
    if (!granted) {
        m_locks.close();
        throw Error(m_exclusive ? QStringLiteral("Tabela em uso por outro usuário: %1").arg(real)
                                : QStringLiteral("Tabela em uso exclusivo por outro usuário: %1").arg(real));
    }
    // Paired with cursorClosed in close.
    db().cursorOpened(m_schema);

    // Stored fields come first and extra fields after them, so index i below m_def.fields.size()
    // means the same field in m_fields, m_values and a Row.
    m_fields.clear();
    for (const FieldDef& f : m_def.fields) {
        m_fields.append(fieldInfo(f));
    }
    for (const FieldInfo& f : std::as_const(m_extra))
        m_fields.append(f);
    fieldsReset();
    m_values = QVector<QVariant>(m_fields.size());
    m_modified = QVector<bool>(m_fields.size(), false);
    // rowid is column 0 of every SELECT, so readRow reads stored field i from column i + 1.
    QStringList cols{QStringLiteral("rowid")};
    for (const FieldDef& f : m_def.fields)
        cols.append(quoteName(f.name));
    m_selectList = cols.join(QLatin1Char(','));
    // Cleared because the insert text depends on the table opened. insertRow rebuilds it when
    // first needed.
    m_insertSql.clear();
    m_insertStmt = nullptr;
    // With an auto-increment field, post reads the row back to get the values SQLite assigned.
    m_hasAutoInc = std::any_of(m_def.fields.begin(), m_def.fields.end(),
                               [](const FieldDef& f) { return f.type == FieldType::AutoInc; });
    // Set before the first read: first() goes through requireOpen, which throws while the state is
    // still Inactive.
    m_state = State::Browse;
    try {
        // Index fields named while the table was closed win over the index name.
        if (!m_indexFieldsPending.isEmpty())
            setIndexFieldNames(m_indexFieldsPending);
        else
            setIndexName(m_indexName);
        first();
    } catch (...) {
        // A failed first read releases the locks and the session's count of open cursors before
        // the error goes on.
        close();
        throw;
    }
    fire(afterOpen);
}

void Table::close() {
    if (!isOpen())
        return;
    // A pending edit or insert is cancelled, not posted: its changes are lost.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    fire(beforeClose);
    releaseLock();
    dropStatements();
    db().forgetTable(this);
    m_locks.close(); // every lock of the cursor with it
    // All lock bookkeeping is reset along with the lock file.
    m_editingHeld = m_lockCovered = m_lockPending = m_pendingCovered = m_pendingAdded = false;
    db().cursorClosed(m_schema);
    m_state = State::Inactive;
    m_window.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    notifyListeners();
    fire(afterClose);
}

// --- Order ---------------------------------------------------------------

void Table::buildOrder(const QList<KeyColumn>& columns, bool unique) {
    // rowid is appended as a final column (field -1), so every order is total and every key is
    // unique. An index on NOME sorts by "NOME",rowid, and keyOf always ends with the rowid.
    QList<KeyColumn> order = columns;
    order.append(KeyColumn{-1, false, false});
    // A range's bounds are values of the old order's fields: another order
    // cancels it rather than read them as its own.
    if (order != m_order)
        m_rangeOn = false;
    m_order = order;
    // Unique only when the index is declared unique or primary and has columns. seek uses this to
    // skip the rowid tail.
    m_orderUnique = unique && !columns.isEmpty();
    // The split column and the bounds in the view depend on the order, so the view is rebuilt on
    // the next read.
    m_viewValid = false;
    QStringList asc, desc;
    for (const KeyColumn& k : std::as_const(m_order)) {
        asc.append(keyExpr(k) + (k.desc ? QStringLiteral(" DESC") : QString()));
        // The backward text flips every column's direction: ascending "NOME,rowid" reads backward
        // as "NOME DESC,rowid DESC".
        desc.append(keyExpr(k) + (k.desc ? QString() : QStringLiteral(" DESC")));
    }
    m_orderAsc = asc.join(QLatin1Char(','));
    m_orderDesc = desc.join(QLatin1Char(','));
    // Cached statements embed the old ORDER BY.
    dropStatements();
}

// Finalizes every statement this cursor prepared. The other caches hold pointers into m_stmts, so
// each of them is cleared as well and no pointer is left dangling.
void Table::dropStatements() {
    for (sqlite3_stmt* s : std::as_const(m_stmts))
        sqlite3_finalize(s);
    m_stmts.clear();
    for (Condition& c : m_view)
        c.seeks[0].clear(), c.seeks[1].clear();
    m_keyStmts.clear();
    m_updateStmts.clear();
    m_insertStmt = m_rowStmt = m_deleteStmt = nullptr;
}

void Table::setIndexName(const QString& name) {
    m_indexFieldsPending.clear();
    m_indexName = name.trimmed();
    if (!isOpen())
        return;
    const IndexDef* chosen = nullptr;
    for (const IndexDef& idx : std::as_const(m_def.indexes))
        if (m_indexName.isEmpty() ? idx.primary : idx.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            chosen = &idx;
    if (!chosen && !m_indexName.isEmpty())
        throw Error(QStringLiteral("Índice %1 não encontrado na tabela %2").arg(m_indexName, displayName()));
    QList<KeyColumn> cols;
    if (chosen)
        for (const QString& f : chosen->fields)
            cols.append(KeyColumn{realField(f), chosen->caseInsensitive, chosen->descending});
    // The current row is found again by its rowid under the new order.
    const bool keep = m_state == State::Browse && m_pos >= 0;
    const qint64 current = keep ? m_window[m_pos].rowid : 0;
    buildOrder(cols, chosen && (chosen->primary || chosen->unique));
    if (keep)
        gotoBookmark(Bookmark{current});
}

void Table::setIndexFieldNames(const QString& fields) {
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!isOpen()) {
        // Kept until open, where it wins over the index name.
        m_indexFieldsPending = fields;
        return;
    }
    QList<KeyColumn> cols;
    for (const QString& n : names) {
        const int i = realField(n);
        if (i < 0)
            throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(n.trimmed(), displayName()));
        cols.append(KeyColumn{i, false, false});
    }
    // An index on exactly these fields lends its options.
    bool unique = false;
    for (const IndexDef& idx : std::as_const(m_def.indexes)) {
        if (idx.fields.size() != names.size())
            continue;
        bool same = true;
        // Fields are compared position by position, so "A;B" does not match an index on B;A. The
        // matching index's collation and direction then apply to every column.
        for (int i = 0; i < names.size(); ++i)
            same = same && idx.fields[i].trimmed().compare(names[i].trimmed(), Qt::CaseInsensitive) == 0;
        if (same) {
            for (KeyColumn& k : cols) {
                k.nocase = idx.caseInsensitive;
                k.desc = idx.descending;
            }
            unique = idx.primary || idx.unique;
            break;
        }
    }
    m_indexName.clear();
    m_indexFieldsPending = fields;
    const bool keep = m_state == State::Browse && m_pos >= 0;
    const qint64 current = keep ? m_window[m_pos].rowid : 0;
    buildOrder(cols, unique);
    if (keep)
        gotoBookmark(Bookmark{current});
}

QString Table::indexFieldNames() const {
    // The rowid tail has field -1 and is left out.
    QStringList out;
    for (const KeyColumn& k : m_order)
        if (k.field >= 0)
            out.append(m_def.fields[k.field].name);
    return out.join(QLatin1Char(';'));
}

// The rowid column is plain. A case-insensitive column carries the collation, so both WHERE
// comparisons and ORDER BY use it.
QString Table::keyExpr(const KeyColumn& k) const {
    if (k.field < 0)
        return QStringLiteral("rowid");
    return quoteName(m_def.fields[k.field].name) +
           (k.nocase ? QStringLiteral(" COLLATE ") + QLatin1String(CaseInsensitiveCollation) : QString());
}

QVector<QVariant> Table::keyOf(const Row& row) const {
    QVector<QVariant> key;
    for (const KeyColumn& k : m_order)
        key.append(k.field < 0 ? QVariant(row.rowid) : row.values[k.field]);
    return key;
}

// --- Reading -------------------------------------------------------------

void Table::readRow(sqlite3_stmt* stmt, Row& row) const {
    // Column 0 is the rowid.
    row.rowid = sqlite3_column_int64(stmt, 0);
    const int n = int(m_def.fields.size());
    // A row of the right size that no one else shares is overwritten in place, which avoids a
    // detaching copy of its values.
    if (row.values.size() == n && row.values.isDetached()) {
        for (int i = 0; i < n; ++i)
            row.values[i] = sql::column(stmt, i + 1);
        return;
    }
    // A new row's values are built in place, without making blank ones first.
    row.values.clear();
    row.values.reserve(n);
    for (int i = 0; i < n; ++i)
        row.values.append(sql::column(stmt, i + 1));
}

// Builds the view as a list of parts. Each part is a WHERE text with its binds, and the parts are
// disjoint. Read in list order, each sorted by the order, they give the view in order. Blanks sort
// before every value in SQLite, and a bound such as "c >= ?" never admits a blank, so a range on a
// column whose blanks are let in needs a separate "c IS NULL" part, placed where blanks sort.
// Example: ascending NOME with only an end bound "C" gives two parts, "NOME IS NULL" and then
// "NOME <= ?".
const QList<Table::Condition>& Table::viewConditions() {
    if (m_viewValid)
        return m_view;
    // The old parts are kept so that parts with unchanged text can keep their seek statements.
    const QList<Condition> before = std::exchange(m_view, {});
    QStringList prefix, suffix; // conditions of every part, before and after the split column
    QVariantList prefixBinds, suffixBinds;
    // The split column: which of its blanks and values the range lets in, and
    // the value bounds as index ranges ("c >= ?", "c <= ?").
    QString column;
    bool nullsIn = true, valuesIn = true;
    QStringList valueBounds;
    QVariantList valueBinds;
    bool nullsFirst = true;
    if (m_rangeOn) {
        // Lexicographic bounds over the leading order fields; a leading run of
        // equal bounds becomes plain equalities the index serves directly.
        const int ns = int(m_rangeStart.size()), ne = int(m_rangeEnd.size());
        int eq = 0;
        // Stops one short of m_order.size(), so the rowid tail never becomes a prefix. Example:
        // start ["X", 1] and end ["X", 5] give the prefix "c0 IS ?" with X, and the second field
        // becomes the split column.
        while (eq < ns && eq < ne && eq < m_order.size() - 1 && sameValue(m_rangeStart[eq], m_rangeEnd[eq])) {
            prefix.append(keyExpr(m_order[eq]) + QStringLiteral(" IS ?"));
            prefixBinds.append(m_rangeStart[eq]);
            ++eq;
        }
        // The whole bound from position eq on (after-or-equal the start,
        // before-or-equal the end), for bounds longer than one field past eq:
        // blanks sort before every value, so "before" includes them.
        auto lexicographic = [&](const QVariantList& vals, bool lower) {
            QString expr;
            QVariantList b;
            // Built from the last field back to eq. The innermost field is inclusive, and each
            // outer field wraps it as (strict OR (c IS ? AND inner)). A lower bound [a, b] on two
            // ascending fields gives "(c0 > ? OR (c0 IS ? AND c1 >= ?))" with binds a, a, b.
            for (int i = int(vals.size()) - 1; i >= eq; --i) {
                const KeyColumn& k = m_order[i];
                const QString c = keyExpr(k);
                const QVariant& v = vals[i];
                // A lower bound on an ascending column, or an upper bound on a descending one,
                // means "at or above" in value terms.
                const bool greater = lower != k.desc; // value comparison direction
                QString strict, incl;
                QVariantList sb, ib;
                if (greater) {
                    if (v.isNull()) {
                        strict = c + QStringLiteral(" IS NOT NULL");
                        incl = QStringLiteral("1");
                    } else {
                        strict = c + QStringLiteral(" > ?");
                        incl = c + QStringLiteral(" >= ?");
                        sb << v;
                        ib << v;
                    }
                } else {
                    if (v.isNull()) {
                        strict = QStringLiteral("0");
                        incl = c + QStringLiteral(" IS NULL");
                    } else {
                        strict = QStringLiteral("(") + c + QStringLiteral(" < ? OR ") + c +
                                 QStringLiteral(" IS NULL)");
                        incl = QStringLiteral("(") + c + QStringLiteral(" <= ? OR ") + c +
                               QStringLiteral(" IS NULL)");
                        sb << v;
                        ib << v;
                    }
                }
                if (expr.isEmpty()) {
                    expr = incl;
                    b = ib;
                } else {
                    expr = QStringLiteral("(") + strict + QStringLiteral(" OR (") + c +
                           QStringLiteral(" IS ? AND ") + expr + QStringLiteral("))");
                    QVariantList nb = sb;
                    nb << v;
                    nb << b;
                    b = nb;
                }
            }
            suffix.append(expr);
            suffixBinds << b;
        };
        // The split column is the first order column past the equal prefix on which either bound
        // still has a value.
        if (eq < ns || eq < ne) {
            const KeyColumn& k = m_order[eq];
            column = keyExpr(k);
            nullsFirst = !k.desc;
            for (const bool lower : {true, false}) {
                const QVariantList& vals = lower ? m_rangeStart : m_rangeEnd;
                if (eq >= vals.size())
                    continue;
                const QVariant& v = vals[eq];
                if (lower != k.desc) { // at or above v: no blanks unless v is blank
                    if (!v.isNull()) {
                        nullsIn = false;
                        valueBounds.append(column + QStringLiteral(" >= ?"));
                        valueBinds.append(v);
                    }
                } else if (v.isNull()) { // at or below a blank: blanks only
                    valuesIn = false;
                } else { // at or below v: the blanks and the values up to v
                    valueBounds.append(column + QStringLiteral(" <= ?"));
                    valueBinds.append(v);
                }
                // A bound that ends at the split column is fully covered by valueBounds.
                if (vals.size() > eq + 1)
                    lexicographic(vals, lower);
            }
        }
    }
    if (m_filtered && !m_filterSql.isEmpty()) {
        // The filter goes into the suffix, so it applies to every part. Its binds come after that
        // part's own binds.
        suffix.append(QStringLiteral("(") + m_filterSql + QStringLiteral(")"));
        suffixBinds << m_filterBinds;
    }
    auto add = [&](const QString& part, const QVariantList& partBinds) {
        QStringList all = prefix;
        if (!part.isEmpty())
            all.append(part);
        all << suffix;
        Condition c;
        c.sql = joinAnd(all);
        // Bind order follows text order: prefix conditions, then the part, then the suffix.
        c.binds << prefixBinds << partBinds << suffixBinds;
        m_view.append(std::move(c));
    };
    const QString nulls = column + QStringLiteral(" IS NULL");
    const QString values = valueBounds.isEmpty() ? column + QStringLiteral(" IS NOT NULL")
                                                 : valueBounds.join(QStringLiteral(" AND "));
    // A single part when there is no split column or when nothing constrains it. Example: start
    // [A] and end [C] on ascending NOME turn off blanks and give the one part "NOME >= ? AND NOME
    // <= ?" with binds A, C.
    if (column.isEmpty() || (nullsIn && valuesIn && valueBounds.isEmpty())) {
        add(QString(), {}); // no bound on the split column
    } else {
        // Blanks come first in an ascending column and last in a descending one, matching SQLite's
        // ordering of NULL as the smallest value.
        if (nullsIn && nullsFirst)
            add(nulls, {});
        if (valuesIn)
            add(values, valueBinds);
        if (nullsIn && !nullsFirst)
            add(nulls, {});
    }
    // A part written as before keeps its statements.
    for (qsizetype i = 0; i < m_view.size() && i < before.size(); ++i)
        if (m_view[i].sql == before[i].sql) {
            m_view[i].seeks[0] = before[i].seeks[0];
            m_view[i].seeks[1] = before[i].seeks[1];
        }
    m_viewValid = true;
    return m_view;
}

// Reads the view's parts in order (in reverse when backward), each with the extra condition
// `where`, until `limit` rows are gathered. Each part caches one statement per direction and per
// where text. Binds go in as `where`'s binds, then the part's binds, then the remaining limit.
QList<Table::Row> Table::runSeek(const QString& where, const QVariantList& binds, bool forward, int limit) {
    viewConditions();
    QList<Row> rows;
    for (int i = 0; i < m_view.size() && rows.size() < limit; ++i) {
        Condition& c = m_view[forward ? i : int(m_view.size()) - 1 - i];
        sqlite3_stmt*& stmt = c.seeks[forward ? 0 : 1][where];
        if (!stmt)
            stmt = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 ORDER BY %5 LIMIT ?")
                                 .arg(m_selectList, m_ref, where, c.sql, forward ? m_orderAsc : m_orderDesc));
        const QVariantList& conditionBinds = c.binds;
        rows << fetch(stmt, binds, conditionBinds, limit - int(rows.size()));
    }
    return rows;
}

// Sums count(*) over the view's parts, each combined with `where`.
qint64 Table::countWhere(const QString& where, const QVariantList& binds) {
    const QList<Condition> view = viewConditions();
    qint64 total = 0;
    for (const Condition& c : view) {
        // Without a condition SQLite counts the table's rows from its b-tree directly.
        const QString cond = where == QLatin1String("1") ? c.sql
                             : c.sql == QLatin1String("1") ? where
                                                           : where + QStringLiteral(" AND ") + c.sql;
        const QString text = cond == QLatin1String("1")
                                 ? QStringLiteral("SELECT count(*) FROM %1").arg(m_ref)
                                 : QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_ref, cond);
        sqlite3_stmt* stmt = statement(text);
        int i = 1;
        for (const QVariant& v : binds)
            sql::bind(stmt, i++, v);
        for (const QVariant& v : c.binds)
            sql::bind(stmt, i++, v);
        // sql::step resets the statement when it returns false; after a row it is reset here.
        if (sql::step(db().handle(), stmt, QStringLiteral("Leitura de %1").arg(displayName()))) {
            total += sqlite3_column_int64(stmt, 0);
            sqlite3_reset(stmt);
        }
    }
    return total;
}

QList<Table::Row> Table::fetch(sqlite3_stmt* stmt, const QVariantList& binds, const QVariantList& moreBinds,
                               int limit) {
    // Binds are numbered from 1 in the order given, and LIMIT takes the last parameter. This
    // matches every SELECT built in this file.
    int i = 1;
    for (const QVariant& v : binds)
        sql::bind(stmt, i++, v);
    for (const QVariant& v : moreBinds)
        sql::bind(stmt, i++, v);
    sqlite3_bind_int(stmt, i, limit);
    QList<Row> rows;
    rows.reserve(std::min(limit, 64));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row r;
        readRow(stmt, r);
        rows.append(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db().handle()));
        // Reset before throwing so that the cached statement can run again.
        sqlite3_reset(stmt);
        throw Error(QStringLiteral("Leitura de %1: %2").arg(displayName(), msg));
    }
    sqlite3_reset(stmt);
    return rows;
}

// Keyset reading: returns up to `limit` rows that come after `key` in the order (before it when
// backward). With `inclusive`, rows equal to the key come first. The key may be shorter than the
// order (findNearest), and then "equal" means sharing that prefix. Then, from the last key column
// back to the first, it reads the rows equal on the columns before j and strictly past on column
// j. Example: order NOME,rowid, key ["B", 7], forward: first "NOME IS ? AND rowid > ?", then "NOME
// > ?".
QList<Table::Row> Table::seek(const QVector<QVariant>& key, bool forward, bool inclusive, int limit) {
    QList<Row> out;
    const int m = int(key.size());
    auto eqPrefix = [&](int upto, QStringList& parts, QVariantList& binds) {
        for (int i = 0; i < upto; ++i) {
            // IS makes blank keys match blank fields. The rowid is never blank, so it uses "=".
            parts.append(m_order[i].field < 0 ? QStringLiteral("rowid = ?")
                                              : keyExpr(m_order[i]) + QStringLiteral(" IS ?"));
            binds.append(key[i]);
        }
    };
    if (inclusive) {
        QStringList parts;
        QVariantList binds;
        eqPrefix(m, parts, binds);
        out << runSeek(joinAnd(parts), binds, forward, limit);
    }
    // Under a unique order a key without blanks has no second row: nothing
    // follows it within the same key (the rowid tail), one read fewer.
    const bool single = m_orderUnique && m == m_order.size() &&
                        std::none_of(key.begin(), key.end() - 1, [](const QVariant& v) { return v.isNull(); });
    for (int j = single ? m - 2 : m - 1; j >= 0 && out.size() < limit; --j) {
        const KeyColumn& k = m_order[j];
        const QString c = keyExpr(k);
        const bool greater = forward != k.desc;
        QStringList tails;
        QVariantList tailBinds;
        bool tailBinds1 = false;
        if (greater) {
            // Forward past a blank means every value, since blanks sort first.
            if (key[j].isNull())
                tails << c + QStringLiteral(" IS NOT NULL");
            else {
                tails << c + QStringLiteral(" > ?");
                tailBinds1 = true;
            }
        } else if (!key[j].isNull()) {
            tails << c + QStringLiteral(" < ?");
            tailBinds1 = true;
            if (k.field >= 0)
                tails << c + QStringLiteral(" IS NULL");
        }
        for (int t = 0; t < tails.size() && out.size() < limit; ++t) {
            QStringList parts;
            QVariantList binds;
            eqPrefix(j, parts, binds);
            parts.append(tails[t]);
            // Only the first tail compares against key[j]; "IS NOT NULL" and "IS NULL" take no
            // bind.
            if (t == 0 && tailBinds1)
                binds.append(key[j]);
            out << runSeek(joinAnd(parts), binds, forward, limit - int(out.size()));
        }
        Q_UNUSED(tailBinds);
    }
    return out;
}

// Reads one row by rowid, ignoring the view's range and filter. Returns false when no row has that
// rowid.
bool Table::fetchRow(qint64 rowid, Row& row) {
    if (!m_rowStmt)
        m_rowStmt = statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_selectList, m_ref));
    sqlite3_stmt* stmt = m_rowStmt;
    sqlite3_bind_int64(stmt, 1, rowid);
    if (!sql::step(db().handle(), stmt, QStringLiteral("Leitura de %1").arg(displayName())))
        return false;
    readRow(stmt, row);
    sqlite3_reset(stmt);
    return true;
}

void Table::calculate() {
    const int n = int(m_def.fields.size());
    // Nothing to compute when there are no extra fields and no handler.
    if (m_fields.size() == n && !onCalcFields)
        return;
    for (int i = n; i < m_fields.size(); ++i) {
        // Every extra field is first cleared to blank; the handler and the lookups fill them in.
        m_values[i] = QVariant();
        const FieldInfo& f = m_fields[i];
        // A lookup whose key lists are empty or of different lengths stays blank.
        if (f.kind != FieldKind::Lookup || f.keyFields.isEmpty() || f.keyFields.size() != f.lookupKeys.size())
            continue;
        try {
            const QString ref =
                db().reference(f.lookupFolder.isEmpty() ? m_folder : f.lookupFolder, f.lookupTable);
            QStringList conds;
            for (const QString& k : f.lookupKeys)
                conds.append(quoteName(k.trimmed()) + QStringLiteral(" IS ?"));
            sqlite3_stmt* s =
                db().cached(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                                .arg(quoteName(f.resultField), ref, conds.join(QStringLiteral(" AND "))));
            // Each lookup key is paired with the cursor's value of the key field at the same
            // position; a key field not found binds a blank. The first matching row's result field
            // is taken.
            for (int k = 0; k < f.keyFields.size(); ++k) {
                const int src = fieldIndex(f.keyFields[k]);
                sql::bind(s, k + 1, src >= 0 ? m_values[src] : QVariant());
            }
            if (sql::step(db().handle(), s)) {
                m_values[i] = sql::column(s, 0);
                sqlite3_reset(s);
            }
        } catch (const Error&) {
            // A lookup that cannot be resolved shows blank, as the engine did.
        }
    }
    if (onCalcFields) {
        const State saved = m_state;
        // The handler runs in Calculating state. An Abort only stops it. Any other exception
        // restores the state before going on.
        m_state = State::Calculating;
        try {
            onCalcFields(*this);
        } catch (const Abort&) {
        } catch (...) {
            m_state = saved;
            throw;
        }
        m_state = saved;
    }
}

void Table::showRow(int pos) {
    m_pos = pos;
    const Row& r = m_window[pos];
    // With no extra fields, the vectors are the same size, and the row's values are shared instead
    // of copied. Otherwise only the stored slots are copied, and calculate fills the rest.
    if (r.values.size() == m_values.size())
        m_values = r.values; // shared with the window until either changes
    else
        for (int i = 0; i < r.values.size(); ++i)
            m_values[i] = r.values[i];
    m_modified.fill(false);
    calculate();
    notifyListeners();
}

void Table::showEmpty() {
    m_window.clear();
    m_pos = -1;
    m_values.fill(QVariant());
    m_modified.fill(false);
    m_eof = m_bof = true;
    // An empty view is closed at both ends, so moves read nothing.
    m_windowAtStart = m_windowAtEnd = true;
    markFresh();
    notifyListeners();
}

Table::Changes Table::changesNow() const {
    // A closed cursor has no counters of its own and reports them as zero.
    if (!m_cursorChanges)
        return Changes{db().changeCount(), 0, 0};
    return Changes{db().changeCount(), *m_cursorChanges, *m_tableChanges};
}

bool Table::stale() const {
    // Every change through a cursor counts in the session too: the session
    // moved by more than the cursors did, or this table changed.
    const Changes now = changesNow();
    // Example: the counts seen were session 10, cursors 4, table 2. A post through another table's
    // cursor gives 11, 5, 2: both moved by one and the table is unchanged, so the cache is not
    // stale. A raw statement gives 11, 4, 2: the session moved by one and the cursors by none, so
    // the cache is stale.
    return now.table != m_seen.table || now.session - m_seen.session != now.cursors - m_seen.cursors;
}

void Table::noteWindowRead() {
    markFresh();
    // Remembers the unit in which the window was read, or 0 outside a unit. edit uses it to skip
    // reading the row again.
    m_windowUnit = db().unitDepth() > 0 ? db().unitSerial() : 0;
}

void Table::noteOwnChange() {
    // All three counts move together. Other tables' cursors stay fresh, while every cursor of this
    // table, this one included, becomes stale.
    db().noteChange();
    ++*m_cursorChanges;
    ++*m_tableChanges;
}

void Table::positionAt(const QVector<QVariant>& key, bool inclusive, int limit) {
    m_fetchSize = limit;
    QList<Row> rows = seek(key, true, inclusive, limit);
    // Nothing at or after the key means the cursor goes to the last row, and last() sets Eof. An
    // empty view ends empty.
    if (rows.isEmpty()) {
        last();
        return;
    }
    takeWindow(std::move(rows), true, false);
}

void Table::takeWindow(QList<Row> rows, bool forward, bool fromEdge) {
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    // A read shorter than asked reached the view's end in its direction. Example: first() asks for
    // 32 rows and gets 10, so the window is closed at both ends.
    const bool shortRead = rows.size() < m_fetchSize;
    m_windowAtStart = forward ? fromEdge : shortRead;
    m_windowAtEnd = forward ? shortRead : fromEdge;
    m_window = std::move(rows);
    noteWindowRead();
    showRow(forward ? 0 : int(m_window.size()) - 1);
    // Bof is set only by a forward read from the start, and Eof only by a backward read from the
    // end. A read from a key sets neither.
    m_bof = forward && fromEdge;
    m_eof = !forward && fromEdge;
}

void Table::stepWindow(bool forward) {
    const int to = forward ? m_pos + 1 : m_pos - 1;
    // A row inside the window costs no read.
    if (to >= 0 && to < m_window.size()) {
        showRow(to);
        m_eof = m_bof = false;
        return;
    }
    bool& closed = forward ? m_windowAtEnd : m_windowAtStart;
    if (!closed) {
        // Each read past the window asks for four times as many rows, up to MaxFetch.
        m_fetchSize = std::min(m_fetchSize * 4, MaxFetch);
        QList<Row> rows = seek(keyOf(m_window[m_pos]), forward, false, m_fetchSize);
        if (!rows.isEmpty()) {
            takeWindow(std::move(rows), forward, false);
            return;
        }
        // Nothing further: the edge is marked, so later moves stop at once. The current row stays
        // and Eof or Bof is set.
        closed = true;
    }
    m_eof = forward;
    m_bof = !forward;
}

// --- Navigation ----------------------------------------------------------

void Table::first() {
    requireBrowse();
    m_fetchSize = FirstFetch;
    QList<Row> rows = runSeek(QStringLiteral("1"), {}, true, m_fetchSize);
    if (rows.isEmpty()) {
        showEmpty();
        return;
    }
    takeWindow(std::move(rows), true, true);
}

void Table::last() {
    requireBrowse();
    m_fetchSize = FirstFetch;
    QList<Row> rows = runSeek(QStringLiteral("1"), {}, false, m_fetchSize);
    if (rows.isEmpty()) {
        showEmpty();
        return;
    }
    takeWindow(std::move(rows), false, true);
}

void Table::next() {
    requireBrowse();
    if (m_pos < 0) {
        m_eof = true;
        return;
    }
    // Stale cache: the window is read again from the current key, inclusive. If the current row is
    // gone, positionAt lands on the one after it, and that already counts as the move.
    if (stale()) {
        const qint64 current = m_window[m_pos].rowid;
        positionAt(keyOf(m_window[m_pos]), true, FirstFetch);
        if (m_pos < 0)
            return; // every row of the view went away: empty both ways
        if (m_window[m_pos].rowid != current)
            return; // the current row went away: the next one is already current
    }
    stepWindow(true);
}

void Table::prior() {
    requireBrowse();
    if (m_pos < 0) {
        m_bof = true;
        return;
    }
    if (stale()) {
        const qint64 current = m_window[m_pos].rowid;
        positionAt(keyOf(m_window[m_pos]), true, FirstFetch);
        if (m_pos < 0)
            return; // every row of the view went away: empty both ways
        // positionAt found nothing at or after the vanished row and fell back to last(), so the
        // new last row is the predecessor. If the current row is gone but rows follow it, the
        // cursor stands on its successor and stepWindow moves back from there.
        if (m_eof && m_window[m_pos].rowid != current) {
            m_eof = false; // the current row, the last one, went away: its predecessor is current
            return;
        }
    }
    stepWindow(false);
}

// Positive distances move forward and negative ones backward, one row at a time. It stops at Eof
// or Bof and returns the steps taken: moveBy(5) with three rows ahead returns 3.
int Table::moveBy(int distance) {
    int moved = 0;
    while (moved < distance) {
        next();
        if (m_eof)
            break;
        ++moved;
    }
    while (moved > distance) {
        prior();
        if (m_bof)
            break;
        --moved;
    }
    return moved;
}

void Table::refresh() {
    requireBrowse();
    if (m_pos < 0) {
        first();
        return;
    }
    // Reads a fresh window starting at the current key. If that row is gone, the next row or the
    // last row becomes current.
    positionAt(keyOf(m_window[m_pos]), true, FirstFetch);
}

qint64 Table::recordCount() {
    requireOpen();
    try {
        // Counts the rows of the view, so a range and a filter are both honoured.
        return countWhere(QStringLiteral("1"), {});
    } catch (const Error& e) {
        throw Error(QStringLiteral("Leitura de %1: %2").arg(displayName(), e.message()));
    }
}

// The 1-based position in the view: 1 plus the count of rows that come before the current key. It
// is split into disjoint counts in the same way as seek. Example: order NOME,rowid, key ["B", 7]:
// "NOME IS ? AND (rowid < ? OR rowid IS NULL)" plus "(NOME < ? OR NOME IS NULL)". It is 0 with no
// row or while inserting.
qint64 Table::recNo() {
    requireOpen();
    if (m_pos < 0 || m_state == State::Insert)
        return 0;
    const QVector<QVariant> key = keyOf(m_window[m_pos]);
    qint64 before = 0;
    for (int j = int(key.size()) - 1; j >= 0; --j) {
        QStringList parts;
        QVariantList binds;
        for (int i = 0; i < j; ++i) {
            parts.append(keyExpr(m_order[i]) + QStringLiteral(" IS ?"));
            binds.append(key[i]);
        }
        const KeyColumn& k = m_order[j];
        const QString c = keyExpr(k);
        // In ascending order nothing comes before a blank, so that column adds no count.
        if (!k.desc) { // before in ascending order: smaller values, then blanks
            if (key[j].isNull())
                continue;
            parts.append(QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(c));
        } else {
            // In descending order larger values come before, and blanks come last; a blank key has
            // every value before it.
            parts.append(key[j].isNull() ? c + QStringLiteral(" IS NOT NULL") : c + QStringLiteral(" > ?"));
        }
        if (!key[j].isNull())
            binds.append(key[j]);
        try {
            before += countWhere(joinAnd(parts), binds);
        } catch (const Error& e) {
            throw Error(QStringLiteral("Leitura de %1: %2").arg(displayName(), e.message()));
        }
    }
    return before + 1;
}

// --- Searching -----------------------------------------------------------

bool Table::findKey(const QVariantList& values) {
    requireBrowse();
    // Takes between one value and one fewer than the order columns, since the rowid tail cannot be
    // searched. Values are converted to their storage form by field type.
    if (values.isEmpty() || values.size() >= m_order.size())
        throw Error(QStringLiteral("Busca com campos demais para o índice de %1").arg(displayName()));
    QVariantList binds;
    for (int i = 0; i < values.size(); ++i)
        binds.append(toStorage(m_fields[m_order[i].field], values[i]));
    QList<Row> rows;
    if (!m_rangeOn && !m_filtered) {
        // The common search: one statement per key length, prepared once per order.
        sqlite3_stmt* stmt = m_keyStmts.value(int(values.size()));
        if (!stmt) {
            QStringList parts;
            for (int i = 0; i < values.size(); ++i)
                parts.append(keyExpr(m_order[i]) + QStringLiteral(" IS ?"));
            stmt = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ?")
                                 .arg(m_selectList, m_ref, joinAnd(parts), m_orderAsc));
            m_keyStmts.insert(int(values.size()), stmt);
        }
        rows = fetch(stmt, binds, {}, 1);
    } else {
        QStringList parts;
        for (int i = 0; i < values.size(); ++i)
            parts.append(keyExpr(m_order[i]) + QStringLiteral(" IS ?"));
        // With a range or filter, the search goes through the view so that it finds only rows
        // inside it.
        rows = runSeek(joinAnd(parts), binds, true, 1);
    }
    // On a miss the cursor stays where it was.
    if (rows.isEmpty())
        return false;
    // A window of the one row found, open at both ends: the next move reads from its key.
    m_windowAtStart = m_windowAtEnd = false;
    m_window = std::move(rows);
    noteWindowRead();
    showRow(0);
    m_eof = m_bof = false;
    return true;
}

void Table::findNearest(const QVariantList& values) {
    requireBrowse();
    if (values.isEmpty() || values.size() >= m_order.size())
        throw Error(QStringLiteral("Busca com campos demais para o índice de %1").arg(displayName()));
    QVector<QVariant> key;
    for (int i = 0; i < values.size(); ++i)
        key.append(toStorage(m_fields[m_order[i].field], values[i]));
    // The first row at or after the partial key. If none, the last row with Eof.
    positionAt(key, true, FirstFetch);
}

namespace {

// Builds one field's condition and appends its binds. A blank value, or an empty text, matches
// blank fields. A partial key compares the field's first characters with substr; its binds are the
// text's length and then the text. Case-insensitive partial matching applies contab_upper to both
// sides. Whole case-insensitive text uses the collation. Any other value is converted to its
// storage form and compared with "=".
QString matchCondition(const FieldInfo& f, const QString& col, const QVariant& value, int options,
                       QVariantList& binds) {
    const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
    QVariant v = value;
    if (!text || !(options & LocatePartialKey))
        v = toStorage(f, value);
    if (v.isNull() || (text && v.toString().isEmpty()))
        return col + QStringLiteral(" IS NULL");
    if (text && (options & LocatePartialKey)) {
        const QString s = v.toString();
        binds << qint64(s.size()) << s;
        if (options & LocateCaseInsensitive)
            return QStringLiteral("contab_upper(substr(%1,1,?)) = contab_upper(?)").arg(col);
        return QStringLiteral("substr(%1,1,?) = ?").arg(col);
    }
    binds << v;
    if (text && (options & LocateCaseInsensitive))
        return QStringLiteral("%1 = ? COLLATE %2").arg(col, QLatin1String(CaseInsensitiveCollation));
    return col + QStringLiteral(" = ?");
}

} // namespace

// Searches any fields, not only the order's. The first match in view order is found, and then a
// window is read from its key so that moves continue from there.
bool Table::locate(const QString& fields, const QVariantList& values, int options) {
    requireBrowse();
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw Error(QStringLiteral("Localizar em %1: %2 campos e %3 valores")
                        .arg(displayName())
                        .arg(names.size())
                        .arg(values.size()));
    QStringList parts;
    QVariantList binds;
    for (int i = 0; i < names.size(); ++i) {
        const int f = realField(names[i]);
        if (f < 0)
            throw Error(
                QStringLiteral("Campo %1 não encontrado em %2").arg(names[i].trimmed(), displayName()));
        parts.append(matchCondition(m_fields[f], quoteName(m_def.fields[f].name), values[i], options, binds));
    }
    QList<Row> rows = runSeek(joinAnd(parts), binds, true, 1);
    if (rows.isEmpty())
        return false;
    positionAt(keyOf(rows.first()), true, FirstFetch);
    return true;
}

// Reads the result field of the first matching row in view order and returns it, or a blank when
// no row matches. It moves nothing and, unlike the searches, does not post a pending edit. Names
// or values beyond the shorter list are ignored.
QVariant Table::lookup(const QString& fields, const QVariantList& values, const QString& resultField) {
    requireOpen();
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int result = realField(resultField);
    if (result < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(resultField, displayName()));
    QStringList parts;
    QVariantList binds;
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        const int f = realField(names[i]);
        if (f < 0)
            throw Error(
                QStringLiteral("Campo %1 não encontrado em %2").arg(names[i].trimmed(), displayName()));
        parts.append(
            matchCondition(m_fields[f], quoteName(m_def.fields[f].name), values[i], LocateDefault, binds));
    }
    QList<Row> rows = runSeek(joinAnd(parts), binds, true, 1);
    return rows.isEmpty() ? QVariant() : rows.first().values[result];
}

void Table::setRange(const QVariantList& start, const QVariantList& end) {
    requireBrowse();
    // Bounds must be shorter than the order, so they never reach the rowid tail. Either bound may
    // be empty, which leaves that side open.
    if (start.size() >= m_order.size() || end.size() >= m_order.size())
        throw Error(QStringLiteral("Faixa com campos demais para o índice de %1").arg(displayName()));
    m_rangeStart.clear();
    m_rangeEnd.clear();
    for (int i = 0; i < start.size(); ++i)
        m_rangeStart.append(toStorage(m_fields[m_order[i].field], start[i]));
    for (int i = 0; i < end.size(); ++i)
        m_rangeEnd.append(toStorage(m_fields[m_order[i].field], end[i]));
    m_rangeOn = true;
    m_viewValid = false;
    // The cursor goes to the first row inside the new range.
    first();
}

void Table::cancelRange() {
    m_rangeOn = false;
    m_viewValid = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    if (isOpen())
        first();
}

void Table::setFilter(const QString& text) {
    m_viewValid = false;
    m_filterText = text;
    m_filterSql.clear();
    m_filterBinds.clear();
    // While the filter is active, it is turned off and on again to compile the new text and read
    // from the first row.
    if (m_filtered && isOpen()) {
        setFiltered(false);
        setFiltered(true);
    }
}

void Table::setFiltered(bool on) {
    if (on && isOpen()) {
        // A blank filter text filters nothing.
        if (m_filterText.trimmed().isEmpty()) {
            m_filterSql.clear();
            m_filterBinds.clear();
        } else {
#ifdef CONTAB_HAVE_FILTEREXPR
            // Filter column names resolve as stored fields, ignoring case.
            const ColumnLookup columns = [this](const QString& name) -> std::optional<FilterColumn> {
                const int f = realField(name);
                if (f < 0)
                    return std::nullopt;
                return FilterColumn{m_def.fields[f].name, m_def.fields[f].type};
            };
            CompiledFilter compiled;
            try {
                compiled = compileFilter(m_filterText, columns);
            } catch (const Error& e) {
                throw Error(QStringLiteral("Filtro inválido em %1: %2").arg(displayName(), e.message()), {},
                            m_filterText);
            }
            m_filterSql = compiled.whereSql;
            m_filterBinds = compiled.bindings;
#else
            throw Error(QStringLiteral("Filtros de texto ainda não disponíveis (%1)").arg(displayName()), {},
                        m_filterText);
#endif
        }
    }
    m_filtered = on;
    m_viewValid = false;
    // Reading restarts at the first row of the filtered view.
    if (isOpen())
        first();
}

// --- Bookmarks -------------------------------------------------------------

qint64 Table::rowId() const {
    // 0 means no row: the view is empty or a new row is not yet posted.
    if (m_state == State::Insert || m_pos < 0)
        return 0;
    return m_window[m_pos].rowid;
}

Table::Bookmark Table::bookmark() const {
    return Bookmark{rowId()};
}

bool Table::gotoBookmark(const Bookmark& mark) {
    requireBrowse();
    Row row;
    // The row is read by rowid, outside the view. A rowid that no longer exists returns false
    // without moving.
    if (!mark.isValid() || !fetchRow(mark.rowid, row))
        return false;
    positionAt(keyOf(row), true, FirstFetch);
    // A row outside the range or filter cannot be current. The cursor then stands on the next row
    // in the view and the result is false.
    return rowId() == mark.rowid;
}

// --- Changes -------------------------------------------------------------

void Table::checkWritable(int index) {
    Dataset::checkWritable(index);
}

bool Table::append() {
    requireBrowse();
    if (!fire(beforeInsert))
        return false;
    m_state = State::Insert;
    // Fresh blank values for every field, calculated ones included. m_pos still marks the row to
    // return to on cancel.
    m_values = QVector<QVariant>(m_fields.size()); // fresh: the old values may be shared with the window
    m_modified.fill(false);
    if (!m_defaults.isEmpty())
        for (int i = 0; i < m_def.fields.size(); ++i) {
            // Defaults are stored upper-cased, so the lookup upper-cases the field name. A default
            // counts as a change.
            const auto it = m_defaults.constFind(m_def.fields[i].name.toUpper());
            if (it != m_defaults.constEnd()) {
                m_values[i] = toStorage(m_fields[i], *it);
                m_modified[i] = true;
            }
        }
    // 0 until insertRow gives the new rowid.
    m_editRowid = 0;
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (const Abort&) {
        // An Abort from the new-record event leaves insert state and shows the previous row again.
        m_state = State::Browse;
        if (m_pos >= 0)
            showRow(m_pos);
        else
            showEmpty();
        return false;
    }
    notifyListeners();
    fire(afterInsert);
    return true;
}

EditResult Table::edit() {
    requireOpen();
    // Already editing or inserting: nothing more to take.
    if (m_state == State::Edit || m_state == State::Insert)
        return EditResult::Granted;
    // An empty view turns edit into an append.
    if (m_pos < 0)
        return append() ? EditResult::Granted : EditResult::Aborted;
    // The row's lock comes before the before-edit event: what that event takes
    // (a table's semaphore, say) is given back by after-post or after-cancel,
    // which never run for an edit refused because the row is held elsewhere.
    // Until the cursor is in edit state the lock is given back on every way
    // out: an abort, a failing event (a damaged file read by a lock handler),
    // a row deleted meanwhile, a failed read.
    const qint64 rowid = m_window[m_pos].rowid;
    if (!db().lockRow(this, rowid))
        return EditResult::HeldElsewhere;
    try {
        if (!fire(beforeEdit)) {
            giveBackRowLock(rowid);
            return EditResult::Aborted;
        }
        // The row as cached is the row as stored when it was read inside the
        // running unit and nothing of this session changed the table since:
        // the unit's transaction keeps other stations' writes out until it
        // ends. Else it is read again under the lock.
        const bool current = m_windowUnit != 0 && m_windowUnit == db().unitSerial() && db().unitDepth() > 0 &&
                             m_pos >= 0 && m_window[m_pos].rowid == rowid && !stale();
        if (!current) {
            Row fresh;
            if (!fetchRow(rowid, fresh))
                throw Error(
                    QStringLiteral("O registro foi excluído por outro usuário (%1)").arg(displayName()));
            // The window's row is replaced by the fresh read, so post compares key fields against
            // what is stored now.
            m_window[m_pos] = std::move(fresh);
        }
        showRow(m_pos);
    } catch (...) {
        giveBackRowLock(rowid);
        throw;
    }
    m_lockedRow = rowid;
    // The covered flag is moved over from the pending one and the pending flag is cleared.
    m_lockCovered = std::exchange(m_pendingCovered, false);
    m_lockPending = false;
    m_editRowid = rowid;
    m_state = State::Edit;
    notifyListeners();
    fire(afterEdit);
    return EditResult::Granted;
}

void Table::releaseLock() {
    if (m_lockedRow == 0)
        return;
    // Both are cleared first, so a second call does nothing.
    const qint64 rowid = std::exchange(m_lockedRow, 0);
    const bool covered = std::exchange(m_lockCovered, false);
    if (db().unitDepth() > 0) {
        // Inside a write unit the session holds the row until the unit ends. Outside one, the
        // row's byte is unlocked here unless it was covered, and then the editing lock may go.
        db().deferUnlock(this, rowid, covered); // held until the write unit ends
    } else {
        if (!covered)
            m_locks.unlockRow(m_realName, rowid);
        dropEditing();
    }
}

void Table::holdEditing() {
    // Taken once; the flag prevents taking it twice.
    if (!m_editingHeld) {
        m_locks.lockEditing(m_realName);
        m_editingHeld = true;
    }
}

void Table::dropEditing() {
    // The editing lock stays while any row lock of this cursor, held or pending, is not covered.
    if (!m_editingHeld || (m_lockPending && !m_pendingCovered) || (m_lockedRow != 0 && !m_lockCovered))
        return;
    if (isOpen())
        m_locks.unlockEditing(m_realName);
    m_editingHeld = false;
}

void Table::giveBackRowLock(qint64 rowid) {
    db().giveBackRow(this, rowid);
}

void Table::takeCoveredLock() {
    // Another station may hold the byte for the moment it takes to find the
    // unit lock and give it back: try again for a while.
    holdEditing();
    // At most 200 tries 5 ms apart, about a second. If every try fails, the lock stays marked as
    // covered.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (m_locks.lockRow(m_realName, m_lockedRow)) {
            m_lockCovered = false;
            return;
        }
        QThread::msleep(5);
    }
}

void Table::releaseDeferred(qint64 rowid) {
    // The row this cursor has locked again since is kept.
    if (isOpen() && rowid != m_lockedRow)
        m_locks.unlockRow(m_realName, rowid);
}

void Table::insertRow() {
    // The insert text is built once per open, and the statement again after dropStatements.
    if (m_insertSql.isEmpty())
        m_insertSql = insertStatement(m_ref, m_def.fields);
    if (!m_insertStmt)
        m_insertStmt = statement(m_insertSql);
    sqlite3_stmt* stmt = m_insertStmt;
    // One scratch buffer per parameter, reused from post to post, which is what bindInPlace
    // requires. The extra slot serves updateRow, which indexes buffers from 1.
    m_bindText.resize(m_def.fields.size() + 1);
    for (int i = 0; i < m_def.fields.size(); ++i)
        sql::bindInPlace(stmt, i + 1, m_values[i], m_bindText[i]);
    sql::stepWrite(stmt, displayName());
    // The new row's rowid, needed by post and by any edit that follows.
    m_editRowid = sqlite3_last_insert_rowid(db().handle());
}

// Statements are cached by their exact text, prepared once as persistent, and finalized only by
// dropStatements. A failure is reported through db().fail with the SQL text.
sqlite3_stmt* Table::statement(const QString& text) {
    sqlite3_stmt* stmt = m_stmts.value(text);
    if (!stmt) {
        if (sqlite3_prepare_v3(db().handle(), text.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            db().fail(QStringLiteral("Tabela %1").arg(displayName()), {}, text);
        m_stmts.insert(text, stmt);
    }
    return stmt;
}

void Table::updateRow() {
    // One prepared statement per set of changed fields ('0'/'1' per field);
    // the set's buffer is kept, so a loop of posts allocates nothing here.
    QByteArray& changed = m_changedFields;
    changed.resize(m_def.fields.size());
    bool any = false;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        // Example: four fields with the second and fourth changed give "0101", one cached UPDATE
        // setting those two.
        changed[i] = m_modified[i] ? '1' : '0';
        any = any || m_modified[i];
    }
    // Nothing changed: no statement runs, and post still completes.
    if (!any)
        return;
    sqlite3_stmt* stmt = m_updateStmts.value(changed);
    if (!stmt) {
        QStringList sets;
        for (int i = 0; i < m_def.fields.size(); ++i)
            if (m_modified[i])
                sets.append(quoteName(m_def.fields[i].name) + QStringLiteral(" = ?"));
        stmt = statement(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_ref, sets.join(QLatin1Char(','))));
        m_updateStmts.insert(changed, stmt);
    }
    int n = 1;
    m_bindText.resize(m_def.fields.size() + 1);
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_modified[i]) {
            sql::bindInPlace(stmt, n, m_values[i], m_bindText[n]);
            ++n;
        }
    // Changed values are bound in field order, then the rowid as the last parameter.
    sqlite3_bind_int64(stmt, n, m_editRowid);
    sql::stepWrite(stmt, displayName());
    // No row changed means no row with that rowid still exists.
    if (sqlite3_changes(db().handle()) == 0)
        throw Error(QStringLiteral("O registro foi excluído por outro usuário (%1)").arg(displayName()));
}

bool Table::post() {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    // An aborted before-post returns false and leaves the cursor editing.
    if (!fire(beforePost))
        return false;
    // A required blank field throws and leaves the cursor editing. Auto-increment fields are
    // exempt.
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].required && m_values[i].isNull() && m_def.fields[i].type != FieldType::AutoInc)
            throw Error(QStringLiteral("O campo %1 de %2 deve ser preenchido")
                            .arg(m_def.fields[i].name, displayName()));
    const bool inserting = m_state == State::Insert;
    // The rows cached around an edited row are still the table's when
    // nothing else changed since they were read.
    const bool windowHolds = !inserting && m_pos >= 0 && m_window[m_pos].rowid == m_editRowid && !stale();
    if (inserting)
        insertRow();
    else
        updateRow();
    noteOwnChange();
    // The row lock goes before the state returns to browse.
    releaseLock();
    m_state = State::Browse;
    Row posted;
    posted.rowid = m_editRowid;
    // Only stored fields belong in a window row, so calculated slots are cut off.
    posted.values = m_values; // shared until either changes
    if (posted.values.size() != m_def.fields.size())
        posted.values.resize(m_def.fields.size());
    if (m_hasAutoInc)
        fetchRow(m_editRowid, posted);
    // Before the edit, m_window[m_pos] still holds the row as read.
    const auto keptPlace = [&] {
        for (const KeyColumn& k : std::as_const(m_order))
            if (k.field >= 0 && !sameValue(posted.values[k.field], m_window[m_pos].values[k.field]))
                return false;
        return true;
    };
    if (windowHolds && keptPlace()) {
        // The row kept its place in the order: the window stays, so a loop of
        // edits costs one row per row.
        m_window[m_pos] = posted;
    } else {
        // The cursor stands on the posted row; the rows around it are read
        // when the cursor moves (a window of one row, open at both ends, with
        // a small read-ahead again).
        if (m_window.size() == 1 && m_window.isDetached())
            m_window[0] = std::move(posted); // a loop of appends keeps its one-row list
        else
            m_window = {posted};
        m_windowAtStart = m_windowAtEnd = false;
        m_pos = 0;
        // The next move multiplies this by four and reads FirstFetch rows.
        m_fetchSize = PostFetch;
    }
    if (m_hasAutoInc)
        showRow(m_pos);
    else {
        m_modified.fill(false); // m_values already holds the posted row
        calculate();
    }
    m_eof = m_bof = false;
    markFresh();
    notifyListeners();
    fire(afterPost);
    return true;
}

bool Table::cancel() {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    if (!fire(beforeCancel))
        return false;
    releaseLock();
    m_state = State::Browse;
    // The row as cached is shown again, or the empty view.
    if (m_pos >= 0)
        showRow(m_pos);
    else
        showEmpty();
    fire(afterCancel);
    return true;
}

EditResult Table::remove() {
    requireOpen();
    // Removing an unposted row only cancels it.
    if (m_state == State::Insert) {
        cancel();
        return EditResult::Granted;
    }
    if (m_pos < 0)
        throw Error(QStringLiteral("Não há registro a excluir em %1").arg(displayName()));
    // As in edit(): the row's lock first, so a refused delete leaves nothing
    // taken by the before-delete event; given back on every way out until the
    // row is gone.
    const Row row = m_window[m_pos];
    // In edit state this cursor already holds the row's lock.
    const bool ownLock = m_lockedRow == row.rowid; // in edit state
    if (!ownLock && !db().lockRow(this, row.rowid))
        return EditResult::HeldElsewhere;
    bool windowHolds = false;
    try {
        if (!fire(beforeDelete)) {
            if (!ownLock)
                giveBackRowLock(row.rowid);
            return EditResult::Aborted;
        }
        // Checked after the before-delete event, which may change tables itself, and before the
        // delete bumps the counts.
        windowHolds = !stale();
        if (!m_deleteStmt)
            m_deleteStmt = statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_ref));
        sqlite3_bind_int64(m_deleteStmt, 1, row.rowid);
        if (sqlite3_step(m_deleteStmt) != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db().handle()));
            sqlite3_reset(m_deleteStmt);
            throw Error(QStringLiteral("Exclusão em %1: %2").arg(displayName(), msg));
        }
        sqlite3_reset(m_deleteStmt);
        // No row deleted means no row with that rowid still exists.
        if (sqlite3_changes(db().handle()) == 0)
            throw Error(QStringLiteral("O registro foi excluído por outro usuário (%1)").arg(displayName()));
    } catch (...) {
        if (!ownLock)
            giveBackRowLock(row.rowid);
        throw;
    }
    // Set even with a lock taken for the delete, so releaseLock gives it back in one way.
    m_lockedRow = row.rowid;
    if (!ownLock) {
        m_lockCovered = std::exchange(m_pendingCovered, false);
        m_lockPending = false;
    }
    noteOwnChange();
    releaseLock();
    m_state = State::Browse;
    // The deleted key: the next row comes first; after the last row the
    // cursor stands on the new last row with Eof set. From the cached window
    // when nothing else changed, so a loop of deletes costs one row per row.
    if (windowHolds) {
        m_window.removeAt(m_pos);
        // Example: window [r1, r2, r3] closed at the end, current r3. After the removal m_pos
        // equals the size, so r2 becomes current with Eof set.
        if (m_pos < m_window.size() || (m_windowAtEnd && !m_window.isEmpty())) {
            const bool wasLast = m_pos == m_window.size();
            markFresh();
            showRow(wasLast ? m_pos - 1 : m_pos);
            m_eof = wasLast;
            m_bof = false;
        } else if (m_windowAtEnd && m_windowAtStart) {
            showEmpty();
        } else {
            // The window ran out but more rows lie past it: they are read from the deleted key,
            // with a larger read.
            positionAt(keyOf(row), true, std::min(m_fetchSize * 4, MaxFetch));
        }
    } else {
        // The cache cannot be trusted, so the window is read from the deleted key: the next row,
        // or the last with Eof.
        positionAt(keyOf(row), true, FirstFetch);
    }
    fire(afterDelete);
    return EditResult::Granted;
}

bool Table::isRowHeldElsewhere() const {
    const qint64 rowid = rowId();
    // Held either by another station's lock or by a write unit of this session.
    return rowid != 0 && (m_locks.rowHeldElsewhere(m_realName, rowid) || db().rowHeldByUnit(this, rowid));
}

} // namespace db
