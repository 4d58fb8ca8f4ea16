/*
 * Follows a typed text on one field of a table and filters the client list by a search.
 * SegueTextoNoCampo chooses how to locate from the field's kind. FiltraClientes builds a query
 * over TBCLI, collects the matching cod_cli values and turns them into an OR chain. That chain
 * becomes the filter of the client table. For a lookup field it first calls SegueTextoNoCampo, so
 * the cursor follows the text before the filter changes.
 */
#include "core/Localizacao.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>

namespace {

bool campoInteiroDaBusca(db::FieldType t) {
    // Only these integer types get an equality search; a data field of any other type not handled
    // below gets no WHERE clause.
    return t == db::FieldType::Integer || t == db::FieldType::SmallInt || t == db::FieldType::AutoInc;
}

// A typed text as a LIKE pattern that matches it anywhere: the pattern's own
// characters typed by the operator are taken literally.
QString padraoContendoTexto(const QString& texto) {
    QString t = texto;
    // '!' is doubled first, so the escapes added by the next two lines are not doubled again.
    // Example: "50%_a" becomes "%50!%!_a%".
    t.replace(QLatin1Char('!'), QStringLiteral("!!"));
    t.replace(QLatin1Char('%'), QStringLiteral("!%"));
    t.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace

void SegueTextoNoCampo(db::Table& tabela, const QString& campo, const QString& origem, const QString& texto,
                       bool dados) {
    if (texto.isEmpty() || !tabela.isOpen())
        return;
    const int i = tabela.fieldIndex(campo);
    if (i < 0)
        return;
    // A copy of the field's description, used after the table moves.
    const db::FieldInfo info = tabela.fieldInfos()[i];
    try {
        switch (info.kind) {
        case db::FieldKind::Data:
            if (dados)
                tabela.locate(info.name, {texto}, db::LocatePartialKey);
            break;
        case db::FieldKind::Lookup: {
            db::Table consulta;
            // A lookup table with no folder of its own is looked for in the main table's folder.
            consulta.setDatabaseName(info.lookupFolder.isEmpty() ? tabela.databaseName() : info.lookupFolder);
            consulta.setTableName(info.lookupTable);
            consulta.open();
            if (consulta.locate(info.resultField, {texto}, db::LocatePartialKey)) {
                QVariantList chaves;
                // The key values are read in lookupKeys order and matched by position against
                // keyFields, as an exact, non-partial locate.
                for (const QString& k : info.lookupKeys)
                    chaves.append(consulta.field(k.trimmed()).value());
                tabela.locate(info.keyFields.join(QLatin1Char(';')), chaves);
            }
            break;
        }
        case db::FieldKind::Calculated:
            // A calculated field with no stored source is not followed.
            if (!origem.isEmpty())
                tabela.locate(origem, {texto}, db::LocatePartialKey);
            break;
        }
    } catch (const db::Error&) {
        // A text that cannot be compared with the field leaves the table where it is.
    }
}

void FiltraClientes(db::Table& clientes, const QString& campo, const QString& pasta, const QString& texto) {
    const int i = clientes.fieldIndex(campo);
    if (i < 0)
        return;
    const db::FieldInfo info = clientes.fieldInfos()[i];

    db::Query q;
    q.setName(QStringLiteral("QLocalizaCliente"));
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT C.* "));
    // The client table is named by its file inside `pasta`, quoted.
    q.addLine(QStringLiteral("FROM \"") + pasta + QStringLiteral("\\TBCLI.db\" C "));
    // The typed text travels as a parameter, never inside the SQL text.
    if (info.kind == db::FieldKind::Lookup) {
        // The cursor follows the text first; `dados` does not matter for a lookup field.
        SegueTextoNoCampo(clientes, campo, {}, texto, false);
        q.addLine(QStringLiteral("WHERE C.") + info.resultField + QStringLiteral(" LIKE :TEXTO ESCAPE '!'"));
        q.setParam(QStringLiteral("TEXTO"), padraoContendoTexto(texto));
        q.addLine(QStringLiteral("ORDER BY C.") + info.resultField + QStringLiteral(" "));
    } else if (info.kind == db::FieldKind::Data) {
        if (info.type == db::FieldType::Text || info.type == db::FieldType::Memo) {
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" LIKE :TEXTO ESCAPE '!'"));
            q.setParam(QStringLiteral("TEXTO"), padraoContendoTexto(texto));
        } else if (info.type == db::FieldType::DateTime) {
            // An unreadable date falls back to today. The match is equality with midnight of that
            // day, so only values stored at 00:00:00 match.
            QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!data.isValid())
                data = QDate::currentDate();
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" = :PARAM"));
            q.setParam(QStringLiteral("PARAM"), data.startOfDay());
        } else if (campoInteiroDaBusca(info.type)) {
            bool ok = false;
            // Text that is not a whole number, such as "12a", searches for 0.
            const qint64 n = texto.trimmed().toLongLong(&ok);
            q.addLine(QStringLiteral("WHERE C.") + info.name + QStringLiteral(" = :PARAM"));
            q.setParam(QStringLiteral("PARAM"), ok ? n : 0);
        }
        q.addLine(QStringLiteral("ORDER BY C.") + info.name + QStringLiteral(" "));
    }
    // A failure to open propagates: the caller reports it and the client
    // table keeps its filter.
    q.open();

    // Each found code is compared against these key fields.
    const QString chaves = info.kind == db::FieldKind::Lookup ? info.keyFields.join(QLatin1Char(';'))
                                                              : QStringLiteral("COD_CLI");
    QString filtro;
    // Codes 4 and 6 give "COD_CLI = (4)", then "OR COD_CLI = (6)" appended. With no match the
    // filter text stays empty.
    for (q.first(); !q.eof(); q.next()) {
        // The code always comes from cod_cli, whatever field was searched.
        const QString codigo = q.field(QStringLiteral("cod_cli")).asString();
        if (filtro.isEmpty())
            filtro = info.kind == db::FieldKind::Lookup ? chaves + QStringLiteral("= (") + codigo + QLatin1Char(')')
                                                        : QStringLiteral("COD_CLI = (") + codigo + QLatin1Char(')');
        else
            filtro += QStringLiteral("OR ") + chaves + QStringLiteral(" = (") + codigo + QLatin1Char(')');
    }
    q.close();
    // The new filter is set while filtering is off and then switched on.
    clientes.setFiltered(false);
    clientes.setFilter(filtro);
    clientes.setFiltered(true);
}
