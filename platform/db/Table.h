#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/RowLocks.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

// A table cursor in the manner of the desktop engine: opened by folder and
// table name, ordered by an index, positioned on a current row, edited row by
// row under a record lock that other stations respect.
//
//   db::Table t;
//   t.setDatabaseName(companyFolder);   // folder of the table
//   t.setTableName("TbLct");            // any case, with or without ".db"
//   t.open();                           // throws db::Error (missing, exclusive elsewhere)
//   t.setIndexFieldNames("cod_lct");
//   if (t.findKey({42}) && t.edit() == db::EditResult::Granted) {
//       t.field("val_lct").setMoney(Money::fromInt(10));
//       t.post();                       // commits (or joins the open WriteUnit)
//   }
//
// Navigation reads live from the database by keyset seeks in index order
// (rowid as the final tie-breaker) and keeps only a small window of rows, so
// a table of a million rows opens and scrolls without being loaded. Posts of
// other cursors of this process are seen at the next move; other stations'
// commits at refresh() or when the cursor leaves its window.
namespace db {

class Database;

enum class EditResult {
    Granted,       // the cursor is in edit state, holding the row's lock
    HeldElsewhere, // another cursor (this or another station) holds the row
    Aborted,       // a before-event aborted the operation
};

// Options of locate().
enum LocateOption { LocateDefault = 0, LocateCaseInsensitive = 1, LocatePartialKey = 2 };

class Table : public Dataset {
public:
    using Event = std::function<void(Table&)>;

    explicit Table(Database* database = nullptr);
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // --- Naming and opening (re-pointable while closed) ---------------------
    void setDatabaseName(const QString& folder);
    QString databaseName() const { return m_folder; }
    void setTableName(const QString& name);
    QString tableName() const { return m_name; }
    // Exclusive: the open fails while any other cursor (any station) has the
    // table open, and other opens fail while this one stays open.
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    void open();
    void close();
    bool exists() const;
    QString displayName() const override { return m_realName.isEmpty() ? m_name : m_realName; }
    const TableDef& definition() const { return m_def; }

    // --- Extra fields (declare before open) ---------------------------------
    // A calculated field, filled by the onCalcFields event for every row read.
    void addCalculatedField(const QString& name, FieldType type, int size = 0);
    // A lookup field: `resultField` of the row of table `lookupTable` in
    // `lookupFolder` whose `lookupKeys` equal this row's `keyFields` (";" lists).
    void addLookupField(const QString& name, FieldType type, const QString& lookupFolder,
                        const QString& lookupTable, const QString& lookupKeys, const QString& keyFields,
                        const QString& resultField, int size = 0);
    // Default value given to a field of a new record (Append/Insert).
    void setDefault(const QString& field, const QVariant& value);

    // --- Indexes ------------------------------------------------------------
    // Order by a named index (empty = primary index; "" on a table without
    // primary index = insertion order). Changing the order keeps the current row
    // and cancels a range (its bounds are values of the old order's fields).
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // Order by a ";" list of fields, without regard to case. An index with those
    // fields gives its options (case-insensitive, descending).
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const;
    // The table's index definitions, primary first.
    QList<IndexDef> indexDefs() const { return m_def.indexes; }

    // --- Navigation ---------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns the distance actually moved
    void refresh();           // re-reads the current row and the rows around it
    // Rows visible through the current range and filter.
    qint64 recordCount();
    // Position (1-based) of the current row in the current order, range and
    // filter; 0 without a current row. Counts the rows before it.
    qint64 recNo();
    // Posts are on disk when post() returns (outside a write unit), so there
    // is nothing left to write: kept for the callers' "save changes" step.
    void flush() {}

    // Exact search on the leading fields of the current order; true when a
    // row matched (the cursor stands on the first one), else it does not move.
    bool findKey(const QVariantList& values);
    // Nearest search: the first row whose key is >= the values (Last+Eof when none).
    void findNearest(const QVariantList& values);
    // Locate on any fields (";" list): the first row in the current order
    // whose fields match; the cursor does not move when none does.
    bool locate(const QString& fields, const QVariantList& values, int options = LocateDefault);
    // The value of `resultField` in the first row matching, without moving.
    QVariant lookup(const QString& fields, const QVariantList& values, const QString& resultField);

    // Range on the leading fields of the current order (inclusive both ends;
    // blanks sort before every value). Reading it costs the rows read, not the
    // range's size.
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();

