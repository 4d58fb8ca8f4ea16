/*
 * Tests a translator that rewrites SQL written for a desktop engine's dialect into SQLite SQL,
 * along with the exact SUM and TOTAL aggregates that a connection registers. Each translation goes
 * through two callbacks: a resolver turns a folder and table name into a schema-qualified
 * reference, and a column lister gives the field types that decide where date literals are
 * converted. Text-only cases compare the translated string exactly, and failing texts must raise
 * db::Error carrying the query text. Fixture cases open a fresh in-memory database, register the
 * aggregates, fill a small table, then run translated queries and compare the rows they return. A
 * seeded random run checks that every text is either refused or binds exactly the parameters the
 * translation lists.
 */
#include "platform/db/SqlDialect.h"
#include "platform/db/Error.h"
#include "platform/db/ExactSum.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include <random>
#include <vector>

namespace {

// Tables of the query's own folder live in "main"; the folder written as
// C:\DADOS\TABELAS\001 is attached as "f1". Any other folder is missing.
QString resolveTable(const QString& folder, const QString& table) {
    // Upper-casing makes the refusal case-insensitive, so "Missing" throws too; the message keeps
    // the name as it was written, which MissingTableFailsWithTheTextAsWritten relies on.
    const QString known = table.toUpper();
    if (known == u"MISSING")
        throw db::Error(QStringLiteral("Tabela não encontrada: ") + table);
    // An empty folder means the name had no path. The expected outputs show the name arrives
    // without its .db extension and in its own case, e.g. "TbLct.db" gives "main"."TbLct".
    if (folder.isEmpty())
        return QStringLiteral("\"main\".\"%1\"").arg(table);
    // The path is split before this call, so "C:\DADOS\TABELAS\001\TBLCT.DB" arrives as this
    // folder plus TBLCT and gives "f1"."TBLCT". The case-insensitive comparison accepts any
    // spelling of the folder.
    if (folder.compare(QLatin1String("C:\\DADOS\\TABELAS\\001"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"f1\".\"%1\"").arg(table);
    // Any other non-empty folder refuses the whole text.
    throw db::Error(QStringLiteral("Pasta não encontrada: ") + folder);
}

// The columns of the tables the cases use, as a folder's dictionary gives them.
QList<db::FieldDef> describedColumns(const QString& reference) {
    using db::FieldType;
    // Only d is a date in T, so a literal beside d becomes ISO while the same literal beside a, b
    // or c stays as written.
    if (reference == u"\"main\".\"T\"")
        return {{"a", FieldType::Text}, {"b", FieldType::Text}, {"c", FieldType::Text}, {"d", FieldType::Date}};
    // DAT_LCT is the second field, which is why a positional INSERT into TbLct converts only its
    // second value.
    if (reference.compare(QLatin1String("\"main\".\"TbLct\""), Qt::CaseInsensitive) == 0)
        return {{"NUM_LCT", FieldType::Integer}, {"DAT_LCT", FieldType::Date}, {"HIS_LCT", FieldType::Text}};
    // Every other table has no known fields, so none of its columns counts as a date.
    return {};
}

// Binds the stub callbacks; cases that need another column list call db::translateSql directly.
db::TranslatedSql translate(const QString& sql) {
    return db::translateSql(sql, resolveTable, describedColumns);
}

// what labels the failure through SCOPED_TRACE, source is the dialect text, and expected is the
// exact SQLite text.
struct TranslationCase {
    const char* what;
    const char* source;
    const char* expected;
};

TEST(SqlDialect, TranslatesEachConstruct) {
    // Comparing the whole string also fixes keyword upper-casing (Select becomes SELECT), single
    // spacing, and removal of comments and the final semicolon. A blank compared with = or <> is
    // widened to cover NULL, a blank assigned or inserted is stored as NULL, "TRUE" becomes 1, key
    // is quoted, and ORDER BY Tab_Str takes the Cabec qualifier that the select list uses.
    const TranslationCase cases[] = {
        {"quoted file path with alias",
         R"(SELECT MAX(LCT.NUM_LCT) ULTIMO FROM "C:\DADOS\TABELAS\001\TBLCT.DB" LCT)",
         R"(SELECT MAX(LCT.NUM_LCT) ULTIMO FROM "f1"."TBLCT" LCT)"},
        {"quoted file name without folder", R"(Select * From "TbLctDF.db")",
         R"(SELECT * FROM "main"."TbLctDF")"},
        {"bare name with extension", "Select num_lct from TbLct.db", R"(SELECT num_lct FROM "main"."TbLct")"},
        {"bare name and alias with AS", "select t.a from tbpla AS t",
         R"(SELECT t.a FROM "main"."tbpla" AS t)"},
        {"double-quoted text outside a table position is a string",
         R"(SELECT * FROM TbStr WHERE Apl_Str = "GENERICO")",
         R"(SELECT * FROM "main"."TbStr" WHERE Apl_Str = 'GENERICO')"},
        {"quote inside a string", R"(SELECT * FROM T WHERE a = "it's")",
         R"(SELECT * FROM "main"."T" WHERE a = 'it''s')"},
        {"MM/DD/YYYY literal becomes ISO", "SELECT * FROM T WHERE d BETWEEN '03/01/2024' AND \"03/31/2024\"",
         R"(SELECT * FROM "main"."T" WHERE d BETWEEN '2024-03-01' AND '2024-03-31')"},
        {"text that only looks like a date stays", "SELECT * FROM T WHERE d = '13/01/2024' OR l = '001/2024'",
         R"(SELECT * FROM "main"."T" WHERE d = '13/01/2024' OR l = '001/2024')"},
        {"blank equality covers NULL", R"(SELECT * FROM T WHERE cfd_lct = "")",
         R"(SELECT * FROM "main"."T" WHERE (cfd_lct IS NULL OR cfd_lct = ''))"},
        {"blank inequality excludes NULL", "SELECT * FROM T WHERE LCT.cfd_lct <> '' AND x = 1",
         R"(SELECT * FROM "main"."T" WHERE (LCT.cfd_lct IS NOT NULL AND LCT.cfd_lct <> '') AND x = 1)"},
        {"blank comparison of a function result", "SELECT * FROM T WHERE TRIM(a) = ''",
         R"(SELECT * FROM "main"."T" WHERE (trim(a) IS NULL OR trim(a) = ''))"},
        {"SUBSTRING FROM FOR", "SELECT SUBSTRING(cde_pla FROM 1 FOR 3) FROM T",
         R"(SELECT substr(cde_pla, 1, 3) FROM "main"."T")"},
        {"SUBSTRING FROM only", "SELECT SUBSTRING(cde_pla FROM 2) FROM T",
         R"(SELECT substr(cde_pla, 2) FROM "main"."T")"},
        {"CAST to CHAR cuts to the width", R"(SELECT CAST("P" AS CHAR(1)) AS Tipo FROM T)",
         R"(SELECT substr(CAST('P' AS TEXT), 1, 1) AS Tipo FROM "main"."T")"},
        {"CAST to INTEGER of a SUBSTRING",
         "SELECT Max(Cast(Substring(num_lot from 1 for 3) as Integer)) FROM T",
         R"(SELECT Max(CAST(substr(num_lot, 1, 3) AS INTEGER)) FROM "main"."T")"},
        {"CAST to NUMERIC and DATE", "SELECT CAST(a AS NUMERIC(15,2)), CAST(b AS DATE) FROM T",
         R"(SELECT CAST(a AS REAL), date(b) FROM "main"."T")"},
        {"EXTRACT of year, month and day",
         "SELECT EXTRACT(YEAR FROM d), EXTRACT(MONTH FROM d), EXTRACT(DAY FROM d) FROM T",
         R"(SELECT CAST(strftime('%Y', d) AS INTEGER), CAST(strftime('%m', d) AS INTEGER), CAST(strftime('%d', d) AS INTEGER) FROM "main"."T")"},
        {"TRIM BOTH", "SELECT TRIM(BOTH ' ' FROM a), TRIM(LEADING '0' FROM b), TRIM(c) FROM T",
         R"(SELECT trim(a, ' '), ltrim(b, '0'), trim(c) FROM "main"."T")"},
        {"UPPER, LOWER (of every alphabet) and concatenation", "SELECT UPPER(a) || '-' || lower(b) FROM T",
         R"(SELECT contab_upper(a) || '-' || contab_lower(b) FROM "main"."T")"},
        {"parameters: any case, repeated, numbered by first use",
         "SELECT * FROM T WHERE ((v = :Vinculo) OR (n = :VINCULO)) AND d BETWEEN :data1 AND :Data2",
         R"(SELECT * FROM "main"."T" WHERE ((v = ?1) OR (n = ?1)) AND d BETWEEN ?2 AND ?3)"},
        {"a colon inside a string is not a parameter", "SELECT * FROM T WHERE a = ':x'",
         R"(SELECT * FROM "main"."T" WHERE a = ':x')"},
        {"join with aliases and ORDER BY a column the select list qualifies",
         "SELECT Cabec.Tab_Str, Detal.Cam_Str FROM TbStr Cabec left join TbStrD Detal ON Cabec.Tab_Str = "
         "Detal.Tab_Str ORDER BY Tab_Str",
         R"(SELECT Cabec.Tab_Str, Detal.Cam_Str FROM "main"."TbStr" Cabec LEFT JOIN "main"."TbStrD" Detal ON Cabec.Tab_Str = Detal.Tab_Str ORDER BY Cabec.Tab_Str)"},
        {"parenthesised joins over two folders",
         R"(SELECT L.* FROM (("C:\DADOS\TABELAS\001\TBLCT.DB" L LEFT JOIN "TBHIS.DB" H ON (L.a = H.b)) LEFT JOIN TbPla P ON (L.c = P.d)))",
         R"(SELECT L.* FROM (("f1"."TBLCT" L LEFT JOIN "main"."TBHIS" H ON (L.a = H.b)) LEFT JOIN "main"."TbPla" P ON (L.c = P.d)))"},
        {"comma-separated tables", "SELECT * FROM TbA a, TbB b WHERE a.x = b.x",
         R"(SELECT * FROM "main"."TbA" a, "main"."TbB" b WHERE a.x = b.x)"},
        {"subquery in WHERE", "SELECT * FROM T WHERE a IN (SELECT b FROM U WHERE c = \"X\")",
         R"(SELECT * FROM "main"."T" WHERE a IN (SELECT b FROM "main"."U" WHERE c = 'X'))"},
        {"derived table", "SELECT * FROM (SELECT a FROM T) x",
         R"(SELECT * FROM (SELECT a FROM "main"."T") x)"},
        {"union with GROUP BY and ORDER BY",
         "Select lot_lct as Lote, sum(v) as Valor From tblct group by lot_lct union Select lot_lct, sum(v) "
         "From "
         "tblct group by lot_lct order by lot_lct",
         R"(SELECT lot_lct AS Lote, sum(v) AS Valor FROM "main"."tblct" GROUP BY lot_lct UNION SELECT lot_lct, sum(v) FROM "main"."tblct" GROUP BY lot_lct ORDER BY lot_lct)"},
        {"INSERT VALUES", "INSERT INTO TbLct (NUM_LCT, DAT_LCT) VALUES (:NUM_LCT, '12/31/2024')",
         R"(INSERT INTO "main"."TbLct" (NUM_LCT, DAT_LCT) VALUES (?1, '2024-12-31'))"},
        {"INSERT SELECT", "insert into TbA select * from TbB",
         R"(INSERT INTO "main"."TbA" SELECT * FROM "main"."TbB")"},
        {"UPDATE SET", "UPDATE TBLCT SET CFC_LCT = NULL WHERE ENC_LCT = :E",
         R"(UPDATE "main"."TBLCT" SET CFC_LCT = NULL WHERE ENC_LCT = ?1)"},
        {"DELETE FROM", "DELETE FROM TBLCL0012024", R"(DELETE FROM "main"."TBLCL0012024")"},
        {"blank assigned by SET is stored as NULL", R"(UPDATE T SET a = '', b = "x" WHERE c = '')",
         R"(UPDATE "main"."T" SET a = NULL, b = 'x' WHERE (c IS NULL OR c = ''))"},
        {"blank inserted is stored as NULL", R"(INSERT INTO T VALUES ('', 'a', "", ' '))",
         R"(INSERT INTO "main"."T" VALUES (NULL, 'a', NULL, ' '))"},
        {"logical compared with TRUE", R"(SELECT COD_MOD FROM TBMOD WHERE QV_mod = "TRUE")",
         R"(SELECT COD_MOD FROM "main"."TBMOD" WHERE QV_mod = 1)"},
        {"identifier that SQLite reserves is quoted", "SELECT t.key, count(*) FROM T t GROUP BY 1",
         R"(SELECT t."key", count(*) FROM "main"."T" t GROUP BY 1)"},
        {"comments and a final semicolon", "SELECT a /* x */ FROM T -- end\n;",
         R"(SELECT a FROM "main"."T")"},
        {"DISTINCT, LIKE, IS NULL, ORDER BY DESCENDING",
         "SELECT DISTINCT a FROM T WHERE b LIKE :P AND NOT c IS NULL ORDER BY a DESCENDING",
         R"(SELECT DISTINCT a FROM "main"."T" WHERE b LIKE ?1 AND NOT c IS NULL ORDER BY a DESC)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the SQL text is compared here; parameter names are checked in their own test.
        EXPECT_EQ(translate(QString::fromUtf8(c.source)).sql.toStdString(), std::string(c.expected));
    }
}

// A positional INSERT with fewer values than the table has columns is given a quoted list of the
// first columns the lister returns. Two values against three columns gives ("cde_pla", "cdr_pla").
// The comma inside '1,2' and the commas inside SUBSTR's parentheses do not count as value
// separators.
TEST(SqlDialect, PositionalInsertOfFewerValuesNamesTheColumnsItFills) {
    const db::ColumnLister columns = [](const QString& reference) {
        // The lister must receive the resolved reference, not the name as written in the query.
        EXPECT_EQ(reference, QStringLiteral("\"main\".\"TbPla\""));
        // Only the number and order of the names matter to these cases.
        return QList<db::FieldDef>{{"cde_pla"}, {"cdr_pla"}, {"dig_pla"}};
    };
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"insert into TbPla values ( 'A', SUBSTR('1,2', 1, 1) )",
         R"(INSERT INTO "main"."TbPla" ("cde_pla", "cdr_pla") VALUES ('A', SUBSTR('1,2', 1, 1)))"},
        {"insert into TbPla values ('A', 1, 2)", R"(INSERT INTO "main"."TbPla" VALUES ('A', 1, 2))"},
        {"insert into TbPla (cde_pla) values ('A')", R"(INSERT INTO "main"."TbPla" (cde_pla) VALUES ('A'))"},
        {"insert into TbPla select 'A', 1", R"(INSERT INTO "main"."TbPla" SELECT 'A', 1)"},
    };
    // An exact value count, an explicit column list and INSERT SELECT all pass through without an
    // added list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(db::translateSql(QString::fromUtf8(c.source), resolveTable, columns).sql.toStdString(),
                  std::string(c.expected));
    }
    // Without the column list the text stays as written.
    EXPECT_EQ(db::translateSql("insert into TbPla values ('A')", resolveTable).sql,
              QStringLiteral("INSERT INTO \"main\".\"TbPla\" VALUES ('A')"));
}

