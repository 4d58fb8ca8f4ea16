// The ledger of the busy account "1.1.01.001" for the year 2024 of a company
// of N entries (bench/DiarioGerado.h: one debit in twenty is on it, the
// credits spread over every account), N = 100,000 and 1,000,000:
//   BM_LedgerEngine/N  livros::percorreRazao: the opening balance and each
//                      movement of the year in date and number order with its
//                      history, counter-account and running balance
//   BM_LedgerRaw/N     a plain-SQLite program's way to the same figures, in
//                      one read transaction: the opening balance summed from
//                      the earlier rows of the two account indexes (a UNION
//                      ALL of the debit side's select and the credit side's),
//                      then the year's rows of the same two selects, ordered,
//                      read with every column the book prints
// The peak resident memory of each run is reported from its start.
#include "DiarioGerado.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const QDate Inicio(2024, 1, 1), Fim(2024, 12, 31);

void ledgerEngine(benchmark::State& state) {
    const int entradas = int(state.range(0));
    const livros::Escopo e = diariogerado::escopo(entradas, Inicio, Fim);
    diariogerado::zeraPicoMemoria();
    qint64 movimentos = 0;
    for (auto _ : state) {
        qsizetype texto = 0;
        Money ultimo;
        const livros::Razao r = livros::percorreRazao(e, diariogerado::ContaMovimentada, [&](const livros::LinhaRazao& l) {
            texto += l.historico.size() + l.contrapartida.size();
            ultimo = l.saldo;
        });
        if (r.movimentos == 0 || ultimo != r.atual())
            state.SkipWithError("ledger does not agree");
        movimentos = r.movimentos;
        benchmark::DoNotOptimize(texto);
        db::Database::instance().closeAll();
    }
    state.counters["movements"] = double(movimentos);
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

// The account's rows of one side and the other through the two account
// indexes, a row with the account on both sides once from each.
#define LADO_A_LADO(colunas, datas)                                                                                \
    "SELECT " colunas ", 0 LADO FROM TbLct WHERE CFD_LCT = ?1 AND " datas                                         \
    " AND (PLA_LCT IS NULL OR PLA_LCT <> 2) UNION ALL SELECT " colunas ", 1 FROM TbLct WHERE CFC_LCT = ?1 AND "    \
    datas " AND (PLA_LCT IS NULL OR PLA_LCT <> 2)"

void ledgerRaw(benchmark::State& state) {
    const int entradas = int(state.range(0));
    const QByteArray conta = diariogerado::ContaMovimentada.toUtf8();
    diariogerado::zeraPicoMemoria();
    qint64 movimentos = 0;
    for (auto _ : state) {
        sqlite3* h = diariogerado::abreCru(entradas);
        // One read transaction for both statements.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        // The opening balance: the earlier rows, in any order, summed exactly.
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, LADO_A_LADO("VAL_LCT", "DAT_LCT < ?2"), -1, &s, nullptr);
        sqlite3_bind_text(s, 1, conta.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2024-01-01", -1, SQLITE_STATIC);
        qint64 saldo = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 v = diariogerado::unidades(sqlite3_column_double(s, 0));
            saldo += sqlite3_column_int(s, 1) == 0 ? v : -v;
        }
        sqlite3_finalize(s);
        // The year's movements in date and number order, debit first.
        sqlite3_prepare_v2(h,
                           LADO_A_LADO("NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, CHD_LCT, HVD_LCT, CHC_LCT, HVC_LCT",
                                       "DAT_LCT BETWEEN ?2 AND ?3") " ORDER BY DAT_LCT, NUM_LCT, LADO",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, conta.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2024-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, "2024-12-31", -1, SQLITE_STATIC);
        qint64 n = 0, texto = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 v = diariogerado::unidades(sqlite3_column_double(s, 4));
            const bool debito = sqlite3_column_int(s, 9) == 0;
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 5) +
                                     sqlite3_column_int64(s, 7));
            // The date, both histories and the counter-account.
            texto += sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 6) + sqlite3_column_bytes(s, 8) +
                     sqlite3_column_bytes(s, debito ? 3 : 2);
            saldo += debito ? v : -v;
            ++n;
        }
        sqlite3_finalize(s);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        if (n == 0)
            state.SkipWithError("raw ledger read nothing");
        movimentos = n;
        benchmark::DoNotOptimize(saldo + texto);
    }
    state.counters["movements"] = double(movimentos);
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

} // namespace

int main(int argc, char** argv) {
    return diariogerado::principal<QCoreApplication>(argc, argv, "BM_Ledger", ledgerEngine, ledgerRaw);
}
