// Folders of tables, definitions, restructure, queries and write units.
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace dbtest;

namespace {

// Every test reaches the one Database instance, which holds the open folders; DbTest's TearDown
// closes them all after each test.
db::Database& session() {
    return db::Database::instance();
}

// Every table of a folder lives in its one Dados.db file, yet table names act as file names. They
// match without regard to case, with or without ".db", are listed as "<Name>.db" and can be
// filtered by patterns such as "tblcl001*" or "*.DB".
TEST_F(DbTest, TablesBehaveAsFiles) {
    makeClients({{1, "Bruno", 10, "2024-01-05"}, {2, "Ana", 20.75, "2024-01-03"}});
    auto& s = session();
    EXPECT_TRUE(QFile::exists(folder() + "/Dados.db"));
    EXPECT_TRUE(s.exists(folder(), "TBCLI.DB"));
    EXPECT_EQ(s.tableName(folder(), "tbcli"), "TbCli");
    s.createTable(folder(), clientDef("TbLcl0012024"));
    s.createTable(folder(), clientDef("TbLcl0022024"));
    EXPECT_EQ(s.list(folder()), QStringList({"TbCli.db", "TbLcl0012024.db", "TbLcl0022024.db"}));
    EXPECT_EQ(s.list(folder(), "tblcl001*"), QStringList({"TbLcl0012024.db"}));
    EXPECT_EQ(s.list(folder(), "*.DB").size(), 3);

    testsupport::TempFolder other;
    // Copying works across folders and onto an existing name, which it replaces. The copy takes
    // the field definitions and the indexes with it.
    s.copy(folder(), "TbCli.db", other.path(), "TbCopia");
    s.copy(folder(), "TbCli", folder(), "TbLcl0012024"); // replaces the destination
    EXPECT_EQ(s.tableDef(other.path(), "tbcopia").fields.size(), 5);
    s.rename(folder(), "tblcl0022024.db", "TbVelha");
    EXPECT_FALSE(s.exists(folder(), "TbLcl0022024"));
    // Renaming onto a table that already exists throws instead of replacing it.
    EXPECT_THROW(s.rename(folder(), "TbVelha", "TbCli"), db::Error);
    // remove answers true when it removed a table and false when there was none. It throws while a
    // cursor holds the table open, as shown further down.
    EXPECT_TRUE(s.remove(folder(), "TbVelha.db"));
    EXPECT_FALSE(s.remove(folder(), "TbVelha.db"));
    for (const QString& name : {QStringLiteral("TbCopia")}) {
        db::Table t;
        t.setDatabaseName(other.path());
        t.setTableName(name);
        t.open();
        // The copy's IdxNome orders by name, so Ana (2) comes before Bruno (1).
        t.setIndexName("IdxNome"); // keeps the current row
        t.first();
        EXPECT_EQ(codes(t), QList<int>({2, 1})); // indexes came along
    }
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbLcl0012024");
    t.open();
    // TbLcl0012024 now holds the two rows of TbCli that were copied over it.
    EXPECT_EQ(t.recordCount(), 2);
    // While any cursor of the folder is open, both closing the folder and removing that cursor's
    // table throw.
    EXPECT_THROW(s.closeFolder(folder()), db::Error); // a cursor is open
    EXPECT_THROW(s.remove(folder(), "TbLcl0012024"), db::Error);
    t.close();
    s.closeFolder(folder());
    // The folder's files can now be replaced; a later use opens them again.
    QFile::remove(folder() + "/Dados.db");
    QFile::copy(other.path() + "/Dados.db", folder() + "/Dados.db");
    // Once the file is swapped, the listing reads the new file, which holds only TbCopia from the
    // other folder.
    EXPECT_EQ(s.list(folder()), QStringList({"TbCopia.db"}));
    // t still names TbLcl0012024, which the swapped-in file does not have.
    EXPECT_THROW(t.open(), db::Error); // TbLcl0012024 is gone with the old file
}

// Opening checks the folder before the table. The first error names "nada", the missing folder;
// the second names "TbCli", the table missing from an existing folder.
TEST_F(DbTest, MissingFolderAndTableGiveClearErrors) {
    db::Table t;
    t.setDatabaseName(folder() + "/nada");
    t.setTableName("TbCli");
    try {
        t.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("nada"));
    }
    t.setDatabaseName(folder());
    try {
        t.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("TbCli"));
    }
}

