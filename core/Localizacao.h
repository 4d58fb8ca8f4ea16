#pragma once

// The locate windows' rules without the windows: following a typed text on
// one field of a table, and the client search that filters the client list
// to the clients whose field holds the text anywhere.
//
//   SegueTextoNoCampo(clientes, "nom_cli", {}, "ABR", true);     // on the first "ABR..."
//   FiltraClientes(clientes, "nom_cli", pastaCentral, "ABRIL");  // "COD_CLI = (4)OR COD_CLI = (6)"

#include <QString>

namespace db {
class Table;
}

// Puts `tabela` (open) on the first record whose field `campo` matches the
// typed text: a data field by itself (only when `dados`), a lookup field
// through its lookup table, a calculated field by the stored field `origem`
// (empty: not followed). An empty text, an unknown field or a text that
// cannot be compared with the field leaves the table where it was.
void SegueTextoNoCampo(db::Table& tabela, const QString& campo, const QString& origem, const QString& texto,
                       bool dados);

// The client search over the client table of `pasta` (TBCLI): the clients
// whose field `campo` of `clientes` holds the text anywhere (text fields;
// the typed text is bound, its LIKE characters taken literally), equals it
// (integers; not a number is 0), or falls on that day (date-and-time fields;
// not a date is today); a lookup field searches its result field and first
// follows the text. `clientes` is then filtered to them by code, in the
// engine's filter syntax. An unknown field changes nothing; a query that
// cannot be opened throws db::Error and leaves the filter as it was.
void FiltraClientes(db::Table& clientes, const QString& campo, const QString& pasta, const QString& texto);
