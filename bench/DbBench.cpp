// The storage engine against plain SQLite on the same files and settings:
//   append 100k rows through a cursor in one write unit / raw prepared inserts in one transaction
//   index-order scan of 1M rows through a cursor / raw SELECT ... ORDER BY
//   key search on 1M rows through a cursor / raw prepared lookup
//   SUM of 1M amounts through a query, checked against the exact integer sum
//   a range over 1k to 1M rows, its first 30 rows / raw prepared range SELECT
//   edit and delete loops row by row in one write unit / raw SELECT + UPDATE (DELETE) in one transaction
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace {

constexpr int AppendRows = 100000;
constexpr int BigRows = 1000000;

QTemporaryDir* g_dir = nullptr;
qint64 g_exactUnits = 0;

db::TableDef benchDef(const QString& name, bool caseInsensitive = false) {
    db::TableDef def;
    def.name = name;
    def.fields = {{"cod", db::FieldType::Integer, 0, false},
                  {"nome", db::FieldType::Text, 30, false},
                  {"val", db::FieldType::Money, 0, false},
                  {"dat", db::FieldType::Date, 0, false}};
    db::IndexDef pk;
    pk.primary = true;
    pk.fields = {"cod"};
    db::IndexDef byName;
    byName.name = "IdxNome";
    byName.fields = {"nome"};
    byName.caseInsensitive = caseInsensitive;
    def.indexes = {pk, byName};
    return def;
}

sqlite3* rawOpen(const QString& folder) {
    sqlite3* h = nullptr;
    sqlite3_open((folder + "/Dados.db").toUtf8().constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, 10000);
    db::registerFunctions(h); // the engine's collation, for case-insensitive indexes
    return h;
}

// Row i's number in 0..99999, scattered (64-bit: i * 7919 passes 2^31 from row 271,182).
qint64 scattered(int i) {
    return qint64(i) * 7919 % 100000;
}

QString nameOf(int i) {
    return QStringLiteral("Cliente %1").arg(scattered(i), 6, 10, QLatin1Char('0'));
}

// Names as an office keeps them: capitals and small letters, a third accented.
QString mixedNameOf(int i) {
    static const char* const first[] = {"Élida", "ÂNGELA", "íris",   "Ana",    "bruno",
                                        "CARLA", "Óscar",  "daniel", "Eduardo"};
    return QString::fromUtf8(first[i % 9]) +
           QStringLiteral(" %1").arg(scattered(i), 6, 10, QLatin1Char('0'));
}

using RowName = QString (*)(int);

// One row through a prepared INSERT of (cod, nome, val, dat).
void insertRow(sqlite3_stmt* s, int i, const QByteArray& name, double val) {
    sqlite3_bind_int64(s, 1, i);
    sqlite3_bind_text(s, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 3, val);
    sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_reset(s);
}

// A fresh table per round ("<prefix><round>"), filled through a cursor in one write unit.
void appendCursor(benchmark::State& state, const char* prefix, bool caseInsensitive, RowName nameOfRow) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QString::fromLatin1(prefix) + QString::number(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name, caseInsensitive));
        db::Table t;
        t.setDatabaseName(g_dir->path());
        t.setTableName(name);
        t.open();
        db::Field cod = t.field("cod"), nome = t.field("nome"), val = t.field("val"), dat = t.field("dat");
        state.ResumeTiming();
        db::WriteUnit unit(g_dir->path());
        for (int i = 1; i <= AppendRows; ++i) {
            t.append();
            cod.setInteger(i);
            nome.setString(nameOfRow(i));
            val.setMoney(Money::fromUnits(i * 1234LL));
            dat.setString(QStringLiteral("2024-01-15"));
            t.post();
        }
        unit.commit();
    }
}

// The same rows through raw prepared inserts in one transaction. With sqliteNocase the
// name index is replaced by one on SQLite's own NOCASE collation before the timing.
void appendRaw(benchmark::State& state, const char* prefix, bool caseInsensitive, RowName nameOfRow,
               bool sqliteNocase) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QString::fromLatin1(prefix) + QString::number(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name, caseInsensitive));
        db::Database::instance().closeFolder(g_dir->path());
        sqlite3* h = rawOpen(g_dir->path());
        if (sqliteNocase)
            sqlite3_exec(
                h,
                QStringLiteral(
                    "DROP INDEX \"%1$IdxNome\"; CREATE INDEX \"%1$nc\" ON \"%1\"(nome COLLATE NOCASE)")
                    .arg(name)
                    .toUtf8()
                    .constData(),
                nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h,
                           QStringLiteral("INSERT INTO \"%1\"(cod,nome,val,dat) VALUES(?,?,?,?)")
                               .arg(name)
                               .toUtf8()
                               .constData(),
                           -1, &s, nullptr);
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= AppendRows; ++i)
            insertRow(s, i, nameOfRow(i).toUtf8(), double(i * 1234LL) / 10000.0);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(s);
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

