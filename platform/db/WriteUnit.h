#pragma once

#include <QString>
#include <QStringList>

// A write unit: several posts and statements of one folder (and of other
// folders attached to it) committed as one transaction, or not at all. Over
// several folders too, even when the process dies in the middle of the commit
// (SQLite's super-journal, see Database.h).
//
//   {
//       db::WriteUnit unit(companyFolder);
//       const qint64 number = unit.nextNumber("TbLct", "num_lct");  // highest + 1
//       entries.append(); ...; entries.post();                     // inside the unit
//       totals.edit(); ...; totals.post();
//       unit.commit();
//   }   // without commit() (an exception, an early return) everything rolls back
//
// The unit takes the write lock of each of its folders at once (in path
// order, so two stations never wait on each other crosswise), waiting up to
// the session's busy timeout for another station's write to end. Reading the
// highest number inside the unit is therefore safe: no other station can
// insert until the unit ends. Record locks released by posts inside the unit
// are held until it ends (past Database::UnitRowLimit rows of one table, as
// one lock on the whole table). Units nest: an inner unit is a savepoint of the
// outer one. Outside any unit each post commits on its own.
namespace db {

class Database;

class WriteUnit {
public:
    explicit WriteUnit(const QString& folder, const QStringList& attachedFolders = {},
                       Database* database = nullptr);
    ~WriteUnit();
    WriteUnit(const WriteUnit&) = delete;
    WriteUnit& operator=(const WriteUnit&) = delete;

    void commit();   // throws db::Error (the unit then rolls back on destruction)
    void rollback(); // explicit rollback; the unit is over
    bool isActive() const { return m_active; }

    // Highest value of an integer field + 1 (1 for an empty table), read
    // inside the unit. The table is in the unit's folder, or in `folder`.
    qint64 nextNumber(const QString& table, const QString& field, const QString& folder = {});
    // Highest value of any of the fields + 1 (1 when every one is empty).
    qint64 nextNumber(const QString& table, const QStringList& fields, const QString& folder = {});

private:
    void end(bool commit);
    Database& m_db;
    QString m_folder;
    bool m_active = false;
    bool m_outer = false;
    QByteArray m_savepoint;
};

} // namespace db
