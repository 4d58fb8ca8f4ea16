/*
 * Exercises table cursors over a small client table: orders by index or field list read both ways,
 * key and nearest searches, locate, ranges, filters, bookmarks, events, field conversions, and
 * what one cursor sees of another's changes and row locks, inside and outside write units. The
 * CursorTest fixture rebuilds six known rows before each test and opens cursor `t` on them.
 * TwoCursorTest adds a second cursor `b` on the same table and can rebuild both between
 * table-driven cases. Tests on the bare DbTest fixture build larger tables to reach past one
 * navigation window. Each case loop names its entry with SCOPED_TRACE, so a failure points at the
 * row of the case table.
 */
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/RowLocks.h"
#include "platform/db/WriteUnit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

using namespace dbtest;

namespace {

// The table name is given in lower case with an extension, yet it opens the same table that other
// cursors here open as TbCli or TBCLI, since they see each other's changes.
class CursorTest : public DbTest {
protected:
    void SetUp() override {
        makeSixClients();
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("tbcli.DB"));
        t.open();
    }
    // `t` is closed first, so the base teardown runs with no cursor left open on the table.
    void TearDown() override {
        t.close();
        DbTest::TearDown();
    }
    // The rows are chosen to tie and to be blank. Rows 2 and 5 have names differing only in case.
    // Rows 1 and 3 share a date, and so do rows 2 and 6. Row 4 has a blank name and date, which
    // are read back as NULL. Row 3 has val 0.
    void makeSixClients() {
        makeClients({{1, "Bruno", 10.5, "2024-01-05"},
                     {2, "ana", 20, "2024-01-03"},
                     {3, "Carlos", 0, "2024-01-05"},
                     {4, "", 5, ""},
                     {5, "Ana", 7.25, "2024-02-01"},
                     {6, "beto", 1, "2024-01-03"}});
    }
    // Opened by SetUp on the six rows and closed by TearDown; tests reorder it, range it and move
    // it freely.
    db::Table t;
};

struct OrderCase {
    const char* indexName; // used when fields is empty
    const char* fields;
    QList<int> expected;
};

// Each order is checked three ways: by moveBy from the first row, by a full forward read, and by a
// backward read from the last row. The backward loop keeps the first row because a prior onto it
// leaves bof clear, while first() itself sets bof. Only a prior that cannot move from the first
// row ends the loop.
TEST_F(CursorTest, OrdersForwardAndBackward) {
    // Worked order for val;cod: val 0, 1, 5, 7.25, 10.5 and 20 belong to rows 3, 6, 4, 5, 1 and 2.
    // For idxdat, the blank row 4 comes first, then 2 and 6 dated 01-03, then 1 and 3 dated 01-05,
    // then 5.
    const OrderCase cases[] = {
        {"", "", {1, 2, 3, 4, 5, 6}},
        {"IdxNome", "", {4, 2, 5, 6, 1, 3}}, // blank first; "ana"/"Ana" tie broken by row order
        {"idxdat", "", {4, 2, 6, 1, 3, 5}},
        {"", "NOME", {4, 2, 5, 6, 1, 3}}, // the index on that field lends case-insensitivity
        {"", "val;cod", {3, 6, 4, 5, 1, 2}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.indexName) + "/" + c.fields);
        // A non-empty field list wins. Otherwise the index name is used, and an empty name gives
        // primary-key order, hence 1 to 6 in the first case.
        if (*c.fields)
            t.setIndexFieldNames(QString::fromLatin1(c.fields));
        else
            t.setIndexName(QString::fromLatin1(c.indexName));
        t.first();
        EXPECT_TRUE(t.bof());
        // recNo is 1-based, so three moves from the first row give recNo 4 and the row at
        // zero-based index 3 of the expected list.
        t.moveBy(3);
        EXPECT_EQ(t.recNo(), 4);
        EXPECT_EQ(t.field("cod").asInteger(), c.expected[3]);
        t.first();
        EXPECT_EQ(codes(t), c.expected);
        QList<int> back;
        for (t.last(); !t.bof(); t.prior())
            back.prepend(int(t.field("cod").asInteger()));
        EXPECT_EQ(back, c.expected);
    }
    // IdxDat reports its order as dat then cod. This is the same two-field key that the search and
    // range cases key it with, and the same list that IndexChangeCancelsTheRange sets by field
    // names.
    t.setIndexName("IdxDat");
    EXPECT_EQ(t.indexFieldNames(), "dat;cod");
    EXPECT_EQ(t.indexDefs().first().primary, true);
}

struct SearchCase {
    const char* index;
    QVariantList key;
    bool nearest;
    int expected; // cod of the current row; 0 = not found (cursor unmoved) / eof for nearest
};

