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