    // Filter in the engine's expression syntax ("tip_ite = '3'"), applied
    // while filtered() is true.
    void setFilter(const QString& text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Bookmarks: the row's identity; valid while the row exists.
    struct Bookmark {
        qint64 rowid = 0;
        bool isValid() const { return rowid != 0; }
    };
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& mark); // false when the row is gone
    qint64 rowId() const;                    // 0 when there is no current row

    // --- Changes ------------------------------------------------------------
    bool append(); // new record with the defaults; false when aborted by an event
    bool insert() { return append(); }
    // Locks and re-reads the current row (a row read inside the running
    // write unit, and not changed by this program since, is taken as read),
    // then enters edit state; fails at once while another cursor holds the
    // row. On an empty table it appends.
    // Whatever the before-edit event throws, the lock is given back.
    EditResult edit();
    // Inserts or updates; the cursor then stands on the posted row. Moving
    // while editing posts first.
    bool post(); // false when aborted; throws db::Error on a database failure (state kept)
    bool cancel();
    // Deletes the current row (taking its lock for the moment); the cursor
    // then stands on the next row (or the new last row). A row another cursor
    // deleted meanwhile throws db::Error, as edit() does.
    EditResult remove();
    // True when another cursor of any station holds the current row.
    bool isRowHeldElsewhere() const;

    // --- Events -------------------------------------------------------------
    // A before-event aborts its operation silently by throwing db::Abort.
    // The destructor closes an open cursor without firing events.
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit, beforePost, afterPost;
    Event beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event onCalcFields;

    // Views that follow the cursor (a grid): called after it shows another
    // row, changes state or a field's value, opens or closes (order, range
    // and filter changes show a row too). Kept weakly: a view stops being called by letting its
    // pointer go, whichever of the two is destroyed first.
    using Listener = std::shared_ptr<std::function<void()>>;
    void addListener(const Listener& listener) { m_listeners.push_back(listener); }

protected:
    void checkWritable(int index) override;
    void fieldChanged(int) override { notifyListeners(); }

private:
    friend class Database;
    void releaseDeferred(qint64 rowid);
    // At the end of a unit that covered the row being edited (see
    // m_lockCovered): takes the row's own lock for the rest of the edit.
    void takeCoveredLock();
    // The table's editing byte (LockFile::lockEditing), held while this
    // cursor holds a row byte of its own; dropEditing() gives it back unless
    // the cursor is editing (or about to edit) under a byte of its own. Only
    // where no deferred row byte of the cursor remains.
    void holdEditing();
    void dropEditing();

    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values; // stored fields only
    };
    struct KeyColumn {
        int field = -1; // index into m_def.fields; -1 = rowid
        bool nocase = false;
        bool desc = false;
        bool operator==(const KeyColumn&) const = default;
    };
    // A condition of the view (range and filter) over the table's columns.
    struct Condition {
        QString sql;
        QVariantList binds;
        // The seek statements over this part so far, by their WHERE text
        // (forward, backward): a range set again with bounds of the same
        // shape reads through them without building its text again.
        QHash<QString, sqlite3_stmt*> seeks[2];
    };
    // Changes this cursor has seen: of the whole session, of every table
    // through cursors, and of its own table through cursors.
    struct Changes {
        quint64 session = 0, cursors = 0, table = 0;
    };
    Database& db() const;
    void requireOpen() const;
    void requireBrowse();
    // `unique`: the columns are those of a unique index (no two rows share a
    // key without blanks).
    void buildOrder(const QList<KeyColumn>& columns, bool unique);
    QString keyExpr(const KeyColumn& k) const;
    QVector<QVariant> keyOf(const Row& row) const;
    // Fetches up to `limit` rows after (forward) or before the key; with
    // `inclusive` the rows equal to the key come first.
    QList<Row> seek(const QVector<QVariant>& key, bool forward, bool inclusive, int limit);
    QList<Row> runSeek(const QString& where, const QVariantList& binds, bool forward, int limit);
    QList<Row> fetch(sqlite3_stmt* stmt, const QVariantList& binds, const QVariantList& moreBinds, int limit);
    // The rows the cursor shows (range and filter) as conditions in the
    // order's forward direction: one, or two when a range bound lets blanks in
    // (the blanks, then the values: each one index range, where one condition
    // "c <= ? OR c IS NULL" would make SQLite read and sort the whole range);
    // none when the range is empty.
    const QList<Condition>& viewConditions();
    // Rows of the view that also meet `where`.
    qint64 countWhere(const QString& where, const QVariantList& binds);
    void readRow(sqlite3_stmt* stmt, Row& row) const;
    bool fetchRow(qint64 rowid, Row& row);
    void showRow(int pos);
    void showEmpty();
    // Reads a window of `limit` rows from the key on (the last rows when none).
    void positionAt(const QVector<QVariant>& key, bool inclusive, int limit);
    // Makes `rows` the window: rows read forward from the current key, or
    // backward (nearest first); shows the row read first. `fromEdge`: the
    // read began at the first (last) row, so the window is closed on that side.
    void takeWindow(QList<Row> rows, bool forward, bool fromEdge);
    // The row after (before) the current one: within the window, or the next
    // window read past its edge; sets eof (bof) at the table's end (start).
    void stepWindow(bool forward);
    Changes changesNow() const;
    bool stale() const; // another change may have touched the cached rows
    void markFresh() { m_seen = changesNow(); }
    void noteWindowRead(); // the window was just read from the table
    void noteOwnChange(); // a row of this table posted or deleted through this cursor
    void calculate();
    bool fire(const Event& e); // false when the event aborted
    void notifyListeners();
    void releaseLock();
    // Gives back a row lock taken for an edit or delete that did not happen,
    // unless the running write unit holds it for an earlier change.
    void giveBackRowLock(qint64 rowid);
    void insertRow();
    void updateRow();
    int realField(const QString& name) const;     // index into m_def.fields or -1
    sqlite3_stmt* statement(const QString& text); // prepared once per cursor
    void dropStatements();

