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
            schemas.append({m_db.folderOfSchema(schema), schema}); // the path as attached, not looked up again
    }
    std::sort(schemas.begin(), schemas.end());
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
                    m_db.run(QLatin1String("UPDATE ") + p.second +
                             QLatin1String("._contab_schema SET tab = tab WHERE 0"));
                } catch (const Error& e) {
                    throw Error(QStringLiteral("Pasta ocupada por outra gravação (%1): %2").arg(p.first, e.message()));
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
    if (commit) {
        try {
            m_db.flushBulk(); // a bulk writer's rows go with the unit
        } catch (...) {
            end(false);
            throw;
        }
    } else {
        m_db.dropBulk();
    }
    m_active = false;
    m_db.setUnitDepth(m_db.unitDepth() - 1);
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

qint64 WriteUnit::nextNumber(const QString& table, const QString& field, const QString& folder) {
    if (!m_active)
        throw Error(QStringLiteral("Numeração fora de uma gravação (%1)").arg(table));
    const QString f = folder.isEmpty() ? m_folder : folder;
    const QString reference = m_db.reference(f, table);
    // The column qualified by the table's alias: SQLite matches its name
    // without regard to case, and a missing one fails to prepare instead of
    // reading as a text. Prepared once per session, as every later call reads
    // the same text.
    const QString text = QStringLiteral("SELECT ifnull(max(t.%1),0)+1 FROM %2 t")
                             .arg(quoteName(field.trimmed()), reference);
    sqlite3_stmt* s = nullptr;
    try {
        s = m_db.cached(text);
    } catch (const Error& e) {
        if (e.message().contains(QLatin1String("no such column")))
            throw Error(QStringLiteral("Campo %1 não encontrado em %2").arg(field, table));
        throw Error(QStringLiteral("Numeração de %1: %2").arg(table, e.message()));
    }
    try {
        sql::step(m_db.handle(), s);
        const qint64 next = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        return next;
    } catch (const Error& e) {
        throw Error(QStringLiteral("Numeração de %1: %2").arg(table, e.message()));
    }
}

} // namespace db
