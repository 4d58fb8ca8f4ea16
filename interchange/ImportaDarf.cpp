#include "interchange/ImportaDarf.h"

std::optional<CondicaoSql> ImportaDarf::condicaoOrigem() const {
    return CondicaoSql{QStringLiteral("ORL_LCT = :ORIGEM AND NUM_LCT IS NOT NULL"),
                       {{QStringLiteral("ORIGEM"), QStringLiteral("DF")}}};
}

LinhaOrigem ImportaDarf::linha(db::Dataset& origem, const std::optional<QDate>&) const {
    // No default date: every entry keeps its prepared date.
    LinhaOrigem r = ImportaLivrosFiscais::linha(origem, std::nullopt);
    r.lancamento.vencimento = QDate();
    r.lancamento.pagamento = QDate();
    return r;
}