// The 1M rows of TbBig in <g_dir>/<subfolder>, made on first use; returns the folder.
template <typename AmountOf>
const QString& bigTable(QString& folder, const char* subfolder, bool caseInsensitive, RowName nameOfRow,
                        AmountOf amountOf) {
    if (!folder.isEmpty())
        return folder;
    folder = g_dir->path() + "/" + subfolder;
    QDir().mkpath(folder);
    db::Database::instance().createTable(folder, benchDef("TbBig", caseInsensitive));
    db::Database::instance().closeFolder(folder);
    sqlite3* h = rawOpen(folder);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbBig(cod,nome,val,dat) VALUES(?,?,?,?)", -1, &s, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= BigRows; ++i)
        insertRow(s, i, nameOfRow(i).toUtf8(), amountOf(i));
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(s);
    sqlite3_close(h);
    return folder;
}

// Plain names and amounts from -20000,00 to 79999,99, whose exact sum is kept for the SUM check.
const QString& plainBig() {
    static QString folder;
    std::mt19937 rng(42);
    return bigTable(folder, "big", false, nameOf, [&rng](int) {
        const qint64 cents = qint64(rng() % 10000000) - 2000000;
        g_exactUnits += cents * 100;
        return double(cents) / 100.0;
    });
}

// Mixed names under a case-insensitive name index.
const QString& mixedBig() {
    static QString folder;
    return bigTable(folder, "bigci", true, mixedNameOf, [](int i) { return double(i % 1000) / 100.0; });
}

using BigTable = const QString& (*)();

// Index-order scan of a 1M-row table through a cursor on its name index.
void scanCursor(benchmark::State& state, BigTable table) {
    db::Table t;
    t.setDatabaseName(table());
    t.setTableName("TbBig");
    t.open();
    t.setIndexName("IdxNome");
    db::Field cod = t.field("cod"), nome = t.field("nome"), val = t.field("val"), dat = t.field("dat");
    for (auto _ : state) {
        qint64 sum = 0, n = 0;
        for (t.first(); !t.eof(); t.next()) {
            sum += cod.asInteger() + nome.asString().size() + qint64(val.asFloat()) + dat.asString().size();
            ++n;
        }
        if (n != BigRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
}

// The same scan through a raw SELECT in the given order.
void scanRaw(benchmark::State& state, BigTable table, const char* sql) {
    sqlite3* h = rawOpen(table());
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0, n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The same work a program does with the values: they become Qt values.
            sum += sqlite3_column_int64(s, 1) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))).size() +
                   qint64(sqlite3_column_double(s, 3)) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 4))).size();
            ++n;
        }
        sqlite3_reset(s);
        if (n != BigRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
}

void seekCursor(benchmark::State& state) {
    db::Table t;
    t.setDatabaseName(plainBig());
    t.setTableName("TbBig");
    t.open();
    db::Field nome = t.field("nome");
    std::mt19937 rng(1);
    qint64 sum = 0;
    for (auto _ : state) {
        if (!t.findKey({qint64(rng() % BigRows) + 1}))
            state.SkipWithError("key not found");
        sum += nome.asString().size();
    }
    benchmark::DoNotOptimize(sum);
}

void seekRaw(benchmark::State& state) {
    sqlite3* h = rawOpen(plainBig());
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbBig WHERE cod = ?", -1, &s, nullptr);
    std::mt19937 rng(1);
    qint64 sum = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, qint64(rng() % BigRows) + 1);
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("key not found");
        sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))).size();
        sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(s);
    sqlite3_close(h);
}

void sumExact(benchmark::State& state) {
    db::Query q;
    q.setDatabaseName(plainBig());
    q.setSql("SELECT SUM(val) total FROM TbBig");
    for (auto _ : state) {
        q.open();
        const qint64 units = q.field("total").asMoney().units();
        state.counters["exact"] = units == g_exactUnits ? 1 : 0;
        if (units != g_exactUnits)
            state.SkipWithError("SUM differs from the exact integer sum");
    }
}

// --- Ranges: what reading the first rows of a range costs, by the range's size ---

constexpr int RangeRows = 30;

