/*
 * Guards rows, tables and named tokens among stations by byte-range locks on one shared lock file
 * per folder, each lock one byte at an offset derived by hashing. Rows take [0, 2^62); above them
 * come four bands of 2^60 each: tables, write-unit tables, editing marks and tokens. Locks are
 * open-file-description locks, so they belong to this LockFile's descriptor and go when it closes.
 * Tries never block; waitLock and waitTurn block until a deadline, which a one-shot timer enforces
 * by signalling the waiting thread out of fcntl. heldElsewhere probes with a write lock, so it
 * reports any lock another description holds, shared ones included.
 */
#include "platform/db/RowLocks.h"

#include "platform/db/Error.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#ifndef sigev_notify_thread_id
// Supplies the field name for C libraries whose headers lack the macro.
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace db {

namespace {

constexpr quint64 FnvStart = 1469598103934665603ULL;

quint64 fnv(quint64 h, const char* bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        h ^= quint8(bytes[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

quint64 mix(quint64 h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// FNV-1a, 64 bits, then a final mix so nearby rowids spread over the range.
quint64 hash64(const QByteArray& bytes) {
    return mix(fnv(FnvStart, bytes.constData(), bytes.size()));
}

// The row's key is the table's name in capitals (UTF-8), a NUL and the
// rowid in decimal; `nameHash` is the FNV state after the NUL.
quint64 rowHash(quint64 nameHash, qint64 rowid) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, rowid).ptr;
    return mix(fnv(nameHash, digits, end - digits));
}

constexpr quint64 RowSpace = quint64(1) << 62;
constexpr quint64 TableSpace = quint64(1) << 60;

// The signal that ends a blocked wait for a lock when its time is up: a
// real-time signal whose handler does nothing, installed without SA_RESTART
// so the blocked fcntl returns EINTR.
int wakeSignal() {
    static const int signal = [] {
        // The signal is installed once per process; the static initializer runs on first use only.
        const int s = SIGRTMIN + 4;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

// A one-shot timer that sends wakeSignal() to the calling thread, the signal
// unblocked for that thread while the timer lives.
class WakeTimer {
public:
    explicit WakeTimer(std::chrono::nanoseconds after) {
        const int s = wakeSignal();
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, s);
        // The previous mask is kept so the destructor puts it back once the timer is gone.
        pthread_sigmask(SIG_UNBLOCK, &set, &m_mask);
        struct sigevent event;
        std::memset(&event, 0, sizeof event);
        // SIGEV_THREAD_ID sends the signal to this thread only, the one blocked in fcntl.
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = s;
        event.sigev_notify_thread_id = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0)
            return;
        m_armed = true;
        // An it_value of zero would disarm the timer rather than fire it at once, hence the floor
        // of one nanosecond.
        const qint64 ns = std::max<qint64>(after.count(), 1);
        struct itimerspec when;
        std::memset(&when, 0, sizeof when);
        when.it_value.tv_sec = time_t(ns / 1000000000);
        when.it_value.tv_nsec = long(ns % 1000000000);
        if (::timer_settime(m_timer, 0, &when, nullptr) != 0) {
            ::timer_delete(m_timer);
            m_armed = false;
        }
    }
    ~WakeTimer() {
        if (m_armed)
            ::timer_delete(m_timer);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;
    bool armed() const { return m_armed; }

private:
    timer_t m_timer{};
    bool m_armed = false;
    sigset_t m_mask;
};

// The gate of a token's queue: a key no caller spells (a control character).
QString gateKey(const QString& key) {
    return key + QStringLiteral("\n\x01gate");
}

} // namespace

LockFile::~LockFile() {
    close();
}

void LockFile::open(const QString& folderPath) {
    close();
    const QByteArray path = QDir(folderPath).filePath(QStringLiteral("Dados.lck")).toLocal8Bit();
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de travas %1: %2")
                        .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
}

void LockFile::close() {
    if (m_fd >= 0)
        ::close(m_fd); // releases every lock of this descriptor
    m_fd = -1;
}

qint64 LockFile::rowOffset(const QString& table, qint64 rowid) {
    const QByteArray name = table.toUpper().toUtf8();
    // The size + 1 takes in the NUL that ends the QByteArray, as the key layout requires.
    return qint64(rowHash(fnv(FnvStart, name.constData(), name.size() + 1), rowid) % RowSpace);
}

qint64 LockFile::rowOffsetCached(const QString& table, qint64 rowid) const {
    // The comparison is case-sensitive, so "TbLct" after "TBLCT" hashes again, but both reach the
    // same offset because the name is upper-cased first.
    if (m_hashedTable.isNull() || table != m_hashedTable) {
        const QByteArray name = table.toUpper().toUtf8();
        m_tableHash = fnv(FnvStart, name.constData(), name.size() + 1); // the NUL included
        m_hashedTable = table;
    }
    return qint64(rowHash(m_tableHash, rowid) % RowSpace);
}

qint64 LockFile::tableOffset(const QString& table) {
    return qint64(RowSpace + hash64(table.toUpper().toUtf8()) % TableSpace);
}

qint64 LockFile::unitTableOffset(const QString& table) {
    return qint64(RowSpace + TableSpace + hash64(table.toUpper().toUtf8()) % TableSpace);
}

bool LockFile::setLock(short type, qint64 offset) {
    if (m_fd < 0)
        throw Error(QStringLiteral("Arquivo de travas não está aberto"));
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    // A lock may lie past the end of the file, so the file never has to grow to these offsets.
    fl.l_len = 1;
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
        return true;
    // EAGAIN or EACCES means another description holds a conflicting lock; any other error is a
    // failure of the file itself.
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw Error(
        QStringLiteral("Falha ao travar registro: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

bool LockFile::waitLock(qint64 offset, std::chrono::steady_clock::time_point deadline) {
    // A free lock is taken without arming a timer.
    if (setLock(F_WRLCK, offset))
        return true;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = 1;
        int result = 0;
        int error = 0;
        {
            // The timer lives only around the blocked call, so the thread's signal mask is
            // restored before the result is looked at.
            const WakeTimer timer(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
            if (!timer.armed()) {
                // No timer to end a blocked wait: a short sleep between tries.
                ::usleep(2000);
                if (setLock(F_WRLCK, offset))
                    return true;
                continue;
            }
            result = ::fcntl(m_fd, F_OFD_SETLKW, &fl);
            // errno is saved at once, because the timer's destructor makes system calls that may
            // change it.
            error = errno;
        }
        if (result == 0)
            return true;
        // EINTR, from the wake timer or any other signal, goes back round the loop, which returns
        // false once the deadline has passed.
        if (error != EINTR)
            throw Error(QStringLiteral("Falha ao travar registro: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}

qint64 LockFile::tokenOffset(const QString& key) {
    return qint64(RowSpace + 3 * TableSpace + hash64(key.toUtf8()) % TableSpace);
}

bool LockFile::lockToken(const QString& key, bool shared) {
    return setLock(shared ? F_RDLCK : F_WRLCK, tokenOffset(key));
}

bool LockFile::waitToken(const QString& key, std::chrono::milliseconds timeout) {
    if (m_fd < 0)
        throw Error(QStringLiteral("Arquivo de travas não está aberto"));
    return waitLock(tokenOffset(key), std::chrono::steady_clock::now() + timeout);
}

bool LockFile::waitTurn(const QString& key, std::chrono::milliseconds timeout) {
    if (m_fd < 0)
        throw Error(QStringLiteral("Arquivo de travas não está aberto"));
    // The gate is a second token taken exclusively by whoever waits. While one waiter holds it,
    // newcomers see it held and queue on it instead of taking the token through the fast path.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Fast path: nobody queues and the token is free.
    const qint64 gate = tokenOffset(gateKey(key));
    if (!heldElsewhere(gate) && setLock(F_WRLCK, tokenOffset(key)))
        return true;
    if (!waitLock(gate, deadline))
        return false;
    bool got = false;
    try {
        got = waitLock(tokenOffset(key), deadline);
    } catch (...) {
        // The gate is given back on every way out, so a failed or timed-out wait does not leave
        // the queue blocked.
        setLock(F_UNLCK, gate);
        throw;
    }
    setLock(F_UNLCK, gate);
    return got;
}

void LockFile::unlockToken(const QString& key) {
    if (m_fd >= 0)
        setLock(F_UNLCK, tokenOffset(key));
}

bool LockFile::tokenHeldElsewhere(const QString& key) const {
    return heldElsewhere(tokenOffset(key));
}

bool LockFile::lockRow(const QString& table, qint64 rowid) {
    return setLock(F_WRLCK, rowOffsetCached(table, rowid));
}

void LockFile::unlockRow(const QString& table, qint64 rowid) {
    if (m_fd >= 0)
        setLock(F_UNLCK, rowOffsetCached(table, rowid));
}

bool LockFile::heldElsewhere(qint64 offset) const {
    if (m_fd < 0)
        return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    // GETLK reports only locks of other descriptions; this descriptor's own locks never conflict
    // with it.
    if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

bool LockFile::rowHeldElsewhere(const QString& table, qint64 rowid) const {
    return heldElsewhere(rowOffsetCached(table, rowid));
}

bool LockFile::lockUnitTable(const QString& table) {
    return setLock(F_WRLCK, unitTableOffset(table));
}

bool LockFile::unitTableHeldElsewhere(const QString& table) const {
    return heldElsewhere(unitTableOffset(table));
}

qint64 LockFile::editingOffset(const QString& table) {
    return qint64(RowSpace + 2 * TableSpace + hash64(table.toUpper().toUtf8()) % TableSpace);
}

void LockFile::lockEditing(const QString& table) {
    // Shared with every other editor; only a test for a write lock conflicts.
    if (!setLock(F_RDLCK, editingOffset(table)))
        throw Error(QStringLiteral("Falha ao travar registro: marca de edição de %1 recusada").arg(table));
}

void LockFile::unlockEditing(const QString& table) {
    if (m_fd >= 0)
        setLock(F_UNLCK, editingOffset(table));
}

bool LockFile::editingElsewhere(const QString& table) const {
    return heldElsewhere(editingOffset(table));
}

bool LockFile::lockTableShared(const QString& table) {
    return setLock(F_RDLCK, tableOffset(table));
}
// The exclusive lock is refused while any other station holds the table shared, and holding it
// keeps them from taking it shared.
bool LockFile::lockTableExclusive(const QString& table) {
    return setLock(F_WRLCK, tableOffset(table));
}

void LockFile::unlockTable(const QString& table) {
    if (m_fd >= 0)
        setLock(F_UNLCK, tableOffset(table));
}

} // namespace db
