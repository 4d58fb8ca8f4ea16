#pragma once

#include "platform/db/Schema.h"

// Indexes of the tables tests make (header only: a test including it links
// the storage layer itself).
namespace testsupport {

inline db::IndexDef primaryIndex(const QStringList& fields) {
    db::IndexDef index;
    index.fields = fields;
    index.primary = true;
    return index;
}

inline db::IndexDef secondaryIndex(const QString& name, const QStringList& fields,
                                   bool caseInsensitive = false) {
    db::IndexDef index;
    index.name = name;
    index.fields = fields;
    index.caseInsensitive = caseInsensitive;
    return index;
}

} // namespace testsupport