// A folder left blank is no folder, not the process's current one: nothing
// is opened or written there.
TEST_F(DbTest, ABlankFolderIsNoFolder) {
    // Whether Dados.db was already in the current directory is recorded first, so the test only
    // checks that nothing was created there, whatever the working directory holds.
    const QString aqui = QDir::current().filePath("Dados.db");
    const bool jaHavia = QFile::exists(aqui);
    auto& s = session();
    // A blank or all-space folder answers false to exists, while list and open throw.
    EXPECT_FALSE(s.exists("", "TbCli"));
    EXPECT_FALSE(s.exists("  ", "TbCli"));
    EXPECT_THROW(s.list(""), db::Error);
    db::Table t;
    t.setDatabaseName("");
    t.setTableName("TbCli");
    EXPECT_THROW(t.open(), db::Error);
    EXPECT_EQ(QFile::exists(aqui), jaHavia);
}

TEST_F(DbTest, RestructureKeepsEveryRowAndValue) {
    // Row 3 carries an empty name and date and a zero value, so blanks also pass through the
    // restructure.
    makeClients({{1, "Bruno", 10.5, "2024-01-05"}, {2, "Ana", 20.75, "2024-01-03"}, {3, "", 0, ""}});
    db::TableDef def = clientDef();
    // The new definition narrows nome to 3, retypes cod from integer to text of width 5, drops ok,
    // adds an integer field, removes IdxDat and makes IdxNome unique.
    def.fields[1].size = 3;                   // nome narrowed
    def.fields[0].type = db::FieldType::Text; // cod retyped to text
    def.fields[0].size = 5;
    def.fields.removeAt(4);                                        // ok removed
    def.fields.append({"novo", db::FieldType::Integer, 0, false}); // added
    def.indexes.removeAt(2);                                       // IdxDat dropped
    def.indexes[1].unique = true;
    session().restructure(folder(), def);
    const db::TableDef back = session().tableDef(folder(), "tbcli");
    // A field left out of the new definition is not dropped. It stays, placed after the declared
    // fields, so six fields read back with ok last.
    ASSERT_EQ(back.fields.size(), 6) << "ok is not declared any more, and stays";
    EXPECT_EQ(back.fields[5].name, "ok");
    EXPECT_EQ(back.fields[1].size, 3);
    EXPECT_EQ(back.indexes.size(), 2);
    EXPECT_TRUE(back.indexes[1].unique);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    // cod is text now, so the key is given as the string "2".
    ASSERT_TRUE(t.findKey({"2"}));
    EXPECT_EQ(t.field("nome").asString(), "Ana");
    // Money counts ten-thousandths: 20.75 × 10000 = 207500 units.
    EXPECT_EQ(t.field("val").asMoney(), Money::fromUnits(207500));
    EXPECT_EQ(t.field("dat").asDate(), QDate(2024, 1, 3));
    // A field added by the restructure starts NULL in the existing rows.
    EXPECT_TRUE(t.field("novo").isNull());
    t.findKey({"1"});
    // The restructure cut "Bruno" to the new width of 3.
    EXPECT_EQ(t.field("nome").asString(), "Bru");
    EXPECT_EQ(t.recordCount(), 3);
    // The removed index can no longer be chosen.
    EXPECT_THROW(t.setIndexName("IdxDat"), db::Error);
}

TEST_F(DbTest, NarrowingRestructureCutsTextsThatHoldANulAsACursorWould) {
    // Row 1 has a NUL inside its name. Row 2 is an em space, three spaces and an x, five
    // characters in all.
    makeClients({{1, QString("ab") + QChar(0) + "cdef", 0, ""}, {2, QString(QChar(0x2003)) + "   x", 0, ""}});
    db::TableDef def = clientDef();
    def.fields[1].size = 4;
    session().restructure(folder(), def);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    // At width 4, "ab", NUL, "cdef" keeps "ab", NUL, "c". Row 2 keeps the em space and three
    // spaces, which count as blank.
    EXPECT_EQ(t.field("nome").asString(), QString("ab") + QChar(0) + "c") << "cut at the width, not at the NUL";
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_TRUE(t.field("nome").isNull()) << "blank after the cut (an em space counts) is stored as NULL";
}

