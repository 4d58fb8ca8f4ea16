// Two or more stations on one folder, as real separate processes.
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <random>
#include <sys/stat.h>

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
    // The station prints HELD once it holds row 1, and the test waits for it so that the local
    // edit below meets a lock that already exists.
    Station other({folder(), "hold", "TbCli", "1"});
    ASSERT_EQ(other.line(), "HELD");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    EXPECT_TRUE(t.isRowHeldElsewhere());
    // A row locked by another process makes edit return HeldElsewhere at once instead of blocking
    // or throwing.
    EXPECT_EQ(t.edit(), db::EditResult::HeldElsewhere);
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_EQ(t.edit(), db::EditResult::Granted); // other rows stay free
    t.cancel();

    // The station is expected to print POSTED only after it has written its change and given up
    // row 1.
    other.send("post");
    ASSERT_EQ(other.line(), "POSTED");
    // Finding row 1 again before editing makes the edit read the value the station posted.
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
    // Killing the holder must free its lock with no cleanup from it, since the very next edit,
    // with no wait in between, is expected to be granted.
    other.kill();
    EXPECT_EQ(t.edit(), db::EditResult::Granted);
    // Now this station holds it: the other one is refused.
    Station third({folder(), "hold", "TbCli", "2"});
    // While this process edits row 2, a new station asking for the same row is refused, so the
    // lock has passed to this process.
    EXPECT_EQ(third.line(), "REFUSED");
    // Posting ends the edit and frees the row before the Station destructors run.
    t.post();
}

TEST_F(StationTest, ExclusiveOpenRefusedWhileOpenElsewhere) {
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName("TbCli");
        t.open();
        // A shared open in this process makes another station's exclusive open fail. The block
        // then destroys t so that the exclusive open below can succeed.
        Station other({folder(), "open", "TbCli", "exclusive"});
        EXPECT_TRUE(other.line().startsWith("FAILED"));
    }
    Station holder({folder(), "open", "TbCli", "exclusive"});
    ASSERT_EQ(holder.line(), "OPEN");
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    // While the station holds the table exclusively, both a plain open and a restructure from this
    // process throw db::Error.
    EXPECT_THROW(t.open(), db::Error);
    EXPECT_THROW(db::Database::instance().restructure(folder(), clientDef()), db::Error);
    // After "quit", finish waits up to 60 s for the exit, and the open below relies on the
    // exclusive hold being gone by then.
    holder.send("quit");
    holder.finish();
    t.open();
    EXPECT_TRUE(t.isOpen());
}

TEST_F(StationTest, BusyFolderGivesAClearErrorAndChangesNothing) {
    // A 200 ms busy timeout keeps the failing post short. It is set back to 10000 before the
    // retry, so that the retry waits normally.
    db::Database::instance().setBusyTimeout(200);
    // In "unit" mode the station prints LOCKED once it holds the folder for writing, so writes
    // from here meet a busy folder.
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
        // The message has to name the busy table, TbCli, and it is printed if the check fails.
        EXPECT_TRUE(e.message().contains("TbCli")) << e.message().toStdString();
    }
    EXPECT_EQ(t.state(), db::State::Insert); // still in insert: the program may retry
    // A write unit cannot begin on the folder while the station holds it either.
    EXPECT_THROW(db::WriteUnit unit(folder()), db::Error);
    writer.send("quit");
    writer.finish();
    db::Database::instance().setBusyTimeout(10000);
    EXPECT_TRUE(t.post());
    // The two seeded clients plus cod 3 make 3 records.
    EXPECT_EQ(t.recordCount(), 3);
}

