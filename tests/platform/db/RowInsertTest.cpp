/*
 * Checks the row writer db::RowInsert against TbCli, set up by makeClients with an empty list in
 * the test folder. The tests cover four things: each value it stores reads back exactly as a
 * db::Table cursor stores it; each row starts with every column NULL; rows follow a
 * db::WriteUnit's commit or rollback; and bad positions or misuse throw db::Error. The fixture
 * opens the writer once per test and closes it in TearDown before the base TearDown runs. Stored
 * rows are read back through plain SQL with SQLite's quote().
 */
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/RowInsert.h"
#include "platform/db/WriteUnit.h"

#include <functional>

using namespace dbtest;

namespace {

// Fixture holding one open RowInsert on TbCli and the positions of its five columns, so each test
// writes through `rows` with indexes taken from `at`.
class RowInsertTest : public DbTest {
protected:
    // The order matters: the table is made, then opened, then its column names are turned into
    // positions.
    void SetUp() override {
        makeClients({});
        rows.open(folder(), QStringLiteral("tbcli.db"));
        at = rows.positions({QStringLiteral("COD"), QStringLiteral("nome"), QStringLiteral("val"),
                             QStringLiteral("dat"), QStringLiteral("ok")});
    }
    // The writer is closed first; RowsGoWithTheirUnitAndTheTableIsHeldOpen shows that an open
    // writer keeps the table held, so removing it throws.
    void TearDown() override {
        rows.close();
        DbTest::TearDown();
    }
    // Runs a SQL text in the test folder and returns its first value as text.
    QString one(const QString& sql) { return firstValue(folder(), sql); }
    // The stored form of a row, every column as SQLite quotes it.
    QString stored(qint64 cod) {
        // quote() prints NULL bare, text in quotes and numbers unquoted, so a text '42' and an
        // integer 42 compare unequal; cod is left out because the two rows of a case differ there.
        return one(QStringLiteral("SELECT quote(nome) || ' ' || quote(val) || ' ' || quote(dat) || ' ' || quote(ok) "
                                  "FROM TbCli WHERE cod = %1")
                       .arg(cod));
    }
    // The writer under test, opened in SetUp on tbcli.db.
    db::RowInsert rows;
    // Positions of COD, nome, val, dat and ok, in that order; PositionsAndMisuse expects them to
    // be 0 to 4.
    QVector<int> at;
    // Indexes into `at`, in the same order as the names passed to positions in SetUp.
    enum { Cod, Nome, Val, Dat, Ok };
};

// Each value written by the row writer is stored as a cursor's field stores
// it: the same row written both ways reads back the same, byte for byte.
TEST_F(RowInsertTest, StoresEachValueAsACursorDoes) {
    // One value case: how a cursor sets the four non-key fields, and how the writer sets the same
    // value by position.
    struct Caso {
        const char* what;
        std::function<void(db::Field, db::Field, db::Field, db::Field)> cursor; // nome, val, dat, ok
        std::function<void(db::RowInsert&, const QVector<int>&)> writer;
    };
    const QString wide = QStringLiteral("ABCDEFGHIJKLMNOP");
    const QString surrogate = QStringLiteral("ABCDEFGHI") + QString::fromUtf8("\xF0\x9F\x98\x80") + u'Z';
    const QList<Caso> casos = {
        {"text cut to the width", [&](auto n, auto, auto, auto) { n.setString(wide); },
         [&](auto& r, auto& a) { r.setText(a[Nome], wide); }},
        {"never half a character", [&](auto n, auto, auto, auto) { n.setString(surrogate); },
         [&](auto& r, auto& a) { r.setText(a[Nome], surrogate); }},
        {"blank text is NULL", [](auto n, auto, auto, auto) { n.setString(QStringLiteral("   ")); },
         [](auto& r, auto& a) { r.setText(a[Nome], QStringLiteral("   ")); }},
        {"accented text", [](auto n, auto, auto, auto) { n.setString(QStringLiteral("Ação  ")); },
         [](auto& r, auto& a) { r.setText(a[Nome], QStringLiteral("Ação  ")); }},
        {"integer into a text column", [](auto n, auto, auto, auto) { n.setInteger(42); },
         [](auto& r, auto& a) { r.setInteger(a[Nome], 42); }},
        {"money to four places", [](auto, auto v, auto, auto) { v.setMoney(Money::fromUnits(123456789)); },
         [](auto& r, auto& a) { r.setMoney(a[Val], Money::fromUnits(123456789)); }},
        {"negative money", [](auto, auto v, auto, auto) { v.setMoney(Money::fromUnits(-5)); },
         [](auto& r, auto& a) { r.setMoney(a[Val], Money::fromUnits(-5)); }},
        {"date", [](auto, auto, auto d, auto) { d.setDate(QDate(2024, 2, 29)); },
         [](auto& r, auto& a) { r.setDate(a[Dat], QDate(2024, 2, 29)); }},
        {"date of year 12", [](auto, auto, auto d, auto) { d.setDate(QDate(12, 1, 9)); },
         [](auto& r, auto& a) { r.setDate(a[Dat], QDate(12, 1, 9)); }},
        {"invalid date is NULL", [](auto, auto, auto d, auto) { d.setDate(QDate()); },
         [](auto& r, auto& a) { r.setDate(a[Dat], QDate()); }},
        {"date text into a date column", [](auto, auto, auto d, auto) { d.setString(QStringLiteral("2024-03-05")); },
         [](auto& r, auto& a) { r.setText(a[Dat], QStringLiteral("2024-03-05")); }},
        {"integer into a logical column", [](auto, auto, auto, auto o) { o.setInteger(7); },
         [](auto& r, auto& a) { r.setInteger(a[Ok], 7); }},
        {"money into a logical column", [](auto, auto, auto, auto o) { o.setMoney(Money::fromInt(0)); },
         [](auto& r, auto& a) { r.setMoney(a[Ok], Money::fromInt(0)); }},
    };
    // The cursor side: a db::Table on the same TbCli, opened once and appended to for every case.
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    qint64 cod = 0;
    for (const Caso& c : casos) {
        // Each case takes two fresh keys, odd for the cursor row and even for the writer row: the
        // first case writes 1 and 2, the second 3 and 4, so no key repeats.
        const qint64 viaCursor = ++cod, viaWriter = ++cod;
        t.append();
        t.field("cod").setInteger(viaCursor);
        c.cursor(t.field("nome"), t.field("val"), t.field("dat"), t.field("ok"));
        t.post();
        // The key goes in before the case's values; EveryRowStartsBlank shows a row without cod is
        // refused.
        rows.setInteger(at[Cod], viaWriter);
        c.writer(rows, at);
        rows.insert();
        // The rows are compared as quoted strings, so type as well as value must agree; c.what
        // names the case that fails.
        EXPECT_EQ(stored(viaWriter), stored(viaCursor)) << c.what;
    }
}

// Every row starts with every column NULL, whatever the row before it held,
// was refused or failed to write; the message names the table.
TEST_F(RowInsertTest, EveryRowStartsBlank) {
    // Row 1 fills nome and dat; row 2 sets only cod and must read back with nome and dat NULL, not
    // carried over.
    rows.setInteger(at[Cod], 1);
    rows.setText(at[Nome], QStringLiteral("Primeiro"));
    rows.setDate(at[Dat], QDate(2024, 3, 5));
    rows.insert();
    rows.setInteger(at[Cod], 2);
    rows.insert();
    // This row lacks cod and must throw with a message naming both the column and the table.
    rows.setText(at[Nome], QStringLiteral("Sem código")); // cod is required
    try {
        rows.insert();
        ADD_FAILURE() << "a row without its required field was written";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("cod") && e.message().contains("TbCli")) << e.message().toStdString();
    }
    // Key 1 is already stored, so this insert must throw; the message names the table.
    rows.setInteger(at[Cod], 1); // the key repeated
    rows.setText(at[Nome], QStringLiteral("Repetido"));
    try {
        rows.insert();
        ADD_FAILURE() << "a repeated key was written";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("TbCli")) << e.message().toStdString();
    }
    // After two refusals, row 3 gets a name and then setNull on it, so it must store NULL there as
    // well.
    rows.setInteger(at[Cod], 3);
    rows.setText(at[Nome], QStringLiteral("Terceiro"));
    rows.setNull(at[Nome]); // given and taken back
    rows.insert();
    // ifnull shows each NULL as '-', so the expected text lists cod:nome:dat for the three rows
    // written, in key order.
    EXPECT_EQ(one("SELECT group_concat(cod || ':' || ifnull(nome, '-') || ':' || ifnull(dat, '-'), ' ') "
                  "FROM (SELECT * FROM TbCli ORDER BY cod)"),
              "1:Primeiro:2024-03-05 2:-:- 3:-:-");
}