TEST_F(DbTest, RestructureKeepsColumnsItDoesNotDeclareWithTheirData) {
    makeClients({{1, "Ana", 10, "2024-01-05"}, {2, "Bia", 20, "2024-01-03"}});
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName("TbCli");
        t.open();
        ASSERT_TRUE(t.findKey({2}));
        // edit must answer Granted before the field is changed and posted; any other result stops
        // the test.
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field("ok").setBoolean(true);
        t.post();
    }
    // Another program added a column of its own with plain SQL.
    const QString ref = session().reference(folder(), "TbCli");
    session().execute("ALTER TABLE " + ref + " ADD COLUMN outro VARCHAR(10)");
    // || joins text, so outro becomes x1 and x2.
    session().execute("UPDATE " + ref + " SET outro = 'x' || cod");

    // A definition that knows neither ok nor outro, and narrows nome.
    db::TableDef def = clientDef();
    def.fields.removeAt(4);
    def.fields[1].size = 2;
    session().restructure(folder(), def);
    // The second run shows that columns kept once survive a restructure again.
    session().restructure(folder(), def); // and once more: nothing is lost on the way

    const db::TableDef back = session().tableDef(folder(), "TbCli");
    QStringList nomes;
    for (const auto& f : back.fields)
        nomes << f.name;
    // The definition read back names ok but not outro, yet the query below still reads outro's
    // values.
    EXPECT_EQ(nomes, QStringList({"cod", "nome", "val", "dat", "ok"}));
    db::Query q;
    q.setDatabaseName(folder());
    q.addLine("SELECT cod, nome, ok, outro FROM TbCli ORDER BY cod");
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << QStringLiteral("%1 %2 %3 %4")
                      .arg(q.field("cod").asInteger())
                      .arg(q.field("nome").asString())
                      .arg(q.field("ok").asInteger())
                      .arg(q.field("outro").asString());
    // nome is cut to two characters. Row 1's ok, never set, reads as 0, and row 2's reads as 1.
    // outro keeps x1 and x2.
    EXPECT_EQ(linhas, QStringList({"1 An 0 x1", "2 Bi 1 x2"}));
}

// A unique index whose blank key is one value: the desktop engine kept a
// single row with a blank key, SQLite's unique indexes take any number of NULLs.
TEST_F(DbTest, ABlankKeyIsOneValueOfAUniqueIndex) {
    db::TableDef def;
    def.name = "TbTot";
    def.fields = {{"cod", db::FieldType::Text, 8, false},
                  {"num", db::FieldType::Integer, 0, false},
                  {"val", db::FieldType::Money, 0, false}};
    def.indexes = {testsupport::primaryIndex({"cod"}),
                   testsupport::secondaryIndex("IdxCodNum", {"cod", "num"}, true)};
    // With blankIsKey, an empty or all-space key counts as one value, so a unique index refuses a
    // second blank key.
    def.indexes[0].blankIsKey = true;
    def.indexes[1].unique = def.indexes[1].blankIsKey = true;
    session().createTable(folder(), def);
    EXPECT_TRUE(session().tableDef(folder(), "TbTot").indexes[0].blankIsKey) << "the option reads back";

    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbTot");
    t.open();
    // The lambda appends a row and tries to post it. A failed post is cancelled so the cursor
    // leaves insert mode before the next call; the return value tells whether the row went in.
    const auto insere = [&](const QString& cod, const QVariant& num) {
        t.append();
        t.field("cod").setString(cod);
        if (num.isValid())
            t.field("num").setInteger(num.toInt());
        try {
            t.post();
            return true;
        } catch (const db::Error&) {
            t.cancel();
            return false;
        }
    };
    EXPECT_TRUE(insere("", 1));
    EXPECT_FALSE(insere("", 2)) << "a second blank key";
    // Two spaces are blank too and collide with the stored "".
    EXPECT_FALSE(insere("  ", 3)) << "blanks are blank";
    EXPECT_TRUE(insere("001/2024", 4));
    EXPECT_FALSE(insere("001/2024", 5)) << "the ordinary rule still holds";
    // A NULL num with a cod not yet used is accepted.
    EXPECT_TRUE(insere("002/2024", QVariant()));
    // A null QString finds the blank key. The three rows are "", "001/2024" and "002/2024".
    EXPECT_TRUE(t.findKey({QString()}));
    EXPECT_EQ(t.recordCount(), 3);

    // The blank row is edited as any other.
    ASSERT_TRUE(t.findKey({QString()}));
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    t.field("val").setMoney(Money::fromInt(7));
    EXPECT_TRUE(t.post());
    t.close();

    // A renamed table takes its indexes along; a new one takes the old name.
    session().rename(folder(), "TbTot", "TbTotVelha");
    session().createTable(folder(), def);
    EXPECT_EQ(session().integrityCheck(folder()), "ok");

    // Of the second index, a NULL number is the number 0.
    db::Table v;
    v.setDatabaseName(folder());
    v.setTableName("TbTotVelha");
    v.open();
    v.append();
    v.field("cod").setString("002/2024");
    v.field("num").setInteger(0);
    EXPECT_THROW(v.post(), db::Error);
    v.cancel();
}

