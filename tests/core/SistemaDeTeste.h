#pragma once

// A fresh data folder for the tests of the dictionary, the structure check
// and the system data module: "Tabelas" under a temporary folder, the
// program folder beside it, and the system data module created on demand.

#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/Semaforo.h"
#include "core/Senhas.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "TestSupport.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

class SistemaDeTeste : public ::testing::Test {
protected:
    void SetUp() override {
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        CancelaTermino();
        QDir(pasta.path()).mkpath(QStringLiteral("Tabelas"));
        QDir(pasta.path()).mkpath(QStringLiteral("Programa"));
        DefinePrograma(pasta.file(QStringLiteral("Programa/Contab")));
        DefinePrimeiroArgumento(QString());
        DiretorioRaiz = pasta.path() + QStringLiteral("\\");
        InstalaSaidaStatus([this](const QString& texto) { status << texto; });
    }
    void TearDown() override {
        DestroiTabPadroes();
        db::Database::instance().closeAll();
        DefineDicionarioDoPrograma(std::nullopt);
        InstalaSaidaStatus({});
        RestauraPrimeiroArgumento();
        DefinePrograma(QString());
        CancelaTermino();
        ReiniciaContexto();
        senhas::usaCustoMinimo(false);
    }

    // The system data module on this folder; false when its start ended the program.
    bool inicia() { return CriaTabPadroes(); }
    void encerra() { DestroiTabPadroes(); }

    QString sistema() const { return DiretorioRaiz + QStringLiteral("Tabelas"); }
    QString empresa(int codigo) const {
        return DiretorioRaiz + QStringLiteral("TABELAS\\") +
               QString::number(codigo).rightJustified(3, QLatin1Char('0'));
    }

    // A company registered in TbEmp (the system data module's table,
    // opened here) with its folder made.
    void cadastraEmpresaComPasta(int codigo, const QString& nome) const {
        db::Table emp;
        emp.setDatabaseName(sistema());
        emp.setTableName(QStringLiteral("TbEmp"));
        emp.open();
        emp.append();
        emp.field(QStringLiteral("cod_emp")).setInteger(codigo);
        emp.field(QStringLiteral("nom_emp")).setString(nome);
        emp.post();
        QDir().mkpath(db::Database::folderPath(empresa(codigo)));
    }

    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QStringList status;
};
