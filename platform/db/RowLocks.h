#pragma once

#include <QString>

// Record and table locks between stations, on the folder's lock file
// "Dados.lck" beside "Dados.db", with Linux open-file-description locks
// (F_OFD_SETLK): the kernel drops them when the holder closes its descriptor
// or dies, so a crashed station never leaves a row locked.
//
// Each LockFile opens its own descriptor, and OFD locks conflict between
// descriptors even inside one process: two cursors of the same program
// exclude each other exactly as two stations do.
//
// Byte layout: a row (table name without regard to case, rowid) maps to one
// byte at a 64-bit hash of both taken modulo 2^62; a table maps to one byte at
// 2^62 + hash(name) modulo 2^60. Two rows would only collide when their 62-bit
// hashes are equal (about 1 in 4.6e18 per pair): the cost would be a refused
// edit, never a lost update. A write unit that has changed many rows of a
// table holds the table's unit byte instead of each row's (see
// Database::deferUnlock) at 2^62 + 2^60 + hash(name) modulo 2^60.
namespace db {

class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when missing) the lock file of a folder; throws db::Error.
    void open(const QString& folderPath);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Non-blocking; false when another descriptor holds a conflicting lock.
    bool lockRow(const QString& table, qint64 rowid);
    void unlockRow(const QString& table, qint64 rowid);
    // True when a descriptor other than this one holds the row.
    bool rowHeldElsewhere(const QString& table, qint64 rowid) const;

    // A write unit's hold on every row of a table; a cursor refuses to edit
    // while another descriptor holds it.
    bool lockUnitTable(const QString& table);
    bool unitTableHeldElsewhere(const QString& table) const;

    bool lockTableShared(const QString& table);
    bool lockTableExclusive(const QString& table);
    void unlockTable(const QString& table);

    static qint64 rowOffset(const QString& table, qint64 rowid);
    static qint64 tableOffset(const QString& table);
    static qint64 unitTableOffset(const QString& table);

private:
    bool setLock(short type, qint64 offset);
    bool heldElsewhere(qint64 offset) const;
    int m_fd = -1;
};

} // namespace db