// Four processes each add 500 rows to TbNum at once, so any fault in numbering across processes
// shows up as gaps or repeats in num.
TEST_F(DbTest, FourStationsNumberWithoutGapsOrRepeats) {
    db::TableDef def;
    def.name = "TbNum";
    def.fields = {{"num", db::FieldType::Integer, 0, false}, {"sta", db::FieldType::Integer, 0, false}};
    db::Database::instance().createTable(folder(), def);
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < 4; ++i)
        stations.push_back(std::make_unique<Station>(QStringList{folder(), "number", "TbNum", "num", "500"}));
    // Each station gets 60 s to report DONE, since all four run at once and compete for the
    // folder.
    for (auto& s : stations)
        EXPECT_EQ(s->line(60000), "DONE");
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql("SELECT count(*) n, count(DISTINCT num) d, min(num) lo, max(num) hi, count(DISTINCT sta) s FROM "
             "TbNum");
    q.open();
    // Expected results: n and d are both 2000 (4 × 500 with no repeats), lo 1 and hi 2000 (no
    // gaps), and s 4.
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
    // Each unit the station commits writes RowsPerUnit rows with one shared unit value. A unit
    // value with any other count is a unit that the kill cut short.
    constexpr int RowsPerUnit = 50;
    // The fixed seed gives the same kill delays on every run.
    std::mt19937 rng(3);
    int committed = 0;
    for (int round = 0; round < 20; ++round) {
        Station writer({folder(), "units", "TbUni", QString::number(RowsPerUnit)});
        ASSERT_FALSE(writer.line().isEmpty()); // at least one unit committed
        // A random delay under 30 ms lets the kill land at different points of a unit from round
        // to round.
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
        // Each round must add at least one unit, so the count of units rises strictly. committed
        // carries it into the next round.
        EXPECT_GT(q.field("n").asInteger(), committed);
        committed = int(q.field("n").asInteger());
    }
    // After twenty kills, integrityCheck must report "ok" both for the folder and for tbuni.db by
    // name.
    EXPECT_EQ(db::Database::instance().integrityCheck(folder()), "ok");
    EXPECT_EQ(db::Database::instance().integrityCheck(folder(), "tbuni.db"), "ok");
}

// Locks the kernel keeps on a folder's lock file, all stations together.
int locksOnLockFile(const QString& folder) {
    // It returns -1 if Dados.lck is missing or /proc/locks can't be read, so the caller gets an
    // impossible count instead of zero.
    struct stat st;
    if (::stat(QDir(folder).filePath("Dados.lck").toLocal8Bit().constData(), &st) != 0)
        return -1;
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The sixth column of /proc/locks names a file as major:minor:inode, so a ":inode" suffix
    // picks out this file. Lines with "->" are blocked waiters, which are skipped so that only
    // granted locks count.
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 5 && !line.contains("->") && cols[5].endsWith(inode))
            ++n;
    }
    return n;
}

// The count once it holds still: under a loaded machine the kernel's table
// has shown a passing extra entry for the file now and then.
int settledLocksOnLockFile(const QString& folder, int wanted = -1) {
    // When wanted is given, it polls up to 40 times at 50 ms until the count equals it. When
    // wanted is -1, it stops once two readings 50 ms apart agree. Either way it returns the last
    // reading, which may still differ from wanted after about 2 s. If the file is missing and
    // wanted is -1, the first reading of -1 already matches and is returned at once.
    int last = locksOnLockFile(folder);
    for (int i = 0; i < 40 && last != wanted; ++i) {
        QThread::msleep(50);
        const int now = locksOnLockFile(folder);
        if (now == last && wanted < 0)
            break;
        last = now;
    }
    return last;
}