// Names are upper-cased and deduplicated regardless of case, in order of first appearance. Index i
// of the list is bound as ?(i+1): :vinculo and :VINCULO are both ?1 and listed once as VINCULO,
// and :Data1 is ?2.
TEST(SqlDialect, ListsParameterNamesUpperCasedInFirstUse) {
    const auto t = translate("SELECT * FROM T WHERE a = :vinculo OR b = :Data1 OR c = :VINCULO");
    EXPECT_EQ(t.parameterNames, (QStringList{"VINCULO", "DATA1"}));
}

TEST(SqlDialect, RejectsTextsItCannotTranslate) {
    // The empty text is also refused, not translated to an empty statement.
    const char* bad[] = {
        "SELECT * FROM T WHERE (a = 1",       // unbalanced
        "SELECT * FROM T WHERE a = 1)",       // unbalanced the other way
        "SELECT * FROM T WHERE a = 'open",    // unterminated string
        "SELECT CAST(a AS BLOB) FROM T",      // unknown type
        "SELECT EXTRACT(WEEK FROM d) FROM T", // unknown date field
        "SELECT * FROM T WHERE a = 1 ? 2",    // stray character
        "",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        try {
            translate(QString::fromUtf8(sql));
            // ADD_FAILURE rather than FAIL keeps the loop going, so the remaining texts are still
            // checked after one of them is wrongly accepted.
            ADD_FAILURE() << "translated";
        } catch (const db::Error& e) {
            // The error must carry the input exactly as given, including the empty string.
            EXPECT_EQ(e.sqlText(), QString::fromUtf8(sql));
        }
    }
}

