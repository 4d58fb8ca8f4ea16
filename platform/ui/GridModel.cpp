/*
 * Presents a db::Table cursor as a Qt table model over a sliding window of cached rows, each
 * holding the record's rowid, display texts and logical values per column. The table's listener
 * queues syncFromCursor, which compares a Signature of the cursor (open, order, filter, session
 * change count, rowid, state) with the last one seen, then either moves the current-row marker,
 * rereads one row, or rebuilds the window around the cursor. fetchMore and fetchBefore extend the
 * window a page at a time from its edges by bookmark, and dropTop or dropBottom trim it back to
 * m_maximumRows. Reads the model makes itself raise m_busy, so the cursor moves they cause are not
 * taken as news, and each read puts the cursor back where it stood.
 */
#include "platform/ui/GridModel.h"

#include "platform/db/Database.h"
#include "platform/messages/Messages.h"

#include <QFont>

namespace ui {

// setTable does all the setup; a null table gives an empty model that no cursor notifies.
GridModel::GridModel(db::Table* table, QObject* parent) : QAbstractTableModel(parent) {
    setTable(table);
}

GridModel::~GridModel() = default;

// Clears every cached row and the seen signature, so the sync below always finds a difference and
// reads the new table afresh.
void GridModel::setTable(db::Table* table) {
    beginResetModel();
    m_table = table;
    m_rows.clear();
    m_current = -1;
    m_atStart = m_atEnd = true;
    m_seen = Signature{};
    resolveColumns();
    endResetModel();
    m_listener.reset(); // the cursor shown before stops calling
    if (m_table) {
        // The model's own reads move the cursor too: those are not news.
        m_listener = std::make_shared<std::function<void()>>([this] {
            // Notifications raised while the model moves the cursor itself are dropped; the others
            // are queued, so a sync never runs inside the table's own call.
            if (!m_busy)
                syncLater();
        });
        m_table->addListener(m_listener);
        syncFromCursor();
    }
}

// Coalesces a burst of notifications into one queued syncFromCursor: while one is pending, further
// calls return at once, so ten cursor moves in one event-loop turn cost a single sync.
void GridModel::syncLater() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before syncing, so a notification arriving after this point queues a fresh
            // sync instead of being swallowed.
            m_syncPending = false;
            syncFromCursor();
        },
        Qt::QueuedConnection);
}

// An empty list means every field of the open table, in the table's order (see resolveColumns).
void GridModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    m_requested = columns;
    resolveColumns();
    // The cached texts follow the columns: read them again.
    m_rows.clear();
    m_current = -1;
    m_seen = Signature{};
    endResetModel();
    syncFromCursor();
}

QList<GridModel::Column> GridModel::columns() const {
    return m_columns;
}

// Maps each column to its field index, -1 where the table is closed or lacks the field; such
// columns show empty text and are never editable. m_orderFields holds the upper-cased index order,
// e.g. "Name;Code" gives NAME and CODE, used to bold those headers.
void GridModel::resolveColumns() {
    m_columns = m_requested;
    const bool open = m_table && m_table->isOpen();
    if (m_columns.isEmpty() && open)
        for (const db::FieldInfo& f : m_table->fieldInfos())
            m_columns.append(Column{f.name, {}, {}});
    m_fieldIndex.clear();
    for (const Column& c : std::as_const(m_columns))
        m_fieldIndex.append(open ? m_table->fieldIndex(c.field) : -1);
    m_orderFields = open ? m_table->indexFieldNames().toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                         : QStringList();
}

