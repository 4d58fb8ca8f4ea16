#pragma once

#include "SchemaSupport.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

// A folder with a small client table: cod (primary), nome (case-insensitive
// index), val (money), dat (date, indexed with cod), ok (logical).
namespace dbtest {

inline db::TableDef clientDef(const QString& name = QStringLiteral("TbCli")) {
    db::TableDef def;
    def.name = name;
    def.fields = {{QStringLiteral("cod"), db::FieldType::Integer, 0, true},
                  {QStringLiteral("nome"), db::FieldType::Text, 10, false},
                  {QStringLiteral("val"), db::FieldType::Money, 0, false},
                  {QStringLiteral("dat"), db::FieldType::Date, 0, false},
                  {QStringLiteral("ok"), db::FieldType::Logical, 0, false}};
    def.indexes = {testsupport::primaryIndex({QStringLiteral("cod")}),
                   testsupport::secondaryIndex(QStringLiteral("IdxNome"), {QStringLiteral("nome")}, true),
                   testsupport::secondaryIndex(QStringLiteral("IdxDat"),
                                               {QStringLiteral("dat"), QStringLiteral("cod")})};
    return def;
}

class DbTest : public ::testing::Test {
protected:
    void TearDown() override { db::Database::instance().closeAll(); }

    QString folder() const { return tmp.path(); }

    // Creates TbCli with rows (cod, nome, val, dat).
    void makeClients(const QList<std::tuple<int, QString, double, QString>>& rows) {
        db::Database::instance().createTable(folder(), clientDef());
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("TbCli"));
        t.open();
        for (const auto& [cod, nome, val, dat] : rows) {
            t.append();
            t.field(QStringLiteral("cod")).setInteger(cod);
            t.field(QStringLiteral("nome")).setString(nome);
            t.field(QStringLiteral("val")).setFloat(val);
            t.field(QStringLiteral("dat")).setString(dat);
            t.post();
        }
    }

    testsupport::TempFolder tmp;
};

// The first column of the first row a query of `folder` reads, "<none>"
// when it reads no row.
inline QString firstValue(const QString& folder, const QString& sql) {
    db::Query q;
    q.setDatabaseName(folder);
    q.setSql(sql);
    q.open();
    return q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
}

// The codes of the rows a cursor shows from its current row to the end.
inline QList<int> codes(db::Table& t) {
    QList<int> out;
    while (!t.eof()) {
        out.append(int(t.field(QStringLiteral("cod")).asInteger()));
        t.next();
    }
    return out;
}

} // namespace dbtest
