/*
 * Defines a six-row client table: its schema has a primary index on the code and a secondary index
 * on the name. The rows are written in one write unit, and the table is then switched to name
 * order.
 */
#pragma once

// The small client table the locate tests search: six clients whose names
// hold LIKE characters and quotes, a date, a date-and-time and a city code.

#include "SchemaSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QDate>
#include <QStringList>

namespace testsupport {

// Creates TbCli in `pasta`, opens `clientes` on it ordered by name, on the first.
inline void criaClientesDeBusca(const QString& pasta, db::Table& clientes) {
    db::TableDef def;
    def.name = QStringLiteral("TbCli");
    def.fields = {{QStringLiteral("cod_cli"), db::FieldType::Integer},
                  {QStringLiteral("nom_cli"), db::FieldType::Text, 40},
                  {QStringLiteral("dat_cli"), db::FieldType::Date},
                  {QStringLiteral("cad_cli"), db::FieldType::DateTime},
                  {QStringLiteral("cid_cli"), db::FieldType::Integer}};
    // The primary index keys cod_cli; IdxNome on nom_cli gives the name order set at the end.
    def.indexes = {primaryIndex({QStringLiteral("cod_cli")}),
                   secondaryIndex(QStringLiteral("IdxNome"), {QStringLiteral("nom_cli")})};
    db::Database::instance().createTable(pasta, def);
    clientes.setDatabaseName(pasta);
    clientes.setTableName(QStringLiteral("TbCli"));
    clientes.open();
    const QStringList nomes = {QStringLiteral("ALFA COMERCIO DE TECIDOS"),
                               QStringLiteral("BETA INDUSTRIA"),
                               QStringLiteral("ABACO LTDA"),
                               QStringLiteral("ABRIL 50% OFF"),
                               QStringLiteral("D'AVILA \"X\" ME"),
                               QStringLiteral("ABRIL 500 LTDA")};
    // All six appends are posted inside this one write unit, which is committed once after the
    // loop.
    db::WriteUnit unidade(pasta);
    for (int i = 0; i < nomes.size(); ++i) {
        clientes.append();
        clientes.field(QStringLiteral("cod_cli")).setInteger(i + 1);
        clientes.field(QStringLiteral("nom_cli")).setString(nomes[i]);
        // Row i gets January i+1, 2024: the third client (i = 2) is dated 2024-01-03, and cad_cli
        // takes the same date.
        clientes.field(QStringLiteral("dat_cli")).setDate(QDate(2024, 1, i + 1));
        clientes.field(QStringLiteral("cad_cli")).setDateTime(QDateTime(QDate(2024, 1, i + 1), QTime()));
        clientes.field(QStringLiteral("cid_cli")).setInteger(i % 3 + 1); // 1, 2, 3, 1, 2, 3
        clientes.post();
    }
    unidade.commit();
    // Switching to IdxNome after the inserts lets first() land on "ABACO LTDA", the lowest name,
    // not on code 1.
    clientes.setIndexName(QStringLiteral("IdxNome"));
    clientes.first();
}

} // namespace testsupport
