#pragma once

#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The storage session: one SQLite connection per process through which every
// table, query and write unit works. Each data folder holds one database file,
// "Dados.db", attached to the connection under a schema name of its own
// ("f1", "f2", ...) the first time the folder is used; a folder's tables behave
// toward the rest of the program as the files of a desktop engine ("TbLct.db").
//
// Files of a folder: "Dados.db" (the tables) and "Dados.lck" (record and table
// locks between stations, see RowLocks.h). Journal mode DELETE (never WAL, so
// the folder may live on a network share), synchronous FULL, foreign keys off.
//
// A write unit over several folders commits all of them or none, even when
// the process dies in the middle of the commit: SQLite then writes a
// super-journal beside the connection's main database, and only deleting it
// commits the unit. The main database is therefore a real file, "Dados.sj",
// empty and never written, in the first folder the session opens while none
// is open (the system folder, for the program): on the shared data folder, so
// whichever station opens a folder after a crash finds the super-journal its
// hot journal names and rolls the folder back. Stations must reach the data
// folder by the same path for that (the journals name the super-journal by
// the writer's path).
namespace db {

class LockFile;
class Table;
class BulkInsert;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The process-wide session used by tables and queries that name none.
    static Database& instance();

    // How long a reader or writer waits for another station's lock on a
    // folder (ms; default 10 s), polling every few milliseconds; then the
    // operation fails with db::Error ("database is locked").
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    // --- Folders -----------------------------------------------------------
    // Canonical absolute path of a folder named by the program (backslashes,
    // any letter case of existing components).
    static QString folderPath(const QString& systemPath);
    // Schema name under which the folder's database is attached, attaching
    // (and creating "Dados.db") on first use. Throws when the folder does not exist.
    QString schemaOf(const QString& folder);
    // Closes the folder's database: no cursor may be open on it. Later use
    // attaches it again (backup and restore replace the folder's files).
    void closeFolder(const QString& folder);
    // Closes every folder (no cursor may be open).
    void closeAll();

    // --- Tables as files ---------------------------------------------------
    // The table's real spelling when it exists (name with or without ".db",
    // any case), else an empty string.
    QString tableName(const QString& folder, const QString& name);
    bool exists(const QString& folder, const QString& name);
    // File-style names ("TbLct.db") matching a wildcard mask ("TbLcl001*",
    // "*.db"), without regard to case, sorted.
    QStringList list(const QString& folder, const QString& mask = QStringLiteral("*"));
    // Drop a table; fails while any cursor (any station) has it open. False when missing.
    bool remove(const QString& folder, const QString& name);
    // Copy a table with its definition and rows, replacing the destination.
    void copy(const QString& fromFolder, const QString& fromName, const QString& toFolder,
              const QString& toName);
    // Rename within its folder; fails when the new name exists or the table is open.
    void rename(const QString& folder, const QString& from, const QString& to);