// Every search starts from the second row of its order, so a missed findKey can be told from a
// hit: the cursor must still be on that row. With ties, the first row of the order is found. "ANA"
// gives row 2, not 5, and "2024-01-05" gives row 1, not 3. A QDate key matches the text dates
// stored in the table.
TEST_F(CursorTest, KeySearches) {
    const SearchCase cases[] = {
        {"", {3}, false, 3},
        {"", {99}, false, 0},
        {"IdxNome", {"ANA"}, false, 2},
        {"IdxNome", {""}, false, 4},          // blank is NULL and is found as such
        {"IdxDat", {"2024-01-05"}, false, 1}, // leading field of a two-field index
        {"IdxDat", {QDate(2024, 1, 3), 6}, false, 6},
        {"", {3}, true, 3},
        {"IdxDat", {"2024-01-04"}, true, 1},
        {"IdxNome", {"c"}, true, 3},
        {"", {99}, true, 0},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.key.first().toString().toStdString());
        t.setIndexName(QString::fromLatin1(c.index));
        t.first();
        t.next();
        const int before = int(t.field("cod").asInteger());
        // findNearest lands on the first row at or after the key. "2024-01-04" falls between the
        // dates, so it lands on row 1, the first 01-05 row. "c" lands on the name beginning with
        // C, row 3. A key past every row leaves the cursor at eof, which the expected value 0
        // stands for here.
        if (c.nearest) {
            t.findNearest(c.key);
            if (c.expected)
                EXPECT_EQ(t.field("cod").asInteger(), c.expected);
            else
                EXPECT_TRUE(t.eof());
        } else {
            // findKey reports the hit as a bool and, on a miss, leaves the current row as it was.
            EXPECT_EQ(t.findKey(c.key), c.expected != 0);
            EXPECT_EQ(t.field("cod").asInteger(), c.expected ? c.expected : before);
        }
    }
}

struct LocateCase {
    const char* fields;
    QVariantList values;
    int options;
    int expected; // 0 = not found
};

// locate is case-sensitive and whole-value by default. LocatePartialKey matches a prefix, and the
// two flags combine. A blank value finds row 4's NULL name. A QDate finds row 2, the first of the
// two 01-03 rows in primary order. Every search starts from row 1, and on a miss the cursor must
// stay there.
TEST_F(CursorTest, Locate) {
    const LocateCase cases[] = {
        {"nome", {"bruno"}, db::LocateCaseInsensitive, 1},
        {"nome", {"bruno"}, db::LocateDefault, 0},
        {"nome", {"Br"}, db::LocatePartialKey, 1},
        {"nome", {"br"}, db::LocatePartialKey, 0},
        {"NOME", {"br"}, db::LocatePartialKey | db::LocateCaseInsensitive, 1},
        {"val", {7.25}, db::LocateDefault, 5},
        {"nome;dat", {"Ana", "2024-02-01"}, db::LocateDefault, 5},
        {"nome", {""}, db::LocateDefault, 4},
        {"dat", {QDate(2024, 1, 3)}, db::LocateDefault, 2},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.fields);
        t.first();
        EXPECT_EQ(t.locate(QString::fromLatin1(c.fields), c.values, c.options), c.expected != 0);
        EXPECT_EQ(t.field("cod").asInteger(), c.expected ? c.expected : 1);
    }
    // lookup takes the key field, its values and the result field: the name of the row whose cod
    // is 5.
    EXPECT_EQ(t.lookup("cod", {5}, "nome").toString(), "Ana");
}

// Bounds are inclusive, and a bound shorter than the index applies to its leading fields only.
// Worked two-field case: start (01-03, 6) drops row 2, since its cod 2 is below 6, and end (02-01,
// 0) drops row 5, since its cod 5 is above 0, which leaves 6, 1, 3. On IdxNome, "beto" sorts after
// "b" and the blank sorts before "a", so only rows 2 and 5 remain.
TEST_F(CursorTest, RangesAndCount) {
    struct RangeCase {
        const char* index;
        QVariantList start, end;
        QList<int> expected;
    } cases[] = {
        {"IdxDat", {"2024-01-03"}, {"2024-01-05"}, {2, 6, 1, 3}},
        {"IdxDat", {"2024-01-05"}, {"2024-01-05"}, {1, 3}},
        {"IdxDat", {"2024-01-03", 6}, {"2024-02-01", 0}, {6, 1, 3}},
        {"IdxNome", {"a"}, {"b"}, {2, 5}},
        {"", {2}, {4}, {2, 3, 4}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.index);
        t.setIndexName(QString::fromLatin1(c.index));
        t.setRange(c.start, c.end);
        // recordCount counts only the rows inside the range. cancelRange then restores all six,
        // which is checked once the loop ends.
        EXPECT_EQ(t.recordCount(), c.expected.size());
        EXPECT_EQ(codes(t), c.expected);
        QList<int> back;
        for (t.last(); !t.bof(); t.prior())
            back.prepend(int(t.field("cod").asInteger()));
        EXPECT_EQ(back, c.expected);
        t.cancelRange();
    }
    EXPECT_EQ(t.recordCount(), 6);
}

