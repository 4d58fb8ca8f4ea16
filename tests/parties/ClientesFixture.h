/*
 * Gives every client-service test a temporary root with Tabelas/001 as the central folder. That
 * folder holds the client table and its grid, supplier, situation and item tables, each made from
 * the program's dictionary, while TbOrg sits one level up in Tabelas. SetUp points the global
 * root, central folder and operator code at this root, and TearDown clears them and closes every
 * database. The helpers run SQL against the central folder.
 */
#pragma once

// A central folder with the client tables (and the agencies of the system
// folder), for the client services' tests; rows are written straight in.

#include "tests/support/ConsultaSupport.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/messages/ScriptedMessages.h"

#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

class ClientesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/001");
        DiretorioRaiz = pasta.path() + "\\";
        DiretorioCentral = pasta.path() + "/Tabelas/001";
        for (const char* t : {"TbCli", "TbCli2", "TbCliQS", "TbCliEnq", "TbCliMV", "TbCliFat", "TbPCli", "TbFor",
                              "TbSitua", "TbIte"})
            db::Database::instance().createTable(DiretorioCentral, DicionarioDoPrograma().find(t)->def);
        db::Database::instance().createTable(pasta.path() + "/Tabelas", DicionarioDoPrograma().find("TbOrg")->def);
        // Operator 3 is set for each test; TearDown puts 0 back.
        CodigoOperador = 3;
    }
    void TearDown() override {
        DiretorioRaiz.clear();
        DiretorioCentral.clear();
        CodigoOperador = 0;
        db::Database::instance().closeAll();
    }

    static int sqlEm(const QString& pastaSql, const QString& texto, const QVariantList& valores = {}) {
        return testsupport::executaSql(pastaSql, texto, valores);
    }
    int sql(const QString& texto, const QVariantList& valores = {}) { return sqlEm(DiretorioCentral, texto, valores); }
    QVariant valor(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::valorSql(DiretorioCentral, texto, valores);
    }
    // The table name is concatenated into the SQL, so it must be a bare table name.
    qint64 conta(const QString& tabela) { return valor("SELECT COUNT(*) FROM " + tabela).toLongLong(); }
    // Builds one INSERT from cod_cli, nom_cli and then each extra column in the map's key order,
    // binding values as :P0, :P1 and so on in that order. For example, two extra columns give
    // :P0..:P3.
    void cliente(int codigo, const QString& nome, const QVariantMap& outros = {}) {
        QStringList colunas{"cod_cli", "nom_cli"};
        QVariantList valores{codigo, nome};
        for (auto it = outros.cbegin(); it != outros.cend(); ++it) {
            colunas << it.key();
            valores << it.value();
        }
        QStringList params;
        for (int i = 0; i < valores.size(); ++i)
            params << QString(":P%1").arg(i);
        sql("INSERT INTO TbCli (" + colunas.join(", ") + ") VALUES (" + params.join(", ") + ")", valores);
    }
    void item(const QString& codigo, const QString& nome, const QString& tipo) {
        // :P0 is bound to both cdi_ite and cdr_ite, so the item's two codes are always equal here.
        sql("INSERT INTO TbIte (cdi_ite, cdr_ite, nom_ite, tip_ite) VALUES (:P0, :P0, :P1, :P2)", {codigo, nome, tipo});
    }

    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
};