    // --- Definitions -------------------------------------------------------
    void createTable(const QString& folder, const TableDef& def);
    // Brings an existing table to `def`, keeping every row (matching columns
    // by name without regard to case, converting values to the new types,
    // cutting texts to their new widths). Columns `def` does not declare are
    // kept with their data and type (a column another program added stays
    // its own); the indexes become those of `def`. One transaction: on
    // failure the table stays as it was. Fails while the table is open anywhere.
    void restructure(const QString& folder, const TableDef& def);
    // The table's definition as created or last restructured.
    TableDef tableDef(const QString& folder, const QString& name);
    // An index of the rows of `name` whose integer `field` is set (neither
    // NULL nor 0), made when missing. It holds only those rows, so a search
    // whose condition includes "<field> <> 0" costs what they are, not the
    // table; every writer keeps it, peers included. It stays outside the
    // table's definition: a restructure or a copy leaves it behind and the
    // next call makes it again. Throws db::Error when the table is missing
    // or the index cannot be made.
    void ensureSetIndex(const QString& folder, const QString& name, const QString& field);
    // Row stamps: a writer stamps a row of `name` and keeps the value; a later
    // rowStamp() equal to it tells that nobody stamped that row since. Each
    // stamp is new (random, never 0) and replaces the row's last. Stamps are
    // kept beside the table, by rowid: a restructure keeps them, a rename
    // takes them along, a removed (or copied over) table loses them. Written
    // in the caller's transaction. stampRow throws db::Error when the table
    // is missing; rowStamp answers 0 for a row never stamped or a table gone.
    qint64 stampRow(const QString& folder, const QString& name, qint64 rowid);
    qint64 rowStamp(const QString& folder, const QString& name, qint64 rowid);
    // The schema version SQLite keeps for an attached folder ("f1"): it
    // changes with every table, index or column made, changed or dropped
    // there, by any station. Throws db::Error (naming `what`) when it
    // cannot be read.
    int schemaVersion(const QString& schema, const QString& what = {});
    // The version the last of those reads found (nothing when none was
    // read since the cache was last cleared): for a caller that has just
    // resolved a table of the folder, which reads it.
    std::optional<int> lastSchemaVersion(const QString& schema) const {
        const auto it = m_names.constFind(schema);
        return it != m_names.constEnd() && it->read ? std::optional<int>(it->version) : std::nullopt;
    }

    // --- Maintenance -------------------------------------------------------
    // "ok" when sound, else SQLite's findings, one per line. With a table
    // name only that table (and its indexes) is checked.
    QString integrityCheck(const QString& folder, const QString& table = {});

