#pragma once

#include <QString>

namespace db {
class Table;
}

// Captions of tables and indexes from the data dictionary, read through the
// system data module (TbStr and the index-caption query QDesCampo). Status
// texts show table captions; the sort menus of the registry windows show
// index captions and turn a chosen caption back into its field list.

// The table's caption with the first letter of each word in capitals; a
// name ending in "_X" (any case) names the companion of deleted rows and
// gets its table's caption followed by " excluidos". Empty when the
// dictionary lacks the table or the system data module is not open.
QString DescricaoTabela(const QString& tabela);
// The same for a table component: a component of the data modules by its
// component name ("TbLcl", "TbLan"), any other table by its table name
// without extension.
QString DescricaoTabelaDe(const db::Table& tabela);

// Caption of the index whose field list is `campos` ("nom_opr;sen_opr"),
// without its leading "Índice por "; empty when the dictionary has none or
// the index captions are not loaded.
QString DescricaoIndice(const QString& tabela, const QString& campos);
// Field list of the index whose stored caption is `descricao` ("Índice por "
// followed by the menu caption; the first "&" is ignored); empty when none.
QString CamposDoIndice(const QString& tabela, const QString& descricao);

// True when `campo` alone is the field list of one of the table's indexes
// (a compound index never matches a single column). The record grid passes
// the field shown in its column.
bool ColunaIndexada(const QString& campo, db::Table& tabela);