TEST_F(DbTest, FailedRestructureChangesNothing) {
    // "Ana" and "ana" differ only in case. IdxNome ignores case, so making it unique must fail.
    makeClients({{1, "Ana", 10, "2024-01-05"}, {2, "ana", 20, "2024-01-03"}});
    db::TableDef def = clientDef();
    def.indexes[1].unique = true; // "Ana" and "ana" collide without regard to case
    def.fields.append({"novo", db::FieldType::Integer, 0, false});
    // After the failure, nothing has changed: five fields, IdxNome still not unique, no extra
    // table listed, both rows present and IdxDat order intact.
    EXPECT_THROW(session().restructure(folder(), def), db::Error);
    const db::TableDef back = session().tableDef(folder(), "TbCli");
    EXPECT_EQ(back.fields.size(), 5);
    EXPECT_FALSE(back.indexes[1].unique);
    EXPECT_EQ(session().list(folder()), QStringList({"TbCli.db"}));
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    t.setIndexName("IdxDat");
    t.first();
    // IdxDat orders by dat and then cod: 2024-01-03 (cod 2) comes before 2024-01-05 (cod 1).
    EXPECT_EQ(codes(t), QList<int>({2, 1}));
    EXPECT_EQ(session().integrityCheck(folder()), "ok");
}

TEST_F(DbTest, WriteUnitTakesTheWriteLockOfItsFolders) {
    makeClients({});
    testsupport::TempFolder other;
    session().createTable(other.path(), clientDef());
    testsupport::TempFolder idle;
    // A folder with no tables still gets a schema name on the session's handle, used below to show
    // it takes no part in the unit.
    session().schemaOf(idle.path());
    // A WriteUnit on a folder and a list of others opens a write transaction on each of their
    // schemas in the one SQLite handle. A folder not named stays at SQLITE_TXN_NONE.
    db::WriteUnit unit(folder(), {other.path()});
    sqlite3* h = session().handle();
    EXPECT_EQ(sqlite3_txn_state(h, session().schemaOf(folder()).toUtf8().constData()), SQLITE_TXN_WRITE);
    EXPECT_EQ(sqlite3_txn_state(h, session().schemaOf(other.path()).toUtf8().constData()), SQLITE_TXN_WRITE);
    EXPECT_EQ(sqlite3_txn_state(h, session().schemaOf(idle.path()).toUtf8().constData()), SQLITE_TXN_NONE);
    unit.rollback();
    // Settings every folder runs with: rollback journal (never WAL), full sync.
    for (const char* pragma : {"journal_mode", "synchronous"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            h, QStringLiteral("PRAGMA %1.%2").arg(session().schemaOf(folder()), pragma).toUtf8().constData(),
            -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // SQLite reports synchronous FULL as 2, and the rollback journal as "delete".
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                  QString(pragma) == "journal_mode" ? "delete" : "2");
        sqlite3_finalize(st);
    }
    session().closeFolder(idle.path());
    session().closeFolder(other.path());
}

