#include "interchange/ImportaDarf.h"

std::optional<CondicaoSql> ImportaDarf::condicaoOrigem() const {
    return CondicaoSql{QStringLiteral("ORL_LCT = :ORIGEM AND NUM_LCT IS NOT NULL"),
                       {{QStringLiteral("ORIGEM"), QStringLiteral("DF")}}};
}

LinhaOrigem ImportaDarf::linha(db::Dataset& origem, const std::optional<QDate>&) const {
    // No default date: every entry keeps its prepared date. The prepared
    // reduced codes are kept, with their check digits.
    LinhaOrigem r;
    r.lancamento = LeLancamentoPreparado(origem, AlemDoPreparado::Reduzidos);
    return r;
}