QString GridModel::fieldName(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

bool GridModel::hasField(int column) const {
    return column >= 0 && column < m_fieldIndex.size() && m_fieldIndex[column] >= 0;
}

db::FieldType GridModel::fieldType(int column) const {
    // Unmapped columns count as Text, so they align left.
    return hasField(column) ? m_table->fieldInfos()[m_fieldIndex[column]].type : db::FieldType::Text;
}

// --- Qt model --------------------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const {
    // Flat model: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Served only from the cached rows; no role touches the cursor. EditRole gives the display text,
// so an editor starts from what the cell shows.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Row& r = m_rows[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.display.value(c);
    case BooleanRole:
        // Only Logical fields fill booleans; any other column reads false.
        return c < r.booleans.size() ? r.booleans[c] : false;
    case FieldTypeRole:
        return int(fieldType(c));
    case FieldNameRole:
        return fieldName(c);
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_columns[c].alignment;
        // A column without its own alignment puts numeric fields right and the rest left, always
        // vertically centred.
        if (!a)
            a = db::isNumeric(fieldType(c)) ? Qt::AlignRight : Qt::AlignLeft;
        return int(a | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header shows a triangle on the current row only.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section == m_current ? QStringLiteral("\u25B6") : QString();
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title.isEmpty() ? m_columns[section].field : m_columns[section].title;
    // The field is trimmed and upper-cased to match the form m_orderFields keeps.
    if (role == Qt::FontRole && m_orderFields.contains(m_columns[section].field.trimmed().toUpper())) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == FieldNameRole)
        return m_columns[section].field;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only columns mapped to a field of kind Data are editable; the rest stay selectable.
    if (hasField(index.column()) &&
        m_table->fieldInfos()[m_fieldIndex[index.column()]].kind == db::FieldKind::Data)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !hasField(index.column()))
        return false;
    // Writing a cell first makes its row the cursor's record (posting another record being
    // edited); if that fails, nothing is written.
    if (!setCurrentRow(index.row()))
        return false;
    return changeRow(index.row(), [&] {
        m_table->field(m_fieldIndex[index.column()]).setValue(value);
        return true;
    });
}

// Runs a change on the cursor's current record, first putting a browsed record in edit; an edit
// not granted or a change returning false leaves the cached row as it was. A db::Error is shown
// and counts as failure. On success the row is reread and m_seen updated, so a later sync finds
// nothing new.
bool GridModel::changeRow(int row, const std::function<bool()>& change) {
    m_busy = true;
    bool ok = true;
    try {
        if (m_table->state() == db::State::Browse && m_table->edit() != db::EditResult::Granted)
            ok = false;
        if (ok)
            ok = change();
    } catch (const db::Error& e) {
        msg::error(e.message());
        ok = false;
    }
    m_busy = false;
    if (ok) {
        m_rows[row] = readRow();
        m_seen = signature();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    return ok;
}

// --- Reading -----------------------------------------------------------------

GridModel::Signature GridModel::signature() const {
    Signature s;
    if (!m_table)
        return s;
    s.open = m_table->isOpen();
    if (!s.open)
        return s;
    s.order = m_table->indexFieldNames();
    s.filter = m_table->filter();
    s.filtered = m_table->filtered();
    // Tables of the program use the process-wide session.
    s.changes = db::Database::instance().changeCount();
    s.rowid = m_table->isEmpty() ? 0 : m_table->rowId();
    s.state = m_table->state();
    return s;
}

// Reads the cursor's current record without moving it; m_fetched counts every row read.
GridModel::Row GridModel::readRow() {
    Row r;
    r.rowid = m_table->rowId();
    r.display.reserve(m_columns.size());
    r.booleans.fill(false, m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const int i = m_fieldIndex[c];
        if (i < 0) {
            r.display.append(QString());
            continue;
        }
        db::Field f = m_table->field(i);
        r.display.append(f.displayText());
        if (f.type() == db::FieldType::Logical)
            r.booleans[c] = f.asBoolean();
    }
    ++m_fetched;
    return r;
}

// Returns the cursor to rowid by bookmark, unless rowid is 0 (nothing was current) or the cursor
// is already there.
void GridModel::restore(qint64 rowid) {
    if (rowid != 0 && m_table->rowId() != rowid)
        m_table->gotoBookmark(db::Table::Bookmark{rowid});
}

int GridModel::indexOfRowid(qint64 rowid) const {
    if (rowid == 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowid == rowid)
            return i;
    return -1;
}

// Rereads the window: up to `before` rows above the cursor, then rows below until `total` are
// held, leaving the cursor where it was. E.g. before 2, total 5 at the 10th record reads records 8
// to 12, current at index 2; at the 1st record it reads 1 to 5, current 0. Nothing is read unless
// the table is open, browsing and not empty.
void GridModel::rebuild(int before, int total) {
    QList<Row> rows;
    bool atStart = true, atEnd = true;
    int current = -1;
    m_busy = true;
    try {
        if (m_table && m_table->isOpen() && m_table->state() == db::State::Browse && !m_table->isEmpty()) {
            const qint64 origin = m_table->rowId();
            // Right after first() or last() the cursor knows it stands at an end.
            atStart = m_table->bof();
            atEnd = m_table->eof();
            rows.append(readRow());
            while (!atStart && rows.size() <= before) {
                m_table->prior();
                if (m_table->bof()) {
                    atStart = true;
                    break;
                }
                rows.prepend(readRow());
            }
            current = int(rows.size()) - 1;
            restore(origin);
            while (!atEnd && rows.size() < total) {
                m_table->next();
                if (m_table->eof()) {
                    atEnd = true;
                    break;
                }
                rows.append(readRow());
            }
            restore(origin);
        }
    } catch (const db::Error& e) {
        // A read error keeps the old window and m_seen as they were.
        m_busy = false;
        msg::error(e.message());
        return;
    }
    m_busy = false;
    const QStringList order =
        m_table && m_table->isOpen()
            ? m_table->indexFieldNames().toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts)
            : QStringList();
    // The same records in the same order only get their texts refreshed, keeping the view's
    // selection and scroll; anything else resets the model and the header, whose bold columns
    // follow the new order.
    bool same = rows.size() == m_rows.size() && order == m_orderFields;
    for (int i = 0; same && i < rows.size(); ++i)
        same = rows[i].rowid == m_rows[i].rowid;
    m_atStart = atStart;
    m_atEnd = atEnd;
    if (same) {
        m_rows = rows;
        if (!rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, columnCount() - 1));
    } else {
        beginResetModel();
        m_rows = rows;
        m_orderFields = order;
        m_current = current;
        endResetModel();
        emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    }
    m_seen = signature();
    setCurrent(current);
}