TEST_F(DbTest, QueryParametersTextsAndErrors) {
    makeClients(
        {{1, "Bruno", 0.1, "2024-01-05"}, {2, "Ana", 0.2, "2024-01-03"}, {3, "Carlos", 0.7, "2024-02-01"}});
    db::Query q;
    q.setName("QSoma");
    q.setDatabaseName(folder());
    q.addLine("SELECT SUM(val) total, count(*) n FROM tbcli");
    // :Cod and :COD are one parameter, because names match without regard to case. setParam("cod",
    // 1) fills both, giving the range 1 to 2.
    q.addLine("WHERE cod >= :Cod AND cod <= :COD + 1");
    q.setParam("cod", 1);
    q.open();
    EXPECT_EQ(q.field("n").asInteger(), 2);
    // 0.1 + 0.2 = 0.3, which is 3000 money units.
    EXPECT_EQ(q.field("total").asMoney(), Money::fromUnits(3000));
    // Only the WHERE line changes; cod > 1 keeps codes 2 and 3.
    q.replaceLastLine("WHERE cod > :cod");
    q.open();
    EXPECT_EQ(q.field("n").asInteger(), 2);
    EXPECT_EQ(q.field("total").asFloat(), 0.9); // exact: 0.2 + 0.7

    q.setSql("SELECT cod, nome, dat FROM TbCli ORDER BY nome");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    // Partial key plus case-insensitive matching finds "Carlos" from "car", and the field name
    // "NOME" matches nome.
    EXPECT_TRUE(q.locate("NOME", {"car"}, db::LocatePartialKey | db::LocateCaseInsensitive));
    EXPECT_EQ(q.field("cod").asInteger(), 3);
    // A date's display text is day/month/year.
    EXPECT_EQ(q.field("dat").displayText(), "01/02/2024");

    q.setSql("UPDATE TbCli SET nome = :n WHERE cod < 3");
    q.setParam("N", "Igual");
    // exec answers the number of rows changed, here codes 1 and 2.
    EXPECT_EQ(q.exec(), 2);

    q.setName("QErrada");
    // setSql with a list joins the lines with newlines. The error keeps the query's name and this
    // joined text.
    q.setSql(QStringList{"SELECT nada", "FROM TbNaoExiste"});
    try {
        q.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.queryName(), "QErrada");
        EXPECT_EQ(e.sqlText(), "SELECT nada\nFROM TbNaoExiste");
        EXPECT_TRUE(e.message().contains("TbNaoExiste", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    q.setSql("SELECT * FROM TbCli WHERE cod = :falta");
    // A parameter left without a value makes open throw.
    EXPECT_THROW(q.open(), db::Error);
}

TEST_F(DbTest, QueryAcrossFolders) {
    makeClients({{1, "Bruno", 1, "2024-01-05"}});
    testsupport::TempFolder other;
    session().createTable(other.path(), clientDef("TbOutra"));
    db::Query q;
    q.setDatabaseName(folder());
    // Another folder's table can be named in SQL as a quoted "<folder>\<TABLE>.DB" path with
    // backslashes and any case.
    const QString path = QString(other.path()).replace('/', '\\');
    q.setSql(QStringLiteral("INSERT INTO \"%1\\TBOUTRA.DB\" SELECT * FROM TbCli").arg(path));
    EXPECT_EQ(q.exec(), 1);
    q.setSql(QStringLiteral("SELECT O.nome FROM \"%1\\tboutra.db\" O").arg(path));
    q.open();
    EXPECT_EQ(q.field("nome").asString(), "Bruno");
    q.close();
    session().closeFolder(other.path());
}

TEST_F(DbTest, InsertWithFewerValuesFillsTheLeadingColumns) {
    makeClients({});
    db::Query q;
    q.setDatabaseName(folder());
    // Two values fill cod and nome, the leading columns, and the rest stay NULL.
    q.setSql("INSERT INTO TbCli VALUES (:c, :n)");
    q.setParam("c", 7);
    q.setParam("n", "Dora");
    EXPECT_EQ(q.exec(), 1);
    q.setSql("SELECT cod, nome, val FROM TbCli");
    q.open();
    EXPECT_EQ(q.field("cod").asInteger(), 7);
    EXPECT_EQ(q.field("nome").asString(), "Dora");
    EXPECT_TRUE(q.field("val").isNull());
}

} // namespace

// The index of the rows whose field is set holds only them and serves the
// search for them; a restructure leaves it behind, and the next call makes
// it again. The search's answer is the same with or without it.
TEST_F(DbTest, SetIndexServesTheSearchForSetRowsAndComesBackAfterARestructure) {
    // Row 4 starts at 0 and the update below makes it NULL, so the values are 1, 0, 7 and NULL.
    makeClients({{1, "A", 1, ""}, {2, "B", 0, ""}, {3, "C", 7, ""}, {4, "D", 0, ""}});
    {
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql("UPDATE TbCli SET cod = cod, val = NULL WHERE cod = 4");
        q.exec();
    }
    // The lambda opens Dados.db on a connection of its own and joins column 3 of EXPLAIN QUERY
    // PLAN, the detail text that names any index SQLite picks for the query.
    const auto plano = [this] {
        sqlite3* h = nullptr;
        sqlite3_open((folder() + "/Dados.db").toUtf8().constData(), &h);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "EXPLAIN QUERY PLAN SELECT rowid FROM TbCli WHERE val = 7 AND val <> 0", -1, &s,
                           nullptr);
        QString texto;
        while (sqlite3_step(s) == SQLITE_ROW)
            texto += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
        sqlite3_close(h);
        return texto;
    };
    // val <> 0 keeps codes 1 and 3. Row 4's NULL is not kept, because a comparison with NULL is
    // not true.
    const auto achados = [this] {
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql("SELECT cod FROM TbCli WHERE val <> 0 ORDER BY cod");
        q.open();
        QList<qint64> r;
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asInteger();
        return r;
    };
    EXPECT_FALSE(plano().contains("TbCli$val$set")) << plano().toStdString();
    // Asked for with "tbcli", the index is still named after the real spelling, TbCli$val$set.
    session().ensureSetIndex(folder(), "tbcli", "val");
    EXPECT_TRUE(plano().contains("TbCli$val$set")) << plano().toStdString();
    EXPECT_EQ(achados(), (QList<qint64>{1, 3}));
    session().ensureSetIndex(folder(), "TbCli", "val"); // made once
    EXPECT_EQ(session().integrityCheck(folder()), "ok");

    // The restructure leaves the index behind. The next ensureSetIndex makes it again, and the
    // answer stays 1,3.
    session().restructure(folder(), clientDef());
    EXPECT_FALSE(plano().contains("TbCli$val$set")) << plano().toStdString();
    session().ensureSetIndex(folder(), "TbCli", "val");
    EXPECT_TRUE(plano().contains("TbCli$val$set")) << plano().toStdString();
    EXPECT_EQ(achados(), (QList<qint64>{1, 3}));
    // An unknown table throws.
    EXPECT_THROW(session().ensureSetIndex(folder(), "TbNada", "val"), db::Error);
}

