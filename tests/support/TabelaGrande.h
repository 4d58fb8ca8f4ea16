#pragma once

#include "platform/db/BulkInsert.h"
#include "platform/db/WriteUnit.h"

#include <QString>

// Tables at a working company's size, for the tests where size is the point:
// `rows` new rows written through the bulk path in one write unit (150,000
// rows of a journal take about a second). `fill(record, i)` sets the fields
// of row i, 0 ≤ i < rows, by name as a cursor's record is filled. Header
// only: a test including it links the storage layer itself.
namespace testsupport {

template <typename Fill> void fillInBulk(const QString& folder, const QString& table, int rows, Fill fill) {
    db::WriteUnit unit(folder);
    db::BulkInsert record;
    record.setDatabaseName(folder);
    record.setTableName(table);
    record.open();
    for (int i = 0; i < rows; ++i) {
        record.append();
        fill(record, i);
        record.post();
    }
    record.close();
    unit.commit();
}

} // namespace testsupport
