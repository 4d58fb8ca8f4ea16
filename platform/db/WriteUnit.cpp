#include "platform/db/WriteUnit.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <algorithm>

namespace db {

WriteUnit::WriteUnit(const QString& folder, const QStringList& attachedFolders, Database* database)
    : m_db(database ? *database : Database::instance()), m_folder(folder) {
    QStringList folders{folder};
    folders << attachedFolders;
    if (m_db.unitDepth() == 0 && !attachedFolders.isEmpty())
        m_db.prepareSuperJournal();
    QList<QPair<QString, QString>> schemas; // (path, schema)
    for (const QString& f : std::as_const(folders)) {
        const QString schema = m_db.schemaOf(f); // attach before the transaction starts
        if (std::none_of(schemas.begin(), schemas.end(), [&](const auto& p) { return p.second == schema; }))
            schemas.append({QString(), schema});
    }
    if (schemas.size() > 1) {
        for (auto& p : schemas)
            p.first = m_db.folderOfSchema(p.second); // the path as attached, not looked up again
        std::sort(schemas.begin(), schemas.end());
    }
    // The unit's statements are a few fixed texts, run from the session's
    // prepared statements: a savepoint is named by its depth.
    if (m_db.unitDepth() > 0) {
        m_db.flushBulk(); // the rows posted before belong to the outer unit
        m_savepoint = "contab_unit" + QByteArray::number(m_db.unitDepth());
        m_db.run(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(m_savepoint));
    } else {
        if (m_db.inTransaction())
            throw Error(QStringLiteral("Há uma transação em andamento na pasta %1").arg(folder));
        m_outer = true;
        // BEGIN IMMEDIATE would take the write lock of every folder the
        // session has open; the unit takes exactly its own folders', with a
        // write that changes nothing, each waiting up to the busy timeout.
        m_db.run(QStringLiteral("BEGIN"));
        try {
            for (const auto& p : std::as_const(schemas)) {
                try {
                    m_db.takeWriteLock(p.second);
                } catch (const Error& e) {
                    throw Error(QStringLiteral("Pasta ocupada por outra gravação (%1): %2")
                                    .arg(m_db.folderOfSchema(p.second), e.message()));
                }
            }
        } catch (...) {
            m_db.execute(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    m_db.setUnitDepth(m_db.unitDepth() + 1);
    m_active = true;
}

WriteUnit::~WriteUnit() {
    if (m_active) {
        try {
            end(false);
        } catch (...) {
        }
    }
}

void WriteUnit::end(bool commit) {
    if (!m_active)
        return;
    const int depth = m_db.unitDepth();
    if (commit) {
        try {
            m_db.flushBulk(); // a bulk writer's rows go with the unit
        } catch (...) {
            end(false);
            throw;
        }
        if (m_db.brokenDepth() != 0 && m_db.brokenDepth() <= depth) {
            end(false);
            throw Error(QStringLiteral("Gravação na pasta %1 desfeita: uma inclusão de linhas falhou no meio dela")
                            .arg(m_folder));
        }
    } else {
        m_db.dropBulk();
        m_db.clearBrokenFrom(depth);
    }
    m_active = false;
    m_db.setUnitDepth(depth - 1);
    if (!m_outer) {
        const QString sp = QString::fromLatin1(m_savepoint);
        if (!commit)
            m_db.run(QStringLiteral("ROLLBACK TO ") + sp);
        m_db.run(QStringLiteral("RELEASE ") + sp);
        m_db.noteChange();
        return;
    }
    if (commit) {
        try {
            m_db.run(QStringLiteral("COMMIT"));
        } catch (const Error& e) {
            if (m_db.inTransaction())
                sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            m_db.releaseDeferred();
            m_db.noteChange();
            throw Error(QStringLiteral("Gravação na pasta %1: %2").arg(m_folder, e.message()));
        }
    } else if (m_db.inTransaction()) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_db.releaseDeferred();
    m_db.noteChange();
}

void WriteUnit::commit() {
    end(true);
}
void WriteUnit::rollback() {
    end(false);
}

namespace {

// The statement that reads a table's next number, kept per session, folder,
// table and fields while the session's names stand (see
// Database::namesEpoch): the statements of the session's cache are
// finalized only when that moves, and SQLite prepares one again by itself
// when another station changes the table.
struct NumberKey {
    const Database* database;
    QString folder, table;
    QStringList fields;
    bool operator==(const NumberKey& o) const {
        return database == o.database && folder == o.folder && table == o.table && fields == o.fields;
    }
};

size_t qHash(const NumberKey& key, size_t start = 0) noexcept {
    return qHashMulti(start, quintptr(key.database), key.folder, key.table, key.fields);
}

struct NumberStatement {
    quint64 epoch = 0;
    sqlite3* handle = nullptr;
    sqlite3_stmt* stmt = nullptr;
};

} // namespace

qint64 WriteUnit::nextNumber(const QString& table, const QString& field, const QString& folder) {
    return nextNumber(table, QStringList{field}, folder);
}

qint64 WriteUnit::nextNumber(const QString& table, const QStringList& fields, const QString& folder) {
    if (!m_active)
        throw Error(QStringLiteral("Numeração fora de uma gravação (%1)").arg(table));
    const QString f = folder.isEmpty() ? m_folder : folder;
    thread_local QHash<NumberKey, NumberStatement> known;
    const NumberKey key{&m_db, f, table, fields};
    if (known.size() >= 256 && !known.contains(key))
        known.clear(); // many tables: the others are prepared again when needed
    NumberStatement& n = known[key];
    if (!n.stmt || n.epoch != m_db.namesEpoch() || n.handle != m_db.handle()) {
        n.stmt = nullptr;
        const QString reference = m_db.reference(f, table);
        // Each column qualified by the table's alias: SQLite matches its name
        // without regard to case, and a missing one fails to prepare instead
        // of reading as a text. Each highest value read alone, so SQLite
        // takes it from the end of the column's index.
        QStringList highest;
        for (const QString& field : fields)
            highest << QStringLiteral("ifnull((SELECT max(t.%1) FROM %2 t),0)").arg(quoteName(field.trimmed()), reference);
        const QString text = highest.size() == 1 ? QStringLiteral("SELECT %1+1").arg(highest.first())
                                                 : QStringLiteral("SELECT max(%1)+1").arg(highest.join(u','));
        try {
            n.stmt = m_db.cached(text);
        } catch (const Error& e) {
            if (e.message().contains(QLatin1String("no such column")))
                throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(fields.join(u'/'), table));
            throw Error(QStringLiteral("Numeração de %1: %2").arg(table, e.message()));
        }
        n.epoch = m_db.namesEpoch();
        n.handle = m_db.handle();
    }
    try {
        sql::step(m_db.handle(), n.stmt);
        const qint64 next = sqlite3_column_int64(n.stmt, 0);
        sqlite3_reset(n.stmt);
        return next;
    } catch (const Error& e) {
        throw Error(QStringLiteral("Numeração de %1: %2").arg(table, e.message()));
    }
}

} // namespace db
