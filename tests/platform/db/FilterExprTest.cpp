/*
 * Tests db::compileFilter, which turns a filter text into an SQL WHERE fragment plus a list of
 * values to bind, by running each result against an in-memory SQLite table. SetUp builds four rows
 * and a map from upper-cased column names to their real spelling and field type, and lookup()
 * hands that map to the compiler as its ColumnLookup. matching() compiles a filter, prepares a
 * SELECT with the fragment, binds every value by its QVariant type and returns the kept row
 * numbers joined by commas, or "?" when SQLite cannot prepare the statement. The cases cover
 * matching rows, bound values, refused filters with their messages, a nesting limit and random
 * filters.
 */
#include "platform/db/FilterExpr.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHash>

#include <random>

namespace {

using db::FieldType;

// A small entries table with a column of each kind the filters compare.
class FilterExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh private database that TearDown closes, so rows never carry over
        // from one test to the next.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // The quoted "Nome Cliente" column holds a space and is reached as [Nome Cliente] in
        // filters; the column CCD_lct is spelled differently from its key CCD_LCT, so the lookup
        // must return the real spelling.
        exec("CREATE TABLE TbLct (Num_Lct INTEGER, Dat_Lct TEXT, Val_Lct REAL, CFD_Lct TEXT, Lot_Lct TEXT, "
             "CCD_lct TEXT, Tip_Ite TEXT, Ativo INTEGER, \"Nome Cliente\" TEXT, Hora TEXT, Momento TEXT)");
        // The rows are chosen to sit on boundaries: 100.0 against 99.99, dates at month ends and
        // on 29 February, and NULL in row 2 against '' in row 4 for CCD_lct.
        exec("INSERT INTO TbLct VALUES (1, '2024-03-01', 100.0, '1.1.01', '002/2024', 'C1', '3', 1, 'ABC "
             "LTDA', "
             "'08:30:00', '2024-03-01T08:30:00')");
        exec(
            "INSERT INTO TbLct VALUES (2, '2024-03-31', 99.99, '1.1.02', '002/2024', NULL, '1', 0, 'ABD SA', "
            "'17:00:00', '2024-03-31T00:00:00')");
        // Row 3 holds NULL in most text columns, so the NULL, IS NULL and <> cases set it apart
        // from the others.
        exec("INSERT INTO TbLct VALUES (3, '2024-04-01', 1234.56, NULL, NULL, 'C2', '3', 0, NULL, NULL, "
             "NULL)");
        exec("INSERT INTO TbLct VALUES (4, '2024-02-29', 0.5, '2.1.01', '001/2024', '', '1', 1, 'XYZ', "
             "'09:00:00', '2024-02-29T12:00:00')");
        // Keys are upper-case because lookup() upper-cases the name it is given. The FieldType
        // decides how a literal is read, for example '100,00' as money or '01/03/2024' as a date.
        types_ = {
            {"NUM_LCT", {"Num_Lct", FieldType::Integer}},        {"DAT_LCT", {"Dat_Lct", FieldType::Date}},
            {"VAL_LCT", {"Val_Lct", FieldType::Money}},          {"CFD_LCT", {"CFD_Lct", FieldType::Text}},
            {"LOT_LCT", {"Lot_Lct", FieldType::Text}},           {"CCD_LCT", {"CCD_lct", FieldType::Text}},
            {"TIP_ITE", {"Tip_Ite", FieldType::Text}},           {"ATIVO", {"Ativo", FieldType::Logical}},
            {"NOME CLIENTE", {"Nome Cliente", FieldType::Text}}, {"HORA", {"Hora", FieldType::Time}},
            {"MOMENTO", {"Momento", FieldType::DateTime}},
        };
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // The closure captures this and must not outlive the fixture. An unknown name gives nullopt,
    // which the compiler turns into an error naming the field, as "Cod_Xyz" shows below.
    db::ColumnLookup lookup() const {
        return [this](const QString& name) -> std::optional<db::FilterColumn> {
            const auto it = types_.find(name.toUpper());
            if (it == types_.end())
                return std::nullopt;
            // Dereferencing a QHash iterator gives the stored FilterColumn.
            return *it;
        };
    }

