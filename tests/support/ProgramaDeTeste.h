#pragma once
// A whole program's folders for tests that run the real program as its own
// process: its program folder, its data folder and the INI that joins them.
#include "core/Inicio.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>

namespace testsupport {

// `prog/Contab` and `dados/` inside `pasta`, the INI naming the data folder,
// and this process taking that program as its own (its INI, its folder).
struct ProgramaDeTeste {
    explicit ProgramaDeTeste(const TempFolder& pasta)
        : dados(pasta.file("dados") + "/"), programa(pasta.file("prog/Contab")) {
        QDir().mkpath(dados + "Tabelas");
        QDir().mkpath(pasta.file("prog"));
        DefinePrograma(programa);
        IniFile(programa + ".ini").writeString("BD", "LOCAL", dados);
    }
    QString dados;
    QString programa;
};

// Company 1 registered in the system folder of `dados` (with its last backup
// when given); the connections closed for the next process. Its folder is the
// caller's to make.
inline void CadastraEmpresaUm(const QString& dados, const QDateTime& ultimoBackup = {}) {
    {
        db::Table emp;
        emp.setDatabaseName(dados + "Tabelas");
        emp.setTableName("TbEmp");
        emp.open();
        emp.append();
        emp["cod_emp"].setInteger(1);
        emp["nom_emp"].setString("EMPRESA UM");
        emp["niv_emp"].setInteger(9);
        if (ultimoBackup.isValid())
            emp["bac_emp"].setDateTime(ultimoBackup);
        emp.post();
    }
    db::Database::instance().closeAll();
}

} // namespace testsupport