// Repaints only the header sections whose marker changed; currentRowChanged is emitted even when
// the row stays the same.
void GridModel::setCurrent(int row) {
    const int old = m_current;
    m_current = row;
    if (old != row) {
        if (old >= 0 && old < m_rows.size())
            emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0)
            emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    // An empty window never fetches, since readPage starts from an edge row.
    return !parent.isValid() && !m_atEnd && !m_rows.isEmpty();
}

// Appends up to one page read after the last cached row, then trims from the top to stay within
// m_maximumRows. Nothing is read while the record is edited or inserted, or while the model is
// already reading.
void GridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || m_busy || m_table->state() != db::State::Browse)
        return;
    QList<Row> rows;
    if (!readPage(true, rows) || rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
    dropTop();
}

// Steps from the edge row's bookmark, appending forwards or prepending backwards so rows stay in
// cursor order, and marks the window's end when the cursor runs off. If the edge record cannot be
// reached or a read fails, the whole window is reloaded and false returned, so the caller inserts
// nothing.
bool GridModel::readPage(bool forward, QList<Row>& rows) {
    m_busy = true;
    const qint64 origin = m_table->rowId();
    bool lost = false;
    try {
        const Row& edge = forward ? m_rows.last() : m_rows.first();
        if (m_table->gotoBookmark(db::Table::Bookmark{edge.rowid})) {
            while (rows.size() < m_pageSize) {
                forward ? m_table->next() : m_table->prior();
                if (forward ? m_table->eof() : m_table->bof()) {
                    (forward ? m_atEnd : m_atStart) = true;
                    break;
                }
                if (forward)
                    rows.append(readRow());
                else
                    rows.prepend(readRow());
            }
        } else {
            lost = true;
        }
        restore(origin);
    } catch (const db::Error& e) {
        msg::error(e.message());
        lost = true;
    }
    m_busy = false;
    if (lost) {
        reload();
        return false;
    }
    return true;
}