// A 'MM/DD/YYYY' literal is converted only when the other operand is a date column, a parameter,
// or a CAST to DATE. For IN and BETWEEN, the left operand decides. In INSERT and UPDATE, the
// target column decides. The CASE row shows that alias L is resolved from a FROM clause that
// appears after the select list.
TEST(SqlDialect, DateLiteralsBecomeIsoOnlyWhereTheyMeetDates) {
    const TranslationCase cases[] = {
        {"text column", "SELECT * FROM T WHERE a = '12/31/2024' OR '01/02/2024' <> b",
         R"(SELECT * FROM "main"."T" WHERE a = '12/31/2024' OR '01/02/2024' <> b)"},
        {"date column on either side", "SELECT * FROM T x WHERE x.d >= '12/31/2024' OR '01/02/2024' = d",
         R"(SELECT * FROM "main"."T" x WHERE x.d >= '2024-12-31' OR '2024-01-02' = d)"},
        {"BETWEEN and IN", "SELECT * FROM T WHERE d NOT BETWEEN '01/01/2024' AND '12/31/2024' OR d IN "
         "('01/02/2024', :p) OR a IN ('01/02/2024') OR a BETWEEN '01/01/2024' AND '12/31/2024'",
         R"(SELECT * FROM "main"."T" WHERE d NOT BETWEEN '2024-01-01' AND '2024-12-31' OR d IN ('2024-01-02', ?1) OR a IN ('01/02/2024') OR a BETWEEN '01/01/2024' AND '12/31/2024')"},
        {"parameter", "SELECT * FROM T WHERE :p <= '12/31/2024'",
         R"(SELECT * FROM "main"."T" WHERE ?1 <= '2024-12-31')"},
        {"date of a cast", "SELECT * FROM T WHERE CAST(a AS DATE) = '12/31/2024'",
         R"(SELECT * FROM "main"."T" WHERE date(a) = '2024-12-31')"},
        {"outside a comparison the text stays", "SELECT '12/31/2024', COALESCE(d, '12/31/2024') FROM T",
         R"(SELECT '12/31/2024', COALESCE(d, '12/31/2024') FROM "main"."T")"},
        {"alias of the select list named before its table",
         "SELECT CASE WHEN L.DAT_LCT = '12/31/2024' THEN 1 END FROM TbLct L",
         R"(SELECT CASE WHEN L.DAT_LCT = '2024-12-31' THEN 1 END FROM "main"."TbLct" L)"},
        {"INSERT by column list and by position",
         "INSERT INTO TbLct (HIS_LCT, DAT_LCT) VALUES ('12/31/2024', '12/31/2024')",
         R"(INSERT INTO "main"."TbLct" (HIS_LCT, DAT_LCT) VALUES ('12/31/2024', '2024-12-31'))"},
        {"INSERT by position", "INSERT INTO TbLct VALUES (1, '12/31/2024', '12/31/2024')",
         R"(INSERT INTO "main"."TbLct" VALUES (1, '2024-12-31', '12/31/2024'))"},
        {"UPDATE SET", "UPDATE TbLct SET HIS_LCT = '12/31/2024', DAT_LCT = '12/31/2024'",
         R"(UPDATE "main"."TbLct" SET HIS_LCT = '12/31/2024', DAT_LCT = '2024-12-31')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(translate(QString::fromUtf8(c.source)).sql.toStdString(), std::string(c.expected));
    }
}

// Texts nested deeper than any real one are refused with an error, not by
// running out of stack.
TEST(SqlDialect, RefusesTextsNestedTooDeeply) {
    // Both depths must be refused: 300 and 100000 levels.
    for (int depth : {300, 100000}) {
        SCOPED_TRACE(depth);
        // Each depth is one run of '(' and one of ')' around a single comparison; 100000 levels
        // would exhaust the stack of a recursive walk without a depth check.
        const QString sql = "SELECT * FROM T WHERE " + QString(depth, u'(') + "a = 1" + QString(depth, u')');
        try {
            translate(sql);
            ADD_FAILURE() << "translated";
        } catch (const db::Error& e) {
            // The fragment must appear in the message, and the error still carries the whole query
            // as sqlText.
            EXPECT_TRUE(e.message().contains(QStringLiteral("aninhad"))) << e.message().toStdString();
            EXPECT_EQ(e.sqlText(), sql);
        }
    }
    // Deep nesting inside function arguments, and a chain of nested UPPER calls, must also end in
    // db::Error.
    for (const QString& deep : {"SELECT UPPER(" + QString(100000, u'(') + "a" + QString(100000, u')') + ") FROM T",
                                "SELECT " + QStringLiteral("UPPER(").repeated(100000) + "a" +
                                    QString(100000, u')') + " FROM T"})
        EXPECT_THROW(translate(deep), db::Error);
    // Fifty levels must still translate, so the limit lies somewhere between 50 and 300.
    const QString fifty = "SELECT * FROM T WHERE " + QString(50, u'(') + "a = 1" + QString(50, u')');
    EXPECT_NO_THROW(translate(fifty));
}

TEST(SqlDialect, MissingTableFailsWithTheTextAsWritten) {
    // Missing is refused by resolveTable, whose db::Error is built with a message only.
    const QString sql = QStringLiteral("SELECT * FROM Missing");
    try {
        translate(sql);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("Missing"));
        // sqlText must still be the whole query, so the translator attaches the text to errors its
        // callbacks raise.
        EXPECT_EQ(e.sqlText(), sql);
    }
}

