// The storage engine against plain SQLite on the same files and settings:
//   append 100k rows through a cursor in one write unit / raw prepared inserts in one transaction
//   index-order scan of 1M rows through a cursor / raw SELECT ... ORDER BY
//   key search on 1M rows through a cursor / raw prepared lookup
//   SUM of 1M amounts through a query, checked against the exact integer sum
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
QString g_big; // folder of the 1M-row table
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

void makeBigTable();

QString nameOf(int i) {
    return QStringLiteral("Cliente %1").arg((i * 7919) % 100000, 6, 10, QLatin1Char('0'));
}

// Names as an office keeps them: capitals and small letters, a third accented.
QString mixedNameOf(int i) {
    static const char* const first[] = {"Élida", "ÂNGELA", "íris",   "Ana",    "bruno",
                                        "CARLA", "Óscar",  "daniel", "Eduardo"};
    return QString::fromUtf8(first[i % 9]) +
           QStringLiteral(" %1").arg((i * 7919) % 100000, 6, 10, QLatin1Char('0'));
}

void BM_AppendCursor(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("TbCur%1").arg(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name));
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
            nome.setString(nameOf(i));
            val.setMoney(Money::fromUnits(i * 1234LL));
            dat.setString(QStringLiteral("2024-01-15"));
            t.post();
        }
        unit.commit();
    }
}

void BM_AppendRaw(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("TbRaw%1").arg(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name));
        db::Database::instance().closeFolder(g_dir->path());
        sqlite3* h = rawOpen(g_dir->path());
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h,
                           QStringLiteral("INSERT INTO \"%1\"(cod,nome,val,dat) VALUES(?,?,?,?)")
                               .arg(name)
                               .toUtf8()
                               .constData(),
                           -1, &s, nullptr);
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= AppendRows; ++i) {
            const QByteArray n = nameOf(i).toUtf8();
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, double(i * 1234LL) / 10000.0);
            sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(s);
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

void BM_ScanCursor(benchmark::State& state) {
    makeBigTable();
    db::Table t;
    t.setDatabaseName(g_big);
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

void BM_ScanRaw(benchmark::State& state) {
    makeBigTable();
    sqlite3* h = rawOpen(g_big);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbBig ORDER BY nome,rowid", -1, &s, nullptr);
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

void BM_SeekCursor(benchmark::State& state) {
    makeBigTable();
    db::Table t;
    t.setDatabaseName(g_big);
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

void BM_SeekRaw(benchmark::State& state) {
    makeBigTable();
    sqlite3* h = rawOpen(g_big);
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

void BM_SumExact(benchmark::State& state) {
    makeBigTable();
    db::Query q;
    q.setDatabaseName(g_big);
    q.setSql("SELECT SUM(val) total FROM TbBig");
    for (auto _ : state) {
        q.open();
        const qint64 units = q.field("total").asMoney().units();
        state.counters["exact"] = units == g_exactUnits ? 1 : 0;
        if (units != g_exactUnits)
            state.SkipWithError("SUM differs from the exact integer sum");
    }
}

// The same append and scan on a case-insensitive name index (the engine's
// own collation, on both sides) with mixed names.
void BM_AppendCursorCI(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("TbCurCI%1").arg(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name, true));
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
            nome.setString(mixedNameOf(i));
            val.setMoney(Money::fromUnits(i * 1234LL));
            dat.setString(QStringLiteral("2024-01-15"));
            t.post();
        }
        unit.commit();
    }
}

void BM_AppendRawCI(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("TbRawCI%1").arg(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name, true));
        db::Database::instance().closeFolder(g_dir->path());
        sqlite3* h = rawOpen(g_dir->path());
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h,
                           QStringLiteral("INSERT INTO \"%1\"(cod,nome,val,dat) VALUES(?,?,?,?)")
                               .arg(name)
                               .toUtf8()
                               .constData(),
                           -1, &s, nullptr);
        state.ResumeTiming();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= AppendRows; ++i) {
            const QByteArray n = mixedNameOf(i).toUtf8();
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, double(i * 1234LL) / 10000.0);
            sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(s);
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

// SQLite's own NOCASE on the same rows: what the engine's collation costs.
void BM_AppendRawNocase(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("TbRawNC%1").arg(++round);
        db::Database::instance().createTable(g_dir->path(), benchDef(name, false));
        db::Database::instance().closeFolder(g_dir->path());
        sqlite3* h = rawOpen(g_dir->path());
        sqlite3_exec(
            h,
            QStringLiteral("DROP INDEX \"%1$IdxNome\"; CREATE INDEX \"%1$nc\" ON \"%1\"(nome COLLATE NOCASE)")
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
        for (int i = 1; i <= AppendRows; ++i) {
            const QByteArray n = mixedNameOf(i).toUtf8();
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, double(i * 1234LL) / 10000.0);
            sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(s);
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

QString g_bigCi; // folder of the 1M-row table with a case-insensitive name index

void makeBigCiTable() {
    if (!g_bigCi.isEmpty())
        return;
    g_bigCi = g_dir->path() + "/bigci";
    QDir().mkpath(g_bigCi);
    db::Database::instance().createTable(g_bigCi, benchDef("TbBig", true));
    db::Database::instance().closeFolder(g_bigCi);
    sqlite3* h = rawOpen(g_bigCi);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbBig(cod,nome,val,dat) VALUES(?,?,?,?)", -1, &s, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= BigRows; ++i) {
        const QByteArray n = mixedNameOf(i).toUtf8();
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 3, double(i % 1000) / 100.0);
        sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(s);
    sqlite3_close(h);
}

void BM_ScanCursorCI(benchmark::State& state) {
    makeBigCiTable();
    db::Table t;
    t.setDatabaseName(g_bigCi);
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

void BM_ScanRawCI(benchmark::State& state) {
    makeBigCiTable();
    sqlite3* h = rawOpen(g_bigCi);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid,cod,nome,val,dat FROM TbBig ORDER BY nome COLLATE contab_ci,rowid",
                       -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0, n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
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

void makeBigTable() {
    if (!g_big.isEmpty())
        return;
    g_big = g_dir->path() + "/big";
    QDir().mkpath(g_big);
    db::Database::instance().createTable(g_big, benchDef("TbBig"));
    db::Database::instance().closeFolder(g_big);
    sqlite3* h = rawOpen(g_big);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbBig(cod,nome,val,dat) VALUES(?,?,?,?)", -1, &s, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    std::mt19937 rng(42);
    for (int i = 1; i <= BigRows; ++i) {
        const QByteArray n = nameOf(i).toUtf8();
        const qint64 cents = qint64(rng() % 10000000) - 2000000; // -20000,00 .. 79999,99
        g_exactUnits += cents * 100;
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 3, double(cents) / 100.0);
        sqlite3_bind_text(s, 4, "2024-01-15", -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(s);
    sqlite3_close(h);
}

} // namespace

BENCHMARK(BM_AppendCursor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanCursor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeekCursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeekRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendCursorCI)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRawCI)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRawNocase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanCursorCI)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanRawCI)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumExact)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::Database::instance().closeAll();
    return 0;
}
