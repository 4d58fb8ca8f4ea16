// A text run again reuses its translation and its prepared statement: what
// it reads and what it reports must stay what a fresh translation gives,
// when the parameters change, when the table is restructured, and when its
// folder comes back attached under another name.

#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QDir>

using namespace dbtest;

namespace {

db::Database& session() {
    return db::Database::instance();
}

int count(const QString& folder, const QString& text, const QVariantMap& params = {}) {
    db::Query q;
    q.setName(QStringLiteral("QConta"));
    q.setDatabaseName(folder);
    q.setSql(text);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return int(q.field(QStringLiteral("N")).asInteger());
}

TEST_F(DbTest, RepeatedTextIsBoundAnewEachRun) {
    makeClients({{1, "ANA", 10.0, "2024-01-05"}, {2, "BIA", 20.0, "2024-02-05"}, {3, "CAU", 30.0, "2024-03-05"}});
    const QString text = QStringLiteral("SELECT COUNT(*) N FROM TbCli WHERE val >= :v AND cod <> :c AND val < :V + 100");
    EXPECT_EQ(count(folder(), text, {{"v", 15.0}, {"c", 0}}), 2);
    EXPECT_EQ(count(folder(), text, {{"V", 25.0}, {"c", 3}}), 0);
    EXPECT_EQ(count(folder(), text, {{"v", 0.0}, {"C", 1}}), 2);
    // A parameter left without a value the next time is still refused, with
    // the query's name and text; the text runs normally afterwards.
    try {
        count(folder(), text, {{"v", 0.0}});
        FAIL() << "parameter without a value accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.queryName(), "QConta");
        EXPECT_EQ(e.sqlText(), text);
        EXPECT_TRUE(e.message().contains("parâmetro C sem valor")) << e.message().toStdString();
    }
    EXPECT_EQ(count(folder(), text, {{"v", 0.0}, {"c", 2}}), 2);
    // A statement run again after it failed while running.
    db::Query ins;
    ins.setDatabaseName(folder());
    ins.setSql(QStringLiteral("INSERT INTO TbCli (cod, nome) VALUES (:c, :n)"));
    ins.setParam("c", 1);
    ins.setParam("n", QStringLiteral("DUPLICADO"));
    EXPECT_THROW(ins.exec(), db::Error);
    ins.setParam("c", 4);
    ins.setParam("n", QStringLiteral("UM NOME LONGO DEMAIS"));
    EXPECT_EQ(ins.exec(), 1);
    EXPECT_EQ(count(folder(), QStringLiteral("SELECT COUNT(*) N FROM TbCli WHERE nome = 'UM NOME LO'")), 1);
}

// The same text reads a 'MM/DD/YYYY' literal as text while the column holds
// text, and as a date once a restructure made it a date column.
TEST_F(DbTest, RestructuredTableIsTranslatedAnew) {
    db::TableDef def;
    def.name = QStringLiteral("TbDia");
    def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, true},
                  {QStringLiteral("dia"), db::FieldType::Text, 10, false}};
    def.indexes = {testsupport::primaryIndex({QStringLiteral("cod")})};
    session().createTable(folder(), def);
    db::Query ins;
    ins.setDatabaseName(folder());
    ins.setSql(QStringLiteral("INSERT INTO TbDia (cod, dia) VALUES (1, '03/15/2024')"));
    ins.exec();
    const QString text = QStringLiteral("SELECT COUNT(*) N FROM TbDia WHERE dia = '03/15/2024'");
    EXPECT_EQ(count(folder(), text), 1);
    EXPECT_EQ(count(folder(), text), 1);

    def.fields[1].type = db::FieldType::Date;
    def.fields[1].size = 0;
    session().restructure(folder(), def);
    ins.setSql(QStringLiteral("UPDATE TbDia SET dia = :d"));
    ins.setParam("d", QDate(2024, 3, 15));
    ins.exec();
    EXPECT_EQ(count(folder(), text), 1); // '2024-03-15' now, found only as a date
}