// A tiny database to check what translated constructs return.
class SqlDialectOnDb : public ::testing::Test {
protected:
    // Each test gets its own in-memory database, so tables created in one test never reach
    // another.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Registered before any query, so every SUM and TOTAL in these tests runs the exact
        // aggregates.
        db::registerExactAggregates(db_);
        exec("CREATE TABLE T (cod TEXT, nome TEXT, dat DATE, val REAL, qtd INTEGER)");
        // The rows cover the edge cases below: row 2 has a NULL nome, and row 3 has a NULL cod,
        // val and qtd plus a nome padded with spaces.
        exec("INSERT INTO T VALUES ('001/2024', 'ABC', '2024-03-15', 10.5, 3)");
        exec("INSERT INTO T VALUES ('002/2024', NULL, '2023-12-31', 0.25, 4)");
        exec("INSERT INTO T VALUES (NULL, '  x  ', '2024-01-02', NULL, NULL)");
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const char* sql) {
        // A failed ASSERT inside this void helper returns only from exec, and the test goes on.
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // The columns of a table of the fixture; a column declared DATE holds dates.
    QList<db::FieldDef> columnsOf(const QString& reference) {
        QList<db::FieldDef> columns;
        const QByteArray table = reference.section(u'.', 1).remove(u'"').toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1)", -1, &stmt, nullptr);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local QByteArray may go out of
        // scope before the step loop ends.
        sqlite3_bind_text(stmt, 1, table.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            };
            // Only a declared type of exactly DATE maps to Date; every other type, such as REAL or
            // INTEGER, is reported as Text. An unknown table yields an empty list.
            columns.append({text(0), text(1) == u"DATE" ? db::FieldType::Date : db::FieldType::Text});
        }
        sqlite3_finalize(stmt);
        return columns;
    }

    db::TranslatedSql translateHere(const QString& systemSql) {
        // The lambda captures this, so the lister reads whatever schema the test has created by
        // the time of the call.
        return db::translateSql(systemSql, resolveTable,
                                [this](const QString& reference) { return columnsOf(reference); });
    }

    // First column of every row, as text ("NULL" for NULL), joined by "|".
    std::string column(const QString& systemSql) {
        const auto t = translateHere(systemSql);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        // EXPECT rather than ASSERT lets the helper report the SQLite message and the translated
        // text. A failed prepare leaves stmt null, the loop is skipped, and the result is empty.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.constData();
        std::string rows;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            if (!rows.empty())
                rows += '|';
            const auto* text = sqlite3_column_text(stmt, 0);
            // A NULL value has no text pointer and is written as the word NULL, so NULL rows stay
            // visible in the joined string.
            rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        // Finalizing a null statement is a no-op in SQLite, so this also holds after a failed
        // prepare.
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(SqlDialectOnDb, ConstructsReturnWhatTheDesktopEngineReturned) {
    // Traced on the fixture rows: nome = '' matches only the NULL nome of row 2, giving 002/2024.
    // nome <> "" keeps rows 1 and 3, and NULL sorts first, giving NULL|001/2024. SUM(val) is 10.5
    // + 0.25 = 10.75, with NULL skipped. EXTRACT(MONTH) ordered by dat gives 12, 1, 3.
    // CAST('13/05/2024' AS DATE) has no month 13 and yields NULL.
    const struct {
        const char* source;
        const char* rows;
    } cases[] = {
        {"SELECT cod FROM T WHERE nome = '' ORDER BY cod", "002/2024"},
        {"SELECT cod FROM T WHERE nome <> \"\" ORDER BY cod", "NULL|001/2024"},
        {"SELECT Cast(Substring(cod from 1 for 3) as Integer) FROM T WHERE cod IS NOT NULL ORDER BY 1",
         "1|2"},
        {"SELECT Max(Cast(Substring(cod from 5 for 4) as Integer)) FROM T", "2024"},
        {"SELECT cod FROM T WHERE dat BETWEEN '01/01/2024' AND '12/31/2024' ORDER BY dat", "NULL|001/2024"},
        {"SELECT EXTRACT(MONTH FROM dat) FROM T ORDER BY dat", "12|1|3"},
        {"SELECT '[' || TRIM(BOTH ' ' FROM nome) || ']' FROM T WHERE cod IS NULL", "[x]"},
        {"SELECT CAST(cod AS CHAR(3)) FROM T WHERE cod IS NOT NULL ORDER BY 1", "001|002"},
        {"SELECT SUM(val) TOT FROM T", "10.75"},
        {"SELECT SUM(qtd) FROM T", "7"},
        {"SELECT COUNT(*) FROM T WHERE cod LIKE '%/2024'", "2"},
        {"SELECT cod FROM T WHERE qtd IN (3, 5)", "001/2024"},
        {"SELECT cod C FROM T GROUP BY C HAVING COUNT(*) = 1 ORDER BY C", "NULL|001/2024|002/2024"},
        // A 'MM/DD/YYYY' literal cast to a date is that date.
        {"SELECT CAST('03/05/2024' AS DATE)", "2024-03-05"},
        {"SELECT CAST(\"12/31/2024\" AS DATE)", "2024-12-31"},
        {"SELECT CAST('03/05/2024' AS TIMESTAMP)", "2024-03-05T00:00:00"},
        {"SELECT cod FROM T WHERE dat < CAST('03/01/2024' AS DATE) ORDER BY dat", "002/2024|NULL"},
        {"SELECT CAST('13/05/2024' AS DATE)", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Only the first column of each row is compared, joined by '|'.
        EXPECT_EQ(column(QString::fromUtf8(c.source)), std::string(c.rows));
    }
}

// A word with '#' (a field name of the desktop engine) is a name, never one of
// SQLite's own parameters hidden from the list the query binds.
TEST_F(SqlDialectOnDb, HashInsideAWordNeverBecomesAParameter) {
    // The column is quoted here because the translator's output must name it as a column rather
    // than as a parameter.
    exec("CREATE TABLE U (\"num#\" INTEGER, nome TEXT)");
    exec("INSERT INTO U VALUES (1, 'a'), (2, NULL)");
    EXPECT_EQ(column("SELECT nome FROM U WHERE num# = 1"), "a");
    // Both a bare and an alias-qualified num# must resolve to the column; NOT u.num# = 1 keeps
    // only row 2.
    EXPECT_EQ(column("SELECT u.num# FROM U u WHERE NOT u.num# = 1"), "2");
    // Each text must be refused, fail to prepare, or prepare with zero bound parameters; any bound
    // parameter would be a '#' word that SQLite took as a variable.
    for (const char* text : {"SELECT * FROM U WHERE NOT#x", "SELECT a#b FROM U", "SELECT num# x#y FROM U",
                             "SELECT * FROM U WHERE num# = 1 AND nome IS NOT#NULL"}) {
        SCOPED_TRACE(text);
        db::TranslatedSql t;
        try {
            t = translateHere(QString::fromUtf8(text));
        } catch (const db::Error&) {
            // A refused text never reaches SQLite, so it cannot leak a parameter.
            continue; // refused: as good as quoted
        }
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        // Texts SQLite rejects are skipped; only statements that prepare are checked for
        // parameters.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            EXPECT_EQ(sqlite3_bind_parameter_count(stmt), 0) << sql.constData();
        }
        sqlite3_finalize(stmt);
    }
}

// Random texts made of the dialect's pieces (a fixed starting value, so the run is the
// same every time): each is translated or refused with db::Error, and what
// SQLite accepts binds exactly the parameters the translation lists.
TEST_F(SqlDialectOnDb, RandomTextsTranslateOrFailCleanly) {
    // This U adds a DATE column, so random texts can also reach the date-literal rules; T from
    // SetUp is still present.
    exec("CREATE TABLE U (\"num#\" INTEGER, nome TEXT, dat DATE)");
    // The pieces include lone quotes, comment markers, SQLite's own parameter prefixes, and words
    // joined by '#', so many texts are malformed and must be refused rather than mistranslated.
    const char* pieces[] = {"SELECT", "*",     "cod",     "dat",     "num#",   "x#y",   "FROM",  "T",
                            "U",      "WHERE", "NOT",     "AND",     "OR",     "(",     ")",     ",",
                            "=",      "<>",    "'12/31/2024'", "\"t\"", ":p",   ":Q#1",  "1",     "2.5",
                            "IN",     "BETWEEN", "UPPER(", "CAST(",  "AS",     "DATE",  "#",     "$",
                            "?",      "@",     "--",      "/*",      "*/",     "'",     "\"",    "||",
                            "-",      "/",     "INSERT",  "INTO",    "VALUES", "UPDATE", "SET",  "ORDER",
                            "BY",     "UNION", "SUBSTRING(", "FOR",  "EXTRACT(", "YEAR", "TRIM(", ";",
                            "\n",     ".",     "x",       "IS",      "NULL",   "''",    "LIKE",  "%",
                            "NOT#x",  "WHERE NOT#p"};
    // A fixed seed makes the sequence of texts the same on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(20241231);
    int translated = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Each text has between 1 and 24 pieces.
        const int count = 1 + int(rng() % 24);
        for (int k = 0; k < count; ++k) {
            text += QString::fromUtf8(pieces[rng() % std::size(pieces)]);
            // Three of every four pieces are followed by a space. The rest are glued to the next
            // piece, producing words like num#x that no single piece contains.
            if (rng() % 4)
                text += u' ';
        }
        db::TranslatedSql t;
        try {
            t = translateHere(text);
        } catch (const db::Error& e) {
            // Even a refused random text must carry its input exactly.
            EXPECT_EQ(e.sqlText(), text);
            continue;
        }
        ++translated;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        // The byte length is passed explicitly. Texts SQLite rejects are skipped, since only
        // statements that prepare can be checked for parameters.
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
            // The statement must bind exactly as many parameters as the translation lists, so that
            // no parameter is hidden from the caller.
            EXPECT_EQ(sqlite3_bind_parameter_count(stmt), t.parameterNames.size())
                << text.toStdString() << "\n" << sql.constData();
            // Every parameter must be in the numbered ?N form the translator writes, so no :name,
            // @, $ or # parameter reaches SQLite.
            for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
                EXPECT_EQ(sqlite3_bind_parameter_name(stmt, i)[0], '?') << sql.constData();
        }
        sqlite3_finalize(stmt);
    }
    // At least 100 of the 3000 texts must translate, so the test cannot pass only by refusing
    // everything.
    EXPECT_GT(translated, 100);
}

