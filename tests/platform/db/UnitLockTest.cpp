// A write unit that holds a table whole (past Database::UnitRowLimit changed
// rows): edits under the unit's table lock, and the rows edit() takes as read.
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/RowLocks.h"
#include "platform/db/WriteUnit.h"

#include <sqlite3.h>

using namespace dbtest;

namespace {

constexpr int Rows = 100;

class UnitLockTest : public DbTest {
protected:
    void SetUp() override {
        QList<std::tuple<int, QString, double, QString>> rows;
        for (int cod = 1; cod <= Rows; ++cod)
            rows.append({cod, QStringLiteral("n%1").arg(cod), cod, QString()});
        makeClients(rows);
        for (db::Table* c : {&t, &other}) {
            c->setDatabaseName(folder());
            c->setTableName("TbCli");
            c->open();
        }
        station.open(folder());
    }
    void TearDown() override {
        t.close();
        other.close();
        station.close();
        DbTest::TearDown();
    }
    // Edits rows 1..last through `t` inside the running unit.
    void changeRows(int last) {
        for (t.first(); t.field("cod").asInteger() <= last && !t.eof(); t.next()) {
            ASSERT_EQ(t.edit(), db::EditResult::Granted);
            t.field("val").setFloat(-t.field("cod").asInteger());
            ASSERT_TRUE(t.post());
        }
    }
    qint64 rowidOf(int cod) {
        EXPECT_TRUE(other.findKey({cod}));
        return other.rowId();
    }
    // Another station: its own descriptor on the lock file, as db::Table uses it.
    bool stationCanEdit(int cod) {
        const qint64 rowid = rowidOf(cod);
        if (!station.lockRow("TbCli", rowid))
            return false;
        const bool free = !station.unitTableHeldElsewhere("TbCli");
        station.unlockRow("TbCli", rowid);
        return free;
    }
    db::Table t, other;
    db::LockFile station;
};

// Past the limit the unit holds the table by one lock; a row it edits then is
// still refused to another station editing it from before, kept from the
// program's other cursors while edited and once changed, and given back when
// the edit fails in its before-event.
TEST_F(UnitLockTest, EditsUnderTheUnitsTableLockExcludeAsRowLocksDo) {
    // Another station is editing row 90 since before the unit.
    const qint64 row90 = rowidOf(90);
    station.lockEditing("TbCli");
    ASSERT_TRUE(station.lockRow("TbCli", row90));
    db::WriteUnit unit(folder());
    changeRows(db::Database::UnitRowLimit + 10);
    EXPECT_FALSE(stationCanEdit(Rows)); // the whole table is the unit's now
    ASSERT_TRUE(t.findKey({90}));
    EXPECT_TRUE(t.isRowHeldElsewhere());
    EXPECT_EQ(t.edit(), db::EditResult::HeldElsewhere);

    ASSERT_TRUE(t.findKey({85}));
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    ASSERT_TRUE(other.findKey({85}));
    EXPECT_TRUE(other.isRowHeldElsewhere()); // being edited by `t`
    EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere); // changed by `t`

    // A failed before-event gives back a row the unit had not changed, and
    // keeps one it had.
    t.beforeEdit = t.beforeDelete = [](db::Table&) { throw db::Error("damaged file"); };
    for (const int cod : {86, 87}) {
        ASSERT_TRUE(t.findKey({cod}));
        EXPECT_ANY_THROW(cod == 86 ? void(t.edit()) : void(t.remove()));
        ASSERT_TRUE(other.findKey({cod}));
        EXPECT_FALSE(other.isRowHeldElsewhere());
    }
    ASSERT_TRUE(t.findKey({5}));
    EXPECT_ANY_THROW(t.edit());
    t.beforeEdit = t.beforeDelete = nullptr;
    ASSERT_TRUE(other.findKey({5}));
    EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere);
    ASSERT_TRUE(other.findKey({86}));
    ASSERT_EQ(other.edit(), db::EditResult::Granted);
    other.cancel();

    // The station's edit ends: row 90 is the unit's to change.
    station.unlockRow("TbCli", row90);
    station.unlockEditing("TbCli");
    ASSERT_TRUE(t.findKey({90}));
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.findKey({91}));
    ASSERT_EQ(t.remove(), db::EditResult::Granted);
    EXPECT_EQ(t.field("cod").asInteger(), 92);
    EXPECT_FALSE(other.findKey({91}));

    // A row still edited when the unit ends is held by the row's own lock.
    ASSERT_TRUE(t.findKey({95}));
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    unit.commit();
    EXPECT_FALSE(station.lockRow("TbCli", rowidOf(95)));
    EXPECT_TRUE(stationCanEdit(90));
    ASSERT_TRUE(t.post());
    EXPECT_TRUE(stationCanEdit(95));
    ASSERT_TRUE(other.findKey({95}));
    ASSERT_EQ(other.edit(), db::EditResult::Granted);
    other.cancel();
}

// edit() takes the cached row as it stands only when it was read inside the
// running unit and nothing of this session changed the table since.
TEST_F(UnitLockTest, EditShowsTheRowAsStored) {
    const auto otherStationSetsVal = [&](int cod, double val) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((folder() + "/Dados.db").toUtf8().constData(), &h), SQLITE_OK);
        db::registerFunctions(h);
        const QByteArray sql = QStringLiteral("UPDATE TbCli SET val = %1 WHERE cod = %2").arg(val).arg(cod).toUtf8();
        EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    };
    t.first(); // read before the unit
    otherStationSetsVal(2, 99);
    {
        db::WriteUnit unit(folder());
        t.next();
        ASSERT_EQ(t.field("cod").asInteger(), 2);
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        EXPECT_EQ(t.field("val").asFloat(), 99);
        t.cancel();

        t.first(); // read inside the unit
        t.next();
        t.next();
        ASSERT_EQ(t.field("cod").asInteger(), 3);
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql("UPDATE TbCli SET val = 77 WHERE cod = 3");
        q.exec();
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        EXPECT_EQ(t.field("val").asFloat(), 77);
        t.cancel();

        t.next(); // row 4, from the window read inside the unit
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        EXPECT_EQ(t.field("val").asFloat(), 4);
        t.field("val").setFloat(56);
        ASSERT_TRUE(t.post());
        t.prior();
        t.next();
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        EXPECT_EQ(t.field("val").asFloat(), 56);
        ASSERT_TRUE(t.post());
        unit.commit();
    }
    ASSERT_TRUE(other.findKey({4}));
    EXPECT_EQ(other.field("val").asFloat(), 56);
}

// Rows map to the same bytes of the lock file in every version of the
// program, whichever table the cursor's descriptor hashed last.
TEST(LockFileOffsets, RowBytesStayWhereTheyWere) {
    struct Case {
        const char* table;
        qint64 rowid;
        qint64 offset;
    } cases[] = {{"TbCli", 12345, 4165287844744541565LL},
                 {"TbLçt", -7, 2618526128038218528LL},
                 {"tbcli", 1, 1577938334459155307LL}};
    db::LockFile lock;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            const QString table = QString::fromUtf8(c.table);
            EXPECT_EQ(db::LockFile::rowOffset(table, c.rowid), c.offset) << c.table;
            EXPECT_EQ(lock.rowOffsetCached(table, c.rowid), c.offset) << c.table;
        }
}

} // namespace
