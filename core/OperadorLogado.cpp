#include "core/OperadorLogado.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"

#include <memory>

namespace {

// Runs `f` on TbOpr standing on the logged operator's row. False when the
// row (or the table) is missing or a database call fails.
template <class F> bool naLinhaDoOperador(F f) {
    try {
        std::unique_ptr<db::Table> propria;
        db::Table* t = TabPadroes ? &TabPadroes->TbOpr : nullptr;
        if (!t) {
            propria = AbreTabelaSistema(QStringLiteral("TbOpr"));
            t = propria.get();
        }
        t->setIndexFieldNames(QStringLiteral("nom_opr;sen_opr"));
        if (!t->findKey({NomeOperador, SenhaOperador}))
            return false;
        return f(*t);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::optional<QMap<QString, QString>> LeColunasDoOperador(const QStringList& colunas) {
    QMap<QString, QString> valores;
    if (!naLinhaDoOperador([&](db::Table& t) {
            for (const QString& coluna : colunas)
                valores.insert(coluna, t.field(coluna).asString());
            return true;
        }))
        return std::nullopt;
    return valores;
}

std::optional<QString> LeColunaDoOperador(const QString& coluna) {
    const auto valores = LeColunasDoOperador({coluna});
    if (!valores)
        return std::nullopt;
    return valores->value(coluna);
}

bool GravaColunaDoOperador(const QString& coluna, const QString& valor) {
    return naLinhaDoOperador([&](db::Table& t) {
        if (t.edit() != db::EditResult::Granted)
            return false;
        try {
            t.field(coluna).setString(valor);
            return t.post();
        } catch (const std::exception&) {
            t.cancel();
            return false;
        }
    });
}
