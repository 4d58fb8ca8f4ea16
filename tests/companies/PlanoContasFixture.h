/*
 * Builds company 1 in the standard tables, with the settings that the virtual configuracao()
 * returns, makes it the working company and recreates its data module. Tests then call abrePlano,
 * planoPadrao and partes to fill it. The sql, valor, conta and codigos helpers all work on
 * DiretorioCentral. TearDown undoes SetUp roughly in reverse order. detentor reads company 1's
 * semaphore file directly.
 */
#pragma once

// A working company (code 1, its own central folder) with its data module,
// the chart components open, a small chart and a few parties, for the tests
// of the chart's services and windows. Rows are written with SQL straight
// into the central folder.

#include "tests/support/ConsultaSupport.h"
#include "tests/companies/PlanoPadrao.h"
#include "tests/core/SemaforoCurto.h"
#include "tests/core/SistemaDeTeste.h"

#include "core/ConfigEmpresa.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QFile>

class PlanoContasFixture : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        CriaRegistroTabelas();
        NomeOperador = "ZUVARU";
        CodigoOperador = 1;
        NivelOperador = 0;
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(1);
        emp.field("nom_emp").setString("EMPRESA 1");
        emp.field("cfg_emp").setString(configuracao().codifica());
        ASSERT_TRUE(emp.post());
        // Puts the cursor back on company 1's row after the post, so that row is current when the
        // working company is defined.
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        DefineEmpresaDeTrabalho(1, 1, empresa(1), empresa(1));
        ASSERT_TRUE(RecriaTabEmpresa());
        // Clears whatever SetUp produced, so each test sees only its own messages.
        mensagens.clear();
    }
    void TearDown() override {
        // Locking and the semaphore settings are reset first, because usaSemaforo may have changed
        // them during the test.
        TravamentoAtivo = false;
        DefineConfiguracaoSemaforo({});
        FechaTabelasForm("TESTEPLANO");
        LiberaTabEmpresa();
        DestroiRegistroTabelas();
        SistemaDeTeste::TearDown();
    }

    // The configuration of the fixture's company (overridable before SetUp).
    virtual ConfiguracaoEmpresa configuracao() const { return ConfiguracaoEmpresa::novaEmpresa(); }
    void defineConfiguracao(const ConfiguracaoEmpresa& cfg) {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }

    // The chart components open as the chart window opens them.
    void abrePlano() {
        TTabEmpresa& m = *TabEmpresa;
        // TbPla2 is a second cursor over the same TbPla table in the central folder.
        const ListaTabelas lista{{&m.TbPla, "TbPla", DiretorioCentral},   {&m.TbPla2, "TbPla", DiretorioCentral},
                                 {&m.TbPlaG, "TbPlaG", DiretorioCentral}, {&m.TbCli, "TbCli", DiretorioCentral},
                                 {&m.TbFor, "TbFor", DiretorioCentral},   {&m.TbBan, "TbBan", DiretorioCentral},
                                 {&m.TbReD, "TbReD", DiretorioCentral}};
        ASSERT_TRUE(AbreTabelasForm("TESTEPLANO", lista));
    }

    int sql(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::executaSql(DiretorioCentral, texto, valores);
    }
    QVariant valor(const QString& texto, const QVariantList& valores = {}) {
        return testsupport::valorSql(DiretorioCentral, texto, valores);
    }
    // The reduced code is written into CDR_PLA. The table defaults to TbPla.
    void conta(const QString& codigo, int reduzido, const QString& nome, const QString& tabela = "TbPla") {
        sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)").arg(tabela),
            {codigo, reduzido, nome});
    }
    QStringList codigos(const QString& tabela = "TbPla") {
        db::Query q;
        q.setDatabaseName(DiretorioCentral);
        q.setSql(QString("SELECT CDE_PLA FROM %1 ORDER BY CDE_PLA").arg(tabela));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    void planoPadrao() {
        PlanoPadrao([this](const QString& c, int r, const QString& n) { conta(c, r, n); });
    }
    void partes() {
        sql("INSERT INTO TbCli (cod_cli, nom_cli, ccp_cli) VALUES (1, 'ANA', '2.0.00.000')");
        sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (2, 'BRUNO')");
        sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (1, 'FORNECEDORA LTDA')");
        sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban) VALUES (3, 'BANCO TRES', 1)");
        sql("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (4, 'ALUGUEL')");
    }
    // The semaphore record of `nome`: -1 none, 0 free, else its holder.
    int detentor(const QString& nome = "TBPLA") {
        QFile f(ArquivoSemaforo(1));
        // An unreadable or absent file gives -1, which is kept distinct from 0, a free record.
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return ProcuraSemaforo(nome, f.readAll());
    }
    void usaSemaforo() {
        // Locking stays on for the rest of the test until TearDown turns it off.
        TravamentoAtivo = true;
        DefineSemaforoCurto(2, std::chrono::milliseconds(1), std::chrono::milliseconds(20));
    }
};
