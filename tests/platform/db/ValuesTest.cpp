// How values are kept, whichever way they are written (cursor or SQL), and
// the text comparisons of cursors and queries.
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <sqlite3.h>

#include <random>

using namespace dbtest;

namespace {

// Shorthand for the db::Database returned by instance(); the tests below use it for createTable,
// restructure, integrityCheck, inTransaction, schemaOf and the raw sqlite3 handle on which they
// prepare their own statements.
db::Database& session() {
    return db::Database::instance();
}

// A table with one field of each kind whose storage rules differ.
db::TableDef valuesDef() {
    // txt is five wide so that the cases can show the cut, and memo has no width so that it shows
    // a long text kept whole.
    db::TableDef def;
    def.name = QStringLiteral("TbVal");
    def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, false},
                  {QStringLiteral("txt"), db::FieldType::Text, 5, false},
                  {QStringLiteral("memo"), db::FieldType::Memo, 0, false},
                  {QStringLiteral("dat"), db::FieldType::Date, 0, false},
                  {QStringLiteral("dth"), db::FieldType::DateTime, 0, false},
                  {QStringLiteral("hor"), db::FieldType::Time, 0, false}};
    // The primary index on cod lets stored() find each case's row by its number, and it is what
    // makes the repeated INSERT in FailedStatementCarriesItsNameAndTextAndChangesNothing fail.
    def.indexes = {testsupport::primaryIndex({QStringLiteral("cod")})};
    return def;
}

// The value as stored in the file ("<null>" for NULL), read past the cursors.
QString stored(const QString& folder, const QString& column, int cod,
              const QString& table = QStringLiteral("TbVal")) {
    // Reads through a Query rather than a db::Table cursor, so the result is the file's content as
    // a statement sees it. The column and table are put into the text with arg because names
    // cannot be bound; only cod is a parameter.
    db::Query q;
    q.setDatabaseName(folder);
    q.setSql(QStringLiteral("SELECT %1 v, %1 IS NULL n FROM %2 WHERE cod = :c").arg(column, table));
    q.setParam(QStringLiteral("c"), cod);
    q.open();
    // "<no row>" keeps a missing row apart from a NULL column; the half-way failure test relies on
    // this to show that no row with cod 2 was left.
    if (q.isEmpty())
        return QStringLiteral("<no row>");
    // NULL is decided by the separate IS NULL column, not by how v reads as a string, so "<null>"
    // is never confused with a text.
    return q.field(QStringLiteral("n")).asInteger() ? QStringLiteral("<null>")
                                                    : q.field(QStringLiteral("v")).asString();
}

// given is a QVariant so one table can feed setValue, the typed setters (chosen by its typeId) and
// statement parameters alike.
struct ValueCase {
    const char* field;
    QVariant given;
    const char* expected; // as stored
};

// Each case becomes its own row, numbered by its place among the cases a test keeps. Text given to
// a date field is day first for the cursor: "05/01/2024" stores 2024-01-05, whereas SQL literals
// in DateLiteralsAreDatesOnlyAgainstDates are month first. The emoji would be the fifth character,
// and it is dropped whole rather than split.
const ValueCase valueCases[] = {
    {"txt", QStringLiteral("abcdefgh"), "abcde"}, // cut to the width
    {"txt", QStringLiteral("abcd\U0001F600"), "abcd"}, // never inside a character
    {"txt", QStringLiteral(""), "<null>"},        // blank is NULL
    {"txt", QStringLiteral("   "), "<null>"},
    {"txt", QStringLiteral("ab"), "ab"},
    {"memo", QStringLiteral(" \t "), "<null>"},
    {"memo", QStringLiteral("a long history text"), "a long history text"},
    {"dat", QDate(2024, 2, 29), "2024-02-29"}, // dates as ISO text
    {"dat", QStringLiteral("05/01/2024"), "2024-01-05"},
    {"dat", QDate(), "<null>"},
    {"dth", QDateTime(QDate(2024, 1, 5), QTime(10, 30, 15)), "2024-01-05T10:30:15"},
    {"dth", QStringLiteral("05/01/2024 10:30"), "2024-01-05T10:30:00"},
    {"dth", QStringLiteral("2024-01-05 10:30:15"), "2024-01-05T10:30:15"},
    {"dth", QStringLiteral("05/01/2024"), "2024-01-05T00:00:00"},
    {"dth", QDateTime(), "<null>"},
    {"hor", QStringLiteral("9:05"), "09:05:00"},
    {"hor", QTime(23, 59, 58), "23:59:58"},
};