// Bounds of the same shape set one after the other (the range's statements
// are kept between them) read each their own rows, both ways.
TEST_F(CursorTest, RangeSetAgainReadsItsOwnRows) {
    // Each pair of bounds has one value a side on the same index, so each setRange after the first
    // sets bounds of the same shape as the one before. A null start reaches the blank row 4 at the
    // front. The last bounds lie past every date, so last() on the empty range must set bof at
    // once and leave the backward read empty.
    t.setIndexName("IdxDat");
    const struct {
        QVariantList start, end;
        QList<int> expected;
    } cases[] = {
        {{"2024-01-03"}, {"2024-01-05"}, {2, 6, 1, 3}},
        {{"2024-01-05"}, {"2024-02-01"}, {1, 3, 5}},
        {{QVariant()}, {"2024-01-03"}, {4, 2, 6}},
        {{"2024-01-04"}, {"2024-01-31"}, {1, 3}},
        {{"2024-02-02"}, {"2024-12-31"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.first().toString().toStdString());
        t.setRange(c.start, c.end);
        EXPECT_EQ(codes(t), c.expected);
        QList<int> back;
        for (t.last(); !t.bof(); t.prior())
            back.prepend(int(t.field("cod").asInteger()));
        EXPECT_EQ(back, c.expected);
    }
}

// Texts written row after row through one cursor, ASCII and not, longer and
// shorter than the row before, inserted and changed, read back as written.
TEST_F(CursorTest, TextsOfEveryKindRowAfterRow) {
    // The names mix one-byte ASCII, accented letters, CJK text and a character outside the Basic
    // Multilingual Plane, stored as a surrogate pair in QString. Their lengths go up and down from
    // one row to the next.
    const QStringList names{QStringLiteral("Zé"), QStringLiteral("Bruno Melo"), QStringLiteral("x"),
                            QStringLiteral("Gonçalves"), QStringLiteral("straße"), QStringLiteral("日本 😀")};
    {
        db::WriteUnit unit(folder());
        // Codes start at 101, above the six rows, so the stored lambda reads back only these rows,
        // by cod > 100.
        int cod = 100;
        for (const QString& name : names) {
            t.append();
            t.field("cod").setInteger(++cod);
            t.field("nome").setString(name);
            t.post();
        }
        unit.commit();
    }
    // The texts are read through a separate Query and not through `t`, so what is checked is what
    // reached the table, not the cursor's copy of it.
    const auto stored = [&] {
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql("SELECT nome FROM TbCli WHERE cod > 100 ORDER BY cod");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field("nome").asString();
        return out;
    };
    EXPECT_EQ(stored(), names);
    QStringList reversed(names.rbegin(), names.rend());
    // In primary order rows 101 to 106 follow one another, so next() after each post reaches the
    // next written row. Writing the names in reverse puts each name on a row that held one of a
    // different length.
    t.setIndexName("");
    ASSERT_TRUE(t.findKey({101}));
    for (const QString& name : reversed) {
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field("nome").setString(name);
        t.post();
        t.next();
    }
    EXPECT_EQ(stored(), reversed);
}

TEST_F(CursorTest, Filter) {
    // The filter is an expression over field names, written here in upper case. It has no effect
    // until setFiltered(true), and recordCount follows it both on and off.
    t.setFilter("COD = (2) OR COD = (5)");
    t.setFiltered(true);
    t.first();
    EXPECT_EQ(codes(t), QList<int>({2, 5}));
    EXPECT_EQ(t.recordCount(), 2);
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 6);
}

// A bookmark brings the cursor back to its row after moving away. remove() moves the cursor to the
// next row. Removing the last row leaves the cursor on the new last row with eof set. A bookmark
// to a removed row fails.
TEST_F(CursorTest, BookmarksAndDeletePositions) {
    t.findKey({5});
    const auto mark = t.bookmark();
    t.first();
    EXPECT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.field("cod").asInteger(), 5);

    t.findKey({3});
    EXPECT_EQ(t.remove(), db::EditResult::Granted);
    EXPECT_EQ(t.field("cod").asInteger(), 4); // the next row
    t.last();
    EXPECT_EQ(t.remove(), db::EditResult::Granted);
    EXPECT_EQ(t.field("cod").asInteger(), 5); // the new last row
    EXPECT_TRUE(t.eof());
    t.findKey({5});
    t.remove();
    EXPECT_FALSE(t.gotoBookmark(mark));
    t.first();
    EXPECT_EQ(codes(t), QList<int>({1, 2, 4}));
    t.first();
    // moveBy returns how far it actually moved: 0 when already at the first row going back, 2
    // going forward over the remaining rows 1, 2 and 4.
    EXPECT_EQ(t.moveBy(-10), 0);
    t.first();
    EXPECT_EQ(t.moveBy(2), 2);
    EXPECT_EQ(t.field("cod").asInteger(), 4);
}

// Throwing db::Abort from a before-event makes the operation fail quietly, with a false or Aborted
// result and no exception, and leaves the state as it was. After an aborted post the record stays
// in Edit with the typed name until cancel restores it. seen shows that afterPost never ran and
// that beforePost ran only once: cancel does not trigger it.
TEST_F(CursorTest, EventsAbortSilently) {
    QStringList seen;
    t.beforeInsert = [&](db::Table&) {
        seen << "bi";
        throw db::Abort();
    };
    EXPECT_FALSE(t.append());
    EXPECT_EQ(t.state(), db::State::Browse);
    t.beforeInsert = nullptr;

    t.beforePost = [&](db::Table& x) {
        seen << "bp";
        if (x.field("nome").asString() == "Recusado")
            throw db::Abort();
    };
    t.afterPost = [&](db::Table&) { seen << "ap"; };
    t.findKey({1});
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    t.field("nome").setString("Recusado");
    EXPECT_FALSE(t.post());
    EXPECT_EQ(t.state(), db::State::Edit);
    EXPECT_TRUE(t.cancel());
    EXPECT_EQ(t.field("nome").asString(), "Bruno");

    t.beforeEdit = [&](db::Table&) { throw db::Abort(); };
    EXPECT_EQ(t.edit(), db::EditResult::Aborted);
    t.beforeEdit = nullptr;
    t.beforeDelete = [&](db::Table&) { throw db::Abort(); };
    EXPECT_EQ(t.remove(), db::EditResult::Aborted);
    EXPECT_EQ(t.recordCount(), 6);
    EXPECT_EQ(seen, QStringList({"bi", "bp"}));
}