// setRange on the primary index over the first range(0) codes (from a blank
// start with range(1) = 1: the view is then blanks and values), first 30 rows.
void rangeCursor(benchmark::State& state) {
    db::Table t;
    t.setDatabaseName(plainBig());
    t.setTableName("TbBig");
    t.open();
    db::Field cod = t.field("cod"), nome = t.field("nome"), val = t.field("val"), dat = t.field("dat");
    const qint64 size = state.range(0);
    const QVariant start = state.range(1) ? QVariant() : QVariant(qint64(1));
    qint64 sum = 0;
    for (auto _ : state) {
        t.setRange({start}, {size});
        for (int n = 0; n < RangeRows; ++n, t.next())
            sum += cod.asInteger() + nome.asString().size() + qint64(val.asFloat()) + dat.asString().size();
        if (t.eof() || cod.asInteger() != RangeRows + 1)
            state.SkipWithError("wrong rows in the range");
    }
    benchmark::DoNotOptimize(sum);
}

void rangeRaw(benchmark::State& state) {
    sqlite3* h = rawOpen(plainBig());
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbBig WHERE cod >= ? AND cod <= ? ORDER BY cod,rowid",
                       -1, &s, nullptr);
    const qint64 size = state.range(0);
    qint64 sum = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, 1);
        sqlite3_bind_int64(s, 2, size);
        for (int n = 0; n < RangeRows && sqlite3_step(s) == SQLITE_ROW; ++n)
            sum += sqlite3_column_int64(s, 1) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))).size() +
                   qint64(sqlite3_column_double(s, 3)) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 4))).size();
        sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(s);
    sqlite3_close(h);
}

// --- Row loops: edit (delete) every row of a table, row by row, in one write unit ---

constexpr int LoopRows = 20000;

// TbLoop (LoopRows rows, edited in place) and TbDel (refilled from TbLoop
// before each round) in their own folder.
const QString& loopFolder() {
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = g_dir->path() + "/loops";
    QDir().mkpath(folder);
    db::Database::instance().createTable(folder, benchDef("TbLoop"));
    db::Database::instance().createTable(folder, benchDef("TbDel"));
    db::Database::instance().closeFolder(folder);
    sqlite3* h = rawOpen(folder);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLoop(cod,nome,val,dat) VALUES(?,?,?,?)", -1, &s, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= LoopRows; ++i)
        insertRow(s, i, nameOf(i).toUtf8(), double(i % 1000));
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(s);
    sqlite3_close(h);
    return folder;
}

// The first `rows` rows of TbLoop into the empty TbDel, outside the timing.
void refillDel(sqlite3* h, qint64 rows) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbDel(cod,nome,val,dat) SELECT cod,nome,val,dat FROM TbLoop WHERE cod <= ?",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, rows);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// range(0) rows: edit + set the amount + post + next, in primary-key order.
void editLoopCursor(benchmark::State& state) {
    db::Table t;
    t.setDatabaseName(loopFolder());
    t.setTableName("TbLoop");
    t.open();
    db::Field cod = t.field("cod"), val = t.field("val");
    const qint64 rows = state.range(0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        db::WriteUnit unit(loopFolder());
        qint64 n = 0;
        for (t.first(); n < rows && !t.eof(); ++n) {
            if (t.edit() != db::EditResult::Granted)
                state.SkipWithError("edit refused");
            val.setMoney(Money::fromUnits((cod.asInteger() + round) * 100));
            t.post();
            t.next();
        }
        unit.commit();
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The same through a prepared SELECT in key order and a prepared UPDATE by rowid, in one transaction.
void editLoopRaw(benchmark::State& state) {
    sqlite3* h = rawOpen(loopFolder());
    sqlite3_stmt *sel = nullptr, *upd = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbLoop ORDER BY cod,rowid LIMIT ?", -1, &sel,
                       nullptr);
    sqlite3_prepare_v2(h, "UPDATE TbLoop SET val = ? WHERE rowid = ?", -1, &upd, nullptr);
    const qint64 rows = state.range(0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(sel, 1, rows);
        qint64 n = 0, sum = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) {
            const qint64 cod = sqlite3_column_int64(sel, 1);
            // The values become Qt values, as a cursor's row does.
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2))).size() +
                   qint64(sqlite3_column_double(sel, 3)) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 4))).size();
            sqlite3_bind_double(upd, 1, Money::fromUnits((cod + round) * 100).toDouble());
            sqlite3_bind_int64(upd, 2, sqlite3_column_int64(sel, 0));
            sqlite3_step(upd);
            sqlite3_reset(upd);
            ++n;
        }
        sqlite3_reset(sel);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(sum);
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    sqlite3_finalize(sel);
    sqlite3_finalize(upd);
    sqlite3_close(h);
}

// range(0) rows of TbDel deleted one by one from the first, in one write unit.
void deleteLoopCursor(benchmark::State& state) {
    sqlite3* h = rawOpen(loopFolder());
    db::Table t;
    t.setDatabaseName(loopFolder());
    t.setTableName("TbDel");
    t.open();
    const qint64 rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        refillDel(h, rows);
        state.ResumeTiming();
        db::WriteUnit unit(loopFolder());
        qint64 n = 0;
        for (t.first(); !t.eof() && !t.isEmpty(); ++n)
            if (t.remove() != db::EditResult::Granted)
                state.SkipWithError("delete refused");
        unit.commit();
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    t.close();
    sqlite3_close(h);
}

