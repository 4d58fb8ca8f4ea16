// Importing 100,000 prepared rows of the tax-books program into the journal
// through the import run (source selection, numbers, chart codes, totals,
// the record list, one write unit) against one plain INSERT ... SELECT of
// the same rows with the totals in one transaction, on the same files and
// settings. The peak resident memory of the process is reported as a counter
// (the highest so far in the process: the raw pairs run first, then the
// engine's at 25,000 rows and at 100,000 rows, so an engine peak that grows
// with the rows shows as a higher counter on the larger run).
#include "core/Estrutura.h"
#include "entries/Lancamento.h"
#include "interchange/ImportaLivrosFiscais.h"
#include "interchange/Importacao.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "Pastas.h"
#include "RawSqlite.h"

namespace {

// A company folder with the journal, its totals, a small chart and `rows`
// of the tax-books program's prepared rows of January 2024.
QString company(int rows) {
    const QString f = NovaPasta(QStringLiteral("imp"));
    CriaTabelas(f, {"TbLct", "TbTot", "TbCtl", "TbPla"});
    CriaTabelaComo(f, QStringLiteral("TbLctLF"), QStringLiteral("TbLct"));
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(f);
    exec(h, "BEGIN");
    exec(h, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, DIG_PLA, NOM_PLA) VALUES ('1.1.01', 101, 7, 'CAIXA')");
    exec(h, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, DIG_PLA, NOM_PLA) VALUES ('2.1.01', 201, 3, 'FORNECEDORES')");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                          "HVD_LCT) VALUES (?, ?, 10.5, 'LFE', '1.1.01', '2.1.01', ?, 'NOTA FISCAL DE ENTRADA')",
                       -1, &ins, nullptr);
    for (int i = 1; i <= rows; ++i) {
        const QByteArray data = QDate(2024, 1, 1 + i % 31).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 3, i);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(h, "COMMIT");
    sqlite3_close(h);
    return f;
}

void BM_ImportEngine(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        AmbienteImportacao a{company(rows), {}, {}};
        a.pastaCentral = a.pastaEmpresa;
        ServicoImportacao s(a);
        s.direitoDeInclusao = [](const QString&) { return true; };
        ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 1, 1);
        p.filtro.fim = QDate(2024, 1, 31);
        state.ResumeTiming();
        const ResultadoImportacao r = s.executa(todos, p);
        if (!r.concluido() || r.importados != rows)
            state.SkipWithError("import failed");
        state.PauseTiming();
        db::Database::instance().closeAll();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PicoMemoriaMb();
}

// The rows as the journal takes them: the next numbers, the chart codes
// joined in, in the source's key order.
const char* const kSelecao =
    "SELECT (SELECT ifnull(max(NUM_LCT), 0) FROM TbLct) + ROW_NUMBER() OVER (ORDER BY L.NUM_LCT), "
    "L.DAT_LCT, L.VAL_LCT, L.ORL_LCT, L.CFD_LCT, L.CFC_LCT, L.COR_LCT, L.HVD_LCT, "
    "D.CDR_PLA, D.DIG_PLA, C.CDR_PLA, C.DIG_PLA, 1, 0, 0 FROM TbLctLF L "
    "LEFT JOIN TbPla D ON D.CDE_PLA = L.CFD_LCT LEFT JOIN TbPla C ON C.CDE_PLA = L.CFC_LCT "
    "WHERE substr(L.ORL_LCT, 1, 2) = 'LF' AND L.DAT_LCT BETWEEN '2024-01-01' AND '2024-01-31' "
    "AND L.VAL_LCT <> 0 ORDER BY L.NUM_LCT";
const QByteArray kInsere = "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                           "HVD_LCT, CRD_LCT, DDV_LCT, CRC_LCT, DCV_LCT, PLA_LCT, ASS_OPR, ENC_LCT) ";

// Each iteration on a fresh company: `copia` writes the rows, then the
// company's totals, all in one transaction.
template <typename Copia>
void rawRuns(benchmark::State& state, Copia copia) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = company(rows);
        sqlite3* h = rawOpen(f);
        state.ResumeTiming();
        exec(h, "BEGIN IMMEDIATE");
        copia(state, h);
        exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) SELECT NULL, total(VAL_LCT), total(VAL_LCT) "
                "FROM TbLct");
        exec(h, "COMMIT");
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PicoMemoriaMb();
}

void BM_ImportRaw(benchmark::State& state) {
    rawRuns(state, [](benchmark::State&, sqlite3* h) { exec(h, (kInsere + kSelecao).constData()); });
}

// For information: the same rows written by plain SQLite one prepared INSERT
// per row (as a cursor writes), reading the same selection, in one
// transaction: what one statement per row costs without the engine.
void BM_ImportRawRows(benchmark::State& state) {
    rawRuns(state, [](benchmark::State& st, sqlite3* h) {
        sqlite3_stmt* sel = nullptr;
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(h, kSelecao, -1, &sel, nullptr);
        const QByteArray valores = kInsere + "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        sqlite3_prepare_v2(h, valores.constData(), -1, &ins, nullptr);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            for (int i = 0; i < 15; ++i)
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
            if (sqlite3_step(ins) != SQLITE_DONE)
                st.SkipWithError("insert failed");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(sel);
        sqlite3_finalize(ins);
    });
}

} // namespace

BENCHMARK(BM_ImportRaw)->ArgName("rows")->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportRawRows)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportEngine)->ArgName("rows")->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
