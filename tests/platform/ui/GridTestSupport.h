/*
 * GridTest gives each test a fresh TbGrd in a temporary folder. make() creates the table through
 * the shared db::Database, fills it, and leaves the fixture's cursor open on its first record, and
 * tests read its cod with cod(). TearDown closes the cursor and then every database connection.
 */
#pragma once

#include "SchemaSupport.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <gtest/gtest.h>

// A folder with a table TbGrd: cod (primary), nome (index IdxNome), val
// (money), ok (logical), and a cursor open on it.
namespace gridtest {

// gridDef gives only cod a true fourth member, and nome the only length, 20.
inline db::TableDef gridDef() {
    db::TableDef def;
    def.name = QStringLiteral("TbGrd");
    def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, true},
                  {QStringLiteral("nome"), db::FieldType::Text, 20, false},
                  {QStringLiteral("val"), db::FieldType::Money, 0, false},
                  {QStringLiteral("ok"), db::FieldType::Logical, 0, false}};
    // IdxNome is the secondary index a test can switch the cursor to.
    def.indexes = {testsupport::primaryIndex({QStringLiteral("cod")}),
                   testsupport::secondaryIndex(QStringLiteral("IdxNome"), {QStringLiteral("nome")})};
    return def;
}

class GridTest : public ::testing::Test {
protected:
    void TearDown() override {
        table.close();
        db::Database::instance().closeAll();
    }
    QString folder() const { return tmp.path(); }

    // Rows cod 1..n, nome "NOME nnnnnnn" (so names sort as codes do unless
    // given), val cod * 1000.5, ok for even codes.
    void make(int n, const QStringList& names = {}) {
        db::Database& d = db::Database::instance();
        d.createTable(folder(), gridDef());
        // Without names, all n rows go in through one recursive SQL insert; 1 - i % 2 sets ok to 1
        // for even cods.
        if (names.isEmpty()) {
            d.execute(
                QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                               "INSERT INTO %2 (cod, nome, val, ok) "
                               "SELECT i, printf('NOME %07d', i), i * 1000.5, 1 - i % 2 FROM s")
                    .arg(n)
                    .arg(d.reference(folder(), QStringLiteral("TbGrd"))));
            d.noteChange();
        }
        table.setDatabaseName(folder());
        table.setTableName(QStringLiteral("TbGrd"));
        table.open();
        if (!names.isEmpty()) {
            // Given names, rows go through the cursor inside one WriteUnit committed at the end.
            // cod runs 1..names.size(), and ok is true for even cods, as in the SQL path.
            db::WriteUnit unit(folder());
            for (int i = 0; i < names.size(); ++i) {
                table.append();
                table.field(QStringLiteral("cod")).setInteger(i + 1);
                table.field(QStringLiteral("nome")).setString(names[i]);
                table.field(QStringLiteral("val")).setFloat((i + 1) * 1000.5);
                table.field(QStringLiteral("ok")).setBoolean((i + 1) % 2 == 0);
                table.post();
            }
            unit.commit();
        }
        // first() places the cursor on the first record in the current index order.
        table.first();
    }
    int cod() { return int(table.field(QStringLiteral("cod")).asInteger()); }

    testsupport::TempFolder tmp;
    db::Table table;
};

} // namespace gridtest
