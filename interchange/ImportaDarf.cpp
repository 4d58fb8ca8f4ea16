#include "interchange/ImportaDarf.h"

#include "platform/db/Dataset.h"

std::optional<CondicaoSql> ImportaDarf::condicaoOrigem() const {
    return CondicaoSql{QStringLiteral("ORL_LCT = :ORIGEM AND NUM_LCT IS NOT NULL"),
                       {{QStringLiteral("ORIGEM"), QStringLiteral("DF")}}};
}

LinhaOrigem ImportaDarf::linha(db::Dataset& origem, const std::optional<QDate>&) const {
    // No default date: every entry keeps its prepared date.
    LinhaOrigem r = ImportaLivrosFiscais::linha(origem, std::nullopt);
    Lancamento& l = r.lancamento;
    l.vencimento = QDate();
    l.pagamento = QDate();
    static thread_local db::FieldIndexes colunas{"crd_lct", "crc_lct"};
    const db::FieldIndexes::Found c = colunas.in(origem);
    l.reduzidoDebito = c.field(origem, 0).asInteger();
    l.reduzidoCredito = c.field(origem, 1).asInteger();
    l.digitoDebito = DigitoDoReduzido(l.reduzidoDebito);
    l.digitoCredito = DigitoDoReduzido(l.reduzidoCredito);
    return r;
}