TEST_F(CursorTest, ValuesDefaultsCalculatedAndLookup) {
    // Defaults, calculated fields and lookup fields are declared while the cursor is closed and
    // take effect on open.
    t.close();
    t.setDefault("ok", true);
    t.addCalculatedField("dobro", db::FieldType::Money);
    // Arguments: target folder and table, its key field cod, this row's field val to match against
    // it, the result field nome, and a width of 10.
    t.addLookupField("nome_ref", db::FieldType::Text, folder(), "TbCli", "cod", "val", "nome", 10);
    t.onCalcFields = [](db::Table& x) { x.field("dobro").setMoney(x.field("val").asMoney() * 2); };
    t.open();
    ASSERT_TRUE(t.append());
    EXPECT_TRUE(t.field("ok").asBoolean());
    t.field("cod").setInteger(7);
    t.field("nome").setString("Um nome longo demais");
    // The text is parsed with a dot for thousands and a comma for decimals. Twice the value equals
    // Money::fromInt(2469), so the 12345000 units checked below are 1234.5, ten thousand units to
    // one.
    t.field("val").setString("1.234,5");
    t.field("dat").setDate(QDate(2024, 3, 9));
    // Text that is not a number is refused by an integer field with a db::Error, not stored as
    // zero.
    EXPECT_THROW(t.field("cod").setString("abc"), db::Error);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(t.field("cod").asInteger(), 7);
    EXPECT_EQ(t.field("nome").asString(), "Um nome lo"); // cut to width 10
    EXPECT_EQ(t.field("val").displayText(), "1.234,50");
    EXPECT_EQ(t.field("val").asMoney(), Money::fromUnits(12345000));
    EXPECT_EQ(t.field("dobro").asMoney(), Money::fromInt(2469));
    EXPECT_EQ(t.field("dat").displayText(), "09/03/2024");
    EXPECT_EQ(t.field("dat").asDate(), QDate(2024, 3, 9));
    // A detached record carries a row into a new one.
    db::RecordBuffer rec = t.record();
    rec.setValue("cod", 8);
    ASSERT_TRUE(t.append());
    t.setRecord(rec);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(t.field("cod").asInteger(), 8);
    EXPECT_EQ(t.field("val").asMoney(), Money::fromUnits(12345000));
    EXPECT_EQ(t.field("nome").asString(), "Um nome lo");
    // A refused post keeps the record being inserted, as typed.
    ASSERT_TRUE(t.append());
    t.field("nome").setString("Sem código");
    EXPECT_THROW(t.post(), db::Error); // cod is required
    t.field("cod").setInteger(1);
    try {
        t.post();
        ADD_FAILURE() << "duplicate key posted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("TbCli")) << e.message().toStdString();
    }
    EXPECT_EQ(t.state(), db::State::Insert);
    EXPECT_EQ(t.field("nome").asString(), "Sem código");
    t.cancel();
    // Six rows plus rows 7 and 8 posted above; the refused insert is not counted.
    EXPECT_EQ(t.recordCount(), 8);
    t.findKey({4});
    EXPECT_TRUE(t.field("nome").isNull());
    EXPECT_TRUE(t.field("dat").isNull());
    EXPECT_EQ(t.field("nome_ref").asString(), "Ana"); // its val 5 names row cod 5
}

// `t` takes row 2 for edit. `other`, searching case-insensitively on IdxNome, finds that same row
// first of the tied pair and sees it held.
TEST_F(CursorTest, CursorsSeeEachOtherAndExcludeEachOther) {
    db::Table other;
    other.setDatabaseName(folder());
    other.setTableName("TBCLI");
    other.open();
    other.setIndexName("IdxNome");
    t.findKey({2});
    ASSERT_EQ(t.edit(), db::EditResult::Granted);
    ASSERT_TRUE(other.findKey({"ana"}));
    EXPECT_TRUE(other.isRowHeldElsewhere());
    // A refused edit or delete runs no before-event: what such an event takes
    // would never be given back by an after-post or after-cancel.
    int beforeEvents = 0;
    other.beforeEdit = [&](db::Table&) { ++beforeEvents; };
    other.beforeDelete = [&](db::Table&) { ++beforeEvents; };
    EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere);
    EXPECT_EQ(other.remove(), db::EditResult::HeldElsewhere);
    EXPECT_EQ(beforeEvents, 0);
    other.beforeEdit = nullptr;
    other.beforeDelete = nullptr;
    // The new name sorts after every other name on IdxNome, so `other` finds row 2 by last() only
    // if it sees both the new value and the row's new place. After the post the row is free, and
    // `other` may edit it.
    t.field("nome").setString("Zilda");
    ASSERT_TRUE(t.post());
    EXPECT_FALSE(other.isRowHeldElsewhere());
    other.first();
    other.last();
    EXPECT_EQ(other.field("nome").asString(), "Zilda");
    EXPECT_EQ(other.edit(), db::EditResult::Granted);
    EXPECT_TRUE(other.cancel());

    // Rows deleted under another cursor: it moves on from where they were.
    t.setIndexName("");
    other.setIndexName("");
    other.findKey({3});
    t.findKey({3});
    t.remove();
    other.next();
    EXPECT_EQ(other.field("cod").asInteger(), 4);
    other.findKey({6});
    t.findKey({6});
    t.remove();
    other.prior();
    EXPECT_EQ(other.field("cod").asInteger(), 5);
}