TEST_F(StationTest, LongWriteUnitHoldsItsRowsWithFewLocks) {
    // The first block adds cods 3 to 400 in one committed unit, leaving 400 rows for the edits
    // below.
    constexpr int Rows = 400;
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName("TbCli");
        t.open();
        db::WriteUnit unit(folder());
        for (int cod = 3; cod <= Rows; ++cod) {
            t.append();
            t.field("cod").setInteger(cod);
            t.post();
        }
        unit.commit();
    }
    db::Table t, other;
    for (db::Table* c : {&t, &other}) {
        c->setDatabaseName(folder());
        c->setTableName("TbCli");
        c->open();
    }
    // It waits for exactly two locks, one per open cursor, before taking the baseline.
    const int before = settledLocksOnLockFile(folder(), 2);
    ASSERT_GE(before, 2); // the two cursors' table locks
    {
        db::WriteUnit unit(folder());
        int edited = 0;
        // It edits Rows - 10 = 390 rows inside one unit and leaves ten untouched.
        for (t.first(); !t.eof() && edited < Rows - 10; t.next(), ++edited) {
            ASSERT_EQ(t.edit(), db::EditResult::Granted);
            t.field("nome").setString("Mudado");
            t.post();
        }
        // Every changed row stays held, with a few dozen locks at most, not one per row.
        EXPECT_LT(locksOnLockFile(folder()) - before, 100);
        // A separate process asking for row 5, which this unit changed, is refused.
        Station station({folder(), "hold", "TbCli", "5"});
        EXPECT_EQ(station.line(), "REFUSED");
        other.findKey({5});
        EXPECT_TRUE(other.isRowHeldElsewhere());
        EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere); // changed by another cursor of the unit
        other.findKey({Rows});
        EXPECT_EQ(other.edit(), db::EditResult::Granted); // this unit's untouched rows stay free to it
        other.cancel();
        t.findKey({5});
        EXPECT_EQ(t.edit(), db::EditResult::Granted); // the cursor that changed it edits it again
        t.post();
        unit.commit();
    }
    // After the commit the count must fall back to the baseline, which shows that the unit's row
    // locks were all released.
    EXPECT_EQ(settledLocksOnLockFile(folder(), before), before);
    // Once the unit is committed, a station can take row 5, and this process is then the one
    // refused.
    Station station({folder(), "hold", "TbCli", "5"});
    EXPECT_EQ(station.line(), "HELD");
    other.findKey({5});
    EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere); // now by that station
}

TEST_F(StationTest, RowsOfACursorClosedInsideAUnitStayHeldUntilItEnds) {
    // The unit begins before the cursor and outlives it. t is destroyed at the end of the block
    // while its change to row 1 is still inside the unit.
    db::WriteUnit unit(folder());
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName("TbCli");
        t.open();
        t.findKey({1});
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field("nome").setString("Mudado");
        t.post();
    }
    {
        // This station sits in its own block so that it exits before the one below asks for the
        // same row.
        Station station({folder(), "hold", "TbCli", "1"});
        EXPECT_EQ(station.line(), "REFUSED");
    }
    unit.commit();
    Station station({folder(), "hold", "TbCli", "1"});
    EXPECT_EQ(station.line(), "HELD");
}

// A one-column TbUni is all the two-folder tests need, because they only count rows.
db::TableDef unitsDef() {
    db::TableDef def;
    def.name = "TbUni";
    def.fields = {{"unit", db::FieldType::Integer, 0, false}};
    return def;
}

int rowCount(const QString& folder) {
    db::Query q;
    q.setDatabaseName(folder);
    q.setSql("SELECT count(*) n FROM TbUni");
    q.open();
    return int(q.field("n").asInteger());
}