// Every case appends a fresh row, sets cod and one field, posts, and then checks the file through
// stored() rather than through the cursor.
TEST_F(DbTest, CursorStoresValuesByTheStorageRules) {
    session().createTable(folder(), valuesDef());
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbVal"));
    t.open();
    int cod = 0;
    for (const ValueCase& c : valueCases) {
        ++cod;
        t.append();
        t.field(QStringLiteral("cod")).setInteger(cod);
        t.field(QString::fromLatin1(c.field)).setValue(c.given);
        t.post();
        EXPECT_EQ(stored(folder(), QString::fromLatin1(c.field), cod), QString::fromUtf8(c.expected))
            << c.field << " " << c.given.toString().toStdString();
    }
    // The bad texts throw at the setter itself, while the row is still being inserted, before any
    // post.
    t.append();
    EXPECT_THROW(t.field(QStringLiteral("dth")).setString(QStringLiteral("amanhã")), db::Error);
    EXPECT_THROW(t.field(QStringLiteral("hor")).setString(QStringLiteral("25:00")), db::Error);
    // cancel drops the appended row, so neither bad value reaches the file.
    t.cancel();
}

// The typed setters (a text into a text field, a date into a date field, an
// integer into an integer field) store what setValue stores.
TEST_F(DbTest, TypedSettersStoreWhatSetValueStores) {
    session().createTable(folder(), valuesDef());
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbVal"));
    t.open();
    int cod = 0;
    for (const ValueCase& c : valueCases) {
        // Only the cases given as QString or QDate have a typed setter here; the QDateTime and
        // QTime cases are skipped, so the cod numbers differ from the previous test.
        const bool texto = c.given.typeId() == QMetaType::QString;
        if (!texto && c.given.typeId() != QMetaType::QDate)
            continue;
        ++cod;
        t.append();
        t.field(QLatin1String("cod")).setInteger(cod);
        // f is taken once and then written; the check that follows shows that its setter writes
        // into t's appended row.
        db::Field f = t.field(QLatin1String(c.field));
        if (texto)
            f.setString(c.given.toString());
        else
            f.setDate(c.given.toDate());
        t.post();
        EXPECT_EQ(stored(folder(), QString::fromLatin1(c.field), cod), QString::fromUtf8(c.expected))
            << c.field << " " << c.given.toString().toStdString();
    }
    t.append();
    t.field(QLatin1String("cod")).setInteger(-5);
    // 1234567 becomes the text "1234567", which the width of five cuts to "12345"; a date set into
    // a date-time field is stored at midnight.
    t.field(QLatin1String("txt")).setInteger(1234567); // an integer into a text: its digits, cut
    t.field(QLatin1String("dth")).setDate(QDate(2024, 1, 5));
    t.post();
    EXPECT_EQ(stored(folder(), "txt", -5), "12345");
    EXPECT_EQ(stored(folder(), "dth", -5), "2024-01-05T00:00:00");
    // After post the cursor is in neither edit nor insert, so each setter throws, whatever the
    // field's kind.
    EXPECT_THROW(t.field(QLatin1String("cod")).setInteger(1), db::Error); // not in edit or insert
    EXPECT_THROW(t.field(QLatin1String("txt")).setString(QStringLiteral("a")), db::Error);
    EXPECT_THROW(t.field(QLatin1String("dat")).setDate(QDate(2024, 1, 1)), db::Error);
}