// Removes the rows above the limit from the top. If the current row is among them, the cursor
// first moves to the first row kept; if that fails, only rows above the current one go. E.g. 120
// rows, limit 100, current 5: the cursor moves to row 20, rows 0 to 19 go, current becomes 0.
void GridModel::dropTop() {
    int n = int(m_rows.size()) - m_maximumRows;
    if (n <= 0)
        return;
    // The current record stays inside the window, as in the engine's grid:
    // it moves along with the rows read.
    if (m_current >= 0 && m_current < n && !setCurrentRow(n))
        n = m_current;
    if (n <= 0)
        return;
    beginRemoveRows({}, 0, n - 1);
    m_rows.remove(0, n);
    if (m_current >= 0)
        m_current -= n;
    m_atStart = false;
    endRemoveRows();
    // Remaining rows' indices fell by n, which the signal reports.
    emit rowsDroppedAtTop(n);
}

// Mirror of dropTop at the bottom. E.g. 120 rows, limit 100, current 110: the cursor moves to row
// 99 and rows 100 to 119 go; if that move fails, n = 120 - 1 - 110 = 9 and only the rows after 110
// go.
void GridModel::dropBottom() {
    int n = int(m_rows.size()) - m_maximumRows;
    if (n <= 0)
        return;
    const int keep = int(m_rows.size()) - n; // rows 0 .. keep - 1 stay
    if (m_current >= keep && !setCurrentRow(keep - 1))
        n = int(m_rows.size()) - 1 - m_current;
    if (n <= 0)
        return;
    beginRemoveRows({}, int(m_rows.size()) - n, int(m_rows.size()) - 1);
    m_rows.remove(m_rows.size() - n, n);
    m_atEnd = false;
    endRemoveRows();
}

bool GridModel::canFetchBefore() const {
    return !m_atStart && !m_rows.isEmpty();
}

// Prepends a page read before the first cached row, shifts m_current by its size and trims the
// bottom; returns how many rows were added, 0 when none.
int GridModel::fetchBefore() {
    if (!canFetchBefore() || m_busy || m_table->state() != db::State::Browse)
        return 0;
    QList<Row> rows;
    if (!readPage(false, rows) || rows.isEmpty())
        return 0;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows = rows + m_rows;
    if (m_current >= 0)
        m_current += int(rows.size());
    endInsertRows();
    dropBottom();
    return int(rows.size());
}

void GridModel::first() {
    if (!m_table || !m_table->isOpen() || m_table->state() != db::State::Browse)
        return;
    m_table->first();
    // The cursor stays on the first record, at row 0, with one page read below it.
    rebuild(0, m_pageSize);
}

void GridModel::last() {
    if (!m_table || !m_table->isOpen() || m_table->state() != db::State::Browse)
        return;
    m_table->last();
    // With before one short of total the page fills upward, so the last record ends as the bottom
    // row.
    rebuild(m_pageSize - 1, m_pageSize);
}

// Rebuilds around the cursor keeping the window between one and eight pages. E.g. page 50, 300
// rows, current 120: total 300, before 120, so the record keeps its place; 10 rows, current 3:
// total 50, before 25.
void GridModel::reload() {
    const int total = int(qBound(qsizetype(m_pageSize), m_rows.size(), qsizetype(8 * m_pageSize)));
    // Rows above the current one stay in the window (a row just inserted at
    // the end is shown with the rows before it, not alone at the top).
    const int before = qMin(qMax(m_current, m_pageSize / 2), total - 1);
    rebuild(before, total);
}

// --- Current row ---------------------------------------------------------------

