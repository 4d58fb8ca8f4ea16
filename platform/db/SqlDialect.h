#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>

#include <functional>

// The program keeps its SQL texts in the desktop engine's dialect (quoted
// file paths as tables, double-quoted string literals, 'MM/DD/YYYY' dates,
// SUBSTRING ... FROM ... FOR, EXTRACT, named parameters) and translates them
// to SQLite right before preparing them.
namespace db {

// Given the folder written in the SQL (the system's path text, e.g.
// "C:\DADOS\TABELAS\001", or empty for the query's own folder) and a table
// name (without extension, any case), returns the SQLite reference to use,
// e.g. "f1"."TbLct". Throws db::Error when the table is missing.
using TableResolver = std::function<QString(const QString& folder, const QString& table)>;

struct TranslatedSql {
    QString sql;
    // Upper-cased distinct :names in first-appearance order; the sql uses
    // ?1..?N in this order, and a name used twice maps to the same ?k.
    QStringList parameterNames;
};

// Throws db::Error (carrying the text as written) on a text it cannot translate.
TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver);

// The columns of a table (names in table order, with their types), given the
// reference the resolver returned. With it, INSERT INTO t VALUES (...) that
// gives fewer values than t has columns names the columns it fills (the others
// stay empty), as the desktop engine allowed; and a 'MM/DD/YYYY' literal reads
// as a date where it meets a date column (compared with it, in BETWEEN or IN,
// assigned or inserted into it) or a parameter, and stays text elsewhere.
// Without it no column is known to hold dates.
using ColumnLister = std::function<QList<FieldDef>(const QString& tableReference)>;
TranslatedSql translateSql(const QString& systemSql, const TableResolver& resolver,
                           const ColumnLister& columns);

} // namespace db