// An amount read back is the same Money whichever way it is found (straight
// from its four decimals, or through its text).
TEST_F(DbTest, AmountsReadBackAsTheMoneyOfTheirText) {
    // The values sit on or beside the fourth decimal (0.00005, 1234.56785, 2.675) or are far
    // outside ordinary amounts (1e300, -1e-300, -0.0). The test only requires that both reading
    // paths agree with Money::fromDouble, whatever that gives.
    QList<double> valores{0.1, 0.1 + 0.2, 10.5, -1234.5678, 1234.56785, -0.00005, 0.00005, 0.00015, 1e-9,
                          99999999999.9999, 100000000000.5, 123456789012.3456, 1.23456e15, 4.35, 2.675,
                          -0.0, 1e300, -1e-300};
    // A fixed seed makes the 6000 random values the same on every run.
    std::mt19937_64 rng(33);
    for (int i = 0; i < 2000; ++i) {
        // unidades lies in [-10^15, 10^15), so unidades / 10000 is an amount of up to about 10^11
        // with four decimals. For example, 12345 gives 1.2345, 1.23453 (off the four-decimal grid)
        // and 4115 (12345 / 3.0).
        const qint64 unidades = qint64(rng() % 2000000000000000ull) - 1000000000000000ll;
        valores << double(unidades) / 10000.0 << double(unidades) / 10000.0 + 0.00003 << double(unidades) / 3.0;
    }
    db::Query q, passagem;
    q.setDatabaseName(folder());
    // Multiplying by 1.0 makes the selected column a real computed by SQLite from the bound
    // double.
    q.setSql(QStringLiteral("SELECT :V * 1.0 V"));
    // A pass over the running statement reads the same Money.
    passagem.setDatabaseName(folder());
    // The unidirectional query is read with row().money(0), straight from the running statement;
    // it is closed after each value before its parameter is set again.
    passagem.setUnidirectional(true);
    passagem.setSql(QStringLiteral("SELECT :V * 1.0 V"));
    for (const double v : valores) {
        q.setParam(QStringLiteral("V"), v);
        q.open();
        // Comparing units(), an integer count, makes the match exact with no tolerance, and the
        // message prints v with 17 digits so a failing double can be fed back exactly.
        EXPECT_EQ(q.field(0).asMoney().units(), Money::fromDouble(v).units()) << QString::number(v, 'g', 17).toStdString();
        passagem.setParam(QStringLiteral("V"), v);
        passagem.open();
        EXPECT_EQ(passagem.row().money(0).units(), Money::fromDouble(v).units())
            << QString::number(v, 'g', 17).toStdString();
        passagem.close();
    }
}

// Each kept case gets its own INSERT naming only cod and that case's field, so the other columns
// of the row stay NULL; exec returns the number of rows inserted.
TEST_F(DbTest, StatementsStoreValuesByTheStorageRules) {
    session().createTable(folder(), valuesDef());
    db::Query q;
    q.setName(QStringLiteral("QInserir"));
    q.setDatabaseName(folder());
    int cod = 0;
    for (const ValueCase& c : valueCases) {
        if (c.given.typeId() == QMetaType::QString && QByteArray(c.field) != "txt" &&
            QByteArray(c.field) != "memo")
            continue; // texts of dates are the cursors' conversions; statements get typed values
        ++cod;
        q.setSql(QStringLiteral("INSERT INTO TbVal (cod, %1) VALUES (:cod, :v)").arg(QLatin1String(c.field)));
        q.setParam(QStringLiteral("cod"), cod);
        q.setParam(QStringLiteral("v"), c.given);
        EXPECT_EQ(q.exec(), 1);
        EXPECT_EQ(stored(folder(), QString::fromLatin1(c.field), cod), QString::fromUtf8(c.expected))
            << c.field << " " << c.given.toString().toStdString();
    }
    // Literals, expressions and updates follow the same rules.
    q.setSql(QStringLiteral("INSERT INTO TbVal (cod, txt, memo) VALUES (100, 'wider than five', '   ')"));
    EXPECT_EQ(q.exec(), 1);
    // The literal 'wider than five' is fitted like a bound value: its first five characters
    // remain.
    EXPECT_EQ(stored(folder(), "txt", 100), "wider");
    EXPECT_EQ(stored(folder(), "memo", 100), "<null>");
    q.setSql(QStringLiteral("UPDATE TbVal SET txt = :t || 'xyz', memo = memo WHERE cod <= 2"));
    q.setParam(QStringLiteral("t"), QStringLiteral("1234"));
    // :t || 'xyz' gives "1234xyz" for rows 1 and 2, which the width cuts to "1234x". memo = memo
    // rewrites the memo unchanged.
    EXPECT_EQ(q.exec(), 2); // the rows the statement changed, not the fitting after it
    EXPECT_EQ(stored(folder(), "txt", 1), "1234x");
    EXPECT_EQ(stored(folder(), "txt", 2), "1234x");
    q.setSql(QStringLiteral("UPDATE TbVal SET txt = :t WHERE cod = 1"));
    // A single space is blank, so the field becomes NULL just as a blank given to the cursor does.
    q.setParam(QStringLiteral("t"), QStringLiteral(" "));
    q.exec();
    EXPECT_EQ(stored(folder(), "txt", 1), "<null>");
}