    // Numbers of the rows the filter keeps, in order, joined by ",".
    std::string matching(const QString& filter) {
        // A bad filter throws db::Error here and fails the calling test, so only filters that
        // compile reach the SQL below.
        const db::CompiledFilter f = db::compileFilter(filter, lookup());
        // The cases expect all four rows for an empty or blank filter, so whereSql must still be a
        // valid expression then.
        const QByteArray sql =
            ("SELECT Num_Lct FROM TbLct WHERE " + f.whereSql + " ORDER BY Num_Lct").toUtf8();
        sqlite3_stmt* stmt = nullptr;
        // EXPECT is used instead of ASSERT because this function returns a value. A failed prepare
        // leaves stmt null and the function answers "?", which the random test looks for.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_) << " in " << sql.constData();
        if (!stmt)
            return "?";
        // The placeholder count must equal the number of bindings, so every value in the filter
        // travels as a binding, with none missing and none extra.
        EXPECT_EQ(sqlite3_bind_parameter_count(stmt), f.bindings.size()) << sql.constData();
        for (int i = 0; i < f.bindings.size(); ++i) {
            const QVariant& v = f.bindings[i];
            // Doubles bind as REAL, Int and LongLong as INTEGER, and anything else as text. For
            // example, '100,00' against the money column compares as 100.0 and keeps rows 1 and 3.
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        std::string rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!rows.empty())
                rows += ',';
            // ORDER BY Num_Lct makes the result deterministic, for example "1,3".
            rows += std::to_string(sqlite3_column_int(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db_ = nullptr;
    QHash<QString, db::FilterColumn> types_;
};

// A text column compared with a bare number still matches ("tip_ite=1" keeps 2,4). "= NULL" acts
// as IS NULL. A trailing * with = is a case-sensitive prefix match. A logical field can stand
// alone as a condition. AND binds tighter than OR: "tip_ite = '3' or tip_ite = '1' and Num_Lct =
// 2" reads as 3 or (1 and 2), keeping 1,2,3, where the other grouping would keep only 2.
TEST_F(FilterExprTest, KeepsTheRowsTheFilterDescribes) {
    const struct {
        const char* filter;
        const char* rows;
    } cases[] = {
        {"tip_ite = '3'", "1,3"},
        {"tip_ite=1", "2,4"},
        {"NUM_LCT = (1) OR NUM_LCT = (4)", "1,4"},
        {"NUM_LCT = (1)OR NUM_LCT = (3)OR NUM_LCT = (4)", "1,3,4"},
        {"Val_Lct >= '100,00'", "1,3"},
        {"Val_Lct <= '1.234,56' and Val_Lct > 99.99", "1,3"},
        {"Dat_Lct >= '01/03/2024' and Dat_Lct <= '31/03/2024'", "1,2"},
        {"Dat_Lct >= '01/03/2024' and Dat_Lct <= '31/03/2024' and Val_Lct >= '100,00' and Lot_lct = "
         "'002/2024'",
         "1"},
        {"CFD_Lct = '1.1.01' and (CCD_lct = 'C1')", "1"},
        {"lot_lct = '001/2024'", "4"},
        {"Lot_lct='002/2024'", "1,2"},
        {"Num_Lct= (2)OR Num_Lct = (4)", "2,4"},
        {"CCD_lct = ''", "2,4"},
        {"CCD_lct <> ''", "1,3"},
        {"CFD_Lct = NULL", "3"},
        {"CFD_Lct <> NULL", "1,2,4"},
        {"CFD_Lct IS NULL", "3"},
        {"NOT (CFD_Lct IS NULL)", "1,2,4"},
        {"[Nome Cliente] = 'AB*'", "1,2"},
        {"[Nome Cliente] = 'ABC*'", "1"},
        {"[Nome Cliente] <> 'AB*'", "4"},
        {"[Nome Cliente] = 'abc*'", ""},
        {"Ativo = 'T'", "1,4"},
        {"Ativo = 'False'", "2,3"},
        {"Ativo = TRUE", "1,4"},
        {"Ativo", "1,4"},
        {"NOT Ativo and tip_ite = \"3\"", "3"},
        {"'3' = tip_ite and 2 < Num_Lct", "3"},
        {"Hora >= '09:00'", "2,4"},
        {"Momento >= '29/02/2024 12:00'", "1,2,4"},
        {"Momento = '31/03/2024'", "2"},
        {"Num_Lct > -1 and Num_Lct < '3'", "1,2"},
        {"((Num_Lct = 1 or Num_Lct = 2)) and not Num_Lct = 2", "1"},
        {"tip_ite = '3' or tip_ite = '1' and Num_Lct = 2", "1,2,3"},
        {"tip_ite = '3' or tip_ite = '1' or Num_Lct = 4", "1,2,3,4"},
        {"Num_Lct = 1 or Num_Lct = 2 or Num_Lct = '3'", "1,2,3"},
        {"", "1,2,3,4"},
        {"   ", "1,2,3,4"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure with its filter, since a single test runs every case.
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(matching(QString::fromUtf8(c.filter)), std::string(c.rows));
    }
}

// The doubled quote unescapes to one quote. The whole text, including OR 1=1 and --, becomes one
// bound value, so the WHERE text is just the quoted column and a placeholder, and no row matches.
TEST_F(FilterExprTest, ValuesTravelAsBindingsNotAsText) {
    const auto f = db::compileFilter("CFD_Lct = 'x'' OR 1=1 --'", lookup());
    EXPECT_EQ(f.whereSql, QStringLiteral("\"CFD_Lct\" = ?"));
    ASSERT_EQ(f.bindings.size(), 1);
    EXPECT_EQ(f.bindings[0].toString(), QStringLiteral("x' OR 1=1 --"));
    EXPECT_EQ(matching("CFD_Lct = 'x'' OR 1=1 --'"), "");
}

// Each bad filter must throw db::Error whose message holds the given word, compared without regard
// to case. A literal the column type cannot read (31/02/2024 as a date) names the column. An
// ordering comparison with NULL names NULL. A bare text field is refused by its name, since only
// logical fields stand alone.
TEST_F(FilterExprTest, RejectsBadFilters) {
    const struct {
        const char* filter;
        const char* mentions;
    } cases[] = {
        {"Cod_Xyz = 1", "Cod_Xyz"},
        {"(tip_ite = '3'", "parêntese"},
        {"tip_ite = '3')", "parêntese"},
        {"tip_ite = ", "incompleta"},
        {"tip_ite = '3' and", "incompleta"},
        {"tip_ite '3'", "operador"},
        {"tip_ite = '3", "aspas"},
        {"Num_Lct = 'abc'", "Num_Lct"},
        {"Dat_Lct = '31/02/2024'", "Dat_Lct"},
        {"Val_Lct > 'muito'", "Val_Lct"},
        {"Ativo = 'talvez'", "Ativo"},
        {"tip_ite", "tip_ite"},
        {"1 = 1", "campo"},
        {"Num_Lct > NULL", "NULL"},
        {"tip_ite = '3' # 1", "caractere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            db::compileFilter(QString::fromUtf8(c.filter), lookup());
            // Reaching this line means nothing was thrown; ADD_FAILURE records that and the loop
            // goes on.
            ADD_FAILURE() << "compiled";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions), Qt::CaseInsensitive))
                << e.message().toStdString();
        }
    }
}

// Filters nested deeper than any real one are refused with an error, not by
// running out of stack; long flat chains of terms still compile.
TEST_F(FilterExprTest, RefusesFiltersNestedTooDeeply) {
    // Depths of 300 and 100000 must both be refused with a message containing "aninhad". At 100000
    // levels this checks that the refusal arrives as an error rather than as a crash.
    for (int depth : {300, 100000}) {
        SCOPED_TRACE(depth);
        // There are three nesting shapes: nested parentheses, a run of NOTs, and alternating "(NOT
        // ", each adding one level per repeat.
        for (const QString& filter :
             {QString(depth, u'(') + "Num_Lct = 1" + QString(depth, u')'),
              QStringLiteral("NOT ").repeated(depth) + "Num_Lct = 1",
              QStringLiteral("(NOT ").repeated(depth) + "Num_Lct = 1" + QString(depth, u')')}) {
            try {
                db::compileFilter(filter, lookup());
                ADD_FAILURE() << "compiled";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("aninhad"))) << e.message().toStdString();
            }
        }
    }
    // Fifty levels of parentheses and 51 NOTs still compile, so the limit for these shapes lies
    // below 300 but above them. Fifty-one is odd, so the condition ends up negated and keeps rows
    // 2,3,4.
    EXPECT_EQ(matching(QString(50, u'(') + "Num_Lct = 1" + QString(50, u')')), "1");
    EXPECT_EQ(matching(QStringLiteral("NOT ").repeated(51) + "Num_Lct = 1"), "2,3,4");
    QStringList terms;
    // Odd i gives a number comparison and even i a text one. Joined by " or ", the 200000 terms
    // form a flat chain that must not count as nesting, and each term adds one binding.
    for (int i = 0; i < 200000; ++i)
        terms.append(i % 2 ? QStringLiteral("Num_Lct = %1").arg(i) : QStringLiteral("Tip_Ite = '%1'").arg(i));
    const db::CompiledFilter chain = db::compileFilter(terms.join(QStringLiteral(" or ")), lookup());
    EXPECT_EQ(chain.bindings.size(), 200000);
}

