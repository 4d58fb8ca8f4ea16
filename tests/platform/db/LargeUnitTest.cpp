#include "DbTestSupport.h"

#include "TabelaGrande.h"
#include "platform/db/WriteUnit.h"

using namespace dbtest;

// Statements that write many rows inside a write unit, at a working
// company's size. A statement inside a transaction keeps a statement journal
// of the pages it changes that existed when the unit began; when the unit
// freed many pages first (a delete, a dropped table) and the statement
// reuses them, that journal holds every one of them, megabytes of it. It must
// work at any size, bounded by the disk alone.
namespace {

class LargeUnitTest : public DbTest {
protected:
    // TbCli-shaped table `name` of `folder` with `rows` rows, codes from
    // `first`, each name and amount telling the code.
    static void makeLarge(const QString& folder, const QString& name, int rows, int first = 1) {
        db::Database::instance().createTable(folder, clientDef(name));
        testsupport::fillInBulk(folder, name, rows, [first](db::Dataset& r, int i) {
            const int cod = first + i;
            r.field("cod").setInteger(cod);
            r.field("nome").setString(QStringLiteral("N%1").arg(cod, 9, 10, QLatin1Char('0')));
            r.field("val").setMoney(Money::fromUnits(qint64(cod) * 100));
            r.field("dat").setString(QStringLiteral("2024-%1-15").arg(cod % 12 + 1, 2, 10, QLatin1Char('0')));
        });
    }
    // Count, lowest code, highest code and sum of the codes of a table.
    static QString summary(const QString& folder, const QString& table) {
        return firstValue(folder,
                          QStringLiteral("SELECT COUNT(*) || ' ' || MIN(cod) || ' ' || MAX(cod) || ' ' || "
                                         "SUM(cod) || ' ' || SUM(nome = 'N' || substr('000000000' || cod, "
                                         "-9)) FROM %1")
                              .arg(table));
    }
    static int exec(const QString& folder, const QString& sql) {
        db::Query q;
        q.setDatabaseName(folder);
        q.setSql(sql);
        return q.exec();
    }
};

// One unit deletes 75,000 rows and then writes 75,000 in one statement.
TEST_F(LargeUnitTest, AUnitDeletingThenWritingManyRowsInOneStatementCommitsWhole) {
    const int n = 75000;
    makeLarge(folder(), "TbCli", n);
    makeLarge(folder(), "TbNova", n, 500001);
    {
        db::WriteUnit unit(folder());
        EXPECT_EQ(exec(folder(), "DELETE FROM TbCli WHERE cod > 0"), n);
        EXPECT_EQ(exec(folder(), "INSERT INTO TbCli (cod, nome, val, dat, ok) "
                                 "SELECT cod, nome, val, dat, ok FROM TbNova"),
                  n);
        unit.commit();
    }
    EXPECT_EQ(
        summary(folder(), "TbCli"),
        QStringLiteral("75000 500001 575000 %1 75000").arg(qint64(n) * 500001 + qint64(n) * (n - 1) / 2));
    EXPECT_EQ(db::Database::instance().integrityCheck(folder()), "ok");
}

// A table copied over a larger one of another folder inside a unit (the
// restore of a table from an archive): the old table is dropped and the new
// rows reuse its pages in one statement.
TEST_F(LargeUnitTest, ATableCopiedOverALargeOneInsideAUnitArrivesWhole) {
    const int n = 150000;
    testsupport::TempFolder staging;
    makeLarge(staging.path(), "TbCli", n, 1000001);
    makeLarge(folder(), "TbCli", n + 1000);
    makeLarge(folder(), "TbOutra", 10);
    {
        db::WriteUnit unit(folder(), {staging.path()});
        db::Database::instance().copy(staging.path(), "TbCli", folder(), "TbCli");
        unit.commit();
    }
    EXPECT_EQ(summary(folder(), "TbCli"), summary(staging.path(), "TbCli"));
    EXPECT_EQ(summary(folder(), "TbCli").section(u' ', 0, 0), "150000");
    EXPECT_EQ(summary(folder(), "TbOutra").section(u' ', 0, 0), "10");
    EXPECT_EQ(db::Database::instance().integrityCheck(folder()), "ok");
}

// A restructure of a 150,000-row table: the rows copied into the new
// table, the old one dropped, and the indexes built in the pages it freed;
// a column no definition declares comes along with its data.
TEST_F(LargeUnitTest, ARestructureOfALargeTableKeepsEveryRowAndAnUnknownColumn) {
    const int n = 150000;
    makeLarge(folder(), "TbCli", n);
    auto& base = db::Database::instance();
    base.execute("ALTER TABLE " + base.reference(folder(), "TbCli") + " ADD COLUMN outro INTEGER");
    exec(folder(), "UPDATE TbCli SET outro = cod * 3");
    const QString before = summary(folder(), "TbCli");
    db::TableDef wider = clientDef();
    wider.fields[1].size = 40;
    wider.fields.append({QStringLiteral("obs"), db::FieldType::Text, 20, false});
    wider.indexes.append(testsupport::secondaryIndex(QStringLiteral("IdxVal"), {QStringLiteral("val")}));
    base.restructure(folder(), wider);
    EXPECT_EQ(summary(folder(), "TbCli"), before);
    EXPECT_EQ(firstValue(folder(), "SELECT COUNT(*) FROM TbCli WHERE outro = cod * 3"), QString::number(n));
    EXPECT_EQ(base.tableDef(folder(), "TbCli").fields[1].size, 40);
    EXPECT_EQ(base.integrityCheck(folder()), "ok");
}

} // namespace