// A NUL inside a text is part of it: the fitting after a statement neither
// cuts the text there nor misses a text too wide behind it.
TEST_F(DbTest, StatementsFitTextsWithANulInsideThem) {
    session().createTable(folder(), valuesDef());
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("INSERT INTO TbVal (cod, txt, memo) VALUES (:cod, :txt, :memo)"));
    // A QString holding one zero character; built as a QString, it stays part of each text instead
    // of ending it.
    const QString nul(QChar(0));
    const struct {
        QString txt, memo;
        QString expectedTxt, expectedMemo;
    } cases[] = {
        {"ab" + nul + "cdefg", "m", "ab" + nul + "cd", "m"},                     // too wide behind the NUL
        {"ab" + nul + "c", "  ", "ab" + nul + "c", "<null>"},                    // blank memo
        {"x", "1" + nul + "2" + nul, "x", "1" + nul + "2" + nul},                // memo kept whole
        {nul + "abcdef", "   ", nul + "abcd", "<null>"},                         // NUL first
    };
    int cod = 0;
    // The same INSERT runs once per case with new parameters. For example, "ab", NUL, "cdefg" is
    // seven characters, and the width of five keeps "ab", NUL, "cd".
    for (const auto& c : cases) {
        ++cod;
        q.setParam(QStringLiteral("cod"), cod);
        q.setParam(QStringLiteral("txt"), c.txt);
        q.setParam(QStringLiteral("memo"), c.memo);
        q.exec();
        EXPECT_EQ(stored(folder(), "txt", cod), c.expectedTxt) << cod;
        EXPECT_EQ(stored(folder(), "memo", cod), c.expectedMemo) << cod;
    }
    // A blank written by the statement itself has the whole row fitted.
    q.setSql(QStringLiteral("UPDATE TbVal SET memo = ' ' WHERE cod = 2"));
    q.exec();
    EXPECT_EQ(stored(folder(), "txt", 2), "ab" + nul + "c");
    EXPECT_EQ(stored(folder(), "memo", 2), "<null>");
}

