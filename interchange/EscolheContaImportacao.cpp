/*
 * Opens the fiscal chart table that TabelaDoPlano picks for the letter F and the given
 * configuration in the folder `pasta`. It shows the table in the "Seleciona Conta" picker with
 * cde_pla as the key and returns the first chosen key, trimmed. A database error is shown to the
 * user, and the choice stays empty.
 */
#include "interchange/EscolheContaImportacao.h"

#include "core/CodigosConta.h"
#include "core/Procura.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

std::optional<QString> EscolheContaDoPlano(const QString& pasta, const QString& configuracao) {
    QStringList chaves;
    try {
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(TabelaDoPlano(QStringLiteral("F"), configuracao));
        t.open();
        SelecionaRegistros(QStringLiteral("Seleciona Conta"), t,
                           {QStringLiteral("cdr_pla"), QStringLiteral("cde_pla"), QStringLiteral("nom_pla")},
                           {QStringLiteral("Código Reduzido"), QStringLiteral("Código Estrutural"),
                            QStringLiteral("Descrição")},
                           false, chaves, QStringLiteral("cde_pla"));
    } catch (const db::Error& e) {
        msg::error(e.message());
    }
    // This is reached both when the picker was closed and after a database error, because `chaves`
    // stays empty in both cases.
    if (chaves.isEmpty())
        return std::nullopt;
    return chaves.first().trimmed();
}
