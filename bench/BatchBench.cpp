// Closing a batch against plain SQLite on the same files and settings: the
// batch's own table of 10,000 rows (5,000 entries, each with one
// counter-entry) moved into the journal under new numbers, the company's
// totals moved, the table emptied and the batch's status changed, in one
// write unit / one transaction of prepared statements.
#include "core/Estrutura.h"
#include "entries/Lancamento.h"
#include "entries/Lotes.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Pastas.h"
#include "RawSqlite.h"

namespace {

constexpr int Entries = 5000; // each with one counter-entry

// A new company folder with batch 001/2024 open and its own table filled.
QString company() {
    // A fresh folder for each call, because closing empties the batch table and changes the
    // batch's status.
    const QString f = NovaPasta(QStringLiteral("lote"));
    CriaTabelas(f, {"TbLct", "TbTot", "TbCtl"});
    // The batch's own table is named by batch and year and is built with TbLcl's layout.
    CriaTabelaComo(f, QStringLiteral("TbLcl0012024"), QStringLiteral("TbLcl"));
    // The engine's connections are closed so the raw handle can fill the same file.
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(f);
    exec(h, "BEGIN");
    exec(h, "INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('001/2024', 'A')");
    // The company's totals row, with COD_TOT NULL. Both closing paths add to this row.
    exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (NULL, 0, 0)");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLcl0012024 (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, HVD_LCT, VIN_LCT, "
                          "PLA_LCT, LOT_LCT) VALUES (?, '2024-03-15', ?, ?, 10.5, 'PAGAMENTO DE FORNECEDOR', ?, 1, "
                          "'001/2024')",
                       -1, &ins, nullptr);
    for (int i = 0; i < Entries; ++i) {
        // Entry i is rows 2i+1 (main, debited, VIN 0) and 2i+2 (counter-entry, credited, VIN
        // pointing at the main). Example: i = 0 gives rows 1 and 2, with row 2's VIN = 1.
        const int main = 2 * i + 1;
        for (int row = 0; row < 2; ++row) {
            sqlite3_bind_int64(ins, 1, main + row);
            if (row == 0) {
                sqlite3_bind_text(ins, 2, "1.1.01", -1, SQLITE_STATIC);
                sqlite3_bind_null(ins, 3);
            } else {
                sqlite3_bind_null(ins, 2);
                sqlite3_bind_text(ins, 3, "2.1.01", -1, SQLITE_STATIC);
            }
            sqlite3_bind_int64(ins, 4, row == 0 ? 0 : main);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    exec(h, "COMMIT");
    sqlite3_close(h);
    return f;
}

void BM_BatchCloseEngine(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The company and service are built while the timing is paused, so only encerra is
        // measured.
        AmbienteLotes a;
        a.pastaEmpresa = company();
        a.operador = 1;
        ServicoLotes s(a);
        state.ResumeTiming();
        const ResultadoEncerramento r = s.encerra(QStringLiteral("001/2024"));
        // Checks that all 10,000 rows were moved, not just that the call succeeded.
        if (!r.resposta.ok || r.linhasMovidas != 2 * Entries)
            state.SkipWithError("closing failed");
        state.PauseTiming();
        // Connections are closed outside the timing before the next iteration makes a new folder.
        db::Database::instance().closeAll();
        state.ResumeTiming();
    }
}

void BM_BatchCloseRaw(benchmark::State& state) {
    const QStringList cols = ColunasDoLancamento();
    // The first listed column takes the new number, bound as parameter 1. The remaining columns
    // are copied from the batch row chosen by its old NUM_LCT.
    const QByteArray insertSql = ("INSERT INTO TbLct (" + cols.join(", ") + ") SELECT ?, " +
                                  QStringList(cols.mid(1)).join(", ") +
                                  " FROM TbLcl0012024 WHERE NUM_LCT = ?")
                                     .toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = company();
        sqlite3* h = rawOpen(f);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt *next = nullptr, *rows = nullptr, *ins = nullptr, *fix = nullptr;
        // The next number is one past the larger of the highest NUM_LCT and highest VIN_LCT, or 1
        // on an empty journal.
        sqlite3_prepare_v2(h, "SELECT max(ifnull(max(NUM_LCT),0), ifnull(max(VIN_LCT),0)) + 1 FROM TbLct", -1, &next,
                           nullptr);
        sqlite3_prepare_v2(h, "SELECT NUM_LCT, VIN_LCT FROM TbLcl0012024 ORDER BY NUM_LCT", -1, &rows, nullptr);
        sqlite3_prepare_v2(h, insertSql.constData(), -1, &ins, nullptr);
        sqlite3_prepare_v2(h, "UPDATE TbLct SET VIN_LCT = ?, ASS_OPR = 0, ENC_LCT = 0 WHERE NUM_LCT = ?", -1, &fix,
                           nullptr);
        sqlite3_step(next);
        qint64 n = sqlite3_column_int64(next, 0);
        qint64 principal = 0;
        // Rows are read in NUM_LCT order, so each main (VIN 0) comes before its counter-entry.
        // `principal` keeps the main's new number for relinking. Example, empty journal: old 1 →
        // new 1 (principal 1); old 2 → new 2 with VIN 1.
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const qint64 antigo = sqlite3_column_int64(rows, 0);
            const qint64 vinculo = sqlite3_column_int64(rows, 1);
            if (vinculo == 0)
                principal = n;
            sqlite3_bind_int64(ins, 1, n);
            sqlite3_bind_int64(ins, 2, antigo);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            // Besides relinking, this sets ASS_OPR and ENC_LCT to 0 on each moved row.
            sqlite3_bind_int64(fix, 1, vinculo == 0 ? 0 : principal);
            sqlite3_bind_int64(fix, 2, n);
            sqlite3_step(fix);
            sqlite3_reset(fix);
            ++n;
        }
        // The totals are summed from the batch table before the DELETE below empties it. total()
        // gives 0.0 when no row matches.
        exec(h, "UPDATE TbTot SET DEB_TOT = DEB_TOT + (SELECT total(VAL_LCT) FROM TbLcl0012024 WHERE CFD_LCT <> ''), "
                "CRE_TOT = CRE_TOT + (SELECT total(VAL_LCT) FROM TbLcl0012024 WHERE CFC_LCT <> '') "
                "WHERE COD_TOT IS NULL");
        exec(h, "DELETE FROM TbLcl0012024");
        exec(h, "UPDATE TbCtl SET STA_LOT = 'E' WHERE NUM_LOT = '001/2024'");
        sqlite3_finalize(next);
        sqlite3_finalize(rows);
        sqlite3_finalize(ins);
        sqlite3_finalize(fix);
        exec(h, "COMMIT");
        // The emptied batch table is dropped after COMMIT, outside the timed transaction.
        exec(h, "DROP TABLE TbLcl0012024");
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_BatchCloseEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BatchCloseRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
