#pragma once

struct sqlite3;

namespace db {

// SUM and TOTAL over REAL columns accumulate in fixed point (int64 units of
// 1/10000, each value rounded to the nearest unit) and return a REAL equal to
// the exact sum; integer-only input keeps SQLite's integer SUM semantics
// (NULL for no rows for SUM, 0.0 for TOTAL). Registered per connection,
// overriding the built-ins (same names and arity).
void registerExactAggregates(sqlite3* db);

} // namespace db