// Row stamps: each stamp of a row is new and replaces the last; they stay
// with the table's rows through a restructure and a rename, and go with the
// table (removed, or copied over); a row never stamped, or of a table gone,
// answers 0.
TEST_F(DbTest, RowStampsChangeAtEachStampAndGoWithTheirTable) {
    makeClients({{1, "A", 1, ""}, {2, "B", 0, ""}});
    db::Database& s = session();
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), 0);
    const qint64 primeiro = s.stampRow(folder(), "TbCli", 1);
    EXPECT_NE(primeiro, 0);
    EXPECT_EQ(s.rowStamp(folder(), "tbcli", 1), primeiro);
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 2), 0);
    // A second stamp of the same row gives a new value, which replaces the first.
    const qint64 segundo = s.stampRow(folder(), "TbCli", 1);
    EXPECT_NE(segundo, primeiro);
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), segundo);

    s.restructure(folder(), clientDef());
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), segundo);
    s.rename(folder(), "TbCli", "TbOutra");
    EXPECT_EQ(s.rowStamp(folder(), "TbOutra", 1), segundo);
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), 0);
    // A copy is another table, so its rows start unstamped. Copying over it once more discards the
    // stamps it had gained.
    s.copy(folder(), "TbOutra", folder(), "TbCli");
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), 0); // a copy is another table
    const qint64 daCopia = s.stampRow(folder(), "TbCli", 1);
    s.copy(folder(), "TbOutra", folder(), "TbCli"); // copied over: its stamps go
    EXPECT_NE(daCopia, 0);
    EXPECT_EQ(s.rowStamp(folder(), "TbCli", 1), 0);
    EXPECT_TRUE(s.remove(folder(), "TbOutra"));
    EXPECT_EQ(s.rowStamp(folder(), "TbOutra", 1), 0);
    s.createTable(folder(), clientDef("TbOutra"));
    EXPECT_EQ(s.rowStamp(folder(), "TbOutra", 1), 0); // a new table of the same name starts unstamped
    EXPECT_THROW(s.stampRow(folder(), "TbNada", 1), db::Error);
    // Stamps are kept out of sight: no listed table name contains "stamp".
    EXPECT_FALSE(s.list(folder()).join(' ').contains("stamp", Qt::CaseInsensitive));
}
