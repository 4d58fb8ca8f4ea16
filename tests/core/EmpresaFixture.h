/*
 * Builds a temporary data folder holding the system's company table and installs stub services for
 * the company data module. The constructor resets the context, sets DiretorioRaiz, creates and
 * opens TbEmp through an owned TTabPadroes published in the global TabPadroes, and installs
 * services that create missing tables from the dictionary and record every structure check and
 * lock request. Tests add rows with empresa() and then call abre() to select one and build its
 * module. The destructor tears down in reverse: module, services, defaults object, global pointer,
 * open tables, context.
 */
#pragma once

// A data folder with the system's company table and the company data module
// built on it, for the tests of the module, the lookups and the guards.

#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/os/Paths.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>

class EmpresaFixture {
public:
    EmpresaFixture() {
        // The context is reset first so values left behind by an earlier test do not survive into
        // this one.
        ReiniciaContexto();
        // The trailing slash is needed because sistema() and abre() append folder names directly
        // to DiretorioRaiz.
        DiretorioRaiz = pasta.path() + "/";
        paths::mkpath(sistema());
        // TbEmp must exist on disk before the table below can be opened on it.
        db::Database::instance().createTable(sistema(), DicionarioDoPrograma().find("TbEmp")->def);
        padroes = std::make_unique<TTabPadroes>();
        TabPadroes = padroes.get();
        TabPadroes->TbEmp.setDatabaseName(sistema());
        TabPadroes->TbEmp.setTableName("TbEmp");
        TabPadroes->TbEmp.open();

        ServicosTabEmpresa s;
        // Records the structure check as "last folder/file", splitting on either slash kind; e.g.
        // folder "...TABELAS\\012" and file "TbLct" record "012/TbLct". It creates the file from
        // the dictionary definition of nome only when missing, and always reports success.
        s.verificaEstrutura = [this](const QString& arquivo, const QString& nome, const QString& pasta,
                                     const QString&) {
            verificadas << paths::semBarra(pasta).section(QRegularExpression("[\\\\/]"), -1) + "/" + arquivo;
            paths::mkpath(pasta);
            auto& base = db::Database::instance();
            if (!base.exists(pasta, arquivo)) {
                db::TableDef def = DicionarioDoPrograma().find(nome)->def;
                def.name = arquivo;
                base.createTable(pasta, def);
            }
            return true;
        };
        // Every lock request is recorded; it is refused only when recusaTrava is set and is one of
        // the requested names.
        s.trava = [this](const QStringList& nomes) {
            travas << "trava " + nomes.join(",");
            return recusaTrava.isEmpty() || !nomes.contains(recusaTrava);
        };
        s.destrava = [this](const QStringList& nomes) {
            travas << "destrava " + nomes.join(",");
            return true;
        };
        InstalaServicosTabEmpresa(s);
    }

    ~EmpresaFixture() {
        // The module is released first, while its services and the defaults object still exist;
        // the global is cleared only after the object it pointed to is gone.
        LiberaTabEmpresa();
        InstalaServicosTabEmpresa({});
        padroes.reset();
        TabPadroes = nullptr;
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    QString sistema() const { return DiretorioRaiz + "Tabelas"; }
    QString pastaDe(int codigo) const { return PastaEmpresaModulo(codigo); }

    void empresa(int codigo, int central = 0, int matriz = 0, const QString& cfg = {}) {
        db::Table& emp = TabPadroes->TbEmp;
        emp.append();
        emp.field("cod_emp").setInteger(codigo);
        emp.field("nom_emp").setString(QString("EMPRESA %1").arg(codigo));
        emp.field("cen_emp").setInteger(central);
        emp.field("mat_emp").setInteger(matriz);
        // An empty cfg stores the encoded configuration of a new company.
        emp.field("cfg_emp").setString(cfg.isEmpty() ? ConfiguracaoEmpresa::novaEmpresa().codifica() : cfg);
        emp.field("tip_emp").setString("G");
        emp.post();
    }

    // Makes `codigo` the working company and builds the module for it.
    bool abre(int codigo) {
        db::Table& emp = TabPadroes->TbEmp;
        emp.setIndexFieldNames("cod_emp");
        // abre() depends on empresa() having added the row first; a code with no row returns false
        // and defines nothing.
        if (!emp.findKey({codigo}))
            return false;
        const int cen = int(emp.field("cen_emp").asInteger());
        // A cen_emp below 1 makes the company its own central, e.g. empresa(12) opens with both
        // folders "TABELAS\\012", while company 5 with central 1 gives "TABELAS\\005" and
        // "TABELAS\\001"; the arg call pads codes to three digits.
        const int central = cen >= 1 ? cen : codigo;
        DefineEmpresaDeTrabalho(codigo, central,
                                DiretorioRaiz + QString("TABELAS\\%1").arg(codigo, 3, 10, QChar('0')),
                                DiretorioRaiz + QString("TABELAS\\%1").arg(central, 3, 10, QChar('0')));
        return CriaTabEmpresa();
    }

    testsupport::TempFolder pasta;
    std::unique_ptr<TTabPadroes> padroes;
    QStringList verificadas;
    QStringList travas;
    // The name of a table whose lock the stub refuses; empty means every lock is granted.
    QString recusaTrava;
};
