// A unidirectional query reads its rows one at a time from the running
// statement: the rows come in order, it only moves forward, other
// statements (a cursor's appends inside a write unit) run between its rows,
// and its statement is given back at the end or when it closes.

#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

using namespace dbtest;

namespace {

const QString kTexto = QStringLiteral("SELECT cod, nome, cod * 2 DOBRO FROM TbCli ORDER BY cod");

class QueryForward : public DbTest {
protected:
    void SetUp() override {
        makeClients({{3, "CAU", 30.0, "2024-03-05"}, {1, "ANA", 10.0, "2024-01-05"}, {2, "BIA", 20.0, "2024-02-05"}});
    }
    void prepara(db::Query& q) {
        q.setName(QStringLiteral("QAvanca"));
        q.setDatabaseName(folder());
        q.setSql(kTexto);
        q.setUnidirectional(true);
    }
};

TEST_F(QueryForward, ReadsEveryRowInOrderAndCountsThemAsItGoes) {
    db::Query q;
    prepara(q);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    QList<int> lidos;
    for (; !q.eof(); q.next()) {
        lidos << int(q.field(QStringLiteral("cod")).asInteger());
        // An expression takes the type of its first value.
        EXPECT_EQ(q.field(QStringLiteral("dobro")).asInteger(), 2 * lidos.last());
    }
    EXPECT_EQ(lidos, (QList<int>{1, 2, 3}));
    EXPECT_EQ(q.recordCount(), 3);
    q.next(); // past the end stays there
    EXPECT_TRUE(q.eof());

    // The statement was given back: the same text runs again, both ways.
    db::Query todos;
    todos.setDatabaseName(folder());
    todos.setSql(kTexto);
    todos.open();
    EXPECT_EQ(todos.recordCount(), 3);
    db::Query outra;
    prepara(outra);
    outra.open();
    EXPECT_EQ(outra.field(QStringLiteral("cod")).asInteger(), 1);
}

TEST_F(QueryForward, OnlyMovesForward) {
    db::Query q;
    prepara(q);
    q.open();
    q.first(); // still on the first row
    EXPECT_EQ(q.field(QStringLiteral("cod")).asInteger(), 1);
    EXPECT_THROW(q.prior(), db::Error);
    EXPECT_THROW(q.last(), db::Error);
    EXPECT_THROW(q.locate(QStringLiteral("cod"), {2}), db::Error);
    q.next();
    EXPECT_THROW(q.first(), db::Error);
    EXPECT_EQ(q.field(QStringLiteral("cod")).asInteger(), 2);
    // Closed halfway, it opens again from the first row.
    q.close();
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("cod")).asInteger(), 1);
    // A copy does not take the running statement along.
    db::Query copia = q;
    EXPECT_EQ(copia.field(QStringLiteral("cod")).asInteger(), 1);
    copia.next();
    EXPECT_TRUE(copia.eof());
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("cod")).asInteger(), 2);
}

TEST_F(QueryForward, CursorWritesAnotherTableBetweenRowsInOneUnit) {
    db::Database::instance().createTable(folder(), clientDef(QStringLiteral("TbCopia")));
    {
        db::WriteUnit unidade(folder());
        db::Table copia;
        copia.setDatabaseName(folder());
        copia.setTableName(QStringLiteral("TbCopia"));
        copia.open();
        db::Query q;
        prepara(q);
        for (q.open(); !q.eof(); q.next()) {
            copia.append();
            copia.field(QStringLiteral("cod")).setInteger(q.field(QStringLiteral("cod")).asInteger() + 10);
            copia.field(QStringLiteral("nome")).setString(q.field(QStringLiteral("nome")).asString());
            copia.post();
        }
        unidade.commit();
    }
    db::Query soma;
    soma.setDatabaseName(folder());
    soma.setSql(QStringLiteral("SELECT COUNT(*) N, SUM(cod) S FROM TbCopia"));
    soma.open();
    EXPECT_EQ(soma.field(QStringLiteral("N")).asInteger(), 3);
    EXPECT_EQ(soma.field(QStringLiteral("S")).asInteger(), 36);
}