TEST_F(RowInsertTest, RowsGoWithTheirUnitAndTheTableIsHeldOpen) {
    {
        // This unit is never committed, so leaving the scope drops row 1.
        db::WriteUnit unit(folder());
        rows.setInteger(at[Cod], 1);
        rows.insert();
    } // rolled back
    {
        // Committed, so row 2 stays; the check below finds it alone.
        db::WriteUnit unit(folder());
        rows.setInteger(at[Cod], 2);
        rows.insert();
        unit.commit();
    }
    EXPECT_EQ(one("SELECT group_concat(cod) FROM TbCli"), "2");
    // While the writer is open the table cannot be removed; after close it can.
    EXPECT_ANY_THROW(db::Database::instance().remove(folder(), "TbCli"));
    rows.close();
    EXPECT_TRUE(db::Database::instance().remove(folder(), "TbCli"));
}

TEST_F(RowInsertTest, PositionsAndMisuse) {
    // Positions follow the table's column order; an unknown name such as "nada" gives -1 rather
    // than throwing.
    EXPECT_EQ(at, (QVector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows.positions({QStringLiteral("ok"), QStringLiteral("nada")}), (QVector<int>{4, -1}));
    // A position below 0, or past the last column (5 with five columns), throws; so does text that
    // is not a number written to the integer key.
    EXPECT_THROW(rows.setInteger(-1, 1), db::Error);
    EXPECT_THROW(rows.setText(5, QStringLiteral("x")), db::Error);
    EXPECT_THROW(rows.setText(at[Cod], QStringLiteral("abc")), db::Error); // not a number
    // A writer that was never opened: opening a table that does not exist throws, and so does
    // insert afterwards.
    db::RowInsert missing;
    EXPECT_THROW(missing.open(folder(), QStringLiteral("TbNada")), db::Error);
    EXPECT_THROW(missing.insert(), db::Error);
}

} // namespace