bool GridModel::setCurrentRow(int row) {
    // Makes a cached row the cursor's record. A refused post of a record being edited leaves
    // everything as it was; landing elsewhere than the target reloads the window and returns
    // false.
    if (!m_table || !m_table->isOpen() || row < 0 || row >= m_rows.size())
        return false;
    const qint64 target = m_rows[row].rowid;
    if (row == m_current && m_table->rowId() == target)
        return true;
    // Posting can write to the session; a moved change count means cached texts may be stale.
    const quint64 changes = db::Database::instance().changeCount();
    m_busy = true;
    try {
        // Leaving a record being edited posts it, as the engine's grid does.
        if (m_table->state() == db::State::Edit || m_table->state() == db::State::Insert) {
            if (!m_table->post()) {
                m_busy = false;
                return false;
            }
        }
        const int distance = row - m_current;
        // moveBy only while the cursor still stands on the cached current row, since distance
        // counts from it; otherwise a bookmark is used.
        if (m_current >= 0 && qAbs(distance) <= m_pageSize && m_table->rowId() == m_rows[m_current].rowid)
            m_table->moveBy(distance);
        if (m_table->rowId() != target)
            m_table->gotoBookmark(db::Table::Bookmark{target});
    } catch (const db::Error& e) {
        m_busy = false;
        msg::error(e.message());
        return false;
    }
    m_busy = false;
    if (m_table->rowId() != target) {
        reload();
        return false;
    }
    // After a write the window is reread around the new current row instead of trusting the cache.
    if (changes != db::Database::instance().changeCount()) {
        m_current = row;
        reload();
        return true;
    }
    m_seen = signature();
    setCurrent(row);
    return true;
}

bool GridModel::toggleBoolean(int row, int column) {
    // The flip runs only with the record in Edit or Insert after changeRow's edit.
    if (!isBooleanColumn(column) || !setCurrentRow(row))
        return false;
    return changeRow(row, [&] {
        if (m_table->state() != db::State::Edit && m_table->state() != db::State::Insert)
            return false;
        db::Field f = m_table->field(m_fieldIndex[column]);
        f.setBoolean(!f.asBoolean());
        return true;
    });
}

// Chooses how much to reread: a closed table empties the model; a record in edit rereads its own
// row only; a new order, filter or an empty window rebuilds around the cursor; a session write or
// a return to Browse reloads keeping the window's size; a plain move marks the row, or rebuilds
// where the cursor left the window.
void GridModel::syncFromCursor() {
    if (m_busy || !m_table)
        return;
    const Signature s = signature();
    if (s == m_seen)
        return;
    if (!s.open) {
        beginResetModel();
        m_rows.clear();
        m_atStart = m_atEnd = true;
        resolveColumns();
        endResetModel();
        m_seen = s;
        setCurrent(-1);
        return;
    }
    // The table just opened: its columns are resolved afresh.
    if (!m_seen.open) {
        beginResetModel();
        m_rows.clear();
        resolveColumns();
        endResetModel();
    }
    if (s.state != db::State::Browse) {
        // The cursor cannot move while a record is edited: show its values.
        const int row = indexOfRowid(s.rowid);
        // A record outside the window leaves the marker on no row.
        if (row >= 0) {
            m_rows[row] = readRow();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        m_seen = s;
        if (row != m_current)
            setCurrent(row);
        return;
    }
    const bool reshaped = !m_seen.open || s.order != m_seen.order || s.filter != m_seen.filter ||
                          s.filtered != m_seen.filtered || m_rows.isEmpty();
    if (reshaped) {
        rebuild(m_pageSize / 2, m_pageSize);
        return;
    }
    const int row = indexOfRowid(s.rowid);
    if (s.changes != m_seen.changes || m_seen.state != db::State::Browse) {
        if (row >= 0)
            m_current = row;
        // A record out of the window gets a fresh page centred on it; an empty table (rowid 0)
        // reloads to nothing.
        if (row >= 0 || s.rowid == 0)
            reload();
        else
            rebuild(m_pageSize / 2, m_pageSize);
        return;
    }
    if (row >= 0) {
        m_seen = s;
        setCurrent(row);
    } else {
        rebuild(m_pageSize / 2, m_pageSize);
    }
}

} // namespace ui
