#include "DbTestSupport.h"

#include "platform/db/BulkInsert.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

using namespace dbtest;

namespace {

class BulkInsertTest : public DbTest {
protected:
    void SetUp() override {
        makeClients({});
        rows.setDatabaseName(folder());
        rows.setTableName(QStringLiteral("tbcli.db"));
        rows.open();
    }
    void TearDown() override {
        rows.close();
        DbTest::TearDown();
    }
    void add(qint64 cod, const QString& nome = QStringLiteral("Cliente"), const QString& dat = {}) {
        rows.append();
        rows.field("cod").setInteger(cod);
        rows.field("nome").setString(nome);
        rows.field("val").setMoney(Money::fromUnits(cod * 12345));
        rows.field("dat").setString(dat);
        rows.post();
    }
    QString one(const QString& sql) { return firstValue(folder(), sql); }
    db::BulkInsert rows;
};

// Full batches and a remainder: every row, with the storage rules of a
// cursor's fields, reaches the table by the unit's commit.
TEST_F(BulkInsertTest, TheUnitsCommitWritesEveryRow) {
    const int n = 2 * db::BulkInsert::BatchRows + 22;
    {
        db::WriteUnit unit(folder());
        for (int i = 1; i <= n; ++i)
            add(i, i == 7 ? QStringLiteral("   ") : QStringLiteral("Nome longo demais %1").arg(i),
                i % 2 ? QStringLiteral("2024-03-05") : QString());
        EXPECT_EQ(rows.pendingRows(), 22);
        unit.commit();
    }
    EXPECT_EQ(rows.pendingRows(), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), QString::number(n));
    db::Query sum;
    sum.setDatabaseName(folder());
    sum.setSql("SELECT SUM(val) FROM TbCli");
    sum.open();
    EXPECT_EQ(sum.field(0).asMoney().units(), qint64(n) * (n + 1) / 2 * 12345);
    EXPECT_EQ(one("SELECT nome FROM TbCli WHERE cod = 150"), "Nome longo");
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli WHERE nome IS NULL"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli WHERE dat = '2024-03-05'"), QString::number((n + 1) / 2));
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli WHERE dat IS NULL"), QString::number(n / 2));
    // Held open as a cursor holds it.
    EXPECT_ANY_THROW(db::Database::instance().remove(folder(), "TbCli"));
}

TEST_F(BulkInsertTest, AUnitThatRollsBackWritesNothing) {
    {
        db::WriteUnit unit(folder());
        for (int i = 1; i <= db::BulkInsert::BatchRows + 5; ++i)
            add(i);
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), "0");
    // An inner unit's rollback drops its own rows, not the outer unit's.
    {
        db::WriteUnit outer(folder());
        add(1);
        {
            db::WriteUnit inner(folder());
            add(2);
        }
        add(3);
        outer.commit();
    }
    EXPECT_EQ(one("SELECT group_concat(cod) FROM (SELECT cod FROM TbCli ORDER BY cod)"), "1,3");
}

TEST_F(BulkInsertTest, OutsideAUnitEachRowIsWrittenAtOnce) {
    add(1);
    EXPECT_EQ(rows.pendingRows(), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), "1");
}

TEST_F(BulkInsertTest, AFailedBatchNamesTheTableAndTheUnitWritesNothing) {
    try {
        db::WriteUnit unit(folder());
        for (int i = 1; i <= 10; ++i)
            add(i == 10 ? 3 : i); // the primary key repeated
        unit.commit();
        ADD_FAILURE() << "a repeated key was written";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("TbCli", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), "0");
    rows.append();
    EXPECT_THROW(rows.post(), db::Error); // cod is required
}

// A batch runs without a statement journal: a repeated key half-way through
// leaves the rows before it written, so the unit it ran in can only roll
// back, even when the caller goes on after the error; a unit around it that
// rolls the inner one back goes on and commits its own rows.
TEST_F(BulkInsertTest, AUnitWhoseBatchFailedOnlyRollsBack) {
    // One full batch whose 40th row repeats the key of the 3rd.
    const auto batch = [&](int first) {
        for (int i = 0; i < db::BulkInsert::BatchRows; ++i)
            add(first + (i == 39 ? 2 : i));
    };
    {
        db::WriteUnit unit(folder());
        EXPECT_THROW(batch(1), db::Error);
        EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), "39"); // the rows before the repeated key
        add(1000); // goes on as if nothing happened
        EXPECT_THROW(unit.commit(), db::Error);
        EXPECT_FALSE(unit.isActive());
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM TbCli"), "0");
    {
        db::WriteUnit outer(folder());
        add(5000);
        {
            db::WriteUnit inner(folder());
            EXPECT_THROW(batch(1), db::Error);
            EXPECT_THROW(inner.commit(), db::Error);
        }
        add(5001);
        outer.commit();
    }
    EXPECT_EQ(one("SELECT group_concat(cod) FROM (SELECT cod FROM TbCli ORDER BY cod)"), "5000,5001");
    {
        db::WriteUnit outer(folder());
        {
            db::WriteUnit inner(folder());
            EXPECT_THROW(batch(6000), db::Error);
        } // rolled back: what the batch wrote is gone with it
        add(7000);
        outer.commit();
    }
    EXPECT_EQ(one("SELECT group_concat(cod) FROM (SELECT cod FROM TbCli ORDER BY cod)"), "5000,5001,7000");
}

// Each appended record starts blank: nothing of the row posted or dropped
// before it comes along.
TEST_F(BulkInsertTest, EveryAppendedRecordStartsBlank) {
    {
        db::WriteUnit unit(folder());
        add(1, QStringLiteral("Primeiro"), QStringLiteral("2024-03-05"));
        rows.append();
        EXPECT_TRUE(rows.field("nome").isNull());
        rows.field("cod").setInteger(2);
        rows.post();
        rows.append();
        rows.field("cod").setInteger(3);
        rows.field("nome").setString(QStringLiteral("Desistido"));
        rows.cancel();
        rows.append();
        EXPECT_TRUE(rows.field("nome").isNull());
        rows.field("cod").setInteger(4);
        rows.post();
        unit.commit();
    }
    EXPECT_EQ(one("SELECT group_concat(cod || ':' || ifnull(nome, '-') || ':' || ifnull(dat, '-'), ' ') "
                  "FROM (SELECT * FROM TbCli ORDER BY cod)"),
              "1:Primeiro:2024-03-05 2:-:- 4:-:-");
}

} // namespace