// SUM and TOTAL as the connection registers them.
class ExactSum : public SqlDialectOnDb {
protected:
    // Prepares the query and steps once, leaving the statement on its first row; the caller must
    // finalize it.
    sqlite3_stmt* query(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        return stmt;
    }
};

TEST_F(ExactSum, AddsAmountsWithoutFloatingPointDrift) {
    exec("CREATE TABLE M (v REAL)");
    // The recursive CTE counts i from 1 to 1000000 and inserts 0.1 once per value, giving one
    // million rows.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
         "INSERT INTO M SELECT 0.1 FROM n");
    sqlite3_stmt* stmt = query("SELECT SUM(v), TOTAL(v) FROM M");
    EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_FLOAT);
    // Adding 0.1 a million times in plain double arithmetic drifts away from 100000; both
    // aggregates must return it exactly. The FLOAT type shows that REAL input gives a real result.
    EXPECT_EQ(sqlite3_column_double(stmt, 0), 100000.0);
    EXPECT_EQ(sqlite3_column_double(stmt, 1), 100000.0);
    sqlite3_finalize(stmt);
}

TEST_F(ExactSum, RoundsEachValueToTheFourthDecimalAndMixesWithIntegers) {
    exec("CREATE TABLE M (v)");
    // Each value is rounded to four decimals before adding: 0.00004 becomes 0, 0.00006 becomes
    // 0.0001, NULL is skipped, and the text '0.1' counts as 0.1. The sum is 0.0001 + 1 + 2.5 + 0.1
    // = 3.6001.
    exec("INSERT INTO M VALUES (0.00004), (0.00006), (1), (2.5), (NULL), ('0.1')");
    sqlite3_stmt* stmt = query("SELECT SUM(v) FROM M");
    EXPECT_EQ(sqlite3_column_double(stmt, 0), 3.6001);
    sqlite3_finalize(stmt);
}