    // --- Low level (inside platform/db) -------------------------------------
    sqlite3* handle();
    // Runs a statement without results; throws db::Error naming `what`.
    void execute(const QString& sql, const QString& what = {});
    // Prepared statement cached by its text (reset before reuse).
    sqlite3_stmt* cached(const QString& sql);
    // Runs a statement without results from the cache: for the few fixed
    // texts run again and again (transaction control, a unit's locks), which
    // execute() would parse anew each time. Throws db::Error naming `what`.
    void run(const QString& sql, const QString& what = {});
    // Takes a folder's write lock inside the running transaction, by a write
    // that changes nothing, waiting up to the busy timeout for another
    // station's write to end. Throws db::Error.
    void takeWriteLock(const QString& schema);
    // Raises db::Error for the connection's last failure.
    [[noreturn]] void fail(const QString& what, const QString& queryName = {}, const QString& sqlText = {});
    bool inTransaction() const;
    // Moves whenever a name resolved before may resolve otherwise in this
    // session without a folder's schema version moving: a folder detached or
    // the connection opened anew, and this session's own schema changes
    // (every one clears the statement cache). A caller that resolved names at
    // one epoch and finds it and the schema versions unchanged may skip
    // resolving them again.
    quint64 namesEpoch() const { return m_namesEpoch; }
    // Bumped by every change made through this session; cursors refetch their
    // cached rows when it moves.
    quint64 changeCount() const { return m_changes; }
    void noteChange() { ++m_changes; }
    // Cursor bookkeeping (a folder with open cursors is never detached).
    void cursorOpened(const QString& schema);
    void cursorClosed(const QString& schema);
    QString folderOfSchema(const QString& schema) const;
    // Quoted reference "fN"."Name" of an existing table; throws when missing.
    QString reference(const QString& folder, const QString& name);
    // Write units (see WriteUnit.h): depth of nesting, and the record locks
    // whose release waits for the outermost unit to end, so no other cursor
    // or station edits a row before its change is committed.
    int unitDepth() const { return m_unitDepth; }
    // Bulk writers (BulkInsert) keep posted rows until their batch is full:
    // the rows they hold are written before a unit commits or begins inside
    // another, and dropped when a unit rolls back (they were posted inside it).
    void bulkOpened(BulkInsert* writer);
    void bulkClosed(BulkInsert* writer);
    void flushBulk();
    void dropBulk();
    // A write that failed half-way inside a unit may have left part of its
    // rows (a bulk batch runs without a statement journal, see BulkInsert):
    // the unit it ran in, and every unit around it, can only roll back.
    // A rollback of that unit, or of one around it, undoes the rows.
    void markUnitBroken() {
        if (m_unitDepth > 0 && (m_brokenDepth == 0 || m_unitDepth < m_brokenDepth))
            m_brokenDepth = m_unitDepth;
    }
    // The depth of the outermost unit that must roll back (0: none).
    int brokenDepth() const { return m_brokenDepth; }
    void clearBrokenFrom(int depth) {
        if (m_brokenDepth >= depth)
            m_brokenDepth = 0;
    }
    void setUnitDepth(int depth) {
        if ((m_unitDepth == 0) != (depth == 0))
            ++m_unitSerial;
        m_unitDepth = depth;
    }
    // Changes when the outermost unit begins and when it ends: while a unit
    // runs, the same number means the same transaction. What the session
    // read inside it no other station can change before it ends (the
    // transaction holds the folder's lock from its first read on).
    quint64 unitSerial() const { return m_unitSerial; }
    // Takes the cursor's lock on a row; false when another cursor or station
    // holds the row, or a write unit (this session's for another cursor,
    // another station's) has changed it and not yet ended. While the running
    // unit holds the row's table whole, its unit lock keeps other stations
    // off the row: the row is then only checked free (no other descriptor
    // holds it) and counted among the unit's rows at once, which keeps this
    // session's other cursors off it; no byte is locked or unlocked for it
    // (Table::m_lockCovered).
    bool lockRow(Table* table, qint64 rowid);
    // Before a unit over several folders: when the folder of the main
    // database is gone and nothing is open, closes every folder, so the
    // unit's own folders take the main database (see above); when something
    // is open, throws db::Error (the super-journal could not be written).
    void prepareSuperJournal();
    // True when a running write unit holds the row against this cursor.
    bool rowHeldByUnit(const Table* table, qint64 rowid) const;
    // True when the running unit holds this cursor's own lock on a row it
    // changed: a later edit or delete of that row that fails must leave it.
    bool unitKeepsRowLock(const Table* table, qint64 rowid) const;
    // A post or delete inside a unit gives its row lock here, to be held until
    // the outermost unit ends. Up to UnitRowLimit rows of a table keep their
    // own locks; past that the unit holds the table's unit lock instead, and
    // gives the rows' own locks back: each lock taken on the lock file walks
    // the kernel's list of the file's locks, so thousands of held row locks
    // made every further edit slower. While a unit holds a table so, other
    // stations cannot edit any of its rows until the unit ends.
    static constexpr int UnitRowLimit = 64;
    // `covered`: the row's lock was the unit's table lock (see lockRow), no
    // byte of its own.
    void deferUnlock(Table* table, qint64 rowid, bool covered = false);
    // Key of a table among the unit's tables ("schema" NUL "TABLE").
    static QString unitKey(const QString& schema, const QString& table);
    // Gives back a lock lockRow() just took for an edit or delete that did
    // not happen, unless the running unit holds the row for an earlier change.
    void giveBackRow(Table* table, qint64 rowid);
    void releaseDeferred();
    void forgetTable(Table* table);

private:
    struct FolderEntry {
        QString path;
        QString schema;
        int cursors = 0;
        quint64 lastUse = 0;
    };
    // Opens the connection, its main database in `mainFolder` (in memory
    // when empty or when the folder refuses the file).
    void open(const QString& mainFolder = {});
    void finalizeCache();
    void detach(const QString& schema);
    void writeDef(const QString& schema, const TableDef& def);
    // Forgets the stored definition of a table (before it is written anew or dropped).
    void dropDef(const QString& schema, const QString& table);
    void dropStamps(const QString& schema, const QString& table);
    // Holds a table for this station alone while it is rebuilt, dropped or
    // renamed; throws db::Error when another station has it open.
    void lockExclusive(LockFile& lock, const QString& folder, const QString& real);
    void createIndexes(const QString& schema, const TableDef& def);
    void dropIndexes(const QString& schema, const QString& table, const TableDef& def);