// nextNumber returns one above the highest value of the field. Table and field names are matched
// without regard to case. It sees the unit's own uncommitted row 7, hence 8 the second time, and
// it throws for an unknown field. Row 1 stays held against `other` after its post, until the unit
// ends.
TEST_F(CursorTest, WriteUnitRollsBackAndKeepsLocksToTheEnd) {
    db::Table other;
    other.setDatabaseName(folder());
    other.setTableName("TbCli");
    other.open();
    {
        db::WriteUnit unit(folder());
        EXPECT_EQ(unit.nextNumber("tbcli", "COD"), 7);
        t.append();
        t.field("cod").setInteger(7);
        t.post();
        t.findKey({1});
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field("nome").setString("Mudado");
        t.post();
        other.findKey({1});
        EXPECT_EQ(other.edit(), db::EditResult::HeldElsewhere); // held until the unit ends
        EXPECT_EQ(unit.nextNumber("TbCli", "cod"), 8);
        EXPECT_THROW(unit.nextNumber("TbCli", "nada"), db::Error);
    } // no commit: rolled back
    // Leaving the scope without commit rolls the unit back, so row 7 and the new name are gone.
    // `other` must refresh to drop the name it cached before it can show the old one again.
    EXPECT_EQ(t.recordCount(), 6);
    other.refresh();
    EXPECT_EQ(other.field("nome").asString(), "Bruno");
    EXPECT_EQ(other.edit(), db::EditResult::Granted);
    other.cancel();
    {
        db::WriteUnit unit(folder());
        t.append();
        t.field("cod").setInteger(unit.nextNumber("TbCli", "cod"));
        t.post();
        unit.commit();
    }
    EXPECT_EQ(t.recordCount(), 7);
}

// Windowed navigation over more rows than one window, with duplicate keys and
// blanks, compared with the order computed here.
TEST_F(DbTest, LargeOrderedScanMatchesSort) {
    db::Database::instance().createTable(folder(), clientDef());
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    std::mt19937 rng(7);
    struct R {
        int cod;
        QString nome;
    };
    QList<R> rows;
    {
        db::WriteUnit unit(folder());
        for (int i = 1; i <= 3000; ++i) {
            const int n = int(rng() % 60);
            // Padding to two digits, for example "n05", makes plain string order agree with
            // numeric order, so the sort below needs no special comparison.
            const QString nome = n == 0 ? QString() : QStringLiteral("n%1").arg(n, 2, 10, QLatin1Char('0'));
            t.append();
            t.field("cod").setInteger(i);
            t.field("nome").setString(nome);
            t.post();
            rows.append({i, nome});
        }
        unit.commit();
    }
    // Nulls first, as blanks come first in an ascending index. stable_sort keeps ties in cod
    // order, as the index breaks ties by row order.
    std::stable_sort(rows.begin(), rows.end(), [](const R& a, const R& b) {
        if (a.nome.isNull() != b.nome.isNull())
            return a.nome.isNull();
        return a.nome < b.nome;
    });
    QList<int> expected;
    for (const R& r : rows)
        expected.append(r.cod);
    t.setIndexName("IdxNome");
    t.first();
    EXPECT_EQ(codes(t), expected);
    QList<int> back;
    for (t.last(); !t.bof(); t.prior())
        back.prepend(int(t.field("cod").asInteger()));
    EXPECT_EQ(back, expected);
    // recordCount is taken after last(), and it must still count the whole range, not the rows
    // from the cursor's position on.
    t.setRange({"n10"}, {"n10"});
    t.last();
    qint64 count = t.recordCount();
    EXPECT_EQ(count, std::count_if(rows.begin(), rows.end(), [](const R& r) { return r.nome == "n10"; }));
}

} // namespace

namespace {

// The descending index is added by restructure to a table that already holds rows. In that order
// blanks go last, while ties, rows 1 and 3, stay in ascending row order.
TEST_F(DbTest, DescendingIndexWithBlanks) {
    makeClients({{1, "a", 5, ""}, {2, "b", 0, "2024-01-02"}, {3, "c", 5, ""}, {4, "d", 7, "2024-01-01"}});
    db::TableDef def = dbtest::clientDef();
    db::IndexDef desc;
    desc.name = "IdxDatDesc";
    desc.fields = {"dat"};
    desc.descending = true;
    def.indexes.append(desc);
    db::Database::instance().restructure(folder(), def);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName("TbCli");
    t.open();
    t.setIndexName("IdxDatDesc");
    t.first();
    const QList<int> expected{2, 4, 1, 3}; // newest first, blanks last, ties in row order
    EXPECT_EQ(codes(t), expected);
    QList<int> back;
    for (t.last(); !t.bof(); t.prior())
        back.prepend(int(t.field("cod").asInteger()));
    EXPECT_EQ(back, expected);
    // In descending order the first row at or after "2024-01-01" is row 4 itself.
    t.findNearest({"2024-01-01"});
    EXPECT_EQ(t.field("cod").asInteger(), 4);
    // A null end reaches the blanks that sit at the end of the descending order, so the range
    // holds 4, 1 and 3.
    t.setRange({"2024-01-01"}, {QVariant()});
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(codes(t), QList<int>({4, 1, 3}));
}

} // namespace

