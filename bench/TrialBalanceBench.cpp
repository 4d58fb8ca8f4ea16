// The trial balance of the year 2024 of a company of N entries over 1,000
// accounts (bench/DiarioGerado.h), N = 100,000 and 1,000,000:
//   BM_TrialBalanceEngine/N  livros::calculaBalancete: the chart through a
//                            cursor, the journal in one read through the
//                            engine's query, exact sums per account, every
//                            figure rolled up through the synthetic levels
//   BM_TrialBalanceRaw/N     what a plain-SQLite program does for the same
//                            figures: one sequential read of the journal,
//                            the opening balance and the year's debits and
//                            credits kept per account in a hash map (units of
//                            1/10000, exact)
//   BM_TrialBalancePdf/N     the same trial balance written by the books
//                            library's own writer into a PDF (A4 portrait, as
//                            the program prints it), with its page count
// The peak resident memory of each run is reported from its start: neither
// may grow with the journal (one entry per account, never the entries).
#include "LivroPdf.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

const QDate Inicio(2024, 1, 1), Fim(2024, 12, 31);

void trialBalanceEngine(benchmark::State& state) {
    const int entradas = int(state.range(0));
    const livros::Escopo e = diariogerado::escopo(entradas, Inicio, Fim);
    const livros::ServicosContas contas = diariogerado::servicosContas();
    diariogerado::zeraPicoMemoria();
    for (auto _ : state) {
        const livros::Balancete b = livros::calculaBalancete(e, contas);
        if (b.totalDebitos != b.totalCreditos || b.linhas.size() != diariogerado::Contas + 12)
            state.SkipWithError("trial balance does not agree");
        benchmark::DoNotOptimize(b.linhas.size());
        db::Database::instance().closeAll();
    }
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

void trialBalanceRaw(benchmark::State& state) {
    const int entradas = int(state.range(0));
    diariogerado::zeraPicoMemoria();
    for (auto _ : state) {
        sqlite3* h = diariogerado::abreCru(entradas);
        struct Somas {
            qint64 anterior = 0, debitos = 0, creditos = 0;
        };
        std::unordered_map<std::string, Somas> somas;
        somas.reserve(2048);
        sqlite3_stmt* s = nullptr;
        // No indexed column in the condition: SQLite walks the table in order.
        sqlite3_prepare_v2(h,
                           "SELECT CFD_LCT, CFC_LCT, VAL_LCT, DAT_LCT FROM TbLct "
                           "WHERE PLA_LCT IS NULL OR PLA_LCT <> 2",
                           -1, &s, nullptr);
        std::string chave;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const char* data = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            if (!data || std::strcmp(data, "2024-12-31") > 0)
                continue;
            const bool antes = std::strcmp(data, "2024-01-01") < 0;
            const qint64 v = diariogerado::unidades(sqlite3_column_double(s, 2));
            if (const auto* d = sqlite3_column_text(s, 0)) {
                chave.assign(reinterpret_cast<const char*>(d), size_t(sqlite3_column_bytes(s, 0)));
                Somas& x = somas[chave];
                (antes ? x.anterior : x.debitos) += v;
            }
            if (const auto* c = sqlite3_column_text(s, 1)) {
                chave.assign(reinterpret_cast<const char*>(c), size_t(sqlite3_column_bytes(s, 1)));
                Somas& x = somas[chave];
                if (antes)
                    x.anterior -= v;
                else
                    x.creditos += v;
            }
        }
        sqlite3_finalize(s);
        qint64 debitos = 0, creditos = 0;
        for (const auto& [conta, x] : somas) {
            debitos += x.debitos;
            creditos += x.creditos;
        }
        if (debitos != creditos || somas.size() != size_t(diariogerado::Contas))
            state.SkipWithError("raw trial balance does not agree");
        sqlite3_close(h);
    }
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

void trialBalancePdf(benchmark::State& state) {
    diariogerado::livroEmPdf(state, Inicio, Fim, QStringLiteral("Balancete de Verificação"), QPageLayout::Portrait,
                             [](QPagedPaintDevice* d, const livros::Parametros& p) {
                                 return livros::imprimeBalancete(d, p, diariogerado::servicosContas());
                             });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return diariogerado::principal<QGuiApplication>(argc, argv, "BM_TrialBalance", trialBalanceEngine, trialBalanceRaw,
                                                    [] { diariogerado::registraPdf("BM_TrialBalancePdf", trialBalancePdf); });
}