// UPPER and LOWER of the statements change accented letters too, with the
// capitals of the case-insensitive order.
TEST_F(DbTest, UpperAndLowerChangeAccentedLetters) {
    // ß has no single capital, and the expected lists show it kept as it is in both directions.
    makeClients({{1, "ação", 0, ""}, {2, "Érica", 0, ""}, {3, "straße", 0, ""}, {4, "Ana", 0, ""}});
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT UPPER(nome) U, LOWER(nome) L FROM TbCli ORDER BY cod"));
    q.open();
    QStringList upper, lower;
    for (; !q.eof(); q.next()) {
        upper.append(q.field(QStringLiteral("U")).asString());
        lower.append(q.field(QStringLiteral("L")).asString());
    }
    EXPECT_EQ(upper, QStringList({"AÇÃO", "ÉRICA", "STRAßE", "ANA"}));
    EXPECT_EQ(lower, QStringList({"ação", "érica", "straße", "ana"}));
    // Rows 1 and 2 match, one through LIKE with an accented pattern and one through equality, both
    // on UPPER; rows 3 and 4 do not.
    q.setSql(QStringLiteral("SELECT cod FROM TbCli WHERE UPPER(nome) LIKE 'AÇÃO%' OR UPPER(nome) = 'ÉRICA' "
                            "ORDER BY cod"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // Every capital the functions give is the same key for the collation.
    sqlite3_stmt* st = nullptr;
    // ?1 is used six times, so one bind per name serves all three checks: the capital and the
    // small form must each equal the name under contab_ci, and capitalizing the small form must
    // give exactly the capital.
    ASSERT_EQ(sqlite3_prepare_v2(session().handle(),
                                 "SELECT contab_upper(?1) = ?1 COLLATE contab_ci AND contab_lower(?1) = ?1 "
                                 "COLLATE contab_ci AND contab_upper(?1) = contab_upper(contab_lower(?1))",
                                 -1, &st, nullptr),
              SQLITE_OK);
    for (const char* name : {"ação", "ÉRICA", "straße", "ǅ", "ɛ", "Ø", "e\u0301", "\xff\xfe"}) {
        // SQLITE_TRANSIENT has SQLite copy the text, and -1 has it read up to the terminating
        // zero; reset lets the same statement be bound again for the next name.
        sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1) << name;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// 'MM/DD/YYYY' reads as a date where it meets a date column or a parameter;
// a text column compares with the text as written.
TEST_F(DbTest, DateLiteralsAreDatesOnlyAgainstDates) {
    // TbHis has a text column, a date and a date-time, so the same literal can be matched against
    // each kind.
    db::TableDef def;
    def.name = QStringLiteral("TbHis");
    def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, true},
                  {QStringLiteral("his"), db::FieldType::Text, 20, false},
                  {QStringLiteral("dat"), db::FieldType::Date, 0, false},
                  {QStringLiteral("mom"), db::FieldType::DateTime, 0, false}};
    def.indexes = {testsupport::primaryIndex({QStringLiteral("cod")})};
    session().createTable(folder(), def);
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("INSERT INTO TbHis VALUES (1, '12/31/2024', '12/31/2024', '12/31/2024')"));
    q.exec();
    // The columns are named out of order, so the conversion follows the column a value meets, not
    // its position; mom of row 2 stays NULL.
    q.setSql(QStringLiteral("INSERT INTO TbHis (his, cod, dat) VALUES ('01/02/2024', 2, '01/02/2024')"));
    q.exec();
    EXPECT_EQ(stored(folder(), "his", 1, "TbHis"), "12/31/2024");
    EXPECT_EQ(stored(folder(), "dat", 1, "TbHis"), "2024-12-31");
    EXPECT_EQ(stored(folder(), "mom", 1, "TbHis"), "2024-12-31T00:00:00");
    EXPECT_EQ(stored(folder(), "his", 2, "TbHis"), "01/02/2024");
    EXPECT_EQ(stored(folder(), "dat", 2, "TbHis"), "2024-01-02");
    const struct {
        const char* where;
        int rows;
    } cases[] = {
        {"his = '12/31/2024'", 1},
        {"'12/31/2024' = his", 1},
        {"T.his IN ('12/31/2024', '01/02/2024')", 2},
        {"dat = '12/31/2024'", 1},
        {"'12/31/2024' <= T.dat", 1},
        {"dat BETWEEN '01/01/2024' AND '12/31/2024'", 2},
        {"dat NOT BETWEEN '01/01/2024' AND '06/30/2024'", 1},
        {"T.dat IN ('12/31/2024', '01/02/2024')", 2},
        {"mom >= '12/31/2024'", 1},
        {"CAST(mom AS DATE) = '12/31/2024'", 1},
        {":d = '12/31/2024'", 2},
        {"his BETWEEN '01/01/2024' AND '12/31/2024'", 2}, // as texts: "01/02..." and "12/31..."
    };
    // Worked cases: NOT BETWEEN '01/01/2024' AND '06/30/2024' leaves only row 1 (December 31),
    // since row 2 (January 2) is inside the range. mom >= '12/31/2024' counts row 1 at midnight of
    // that day, and not row 2, whose mom is NULL.
    for (const auto& c : cases) {
        q.setSql(QStringLiteral("SELECT cod FROM TbHis T WHERE %1").arg(QLatin1String(c.where)));
        // d is bound on every pass, though only one condition uses it; that condition names no
        // column, so it holds for both rows and gives 2.
        q.setParam(QStringLiteral("d"), QDate(2024, 12, 31));
        q.open();
        EXPECT_EQ(q.recordCount(), c.rows) << c.where;
    }
    // In SET, as in WHERE, the same literal stays text in his and becomes a date in dat.
    q.setSql(QStringLiteral("UPDATE TbHis SET his = '03/15/2024', dat = '03/15/2024' WHERE cod = 2"));
    q.exec();
    EXPECT_EQ(stored(folder(), "his", 2, "TbHis"), "03/15/2024");
    EXPECT_EQ(stored(folder(), "dat", 2, "TbHis"), "2024-03-15");
}

