#pragma once

// A data folder with the access tables of the system folder and one company
// (its own central company) with a small chart, for the statement model
// services and the editor window. The model tables are made per kind and set.

#include "core/Acesso.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/messages/ScriptedMessages.h"
#include "statements/ServicoModelo.h"
#include "tests/support/AcessoSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>

namespace statementstest {

inline void criaTabela(const QString& pasta, const QString& tabela, const QString& nome) {
    db::TableDef def = DicionarioDoPrograma().find(nome)->def;
    def.name = tabela;
    if (!db::Database::instance().exists(pasta, tabela))
        db::Database::instance().createTable(pasta, def);
}

// `cfg_emp` of a new company, with position 73 set to `conjunto`.
inline QString configuracao(QChar conjunto = u'0') {
    ConfiguracaoEmpresa c = ConfiguracaoEmpresa::novaEmpresa();
    c.defineCaractere(73, conjunto);
    return c.codifica();
}

class EmpresaDeModelos {
public:
    EmpresaDeModelos() {
        ReiniciaContexto();
        DiretorioRaiz = folder.path() + u'/';
        sistema = folder.path() + QStringLiteral("/Tabelas");
        empresa = sistema + QStringLiteral("/001");
        QDir().mkpath(empresa);
        for (const char* t : {"TbMod", "TbNiv", "TbOpr"})
            criaTabela(sistema, QString::fromLatin1(t), QString::fromLatin1(t));
        for (const TipoModelo& m : Modelos())
            testsupport::gravaModulo(m.modulo.toLatin1().constData());
        DefineOperador(1, QStringLiteral("ANA"), QStringLiteral("hash"), 0);
        DefineEmpresaDeTrabalho(1, 1, empresa, empresa);
        for (const char* t : {"TbPla", "TbPla2"})
            criaTabela(empresa, QString::fromLatin1(t), QStringLiteral("TbPla"));
        for (const char* c : {"1.1.00", "1.1.01", "1.1.02", "2.1.01"})
            conta(QString::fromLatin1(c));
    }
    ~EmpresaDeModelos() {
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    void conta(const QString& codigo, const QString& tabela = QStringLiteral("TbPla")) {
        static int reduzido = 0;
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql(QStringLiteral("INSERT INTO %1 (cde_pla, cdr_pla, nom_pla) VALUES (:C, :R, :N)").arg(tabela));
        q.setParam(QStringLiteral("C"), codigo);
        q.setParam(QStringLiteral("R"), ++reduzido);
        q.setParam(QStringLiteral("N"), QStringLiteral("CONTA ") + codigo);
        q.exec();
    }

    // The service of a kind on this company, its tables made when missing.
    ServicoModelo servico(int tipo, QChar conjunto = u'0') {
        const TipoModelo& m = Modelo(tipo);
        const ArquivosModelo a = ArquivosDoModelo(m, configuracao(conjunto));
        criaTabela(empresa, a.linhas, m.tabelaLinhas);
        criaTabela(empresa, a.vinculos, m.tabelaVinculos);
        return ServicoModelo(m, empresa, empresa, a);
    }

    // Rows of a table as "col1|col2|..." in the order of the first column.
    QStringList linhas(const QString& tabela, const QString& colunas) {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2").arg(colunas, tabela));
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next()) {
            QStringList valores;
            for (int i = 0; i < q.fieldCount(); ++i)
                valores << q.field(i).asString();
            r << valores.join(u'|');
        }
        return r;
    }
    bool existe(const QString& tabela) { return db::Database::instance().exists(empresa, tabela); }

    testsupport::TempFolder folder;
    QString sistema;
    QString empresa;
};

} // namespace statementstest