// Fields are found by name in any letter case, spelled as QString or Latin-1,
// and follow the columns when the same query or cursor opens other ones.
TEST_F(QueryForward, FieldsByNameFollowTheColumnsOfEachOpening) {
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT cod, nome FROM TbCli WHERE cod = 2"));
    q.open();
    EXPECT_EQ(q.fieldIndex(QStringLiteral("NOME")), 1);
    q.setSql(QStringLiteral("SELECT nome, cod, val FROM TbCli WHERE cod = 2"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral(" Nome ")).asString(), "BIA");
    EXPECT_EQ(q.field(QLatin1String("COD")).asInteger(), 2);
    EXPECT_EQ(q.fieldIndex(QLatin1String("val")), 2);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("dat")), -1);
    EXPECT_THROW(q.field(QLatin1String("dat")), db::Error);
    // A repeated name: the first column.
    q.setSql(QStringLiteral("SELECT nome, cod, nome FROM TbCli"));
    q.open();
    EXPECT_EQ(q.fieldIndex(QStringLiteral("nome")), 0);

    db::TableDef outra = clientDef(QStringLiteral("TbOutra"));
    std::reverse(outra.fields.begin(), outra.fields.end());
    db::Database::instance().createTable(folder(), outra);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    EXPECT_EQ(t.fieldIndex(QLatin1String("NOME")), 1);
    t.close();
    t.setTableName(QStringLiteral("TbOutra"));
    t.open();
    EXPECT_EQ(t.fieldIndex(QLatin1String("NOME")), 3);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("ok")), 0);
}

// A pass over many rows reads them by position straight from the running
// statement: advance() leaves the record as it was, row() sees each row.
TEST_F(QueryForward, ReadsRowsWithoutTheRecord) {
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT cod, nome, val, NULL NADA FROM TbCli ORDER BY cod"));
    q.setUnidirectional(true);
    q.open();
    QStringList lidos;
    for (; !q.eof(); q.advance()) {
        const db::Query::Row r = q.row();
        lidos << QString("%1 %2 %3 %4")
                     .arg(r.integer(0))
                     .arg(QString::fromUtf8(r.text(1)))
                     .arg(r.money(2).format())
                     .arg(r.isNull(3) && r.text(3).isEmpty() && r.integer(3) == 0 ? "nulo" : "?");
        EXPECT_EQ(q.field(QStringLiteral("cod")).asInteger(), 1); // the record is not filled
    }
    EXPECT_EQ(lidos, (QStringList{"1 ANA 10,00 nulo", "2 BIA 20,00 nulo", "3 CAU 30,00 nulo"}));
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_THROW(q.row(), db::Error); // past the last row
    q.advance();
    EXPECT_TRUE(q.eof());

    // Only on a running unidirectional query.
    db::Query emMemoria;
    emMemoria.setDatabaseName(folder());
    emMemoria.setSql(kTexto);
    emMemoria.open();
    EXPECT_THROW(emMemoria.row(), db::Error);
    EXPECT_THROW(emMemoria.advance(), db::Error);
}

// Names found once: the indexes stay while the dataset's fields stay, and
// are found again for another dataset or another opening of the same one.
TEST_F(QueryForward, FieldIndexesFollowTheFieldsOfTheDatasetTheyAreGiven) {
    db::FieldIndexes campos{"nome", "COD", "nada"};
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT cod, nome FROM TbCli WHERE cod = 2"));
    q.open();
    db::FieldIndexes::Found f = campos.in(q);
    EXPECT_EQ((QList<int>{f[0], f[1], f[2]}), (QList<int>{1, 0, -1}));
    EXPECT_EQ(f.field(q, 0).asString(), "BIA");
    try {
        f.field(q, 2);
        ADD_FAILURE() << "a missing field was found";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("nada")) << e.message().toStdString();
    }
    q.setSql(QStringLiteral("SELECT val, nome, dat, cod FROM TbCli WHERE cod = 3"));
    q.open();
    f = campos.in(q);
    EXPECT_EQ((QList<int>{f[0], f[1], f[2]}), (QList<int>{1, 3, -1}));
    EXPECT_EQ(f.field(q, 1).asInteger(), 3);

    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("TbCli"));
    t.open();
    f = campos.in(t);
    EXPECT_EQ((QList<int>{f[0], f[1], f[2]}), (QList<int>{1, 0, -1}));
    EXPECT_EQ(campos.in(q)[1], 3); // back to the query
}

// Each row's values replace the last row's, whatever their kinds.
TEST_F(QueryForward, EachRowTakesItsOwnValuesWhateverTheLastRowHeld) {
    db::Query q;
    q.setDatabaseName(folder());
    q.setSql(QStringLiteral("SELECT 7 v UNION ALL SELECT NULL UNION ALL SELECT 8 UNION ALL SELECT 'texto' "
                            "UNION ALL SELECT 2.5 UNION ALL SELECT 9 UNION ALL SELECT NULL"));
    q.setUnidirectional(true);
    q.open();
    QStringList lidos;
    for (; !q.eof(); q.next()) {
        const db::Field v = q.field(QLatin1String("v"));
        lidos << (v.isNull() ? QStringLiteral("nulo") : v.value().typeName() + QStringLiteral(" ") + v.asString());
    }
    EXPECT_EQ(lidos, (QStringList{"qlonglong 7", "nulo", "qlonglong 8", "QString texto", "double 2.5", "qlonglong 9",
                                  "nulo"}));
}

} // namespace