// A write unit over a company folder and its central folder, its writer killed
// at two points of the commit: after the first folder's journal is gone (the
// unit is committed) and before the super-journal is deleted (it is not).
// Another station opening the folders afterwards finds both at one unit count.
TEST_F(DbTest, TwoFolderUnitIsAllOrNothingWhenItsWriterDies) {
    // killPoint tells the station in "pair" mode where to die. units is the count both folders
    // must show afterwards: 3 when it dies after the journal is gone, 2 when it dies before the
    // super-journal is deleted.
    struct Case {
        const char* killPoint;
        int units;
    };
    for (const Case& c : {Case{"journal", 3}, Case{"super", 2}}) {
        SCOPED_TRACE(c.killPoint);
        testsupport::TempFolder company, central;
        for (const QString& f : {company.path(), central.path()})
            db::Database::instance().createTable(f, unitsDef());
        // This process closes its folders before the station writes them.
        db::Database::instance().closeAll();
        Station writer({company.path(), "pair", central.path(), "TbUni", "3", c.killPoint});
        EXPECT_EQ(writer.line(), "1");
        EXPECT_EQ(writer.line(), "2");
        // The station ends on its own, and the exit must be a crash, which shows that it died at
        // killPoint and did not exit normally.
        ASSERT_TRUE(writer.p.waitForFinished(20000));
        EXPECT_EQ(writer.p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(writer.line(1000), ""); // the third unit was never reported
        // The central folder, whose journal the writer left, is read first.
        EXPECT_EQ(rowCount(central.path()), c.units);
        EXPECT_EQ(rowCount(company.path()), c.units);
        for (const QString& f : {company.path(), central.path()}) {
            EXPECT_EQ(db::Database::instance().integrityCheck(f), "ok");
            // No "*-journal" or "*-mj*" file may stay in either folder after they have been read.
            EXPECT_EQ(QDir(f).entryList({"*-journal", "*-mj*"}, QDir::Files), QStringList()) << f.toStdString();
        }
        db::Database::instance().closeAll();
    }
}

// The same writer killed at random moments: the folders never disagree.
TEST_F(DbTest, TwoFolderUnitsKilledAtRandomLeaveBothFoldersAlike) {
    testsupport::TempFolder central;
    for (const QString& f : {folder(), central.path()})
        db::Database::instance().createTable(f, unitsDef());
    // Seed 11 fixes the kill delays. The station is asked for 1000000 units, so it is still
    // writing when it is killed.
    std::mt19937 rng(11);
    int previous = 0;
    for (int round = 0; round < 25; ++round) {
        db::Database::instance().closeAll();
        Station writer({folder(), "pair", central.path(), "TbUni", "1000000"});
        ASSERT_FALSE(writer.line().isEmpty());
        QThread::usleep(rng() % 20000);
        writer.kill();
        // Both folders must agree in every round, and the count must rise past the previous round,
        // since the first line printed means at least one more unit was committed.
        const int units = rowCount(central.path());
        EXPECT_EQ(rowCount(folder()), units) << "round " << round;
        EXPECT_GT(units, previous);
        previous = units;
    }
}

// The folder that held the session's main database is gone: the next unit
// over two folders moves it beside them and still commits in both.
TEST_F(DbTest, TwoFolderUnitOutlivesTheFolderOpenedFirst) {
    // The unique_ptr lets the folder be deleted in the middle of the test. schemaOf opens it
    // before any other folder.
    auto gone = std::make_unique<testsupport::TempFolder>();
    db::Database::instance().schemaOf(gone->path());
    testsupport::TempFolder central;
    for (const QString& f : {folder(), central.path()})
        db::Database::instance().createTable(f, unitsDef());
    // The folder is closed and then deleted from disk before the unit below begins.
    db::Database::instance().closeFolder(gone->path());
    gone.reset();
    {
        // The unit spans folder() with central as a second folder, and one Query is pointed at
        // each folder in turn for the inserts.
        db::WriteUnit unit(folder(), {central.path()});
        db::Query q;
        for (const QString& f : {folder(), central.path()}) {
            q.setDatabaseName(f);
            q.setSql("INSERT INTO TbUni(unit) VALUES(1)");
            q.exec();
        }
        unit.commit();
    }
    EXPECT_EQ(rowCount(folder()), 1);
    EXPECT_EQ(rowCount(central.path()), 1);
    // After the commit, Dados.sj must exist in folder().
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("Dados.sj")));
}