TEST_F(ExactSum, IntegerInputAndEmptyInputKeepSqliteSemantics) {
    exec("CREATE TABLE M (v INTEGER)");
    // On an empty table SUM must be NULL while TOTAL is 0.0, matching SQLite's built-in pair.
    sqlite3_stmt* stmt = query("SELECT SUM(v), TOTAL(v) FROM M");
    EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_type(stmt, 1), SQLITE_FLOAT);
    EXPECT_EQ(sqlite3_column_double(stmt, 1), 0.0);
    sqlite3_finalize(stmt);

    exec("INSERT INTO M VALUES (2), (3), (NULL)");
    // Integer input keeps an integer SUM of 5 while TOTAL stays a float 5.0. The OVER () form must
    // prepare, so the registered SUM also works as a window function.
    stmt = query("SELECT SUM(v), TOTAL(v), SUM(v) OVER () FROM M");
    EXPECT_EQ(sqlite3_column_type(stmt, 0), SQLITE_INTEGER);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 5);
    EXPECT_EQ(sqlite3_column_type(stmt, 1), SQLITE_FLOAT);
    EXPECT_EQ(sqlite3_column_double(stmt, 1), 5.0);
    sqlite3_finalize(stmt);

    // Adding the largest 64-bit integer to the existing 5 overflows, and stepping must fail with
    // SQLITE_ERROR rather than wrap around.
    exec("INSERT INTO M VALUES (9223372036854775807)");
    stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT SUM(v) FROM M", -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ERROR);
    sqlite3_finalize(stmt);
}

TEST_F(ExactSum, RunningSumsOverAWindow) {
    exec("CREATE TABLE M (i INTEGER, v REAL)");
    exec("INSERT INTO M VALUES (1, 0.1), (2, 0.2), (3, 0.3)");
    sqlite3_stmt* stmt = nullptr;
    // The frame holds the current row and the one before it, so each step adds the new row and
    // drops the oldest. The registered SUM must therefore support removing a row from the frame.
    ASSERT_EQ(
        sqlite3_prepare_v2(db_,
                           "SELECT SUM(v) OVER (ORDER BY i ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM M "
                           "ORDER BY i",
                           -1, &stmt, nullptr),
        SQLITE_OK);
    std::vector<double> sums;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sums.push_back(sqlite3_column_double(stmt, 0));
    sqlite3_finalize(stmt);
    // 0.1, then 0.1 + 0.2 = 0.3, then 0.2 + 0.3 = 0.5. The exact comparison requires results equal
    // to these double literals, which plain double addition of 0.1 and 0.2 does not give.
    EXPECT_EQ(sums, (std::vector<double>{0.1, 0.3, 0.5}));
}

} // namespace
