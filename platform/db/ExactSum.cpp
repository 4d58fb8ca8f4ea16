/*
 * Replaces SQLite's sum and total aggregates, on one connection, with versions that also work as
 * window functions. Each step or inverse call adds or removes one argument through addValue into a
 * per-group Accumulator that SQLite zero-fills on first use. sumValue and totalValue read that
 * state without changing it, so each serves both as the final and as the current-window result.
 * Integers stay in an int64 sum until a REAL appears, and REALs are rounded to 1/10000 units; a
 * REAL result combines both sums, scaled to units.
 */
#include "platform/db/ExactSum.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>

namespace db {

namespace {

// Fixed-point scale: 1.5 becomes 15000 units and 0.25 becomes 2500.
constexpr double kUnitsPerOne = 10000.0;

// Running state of one SUM/TOTAL group. Integers are summed as integers while
// no REAL value has been seen; REAL values are rounded to 1/10000 and summed as
// whole units, so that money amounts add up exactly.
struct Accumulator {
    std::int64_t integerSum = 0;
    std::int64_t realUnits = 0;
    std::int64_t count = 0;
    bool sawReal = false;
    bool overflow = false;
};

// llround takes the nearest whole unit, so 0.1, which has no exact double, still gives exactly
// 1000 units.
std::int64_t unitsOf(double value) {
    return static_cast<std::int64_t>(std::llround(value * kUnitsPerOne));
}

// Checked before unitsOf: 9.2e18 lies just under INT64_MAX (about 9.22e18), so any value that
// passes converts without overflow; NaN and infinities fail.
bool fitsUnits(double value) {
    return std::isfinite(value) && std::fabs(value) * kUnitsPerOne < 9.2e18;
}

// sign is 1 for a row entering the group and -1 for a row leaving the window, so inverse undoes
// step exactly. NULLs are neither summed nor counted. An overflow anywhere sets a flag that is
// never cleared and is reported when the result is read.
void addValue(Accumulator* acc, sqlite3_value* value, int sign) {
    // Numeric affinity applies, so TEXT that looks like an integer is summed as that integer.
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_NULL)
        return;
    acc->count += sign;
    if (type == SQLITE_INTEGER) {
        std::int64_t v = sqlite3_value_int64(value);
        if (sign < 0) {
            if (__builtin_sub_overflow(acc->integerSum, v, &acc->integerSum))
                acc->overflow = true;
        } else if (__builtin_add_overflow(acc->integerSum, v, &acc->integerSum)) {
            acc->overflow = true;
        }
        return;
    }
    const double d = sqlite3_value_double(value);
    // Set once and never reset, so the result stays REAL even after that value leaves the window.
    acc->sawReal = true;
    if (!fitsUnits(d)) {
        acc->overflow = true;
        return;
    }
    const std::int64_t units = unitsOf(d) * sign;
    if (__builtin_add_overflow(acc->realUnits, units, &acc->realUnits))
        acc->overflow = true;
}

// A null context means allocation failed, and the row is skipped.
void step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(context, sizeof(Accumulator)));
    if (acc)
        addValue(acc, argv[0], 1);
}

void inverse(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(context, sizeof(Accumulator)));
    if (acc)
        addValue(acc, argv[0], -1);
}

// The exact sum as a REAL: whole units scaled back, the double nearest to it.
bool realResult(const Accumulator& acc, double* result) {
    // Integers are scaled to units and added to the REAL units: integerSum 3 with realUnits 15000
    // gives 45000, returned as 4.5.
    std::int64_t total = 0;
    if (__builtin_mul_overflow(acc.integerSum, static_cast<std::int64_t>(kUnitsPerOne), &total) ||
        __builtin_add_overflow(total, acc.realUnits, &total))
        return false;
    *result = static_cast<double>(total) / kUnitsPerOne;
    return true;
}

void sumValue(sqlite3_context* context) {
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    // A count of zero covers no rows, only NULLs, or a window emptied by inverse; SUM then gives
    // NULL.
    if (!acc || acc->count <= 0) {
        sqlite3_result_null(context);
        return;
    }
    if (acc->overflow) {
        sqlite3_result_error(context, "integer overflow", -1);
        return;
    }
    if (!acc->sawReal) {
        sqlite3_result_int64(context, acc->integerSum);
        return;
    }
    double result = 0;
    if (!realResult(*acc, &result)) {
        sqlite3_result_error(context, "integer overflow", -1);
        return;
    }
    sqlite3_result_double(context, result);
}

void totalValue(sqlite3_context* context) {
    // Size 0 asks SQLite not to allocate, so null means no row reached step and TOTAL gives 0.0.
    // An all-NULL group has a zeroed accumulator and also gives 0.0. An integer sum too large to
    // scale to units is reported as overflow.
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    if (!acc) {
        sqlite3_result_double(context, 0.0);
        return;
    }
    double result = 0;
    if (acc->overflow || !realResult(*acc, &result)) {
        sqlite3_result_error(context, "integer overflow", -1);
        return;
    }
    sqlite3_result_double(context, result);
}

} // namespace

// Same names and arity as the built-ins, so these replace them on this connection only.
void registerExactAggregates(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, step, sumValue, sumValue, inverse, nullptr);
    sqlite3_create_window_function(db, "total", 1, flags, nullptr, step, totalValue, totalValue, inverse,
                                   nullptr);
}

} // namespace db