// What this session knows of a folder's tables (their names, definitions and
// translated queries) follows what another station makes, changes, renames
// and drops there, outside and inside write units.
TEST_F(StationTest, NamesAndDefinitionsFollowAnotherStationsSchemaChanges) {
    db::Database& d = db::Database::instance();
    // muda runs one "schema" command in a station, expects DONE, and waits for the exit so the
    // change is complete before the next check.
    const auto muda = [&](const QStringList& args) {
        Station s(QStringList{folder(), QStringLiteral("schema")} + args);
        EXPECT_EQ(s.line(), "DONE") << args.join(u' ').toStdString();
        s.p.waitForFinished(5000);
    };
    // conta counts rows by table name through SQL, so a name this session doesn't know makes it
    // throw db::Error.
    const auto conta = [&](const QString& tabela) {
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + tabela);
        q.open();
        return q.field(QStringLiteral("N")).asInteger();
    };
    // tableName maps the file name "tbcli.db" to the stored name TbCli. Below, differently cased
    // names such as "TBNOVA" and "tboutra" map the same way.
    EXPECT_EQ(d.tableName(folder(), QStringLiteral("tbcli.db")), "TbCli");
    EXPECT_FALSE(d.exists(folder(), QStringLiteral("TbNova")));
    EXPECT_EQ(conta(QStringLiteral("TbCli")), 2);

    muda({QStringLiteral("create"), QStringLiteral("TbNova")});
    EXPECT_EQ(d.tableName(folder(), QStringLiteral("TBNOVA")), "TbNova");
    // The station's create gives the table 2 fields and widen gives it 3, and tableDef here
    // reports each change.
    EXPECT_EQ(d.tableDef(folder(), QStringLiteral("TbNova")).fields.size(), 2);
    EXPECT_EQ(conta(QStringLiteral("TbNova")), 0);

    muda({QStringLiteral("widen"), QStringLiteral("TbNova")});
    EXPECT_EQ(d.tableDef(folder(), QStringLiteral("TbNova")).fields.size(), 3);
    {
        db::WriteUnit unit(folder());
        db::Query ins;
        ins.setDatabaseName(folder());
        ins.setSql(QStringLiteral("INSERT INTO TbNova (cod, extra) VALUES (1, 'LONGO DEMAIS')"));
        // exec returns 1, the number of inserted rows.
        EXPECT_EQ(ins.exec(), 1);
        unit.commit();
    }
    db::Query extra;
    extra.setDatabaseName(folder());
    extra.setSql(QStringLiteral("SELECT extra FROM TbNova"));
    extra.open();
    EXPECT_EQ(extra.field(QStringLiteral("extra")).asString(), "LONGO"); // cut to the new column's width

    muda({QStringLiteral("rename"), QStringLiteral("TbNova"), QStringLiteral("TbOutra")});
    // After the rename, the old name gives an empty tableName and SQL on it throws.
    EXPECT_TRUE(d.tableName(folder(), QStringLiteral("TbNova")).isEmpty());
    EXPECT_THROW(conta(QStringLiteral("TbNova")), db::Error);
    {
        db::WriteUnit unit(folder());
        // The new name is also seen from inside a write unit.
        EXPECT_EQ(d.tableName(folder(), QStringLiteral("tboutra")), "TbOutra");
        EXPECT_EQ(conta(QStringLiteral("TbOutra")), 1);
        unit.commit();
    }
    muda({QStringLiteral("drop"), QStringLiteral("TbOutra")});
    {
        db::WriteUnit unit(folder());
        // Inside the unit the dropped table no longer exists, and the unit ends without a commit.
        EXPECT_FALSE(d.exists(folder(), QStringLiteral("TbOutra")));
        EXPECT_THROW(conta(QStringLiteral("TbOutra")), db::Error);
    }
    // Outside any unit, tableDef on the dropped name throws.
    EXPECT_THROW(d.tableDef(folder(), QStringLiteral("TbOutra")), db::Error);
}

} // namespace
