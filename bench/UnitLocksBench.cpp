// What a write unit's row locks cost as the unit grows: N rows, each found by
// its key, edited and posted through a cursor inside one write unit, against
// the same finds and updates as raw prepared statements in one transaction
// (no locks). The time per row should stay flat from 1,000 to 20,000 rows.
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Set by main to its temporary folder before any benchmark runs; folderOf reads it, so it must not
// be used earlier.
QTemporaryDir* g_dir = nullptr;

// A folder per row count holding TbLoc (cod primary, nome) with rows 1..n.
QString folderOf(int n) {
    const QString folder = g_dir->path() + QStringLiteral("/n%1").arg(n);
    // An existing folder is reused as it stands, so both benchmarks and every repetition for one n
    // share a table built once.
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    db::TableDef def;
    def.name = QStringLiteral("TbLoc");
    def.fields = {{"cod", db::FieldType::Integer, 0, false}, {"nome", db::FieldType::Text, 30, false}};
    db::IndexDef pk;
    pk.primary = true;
    pk.fields = {"cod"};
    def.indexes = {pk};
    db::Database::instance().createTable(folder, def);
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(def.name);
    t.open();
    // All n appends are posted inside this one write unit and committed together.
    db::WriteUnit unit(folder);
    for (int i = 1; i <= n; ++i) {
        t.append();
        t.field("cod").setInteger(i);
        t.field("nome").setString(QStringLiteral("Nome %1").arg(i));
        t.post();
    }
    unit.commit();
    return folder;
}

void perRow(benchmark::State& state, int n) {
    // kIsIterationInvariantRate turns n into rows per second over all iterations and kInvert makes
    // that seconds per row: 10 rounds of 1,000 rows in 2 s give 5,000 rows/s, shown as 0.2 ms per
    // row.
    state.counters["per_row"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void unitLocksCursor(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = folderOf(n);
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName("TbLoc");
    t.open();
    // Taken once before the loop and set after each findKey and edit, so each post writes the row
    // just found.
    db::Field nome = t.field("nome");
    int round = 0;
    for (auto _ : state) {
        // The round goes into the text, so each round writes every row a value unlike the last one
        // (round 3, row 7 gives "Volta 3 7").
        ++round;
        db::WriteUnit unit(folder);
        for (int i = 1; i <= n; ++i) {
            // A missing or refused row ends the round with an error; the unit is still committed
            // below.
            if (!t.findKey({i}) || t.edit() != db::EditResult::Granted) {
                state.SkipWithError("row not found or not granted");
                break;
            }
            nome.setString(QStringLiteral("Volta %1 %2").arg(round).arg(i));
            t.post();
        }
        unit.commit();
    }
    perRow(state, n);
}

void unitLocksRaw(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = folderOf(n);
    // The engine's handles on this folder, opened while folderOf built it, are closed before this
    // separate connection opens the same file.
    db::Database::instance().closeFolder(folder);
    sqlite3* h = nullptr;
    sqlite3_open((folder + "/Dados.db").toUtf8().constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(h, 10000);
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome FROM TbLoc WHERE cod = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(h, "UPDATE TbLoc SET nome = ? WHERE rowid = ?", -1, &update, nullptr);
    int round = 0;
    for (auto _ : state) {
        ++round;
        // IMMEDIATE takes the write lock at the start; one transaction per round, like the
        // cursor's one write unit.
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= n; ++i) {
            sqlite3_bind_int64(find, 1, i);
            if (sqlite3_step(find) != SQLITE_ROW) {
                state.SkipWithError("row not found");
                break;
            }
            const qint64 rowid = sqlite3_column_int64(find, 0);
            // Reading the name as a QString matches the cursor side's load of the row's fields.
            benchmark::DoNotOptimize(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 2))));
            // The find is reset before the update runs and so that it can be bound again for the
            // next key.
            sqlite3_reset(find);
            const QByteArray text = QStringLiteral("Volta %1 %2").arg(round).arg(i).toUtf8();
            // TRANSIENT makes SQLite copy the text, since the QByteArray dies at the end of this
            // pass.
            sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, rowid);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    sqlite3_close(h);
    perRow(state, n);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    constexpr auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("BM_UnitLocksCursor", unitLocksCursor)->Arg(1000)->Arg(20000)->Unit(ms);
    benchmark::RegisterBenchmark("BM_UnitLocksRaw", unitLocksRaw)->Arg(1000)->Arg(20000)->Unit(ms);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed here, before the temporary folder is removed as main returns.
    db::Database::instance().closeAll();
    return 0;
}
