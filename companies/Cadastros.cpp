#include "companies/Cadastros.h"

#include "core/Contexto.h"
#include "platform/db/Query.h"

std::optional<int> EmpresaDoContador(int codigo) {
    db::Query q;
    q.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
    q.setSql(QStringLiteral("SELECT MIN(cod_emp) N FROM TbEmp WHERE ctd_emp = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    if (q.eof() || q.field(0).isNull())
        return std::nullopt;
    return int(q.field(0).asInteger());
}

#include "core/TabEmpresa.h"
#include "platform/db/Database.h"

namespace {

// The first chart account of the central folder linked to the party `codigo`
// with a link kind from `de` to `ate`; empty when none.
QString contaVinculada(int de, int ate, int codigo) {
    for (const QString& tabela : {QStringLiteral("TbPla"), QStringLiteral("TbPla2")}) {
        if (!db::Database::instance().exists(DiretorioCentral, tabela))
            continue;
        db::Query q;
        q.setDatabaseName(DiretorioCentral);
        q.setSql(QStringLiteral("SELECT MIN(CDE_PLA) C FROM ") + tabela +
                 QStringLiteral(" WHERE VIN_PLA >= :DE AND VIN_PLA <= :ATE AND CVN_PLA = :C"));
        q.setParam(QStringLiteral("DE"), de);
        q.setParam(QStringLiteral("ATE"), ate);
        q.setParam(QStringLiteral("C"), codigo);
        q.open();
        if (!q.eof() && !q.field(0).isNull())
            return q.field(0).asString();
    }
    return {};
}

} // namespace

QString UsoDaContaBancaria(int codigo) {
    const QString conta = contaVinculada(9, 12, codigo);
    if (conta.isEmpty())
        return {};
    return QStringLiteral("Esta conta bancária está vinculada à conta %1 do plano de contas.\r\n"
                          "Exclusão não permitida!")
        .arg(conta);
}

QString UsoDaReceitaDespesa(int codigo) {
    const QString conta = contaVinculada(13, 16, codigo);
    if (!conta.isEmpty())
        return QStringLiteral("Esta receita/despesa está vinculada à conta %1 do plano de contas.\r\n"
                              "Exclusão não permitida!")
            .arg(conta);
    // Entries of every company whose registries live in this central folder.
    db::Query empresas;
    empresas.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
    empresas.setSql(QStringLiteral("SELECT cod_emp FROM TbEmp WHERE cod_emp = :C OR cen_emp = :C ORDER BY cod_emp"));
    empresas.setParam(QStringLiteral("C"), CodigoCentral);
    empresas.open();
    for (; !empresas.eof(); empresas.next()) {
        const int empresa = int(empresas.field(0).asInteger());
        const QString pasta = PastaEmpresaModulo(empresa);
        if (!db::Database::instance().exists(pasta, QStringLiteral("TbLct")))
            continue;
        db::Query q;
        q.setDatabaseName(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TbLct WHERE RED_LCT = :C"));
        q.setParam(QStringLiteral("C"), codigo);
        q.open();
        if (q.field(0).asInteger() > 0)
            return QStringLiteral("Esta receita/despesa é usada em lançamentos da empresa %1.\r\n"
                                  "Exclusão não permitida!")
                .arg(empresa, 3, 10, QLatin1Char('0'));
    }
    return {};
}
