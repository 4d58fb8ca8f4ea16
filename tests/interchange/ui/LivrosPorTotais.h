#pragma once

// The tax books the import by totals reads (entries and exits by CFOP), with
// one entry of CFOP 1102 (12,50 on 29/02/2024) and one exit of 5102 (30,00 on
// 03/02/2024), in the company folder `pasta`.

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "tests/support/ConsultaSupport.h"

#include <QDate>

namespace interchangetest {

inline void criaLivrosPorTotais(const QString& pasta) {
    using db::FieldType;
    db::Database::instance().createTable(
        pasta, db::TableDef{"TBLEC",
                            {{"NAT_LEC", FieldType::Text, 5}, {"VAL_LEC", FieldType::Money}, {"DEN_LEC", FieldType::Date}},
                            {}});
    db::Database::instance().createTable(
        pasta, db::TableDef{"TBLSC",
                            {{"NAT_LSC", FieldType::Text, 5}, {"VAL_LSC", FieldType::Money},
                             {"DEM_LSC", FieldType::Date}, {"CAN_LSC", FieldType::Text, 1}},
                            {}});
    testsupport::executaSql(pasta, "INSERT INTO TBLEC VALUES (:P0, :P1, :P2)", {"1102", 12.5, QDate(2024, 2, 29)});
    testsupport::executaSql(pasta, "INSERT INTO TBLSC VALUES (:P0, :P1, :P2, :P3)",
                            {"5102", 30, QDate(2024, 2, 3), "N"});
}

} // namespace interchangetest
