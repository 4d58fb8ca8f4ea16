#pragma once

#include <QString>

#include <chrono>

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
// Database::deferUnlock) at 2^62 + 2^60 + hash(name) modulo 2^60; the
// table's editing byte (lockEditing) is at 2^62 + 2 * 2^60 + the same.
// Tokens, holds named by any text that mean nothing to this class (see
// lockToken), are at 2^62 + 3 * 2^60 + hash(key) modulo 2^60.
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

    // Shared by every descriptor that holds a row lock of the table for an
    // edit or delete (taken before the row's byte, given back after it): a
    // write unit that holds the table whole and finds no other descriptor
    // holding it knows no row of the table is being edited elsewhere, and
    // none can be from then on, so it need not test each row's byte.
    void lockEditing(const QString& table);
    void unlockEditing(const QString& table);
    bool editingElsewhere(const QString& table) const;

    bool lockTableShared(const QString& table);
    bool lockTableExclusive(const QString& table);
    void unlockTable(const QString& table);

    // Tokens: a hold on a name of the caller's choosing, alive while this
    // descriptor is open and its process lives. A shared token may be held
    // by many descriptors at once; an exclusive one by one.
    bool lockToken(const QString& key, bool shared = false);
    // Waits up to `timeout` for the exclusive token, blocked in the kernel
    // (no polling). False when the time ran out.
    bool waitToken(const QString& key, std::chrono::milliseconds timeout);
    // Waits up to `timeout` for the exclusive token in the order the waiters
    // came: a waiter first passes the key's gate (held only while waiting),
    // so a holder that gives the token back and asks again at once queues
    // behind the waiter already at the token. False when the time ran out.
    // A descriptor never waits for a token it holds (the waiter at the gate
    // would wait for it in turn until the time ran out).
    bool waitTurn(const QString& key, std::chrono::milliseconds timeout);
    void unlockToken(const QString& key);
    // True when a descriptor other than this one holds the token (shared or
    // exclusive).
    bool tokenHeldElsewhere(const QString& key) const;

    static qint64 rowOffset(const QString& table, qint64 rowid);
    // rowOffset() for loops over one table: the hash of the table's name is
    // kept between calls, so a row's offset costs no allocation.
    qint64 rowOffsetCached(const QString& table, qint64 rowid) const;
    static qint64 tableOffset(const QString& table);
    static qint64 unitTableOffset(const QString& table);
    static qint64 editingOffset(const QString& table);
    static qint64 tokenOffset(const QString& key);

private:
    bool setLock(short type, qint64 offset);
    bool waitLock(qint64 offset, std::chrono::steady_clock::time_point deadline);
    bool heldElsewhere(qint64 offset) const;
    int m_fd = -1;
    mutable QString m_hashedTable;   // the table whose name's hash follows
    mutable quint64 m_tableHash = 0; // FNV-1a state after the name and its NUL
};

} // namespace db