    Database* m_database = nullptr;
    QString m_folder, m_name, m_realName, m_schema, m_ref;
    bool m_exclusive = false;
    TableDef m_def;
    QList<FieldInfo> m_extra; // declared calculated and lookup fields
    QHash<QString, QVariant> m_defaults;
    LockFile m_locks;
    QString m_unitKey; // Database::unitKey of the open table
    qint64 m_lockedRow = 0;
    // The lock of m_lockedRow is the running unit's table lock, not a byte of
    // this cursor's own (Database::lockRow). m_pending*: the same for the lock
    // lockRow last granted, before the cursor holds it as m_lockedRow, and
    // whether lockRow counted the row among the unit's rows.
    bool m_lockCovered = false;
    bool m_pendingCovered = false, m_pendingAdded = false;
    bool m_lockPending = false; // lockRow granted a lock not yet m_lockedRow nor given back
    bool m_editingHeld = false;

    QString m_indexName;
    QString m_indexFieldsPending;
    QList<KeyColumn> m_order;
    QString m_orderAsc, m_orderDesc;
    bool m_orderUnique = false;

    bool m_rangeOn = false;
    QVariantList m_rangeStart, m_rangeEnd;
    QString m_filterText;
    bool m_filtered = false;
    QString m_filterSql;
    QVariantList m_filterBinds;
    QList<Condition> m_view;
    bool m_viewValid = false;

    QList<Row> m_window;
    int m_pos = -1;
    bool m_windowAtStart = false, m_windowAtEnd = false;
    Changes m_seen;
    // Database::unitSerial() when the window was read inside a unit, else 0:
    // while that unit runs and nothing of this session changed the table,
    // the rows are still the table's (edit() need not read its row again).
    quint64 m_windowUnit = 0;
    quint64* m_cursorChanges = nullptr; // the session's counts (see changesNow)
    quint64* m_tableChanges = nullptr;
    QString m_selectList;
    QString m_insertSql;
    sqlite3_stmt* m_insertStmt = nullptr;
    // Also in m_stmts: findKey by key length, a row by rowid, updates by the
    // fields changed ('0'/'1' per field), delete by rowid.
    QHash<int, sqlite3_stmt*> m_keyStmts;
    sqlite3_stmt* m_rowStmt = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_updateStmts;
    QByteArray m_changedFields; // updateRow's key, kept between posts
    QVector<QByteArray> m_bindText; // the UTF-8 of the texts a post binds, reused from row to row
    sqlite3_stmt* m_deleteStmt = nullptr;
    bool m_hasAutoInc = false;
    QHash<QString, sqlite3_stmt*> m_stmts;
    qint64 m_editRowid = 0;
    int m_fetchSize = 16;
    std::vector<std::weak_ptr<std::function<void()>>> m_listeners;
};

} // namespace db
