// Two or more stations on one folder, as real separate processes.
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <random>

using namespace dbtest;

namespace {

// A running db_station process.
class Station {
public:
    explicit Station(const QStringList& args) {
        p.setProgram(testsupport::testBinDir() + QStringLiteral("/db_station"));
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        p.waitForStarted();
    }
    ~Station() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // The next line the station prints (empty after the timeout).
    QString line(int timeoutMs = 20000) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(timeoutMs))
                break;
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    void send(const QByteArray& text) {
        p.write(text + "\n");
        p.waitForBytesWritten();
    }
    void kill() {
        p.kill();
        p.waitForFinished(5000);
    }
    bool finish(int ms = 60000) {
        p.closeWriteChannel();
        return p.waitForFinished(ms);
    }
    QProcess p;
};

class StationTest : public DbTest {
protected:
    void SetUp() override { makeClients({{1, "Bruno", 10, "2024-01-05"}, {2, "Ana", 20, "2024-01-03"}}); }
};

TEST_F(StationTest, EditRefusedWhileAnotherStationHoldsTheRow) {
    Station other({folder(), "hold", "TbCli", "1"});
    ASSERT_EQ(other.line(), "HELD");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    EXPECT_TRUE(t.isRowHeldElsewhere());
    EXPECT_EQ(t.edit(), db::EditResult::HeldElsewhere);
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_EQ(t.edit(), db::EditResult::Granted); // other rows stay free
    t.cancel();

    other.send("post");
    ASSERT_EQ(other.line(), "POSTED");
    t.findKey({1});
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    EXPECT_EQ(t.field("nome").asString(), "Posto"); // the other station's post is seen
    t.cancel();
}

TEST_F(StationTest, KilledStationReleasesItsLock) {
    Station other({folder(), "hold", "TbCli", "2"});
    ASSERT_EQ(other.line(), "HELD");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    t.findKey({2});
    EXPECT_EQ(t.edit(), db::EditResult::HeldElsewhere);
    other.kill();
    EXPECT_EQ(t.edit(), db::EditResult::Granted);
    // Now this station holds it: the other one is refused.
    Station third({folder(), "hold", "TbCli", "2"});
    EXPECT_EQ(third.line(), "REFUSED");
    t.post();
}

TEST_F(StationTest, ExclusiveOpenRefusedWhileOpenElsewhere) {
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName("TbCli");
        t.open();
        Station other({folder(), "open", "TbCli", "exclusive"});
        EXPECT_TRUE(other.line().startsWith("FAILED"));
    }
    Station holder({folder(), "open", "TbCli", "exclusive"});
    ASSERT_EQ(holder.line(), "OPEN");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    EXPECT_THROW(t.open(), db::Error);
    EXPECT_THROW(db::Database::instance().restructure(folder(), clientDef()), db::Error);
    holder.send("quit");
    holder.finish();
    t.open();
    EXPECT_TRUE(t.isOpen());
}

TEST_F(StationTest, BusyFolderGivesAClearErrorAndChangesNothing) {
    db::Database::instance().setBusyTimeout(200);
    Station writer({folder(), "unit"});
    ASSERT_EQ(writer.line(), "LOCKED");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    t.append();
    t.field("cod").setInteger(3);
    try {
        t.post();
        ADD_FAILURE() << "post went through a busy folder";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("TbCli")) << e.message().toStdString();
    }
    EXPECT_EQ(t.state(), db::State::Insert); // still in insert: the program may retry
    EXPECT_THROW(db::WriteUnit unit(folder()), db::Error);
    writer.send("quit");
    writer.finish();
    db::Database::instance().setBusyTimeout(10000);
    EXPECT_TRUE(t.post());
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(DbTest, FourStationsNumberWithoutGapsOrRepeats) {
    db::TableDef def;
    def.name = "TbNum";
    def.fields = {{"num", db::FieldType::Integer, 0, false}, {"sta", db::FieldType::Integer, 0, false}};
    db::Database::instance().createTable(folder(), def);
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < 4; ++i)
        stations.push_back(std::make_unique<Station>(QStringList{folder(), "number", "TbNum", "num", "500"}));
    for (auto& s : stations)
        EXPECT_EQ(s->line(60000), "DONE");
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql("SELECT count(*) n, count(DISTINCT num) d, min(num) lo, max(num) hi, count(DISTINCT sta) s FROM "
             "TbNum");
    q.open();
    EXPECT_EQ(q.field("n").asInteger(), 2000);
    EXPECT_EQ(q.field("d").asInteger(), 2000);
    EXPECT_EQ(q.field("lo").asInteger(), 1);
    EXPECT_EQ(q.field("hi").asInteger(), 2000);
    EXPECT_EQ(q.field("s").asInteger(), 4);
}

TEST_F(DbTest, KilledWriterLeavesNoPartialUnit) {
    db::TableDef def;
    def.name = "TbUni";
    def.fields = {{"unit", db::FieldType::Integer, 0, false}, {"txt", db::FieldType::Text, 200, false}};
    db::IndexDef idx;
    idx.name = "IdxUnit";
    idx.fields = {"unit"};
    def.indexes = {idx};
    db::Database::instance().createTable(folder(), def);
    constexpr int RowsPerUnit = 50;
    std::mt19937 rng(3);
    int committed = 0;
    for (int round = 0; round < 20; ++round) {
        Station writer({folder(), "units", "TbUni", QString::number(RowsPerUnit)});
        ASSERT_FALSE(writer.line().isEmpty()); // at least one unit committed
        QThread::usleep(rng() % 30000);
        writer.kill();
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql("SELECT unit, count(*) c FROM TbUni GROUP BY unit HAVING count(*) <> :rows");
        q.setParam("ROWS", RowsPerUnit);
        q.open();
        EXPECT_EQ(q.recordCount(), 0) << "partial unit " << q.field("unit").asInteger();
        q.setSql("SELECT count(DISTINCT unit) n FROM TbUni");
        q.open();
        EXPECT_GT(q.field("n").asInteger(), committed);
        committed = int(q.field("n").asInteger());
    }
    EXPECT_EQ(db::Database::instance().integrityCheck(folder()), "ok");
    EXPECT_EQ(db::Database::instance().integrityCheck(folder(), "tbuni.db"), "ok");
}

} // namespace
