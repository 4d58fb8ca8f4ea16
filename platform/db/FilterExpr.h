#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// Table filters in the desktop engine's expression syntax
// (tip_ite = '3', COD_CLI = (12) OR COD_CLI = (15), Val_Lct >= '100,00')
// are parsed into a WHERE fragment whose values travel as bindings.
namespace db {

struct FilterColumn {
    QString name; // the column's real name
    FieldType type;
};

// Finds a column by the name written in the filter (any case); nullopt when
// the table has no such column.
using ColumnLookup = std::function<std::optional<FilterColumn>(const QString& name)>;

struct CompiledFilter {
    // Positional '?' placeholders; columns referenced as "real_name" quoted.
    // A blank filter text gives "1" (every row).
    QString whereSql;
    QVariantList bindings;
};

// Throws db::Error on a text it cannot parse, an unknown column or a value
// that does not fit its column.
CompiledFilter compileFilter(const QString& filterText, const ColumnLookup& columns);

} // namespace db