    sqlite3* m_db = nullptr;
    int m_busyTimeout = 10000;
    QPair<int, QElapsedTimer> m_busyState; // timeout and the wait's clock, for the busy handler
    quint64 m_changes = 0;
    quint64 m_namesEpoch = 0;
    quint64 m_useClock = 0;
    QHash<QString, FolderEntry> m_folders; // by canonical path
    QHash<QString, sqlite3_stmt*> m_cache;
    // What a folder's tables are called and how they are defined, as read at
    // one schema version of the folder: good while the version stays (each
    // table created, renamed, restructured or dropped, by any station, moves
    // it). The version is read again at each use, except inside the write
    // unit that last read it: the unit's transaction keeps other stations
    // from changing the folder's schema until it ends, and this session's
    // own changes clear the whole cache (finalizeCache).
    struct KnownTable {
        QString real;      // the table's own spelling
        QString reference; // "fN"."Real"
        std::shared_ptr<const TableDef> def; // read at the first tableDef()
    };
    struct SchemaNames {
        bool read = false;
        int version = 0;
        quint64 unitSerial = 0;           // the unit whose transaction read it (0: none)
        sqlite3_stmt* versionStmt = nullptr; // in m_cache
        sqlite3_stmt* lockStmt = nullptr;    // in m_cache
        bool listed = false;
        QHash<QString, KnownTable> tables; // by the name in ASCII capitals
    };
    QHash<QString, SchemaNames> m_names; // by schema
    // The folder's names at its current version, listed when needed; null
    // when the table is unknown (or internal).
    KnownTable* knownTable(const QString& folder, const QString& name, QString* schema = nullptr);
    QHash<QString, QString> m_pathCache; // folder text -> canonical path, for open folders
    QString m_mainFolder;                // where the main database lives (empty: in memory)
    int m_unitDepth = 0;
    int m_brokenDepth = 0; // see markUnitBroken
    QList<BulkInsert*> m_bulk;
    quint64 m_unitSerial = 0;
    // Rows changed by the running unit, by table ("schema" NUL "TABLE").
    struct UnitTable {
        QString schema;
        QString table;
        QHash<qint64, Table*> rows; // rowid -> cursor that changed it (null once that cursor closed)
        bool whole = false;         // the table's unit lock is held, the rows' own locks given back
        // Cursors that found, with the table held whole, no other descriptor
        // holding its editing byte (see lockRow).
        QList<const Table*> clearFor;
    };
    QHash<QString, UnitTable> m_unitTables;
    // Per folder (schema), the descriptor holding the unit's table locks; closed when the unit ends.
    QHash<QString, std::shared_ptr<LockFile>> m_unitLocks;
    void holdWholeTable(UnitTable& unit);
};

// Collation of case-insensitive indexes and orders: capitals of every
// alphabet, accents set aside first (see Database.cpp).
inline constexpr char CaseInsensitiveCollation[] = "contab_ci";
// Registers the session's own SQL functions and collations on a connection
// (every connection that writes a folder's tables needs them).
void registerFunctions(sqlite3* handle);

// Quotes an identifier for SQL ("a""b").
QString quoteName(const QString& name);
// The INSERT of `rows` rows of every field of a table, in the fields' order:
// INSERT INTO ref(a,b) VALUES(?,?),(?,?)...; an auto-increment field left
// NULL takes the highest + 1. `fields` holds FieldDef or FieldInfo.
template <typename Fields>
QString insertStatement(const QString& reference, const Fields& fields, int rows = 1) {
    QStringList columns, values;
    for (const auto& f : fields) {
        columns.append(quoteName(f.name));
        values.append(f.type == FieldType::AutoInc
                          ? QStringLiteral("coalesce(?, (SELECT ifnull(max(%1),0)+1 FROM %2))")
                                .arg(quoteName(f.name), reference)
                          : QStringLiteral("?"));
    }
    const QString row = QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all.append(row);
    return QStringLiteral("INSERT INTO %1(%2) VALUES%3")
        .arg(reference, columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
}
// SQLite column type of a field type.
QString sqlType(FieldType type);

} // namespace db