// A folder closed and opened again under another schema name: the text run
// on it reads its own rows, never those of the folder that took its old name.
TEST_F(DbTest, FolderReattachedUnderAnotherNameReadsItsOwnRows) {
    const QString main = folder() + QStringLiteral("/m"), a = folder() + QStringLiteral("/a"),
                  b = folder() + QStringLiteral("/b");
    for (const QString& f : {main, a, b}) {
        QDir().mkpath(f);
        session().createTable(f, clientDef());
    }
    const auto put = [](const QString& f, int rows) {
        db::Query q;
        q.setDatabaseName(f);
        q.setSql(QStringLiteral("INSERT INTO TbCli (cod) VALUES (:c)"));
        for (int i = 1; i <= rows; ++i) {
            q.setParam("c", i);
            q.exec();
        }
    };
    put(main, 1);
    put(a, 2);
    put(b, 3);
    const QString text = QStringLiteral("SELECT COUNT(*) N FROM TbCli");
    EXPECT_EQ(count(main, text), 1);
    EXPECT_EQ(count(a, text), 2);
    const QString nameOfA = session().schemaOf(a);
    session().closeFolder(a);
    session().closeFolder(b);
    EXPECT_EQ(count(b, text), 3);
    EXPECT_EQ(session().schemaOf(b), nameOfA); // b took a's old name
    EXPECT_EQ(count(a, text), 2);
    EXPECT_EQ(count(b, text), 3);
}

// One query object run again and again finds its translation at once; a
// change of its text or of its folder between runs runs the new one.
TEST_F(DbTest, AKeptQueryRunsWhatItHoldsNow) {
    makeClients({{1, "ANA", 10.0, "2024-01-05"}, {2, "BIA", 20.0, "2024-02-05"}});
    const QString other = folder() + QStringLiteral("/outra");
    QDir().mkpath(other);
    session().createTable(other, clientDef());
    db::Query q;
    q.setDatabaseName(folder());
    q.addLine(QStringLiteral("SELECT COUNT(*) N FROM TbCli"));
    const auto n = [&q] {
        q.open();
        return q.field(QStringLiteral("N")).asInteger();
    };
    EXPECT_EQ(n(), 2);
    EXPECT_EQ(n(), 2);
    q.addLine(QStringLiteral("WHERE cod > 1"));
    EXPECT_EQ(n(), 1);
    q.replaceLastLine(QStringLiteral("WHERE cod > 5"));
    EXPECT_EQ(n(), 0);
    q.setLine(1, QStringLiteral("WHERE cod < 5"));
    EXPECT_EQ(n(), 2);
    q.setDatabaseName(other);
    EXPECT_EQ(n(), 0);
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT MAX(cod) N FROM TbCli"));
    EXPECT_EQ(n(), 2);
    // The same text from another query object, and back.
    EXPECT_EQ(count(folder(), QStringLiteral("SELECT MAX(cod) N FROM TbCli")), 2);
    EXPECT_EQ(n(), 2);
}

// A statement that writes no text is SQLite's alone, whole by itself: a
// failure in the middle of it undoes its earlier rows and leaves the unit's
// other work; one that writes texts has them cut to their columns' widths.
TEST_F(DbTest, AStatementIsWholeWhateverItWrites) {
    makeClients({{1, "ANA", 10.0, "2024-01-05"}, {2, "BIA", 20.0, "2024-02-05"}, {3, "CAU", 30.0, {}}});
    {
        db::WriteUnit unit(folder());
        db::Query q;
        q.setDatabaseName(folder());
        q.setSql(QStringLiteral("UPDATE TbCli SET val = val + 1"));
        EXPECT_EQ(q.exec(), 3);
        q.setSql(QStringLiteral("UPDATE TbCli SET cod = 10 - cod * 0 WHERE cod >= :c")); // the key repeated
        q.setParam("c", 1);
        EXPECT_THROW(q.exec(), db::Error);
        q.setSql(QStringLiteral("UPDATE TbCli SET nome = nome || 'XXXXXXXXXXXX' WHERE cod = 1"));
        EXPECT_EQ(q.exec(), 1);
        unit.commit();
    }
    db::Query r;
    r.setDatabaseName(folder());
    r.setSql(QStringLiteral("SELECT group_concat(cod || ':' || nome || ':' || val, ' ') N FROM "
                            "(SELECT * FROM TbCli ORDER BY cod)"));
    r.open();
    EXPECT_EQ(r.field(QStringLiteral("N")).asString(), "1:ANAXXXXXXX:11.0 2:BIA:21.0 3:CAU:31.0");
}

} // namespace