namespace {

// A second cursor on the same table, as the program opens the journal twice.
class TwoCursorTest : public CursorTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        b.setDatabaseName(folder());
        b.setTableName("TbCli");
        b.open();
    }
    void TearDown() override {
        b.close();
        CursorTest::TearDown();
    }
    // The six rows again, both cursors open on them (for each case of a table).
    void reset() {
        // Both cursors are closed first because the table cannot be removed while a cursor holds
        // it open.
        t.close();
        b.close();
        db::Database::instance().remove(folder(), "TbCli");
        makeSixClients();
        t.open();
        b.open();
    }
    // A failed ASSERT here ends only this helper, not the test that called it.
    void deleteInB(int cod) {
        ASSERT_TRUE(b.findKey({cod}));
        ASSERT_EQ(b.remove(), db::EditResult::Granted);
    }
    void renameInB(int cod, const QString& nome) {
        ASSERT_TRUE(b.findKey({cod}));
        ASSERT_EQ(b.edit(), db::EditResult::Granted);
        b.field("nome").setString(nome);
        ASSERT_TRUE(b.post());
    }
    db::Table b;
};

// Whatever a cursor does without moving (a lookup, a search or locate that
// finds nothing, a post of its own row) never makes rows it cached before
// another cursor's change look current.
TEST_F(TwoCursorTest, NeverShowsRowsChangedElsewhereOnceItMoves) {
    // Each case runs between `b`'s change and `t`'s next move. That move must read current rows:
    // the deleted row is skipped and the renamed row shows its new name. "own post" edits the row
    // `t` stands on, first row 1 and then row 6.
    struct Case {
        const char* name;
        std::function<void(db::Table&)> meanwhile;
    } cases[] = {
        {"nothing", [](db::Table&) {}},
        {"lookup", [](db::Table& a) { EXPECT_EQ(a.lookup("cod", {4}, "val").toDouble(), 5); }},
        {"missed findKey", [](db::Table& a) { EXPECT_FALSE(a.findKey({99})); }},
        {"missed locate", [](db::Table& a) { EXPECT_FALSE(a.locate("nome", {"Ninguém"})); }},
        {"recordCount", [](db::Table& a) { EXPECT_GE(a.recordCount(), 4); }},
        {"own post",
         [](db::Table& a) {
             ASSERT_EQ(a.edit(), db::EditResult::Granted);
             a.field("val").setFloat(99);
             ASSERT_TRUE(a.post());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the six rows again because the one before deleted rows 2 and 5.
        reset();
        // Forward: row 2 deleted, row 3 renamed while `t` stands on row 1.
        t.first();
        deleteInB(2);
        renameInB(3, "Caio");
        c.meanwhile(t);
        t.next();
        EXPECT_EQ(t.field("cod").asInteger(), 3);
        EXPECT_EQ(t.field("nome").asString(), "Caio");
        // Backward: row 5 deleted while `t` stands on row 6.
        t.last();
        deleteInB(5);
        c.meanwhile(t);
        t.prior();
        EXPECT_EQ(t.field("cod").asInteger(), 4);
    }
}

// The last rows of a range deleted by another cursor: the view is empty both
// ways, whichever move notices it.
TEST_F(TwoCursorTest, RangeEmptiedElsewhereIsEmptyBothWays) {
    // After setRange, next() puts `t` on row 3, the last of the two range rows. Once both rows are
    // deleted by `b`, every move must report the view empty: eof and bof both set and rowId 0. It
    // must stay empty on later moves.
    struct Case {
        const char* name;
        std::function<void(db::Table&)> move;
    } cases[] = {
        {"next", [](db::Table& a) { a.next(); }},
        {"prior", [](db::Table& a) { a.prior(); }},
        {"refresh", [](db::Table& a) { a.refresh(); }},
        {"first", [](db::Table& a) { a.first(); }},
        {"last", [](db::Table& a) { a.last(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        t.setIndexName("IdxDat");
        t.setRange({"2024-01-05"}, {"2024-01-05"}); // rows 1 and 3
        t.next();
        deleteInB(1);
        deleteInB(3);
        c.move(t);
        EXPECT_TRUE(t.eof());
        EXPECT_TRUE(t.bof());
        EXPECT_TRUE(t.isEmpty());
        EXPECT_EQ(t.rowId(), 0);
        t.next();
        t.prior();
        EXPECT_TRUE(t.isEmpty());
    }
}

// The failed remove throws with the deleted-elsewhere message and returns to Browse. Deleting the
// first row afterwards shows the failure left no lock behind.
TEST_F(TwoCursorTest, RemoveOfARowDeletedElsewhereIsReported) {
    ASSERT_TRUE(t.findKey({3}));
    deleteInB(3);
    try {
        t.remove();
        ADD_FAILURE() << "a row deleted elsewhere was reported deleted here";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("excluído por outro usuário")) << e.message().toStdString();
    }
    EXPECT_EQ(t.state(), db::State::Browse);
    EXPECT_EQ(t.recordCount(), 5);
    // Nothing stays locked: the neighbours can be deleted by either cursor.
    t.first();
    EXPECT_EQ(t.remove(), db::EditResult::Granted);
    EXPECT_EQ(t.recordCount(), 4);
}

// A before-event that fails (anything but the abort signal) gives the row's
// lock back, in and out of a write unit.
TEST_F(TwoCursorTest, BeforeEventFailureReleasesTheRowLock) {
    struct Case {
        const char* name;
        bool removing;
        bool inUnit;
        std::function<void()> fail;
    } cases[] = {
        {"edit, runtime error", false, false, [] { throw std::runtime_error("damaged file"); }},
        {"edit, database error", false, false, [] { throw db::Error("damaged file"); }},
        {"edit in a unit", false, true, [] { throw db::Error("damaged file"); }},
        {"remove, runtime error", true, false, [] { throw std::runtime_error("damaged file"); }},
        {"remove in a unit", true, true, [] { throw db::Error("damaged file"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<db::WriteUnit> unit;
        if (c.inUnit)
            unit.emplace(folder());
        ASSERT_TRUE(t.findKey({2}));
        (c.removing ? t.beforeDelete : t.beforeEdit) = [&](db::Table&) { c.fail(); };
        EXPECT_ANY_THROW(c.removing ? void(t.remove()) : void(t.edit()));
        t.beforeDelete = t.beforeEdit = nullptr;
        EXPECT_EQ(t.state(), db::State::Browse);
        ASSERT_TRUE(b.findKey({2}));
        EXPECT_FALSE(b.isRowHeldElsewhere());
        EXPECT_EQ(b.edit(), db::EditResult::Granted);
        b.cancel();
        unit.reset();
    }
    EXPECT_EQ(t.recordCount(), 6);
}

// A row this write unit changed stays held against other stations until the
// unit ends, even when a later edit or delete of it fails in its before-event.
TEST_F(CursorTest, FailedBeforeEventKeepsTheUnitsHoldOnARowItChanged) {
    // rowId is read after a fresh findKey, so it is row 2's whatever the failed call left the
    // cursor on.
    const auto rowid = [&] {
        EXPECT_TRUE(t.findKey({2}));
        return t.rowId();
    };
    db::LockFile otherStation;
    otherStation.open(folder());
    for (const bool removing : {false, true}) {
        SCOPED_TRACE(removing ? "remove" : "edit");
        db::WriteUnit unit(folder());
        ASSERT_TRUE(t.findKey({2}));
        ASSERT_EQ(t.edit(), db::EditResult::Granted);
        t.field("nome").setString(removing ? "z" : "y");
        ASSERT_TRUE(t.post());
        (removing ? t.beforeDelete : t.beforeEdit) = [](db::Table&) { throw db::Error("damaged file"); };
        ASSERT_TRUE(t.findKey({2}));
        EXPECT_ANY_THROW(removing ? void(t.remove()) : void(t.edit()));
        t.beforeDelete = t.beforeEdit = nullptr;
        EXPECT_TRUE(otherStation.rowHeldElsewhere(t.tableName(), rowid()));
        EXPECT_FALSE(otherStation.lockRow(t.tableName(), rowid()));
        unit.commit();
        EXPECT_TRUE(otherStation.lockRow(t.tableName(), rowid()));
        otherStation.unlockRow(t.tableName(), rowid());
    }
}

// Switching to a different order drops the range and keeps the cursor on its row. Field names
// "dat;cod" give a different order from IdxNome, so that range is also dropped. IdxDat has that
// same order, so switching to it keeps the range.
TEST_F(CursorTest, IndexChangeCancelsTheRange) {
    t.setRange({2}, {3});
    ASSERT_EQ(t.recordCount(), 2);
    t.setIndexName("IdxNome"); // the bounds are codes, not names
    EXPECT_EQ(t.recordCount(), 6);
    EXPECT_EQ(t.field("cod").asInteger(), 2); // still on its row
    t.setRange({"a"}, {"b"});
    ASSERT_EQ(t.recordCount(), 2);
    t.setIndexFieldNames("dat;cod");
    EXPECT_EQ(t.recordCount(), 6);
    t.setRange({"2024-01-05"}, {"2024-01-05"});
    t.setIndexName("IdxDat"); // the same order: the range stays
    EXPECT_EQ(t.recordCount(), 2);
}

// Ranges whose bounds let blanks in (blanks come first in ascending order)
// or keep them out.
TEST_F(CursorTest, RangesWithBlanks) {
    struct RangeCase {
        const char* index;
        QVariantList start, end;
        QList<int> expected;
    } cases[] = {
        {"IdxNome", {""}, {"b"}, {4, 2, 5}},
        {"IdxNome", {}, {"b"}, {4, 2, 5}},
        {"IdxNome", {""}, {""}, {4}},
        {"IdxNome", {"c"}, {""}, {}},
        {"IdxNome", {""}, {}, {4, 2, 5, 6, 1, 3}},
        {"IdxDat", {""}, {"2024-01-03"}, {4, 2, 6}},
        {"IdxDat", {"", 0}, {"2024-01-03", 2}, {4, 2}},
        {"IdxDat", {"", 5}, {"2024-01-05", 1}, {2, 6, 1}},
        {"IdxDat", {"2024-01-04"}, {"2024-12-31"}, {1, 3, 5}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + std::to_string(c.start.size()) + "/" +
                     std::to_string(c.end.size()));
        t.setIndexName(QString::fromLatin1(c.index));
        t.setRange(c.start, c.end);
        EXPECT_EQ(t.recordCount(), c.expected.size());
        EXPECT_EQ(t.isEmpty(), c.expected.isEmpty());
        EXPECT_EQ(codes(t), c.expected);
        QList<int> back;
        for (t.last(); !t.bof(); t.prior())
            back.prepend(int(t.field("cod").asInteger()));
        EXPECT_EQ(back, c.expected);
        // recNo inside a range counts from its first row, so the last row's recNo equals the
        // range's size.
        if (!c.expected.isEmpty()) {
            t.last();
            EXPECT_EQ(t.recNo(), c.expected.size());
        }
        t.cancelRange();
    }
}

// Edit and delete loops over more rows than one window, with another
// cursor's change in the middle: every row is visited once, the change is seen.
TEST_F(DbTest, EditAndDeleteLoopsVisitEveryRowOnce) {
    db::Database::instance().createTable(folder(), clientDef());
    db::Table t, other;
    for (db::Table* x : {&t, &other}) {
        x->setDatabaseName(folder());
        x->setTableName("TbCli");
        x->open();
    }
    {
        db::WriteUnit unit(folder());
        for (int i = 1; i <= 2000; ++i) {
            t.append();
            t.field("cod").setInteger(i);
            t.field("val").setFloat(i);
            t.post();
        }
        unit.commit();
    }
    {
        db::WriteUnit unit(folder());
        int visited = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++visited;
            ASSERT_EQ(t.edit(), db::EditResult::Granted);
            t.field("nome").setString(QStringLiteral("r%1").arg(t.field("cod").asInteger()));
            t.post();
            if (t.field("cod").asInteger() == 700) { // another cursor renames the next row
                ASSERT_TRUE(other.findKey({701}));
                ASSERT_EQ(other.edit(), db::EditResult::Granted);
                other.field("val").setFloat(-1);
                ASSERT_TRUE(other.post());
                // Row 701 is counted here but not renamed. The loop's own next then moves on to
                // 702, so the count still reaches 2000.
                t.next();
                ASSERT_EQ(t.field("cod").asInteger(), 701);
                EXPECT_EQ(t.field("val").asFloat(), -1);
                ++visited;
            }
        }
        EXPECT_EQ(visited, 2000);
        unit.commit();
    }
    EXPECT_EQ(t.locate("nome", {"r1500"}), true);
    // Delete every odd row; the other cursor deletes row 1001 on the way.
    int seen = 0;
    // remove() moves the cursor to the next row, so next() is called only for even rows that are
    // kept. Row 1001, deleted by `other` while `t` stands on 1000, is never visited: 2000 rows
    // less one gives 1999 seen, and 1000 even rows remain.
    for (t.first(); !t.eof();) {
        ++seen;
        const qint64 cod = t.field("cod").asInteger();
        if (cod == 1000) {
            ASSERT_TRUE(other.findKey({1001}));
            ASSERT_EQ(other.remove(), db::EditResult::Granted);
        }
        if (cod % 2)
            ASSERT_EQ(t.remove(), db::EditResult::Granted);
        else
            t.next();
    }
    EXPECT_EQ(seen, 1999);
    EXPECT_EQ(t.recordCount(), 1000);
    t.first();
    EXPECT_EQ(t.field("cod").asInteger(), 2);
    t.last();
    EXPECT_EQ(t.field("cod").asInteger(), 2000);
}

// The next number above every one of several fields (a journal's numbers
// and the links to them), each highest value read alone.
TEST_F(DbTest, NextNumberAboveEveryField) {
    db::TableDef def;
    def.name = QStringLiteral("TbNum");
    def.fields = {{QStringLiteral("num"), db::FieldType::Integer, 0, true},
                  {QStringLiteral("vin"), db::FieldType::Integer, 0, false}};
    def.indexes = {testsupport::primaryIndex({QStringLiteral("num")}),
                   testsupport::secondaryIndex(QStringLiteral("IdxVin"), {QStringLiteral("vin")})};
    db::Database::instance().createTable(folder(), def);
    // Each call opens its own unit, which ends without commit. Nothing is written, and the number
    // depends only on the rows inserted through the query.
    const auto next = [&] {
        db::WriteUnit unit(folder());
        return unit.nextNumber(QStringLiteral("tbnum"), QStringList{QStringLiteral("NUM"), QStringLiteral("vin")});
    };
    EXPECT_EQ(next(), 1); // empty
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("INSERT INTO TbNum (num, vin) VALUES (:n, :v)"));
    for (const auto& [n, v] : QList<std::pair<int, QVariant>>{{3, QVariant()}, {4, 9}, {5, 3}}) {
        q.setParam("n", n);
        q.setParam("v", v);
        q.exec();
    }
    EXPECT_EQ(next(), 10); // a link above every number
    q.setParam("n", 12);
    q.setParam("v", QVariant());
    q.exec();
    EXPECT_EQ(next(), 13);
    db::WriteUnit unit(folder());
    try {
        // The error for an unknown field names that field.
        unit.nextNumber(QStringLiteral("TbNum"), QStringList{QStringLiteral("num"), QStringLiteral("nada")});
        ADD_FAILURE() << "a missing field numbered";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("nada")) << e.message().toStdString();
    }
}

} // namespace