// The same through a prepared SELECT in key order and a prepared DELETE by rowid, in one transaction.
void deleteLoopRaw(benchmark::State& state) {
    sqlite3* h = rawOpen(loopFolder());
    sqlite3_stmt *sel = nullptr, *del = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbDel ORDER BY cod,rowid", -1, &sel, nullptr);
    sqlite3_prepare_v2(h, "DELETE FROM TbDel WHERE rowid = ?", -1, &del, nullptr);
    const qint64 rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        refillDel(h, rows);
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        qint64 n = 0, sum = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) {
            sum += sqlite3_column_int64(sel, 1) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2))).size() +
                   qint64(sqlite3_column_double(sel, 3)) +
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, 4))).size();
            sqlite3_bind_int64(del, 1, sqlite3_column_int64(sel, 0));
            sqlite3_step(del);
            sqlite3_reset(del);
            ++n;
        }
        sqlite3_reset(sel);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(sum);
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    sqlite3_finalize(sel);
    sqlite3_finalize(del);
    sqlite3_close(h);
}

void registerBenchmarks() {
    using benchmark::RegisterBenchmark;
    constexpr auto ms = benchmark::kMillisecond;
    constexpr auto us = benchmark::kMicrosecond;
    RegisterBenchmark("BM_AppendCursor", appendCursor, "TbCur", false, nameOf)->Unit(ms)->Iterations(3);
    RegisterBenchmark("BM_AppendRaw", appendRaw, "TbRaw", false, nameOf, false)->Unit(ms)->Iterations(3);
    RegisterBenchmark("BM_ScanCursor", scanCursor, plainBig)->Unit(ms)->Iterations(3);
    RegisterBenchmark("BM_ScanRaw", scanRaw, plainBig,
                      "SELECT rowid,cod,nome,val,dat FROM TbBig ORDER BY nome,rowid")
        ->Unit(ms)
        ->Iterations(3);
    RegisterBenchmark("BM_SeekCursor", seekCursor)->Unit(us);
    RegisterBenchmark("BM_SeekRaw", seekRaw)->Unit(us);
    // The same append and scan on a case-insensitive name index (the engine's
    // own collation, on both sides) with mixed names.
    RegisterBenchmark("BM_AppendCursorCI", appendCursor, "TbCurCI", true, mixedNameOf)
        ->Unit(ms)
        ->Iterations(3);
    RegisterBenchmark("BM_AppendRawCI", appendRaw, "TbRawCI", true, mixedNameOf, false)
        ->Unit(ms)
        ->Iterations(3);
    // SQLite's own NOCASE on the same rows: what the engine's collation costs.
    RegisterBenchmark("BM_AppendRawNocase", appendRaw, "TbRawNC", false, mixedNameOf, true)
        ->Unit(ms)
        ->Iterations(3);
    RegisterBenchmark("BM_ScanCursorCI", scanCursor, mixedBig)->Unit(ms)->Iterations(3);
    RegisterBenchmark("BM_ScanRawCI", scanRaw, mixedBig,
                      "SELECT rowid,cod,nome,val,dat FROM TbBig ORDER BY nome COLLATE contab_ci,rowid")
        ->Unit(ms)
        ->Iterations(3);
    RegisterBenchmark("BM_SumExact", sumExact)->Unit(ms)->Iterations(2);
    // Range size 1k and 1M from a given start; 1M from a blank start.
    for (auto* b : {RegisterBenchmark("BM_RangeCursor", rangeCursor), RegisterBenchmark("BM_RangeRaw", rangeRaw)})
        b->Args({1000, 0})->Args({BigRows, 0})->Args({BigRows, 1})->ArgNames({"rows", "blank"})->Unit(us);
    // Edit loops of 1k, 10k and 20k rows (row locks held to the unit's end grow with them).
    for (auto* b : {RegisterBenchmark("BM_EditLoopCursor", editLoopCursor),
                    RegisterBenchmark("BM_EditLoopRaw", editLoopRaw)})
        b->Arg(1000)->Arg(10000)->Arg(LoopRows)->ArgName("rows")->Unit(ms)->Iterations(3);
    for (auto* b : {RegisterBenchmark("BM_DeleteLoopCursor", deleteLoopCursor),
                    RegisterBenchmark("BM_DeleteLoopRaw", deleteLoopRaw)})
        b->Arg(1000)->Arg(10000)->ArgName("rows")->Unit(ms)->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::Database::instance().closeAll();
    return 0;
}