// Random filters (a fixed starting value): conditions built from the syntax's pieces,
// now and then with a stray piece in them. Each compiles or is refused with
// db::Error, and what compiles prepares and binds every value it lists.
TEST_F(FilterExprTest, RandomFiltersCompileOrFailCleanly) {
    // Some values fit only some fields, such as NULL with < or a date against Hora, so many
    // generated filters are refused. One value is a field name.
    const char* fields[] = {"Num_Lct", "Tip_Ite", "Dat_Lct", "Ativo", "[Nome Cliente]", "Momento", "Hora",
                            "Val_Lct", "CCD_lct"};
    const char* operators[] = {"=", "<>", "<", ">=", "<=", ">"};
    const char* values[] = {"'3'", "'01/03/2024'", "1", "-2", "'AB*'", "''", "NULL", "TRUE", "'09:00'",
                            "'1.234,56'", "\"x\"", "'29/02/2024 12:00'", "Num_Lct"};
    // Each stray piece can break the syntax: an unbalanced parenthesis, a dangling operator, a
    // lone quote or bracket, or an unknown character.
    const char* strays[] = {"(", ")", "NOT", "AND", "OR", "IS", "#", "'", "[", "-", "1.5.2", "IS NOT NULL"};
    // The fixed seed makes the 3000 filters the same on every run, so a failure can be reproduced.
    std::mt19937 rng(20241231);
    const auto pick = [&](const auto& list) { return QString::fromUtf8(list[rng() % std::size(list)]); };
    // The lambda receives itself as self, because a lambda cannot name itself. Past depth 4 it
    // always takes case 0, a plain comparison, so recursion ends. Otherwise 0 is a comparison, 1 a
    // NOT, 2 parentheses, and 3 or 4 join two conditions with AND or or.
    const auto condition = [&](const auto& self, int depth) -> QString {
        QString c;
        switch (depth > 4 ? 0 : rng() % 5) {
        case 0:
            c = pick(fields) + u' ' + pick(operators) + u' ' + pick(values);
            break;
        case 1:
            c = "NOT " + self(self, depth + 1);
            break;
        case 2:
            c = u'(' + self(self, depth + 1) + u')';
            break;
        default:
            c = self(self, depth + 1) + (rng() % 2 ? " AND " : " or ") + self(self, depth + 1);
            break;
        }
        // One time in ten, a stray piece padded with spaces goes in at a position from 0 to size.
        // The position can land inside a quoted value or a bracketed name.
        if (rng() % 10 == 0)
            c.insert(int(rng() % (c.size() + 1)), u' ' + pick(strays) + u' ');
        return c;
    };
    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        const QString text = condition(condition, 0);
        // Refusal with db::Error is allowed; any other exception escapes and fails the test.
        try {
            db::compileFilter(text, lookup());
        } catch (const db::Error&) {
            continue;
        }
        ++compiled;
        // A filter that compiled must also prepare in SQLite with exactly as many placeholders as
        // bindings. "?" would mean the prepare failed.
        EXPECT_NE(matching(text), "?") << text.toStdString(); // prepares, binds every value
    }
    // With this seed, more than 300 of the 3000 filters must compile, so the test cannot pass by
    // refusing nearly everything.
    EXPECT_GT(compiled, 300);
}

} // namespace
