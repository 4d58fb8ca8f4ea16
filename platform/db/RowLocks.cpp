#include "platform/db/RowLocks.h"

#include "platform/db/Error.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// FNV-1a, 64 bits, then a final mix so nearby rowids spread over the range.
quint64 hash64(const QByteArray& bytes) {
    quint64 h = 1469598103934665603ULL;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

constexpr quint64 RowSpace = quint64(1) << 62;
constexpr quint64 TableSpace = quint64(1) << 60;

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
    QByteArray key = table.toUpper().toUtf8();
    key.append('\0');
    key.append(QByteArray::number(rowid));
    return qint64(hash64(key) % RowSpace);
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
    fl.l_len = 1;
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw Error(
        QStringLiteral("Falha ao travar registro: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

bool LockFile::lockRow(const QString& table, qint64 rowid) {
    return setLock(F_WRLCK, rowOffset(table, rowid));
}

void LockFile::unlockRow(const QString& table, qint64 rowid) {
    if (m_fd >= 0)
        setLock(F_UNLCK, rowOffset(table, rowid));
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
    if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

bool LockFile::rowHeldElsewhere(const QString& table, qint64 rowid) const {
    return heldElsewhere(rowOffset(table, rowid));
}

bool LockFile::lockUnitTable(const QString& table) {
    return setLock(F_WRLCK, unitTableOffset(table));
}

bool LockFile::unitTableHeldElsewhere(const QString& table) const {
    return heldElsewhere(unitTableOffset(table));
}

bool LockFile::lockTableShared(const QString& table) {
    return setLock(F_RDLCK, tableOffset(table));
}
bool LockFile::lockTableExclusive(const QString& table) {
    return setLock(F_WRLCK, tableOffset(table));
}

void LockFile::unlockTable(const QString& table) {
    if (m_fd >= 0)
        setLock(F_UNLCK, tableOffset(table));
}

} // namespace db