TEST_F(DbTest, FailedStatementCarriesItsNameAndTextAndChangesNothing) {
    session().createTable(folder(), valuesDef());
    db::Query q;
    q.setName(QStringLiteral("QInserir"));
    q.setDatabaseName(folder());
    q.setSql(
        QStringList{QStringLiteral("INSERT INTO TbVal (cod, txt)"), QStringLiteral("VALUES (:cod, :txt)")});
    // The parameters are named in capitals while the statement writes :cod and :txt; the insert of
    // one row shows they are still matched.
    q.setParam(QStringLiteral("COD"), 1);
    q.setParam(QStringLiteral("TXT"), QStringLiteral("um"));
    ASSERT_EQ(q.exec(), 1);
    // The same key again: the failure happens while the statement runs.
    try {
        q.exec();
        FAIL() << "duplicate key accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.queryName(), "QInserir");
        EXPECT_EQ(e.sqlText(), "INSERT INTO TbVal (cod, txt)\nVALUES (:cod, :txt)");
        EXPECT_TRUE(e.message().startsWith("QInserir: ")) << e.message().toStdString();
    }
    // A statement that fails half-way leaves none of its rows.
    q.setSql(QStringLiteral(
        "INSERT INTO TbVal (cod, txt) SELECT cod + 1, 'x' FROM TbVal UNION ALL SELECT 1, 'y'"));
    EXPECT_THROW(q.exec(), db::Error);
    EXPECT_EQ(stored(folder(), "txt", 2), "<no row>");
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(DbTest, LikeTellsCapitalsFromSmallLetters) {
    makeClients(
        {{1, "Ana", 0, ""}, {2, "ANA", 0, ""}, {3, "ana", 0, ""}, {4, "Çaba", 0, ""}, {5, "çaba", 0, ""}});
    struct Case {
        const char* pattern;
        QList<int> expected;
    };
    // "%a" ends in a small a, so ANA (2), ending in a capital, is the only name it misses.
    const Case cases[] = {{"An%", {1}}, {"AN%", {2}}, {"an%", {3}},
                          {"Ç%", {4}},  {"ç%", {5}},  {"%a", {1, 3, 4, 5}}};
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT cod FROM TbCli WHERE nome LIKE :p ORDER BY cod"));
    for (const Case& c : cases) {
        q.setParam(QStringLiteral("p"), QString::fromUtf8(c.pattern));
        q.open();
        QList<int> got;
        for (; !q.eof(); q.next())
            got.append(int(q.field(QStringLiteral("cod")).asInteger()));
        EXPECT_EQ(got, c.expected) << c.pattern;
    }
}

TEST_F(DbTest, CaseInsensitiveIndexFoldsEveryAlphabet) {
    makeClients({{1, "Zeca", 0, ""},
                 {2, "ÉRICA", 0, ""},
                 {3, "Bruno", 0, ""},
                 {4, "érica", 0, ""},
                 {5, "Ábaco", 0, ""},
                 {6, "erica", 0, ""},
                 {7, "abel", 0, ""},
                 {8, "ÇÃO", 0, ""},
                 {9, "cao", 0, ""}});
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    t.setIndexName(QStringLiteral("IdxNome"));
    // The order on IdxNome: Ábaco before abel because the accent is set aside first, cao before
    // ÇÃO, and erica before the equal keys ÉRICA and érica, which keep their insertion order 2, 4.
    t.first();
    // Accents set aside first, then the capitals; equal keys in insertion order.
    EXPECT_EQ(codes(t), QList<int>({5, 7, 3, 9, 8, 6, 2, 4, 1}));
    t.last();
    QList<int> back;
    // Walking back from last with prior and prepending must rebuild the same order, so the index
    // is consistent in both directions.
    for (; !t.bof(); t.prior())
        back.prepend(int(t.field(QStringLiteral("cod")).asInteger()));
    EXPECT_EQ(back, QList<int>({5, 7, 3, 9, 8, 6, 2, 4, 1}));

    // ÉRICA and érica are one key, and findKey lands on the first of them, cod 2; erica stays a
    // different key because of the accent.
    ASSERT_TRUE(t.findKey({QStringLiteral("érica")}));
    EXPECT_EQ(t.field(QStringLiteral("cod")).asInteger(), 2);
    // Nothing starts with D, so the nearest key at or after it is erica, cod 6.
    t.findNearest({QStringLiteral("D")});
    EXPECT_EQ(t.field(QStringLiteral("cod")).asInteger(), 6);
    // The bounds are the two spellings of one key, so the range holds rows 2 and 4 but not erica.
    t.setRange({QStringLiteral("ÉRICA")}, {QStringLiteral("érica")});
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(codes(t), QList<int>({2, 4}));
    t.cancelRange();

    // Locate without regard to case, exact and partial, on any alphabet.
    t.setIndexName(QString());
    EXPECT_TRUE(t.locate(QStringLiteral("nome"), {QStringLiteral("érica")}, db::LocateCaseInsensitive));
    EXPECT_EQ(t.field(QStringLiteral("cod")).asInteger(), 2);
    EXPECT_TRUE(t.locate(QStringLiteral("nome"), {QStringLiteral("çã")},
                         db::LocateCaseInsensitive | db::LocatePartialKey));
    EXPECT_EQ(t.field(QStringLiteral("cod")).asInteger(), 8);
    // Without LocateCaseInsensitive only the exact spelling matches, which is row 4.
    EXPECT_TRUE(t.locate(QStringLiteral("nome"), {QStringLiteral("érica")}, db::LocateDefault));
    EXPECT_EQ(t.field(QStringLiteral("cod")).asInteger(), 4);
    t.close();

    // A unique case-insensitive index refuses names that differ only by case.
    db::TableDef def = clientDef();
    def.indexes[1].unique = true;
    // ÉRICA and érica collide under the unique index, so restructure throws, and integrityCheck
    // shows the file was left consistent.
    EXPECT_THROW(session().restructure(folder(), def), db::Error);
    EXPECT_EQ(session().integrityCheck(folder()), "ok");
}

// The collation must be a consistent order whatever the mix of ASCII,
// accented, decomposed and other letters, or an index built on it breaks.
TEST_F(DbTest, CaseInsensitiveOrderIsConsistent) {
    // The symbols mix plain, accented, decomposed (e with a combining accent) and non-Latin
    // letters, as well as space, digit and underscore, so random names put every pairing in front
    // of the collation.
    const QStringList alphabet = {"a", "A", "e", "E", "é", "É", "e\u0301", "ç", "Ç", "c",
                                  "_", "z", "Z", "ß", "ø", "Ø", " ",       "1", "ɛ", "Ɛ"};
    std::mt19937 rng(7);
    QList<std::tuple<int, QString, double, QString>> rows;
    QStringList names;
    for (int i = 1; i <= 1500; ++i) {
        QString name;
        const int length = 1 + int(rng() % 4);
        for (int k = 0; k < length; ++k)
            name += alphabet[int(rng() % alphabet.size())];
        names.append(name.left(10));
        rows.append({i, name, 0.0, QString()});
    }
    {
        db::WriteUnit unit(folder()); // one commit for all the rows
        makeClients(rows);
        unit.commit();
    }
    sqlite3_stmt* st = nullptr;
    // The expression yields 1, 0 or -1, the sign of ?1 against ?2 under contab_ci.
    ASSERT_EQ(sqlite3_prepare_v2(session().handle(),
                                 "SELECT (?1 > ?2 COLLATE contab_ci) - (?1 < ?2 COLLATE contab_ci)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    const auto compare = [&](const QString& a, const QString& b) {
        const QByteArray x = a.toUtf8(), y = b.toUtf8();
        sqlite3_bind_text(st, 1, x.constData(), int(x.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, y.constData(), int(y.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        const int r = sqlite3_column_int(st, 0);
        sqlite3_reset(st);
        return r;
    };
    for (int k = 0; k < 3000; ++k) {
        const QString& a = names[int(rng() % names.size())];
        const QString& b = names[int(rng() % names.size())];
        // Swapping the two names must flip the sign; any pair where it does not would leave an
        // index on IdxNome unable to keep an order.
        EXPECT_EQ(compare(a, b), -compare(b, a)) << a.toStdString() << " | " << b.toStdString();
    }
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    t.setIndexName(QStringLiteral("IdxNome"));
    QString previous;
    int count = 0;
    for (t.first(); !t.eof(); t.next(), ++count) {
        const QString name = t.field(QStringLiteral("nome")).asString();
        if (count > 0) {
            // Each name reached through IdxNome must be no greater than the next, and count must
            // reach 1500, so the walk saw every row.
            EXPECT_LE(compare(previous, name), 0) << previous.toStdString() << " | " << name.toStdString();
        }
        previous = name;
    }
    EXPECT_EQ(count, 1500);
    sqlite3_finalize(st);
    EXPECT_EQ(session().integrityCheck(folder()), "ok");
}

TEST_F(DbTest, NarrowedTextColumnKeepsEveryRow) {
    makeClients({{1, "Bruno Lima", 1, ""}, {2, "  X", 2, ""}, {3, "", 3, ""}, {4, "Ana", 4, ""}});
    db::TableDef def = clientDef();
    // nome shrinks to two characters. "Bruno Lima" becomes "Br", "  X" becomes two spaces and so
    // NULL, "" is NULL, and "Ana" becomes "An"; all four rows remain.
    def.fields[1].size = 2;
    session().restructure(folder(), def);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    EXPECT_EQ(t.recordCount(), 4);
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names.append(t.field(QStringLiteral("nome")).isNull() ? QStringLiteral("<null>")
                                                              : t.field(QStringLiteral("nome")).asString());
    EXPECT_EQ(names, QStringList({"Br", "<null>", "<null>", "An"})); // "  X" cut to blank
    EXPECT_EQ(t.definition().fields[1].size, 2);
}

TEST_F(DbTest, EveryFolderRunsWithRollbackJournalAndFullSync) {
    testsupport::TempFolder second;
    for (const QString& f : {folder(), second.path()}) {
        const QString schema = session().schemaOf(f);
        for (const char* pragma : {"journal_mode", "synchronous"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(session().handle(),
                               QStringLiteral("PRAGMA %1.%2").arg(schema, pragma).toUtf8().constData(), -1,
                               &st, nullptr);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            // "delete" is the rollback-journal mode, and 2 is synchronous FULL.
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                      QString(pragma) == "journal_mode" ? "delete" : "2")
                << pragma << " of " << f.toStdString();
            sqlite3_finalize(st);
        }
    }
    // The second folder is closed in the session before its TempFolder leaves scope at the end of
    // the test.
    session().closeFolder(second.path());
}

} // namespace
