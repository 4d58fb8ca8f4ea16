// The diary of January 2024 of a company of N entries (bench/DiarioGerado.h:
// two years, every tenth row a counter-entry of the row before it, one in ten
// of those dated the next day), N = 100,000 and 1,000,000:
//   BM_DiaryEngine/N  livros::percorreDiario: every row of the month once, in
//                     date and number order, each entry followed by its
//                     counter-entries, each row's history and figures handed
//                     to the caller
//   BM_DiaryRaw/N     a plain-SQLite program's way to the same rows in the
//                     same order, in one read transaction: the month's
//                     counter-entries of the month's entries in a hash by
//                     entry, then the month walked through the date index,
//                     each entry followed by its counter-entries from the
//                     hash; every column the book prints read
//   BM_DiaryPdf/N     the same month written by the books library's own
//                     writer into a PDF file (no raw side: no plain-SQLite
//                     program writes a PDF)
// The peak resident memory of each run is reported from its start: it may
// not grow with the journal (the rows are handed on as they are read).
#include "LivroPdf.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const QDate Inicio(2024, 1, 1), Fim(2024, 1, 31);

void diaryEngine(benchmark::State& state) {
    const int entradas = int(state.range(0));
    const livros::Escopo e = diariogerado::escopo(entradas, Inicio, Fim);
    diariogerado::zeraPicoMemoria();
    qint64 linhas = 0;
    for (auto _ : state) {
        qint64 contrapartidas = 0;
        qsizetype texto = 0;
        const livros::ResumoDiario r =
            livros::percorreDiario(e, [&](const livros::LancamentoDiario& l, bool contrapartida) {
                contrapartidas += contrapartida;
                texto += l.historico.size() + l.contaDebito.size() + l.contaCredito.size();
            });
        if (r.debitos != r.creditos || contrapartidas == 0)
            state.SkipWithError("diary does not agree");
        linhas = r.lancamentos;
        benchmark::DoNotOptimize(texto);
        db::Database::instance().closeAll();
    }
    state.counters["rows"] = double(linhas);
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

// One row of the journal as the raw side holds it until its entry's turn.
struct LinhaCru {
    qint64 numero = 0, chd = 0, chc = 0, vinculo = 0, encerramento = 0;
    std::string data, debito, credito, hvd, hvc, lote;
    double valor = 0;
};

std::string textoDe(sqlite3_stmt* s, int coluna) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, coluna));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, coluna))) : std::string();
}

// The columns the diary prints, alias L; the scope's condition on an alias.
#define COLUNAS_DIARIO                                                                                             \
    "SELECT L.NUM_LCT, L.DAT_LCT, L.CFD_LCT, L.CFC_LCT, L.CHD_LCT, L.HVD_LCT, L.CHC_LCT, L.HVC_LCT, L.VAL_LCT, "   \
    "L.VIN_LCT, L.LOT_LCT, L.ENC_LCT "
#define ESCOPO(a) "(" a ".PLA_LCT IS NULL OR " a ".PLA_LCT <> 2)"

void diaryRaw(benchmark::State& state) {
    const int entradas = int(state.range(0));
    diariogerado::zeraPicoMemoria();
    qint64 linhas = 0;
    for (auto _ : state) {
        sqlite3* h = diariogerado::abreCru(entradas);
        // One read transaction for both statements.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        // The month's counter-entries whose entry heads a group of the month
        // (in the month, in the scope, not itself linked): the month through
        // the date index, each counter-entry's entry by its number's index,
        // kept in a hash by that entry.
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h,
                           COLUNAS_DIARIO "FROM TbLct L CROSS JOIN TbLct P ON P.NUM_LCT = L.VIN_LCT "
                                          "WHERE L.DAT_LCT BETWEEN ?1 AND ?2 AND L.VIN_LCT <> 0 AND " ESCOPO("L")
                                          " AND (P.VIN_LCT IS NULL OR P.VIN_LCT = 0) "
                                          "AND P.DAT_LCT BETWEEN ?1 AND ?2 AND " ESCOPO("P"),
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, "2024-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2024-01-31", -1, SQLITE_STATIC);
        std::unordered_map<qint64, std::vector<LinhaCru>> grupos;
        while (sqlite3_step(s) == SQLITE_ROW) {
            LinhaCru l;
            l.numero = sqlite3_column_int64(s, 0);
            l.data = textoDe(s, 1);
            l.debito = textoDe(s, 2);
            l.credito = textoDe(s, 3);
            l.chd = sqlite3_column_int64(s, 4);
            l.hvd = textoDe(s, 5);
            l.chc = sqlite3_column_int64(s, 6);
            l.hvc = textoDe(s, 7);
            l.valor = sqlite3_column_double(s, 8);
            l.vinculo = sqlite3_column_int64(s, 9);
            l.lote = textoDe(s, 10);
            l.encerramento = sqlite3_column_int64(s, 11);
            grupos[l.vinculo].push_back(std::move(l));
        }
        sqlite3_finalize(s);
        for (auto& [entrada, g] : grupos)
            std::sort(g.begin(), g.end(), [](const LinhaCru& a, const LinhaCru& b) { return a.numero < b.numero; });
        // The month in date and number order through the date index; a
        // counter-entry of a group waits for its entry, and follows it.
        sqlite3_prepare_v2(h,
                           COLUNAS_DIARIO "FROM TbLct L WHERE L.DAT_LCT BETWEEN ?1 AND ?2 AND " ESCOPO("L")
                                          " ORDER BY L.DAT_LCT, L.NUM_LCT",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, "2024-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2024-01-31", -1, SQLITE_STATIC);
        qint64 debitos = 0, creditos = 0, contrapartidas = 0, n = 0, texto = 0;
        const auto soma = [&](bool debito, bool credito, double valor) {
            const qint64 v = diariogerado::unidades(valor);
            if (debito)
                debitos += v;
            if (credito)
                creditos += v;
            ++n;
        };
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 vinculo = sqlite3_column_int64(s, 9);
            if (vinculo != 0 && grupos.count(vinculo))
                continue;
            const qint64 numero = sqlite3_column_int64(s, 0);
            texto += sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 5) + sqlite3_column_bytes(s, 7) +
                     sqlite3_column_bytes(s, 10);
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 4) + sqlite3_column_int64(s, 6) +
                                     sqlite3_column_int64(s, 11));
            soma(sqlite3_column_bytes(s, 2) > 0, sqlite3_column_bytes(s, 3) > 0, sqlite3_column_double(s, 8));
            const auto g = grupos.find(numero);
            if (g == grupos.end())
                continue;
            for (const LinhaCru& l : g->second) {
                texto += qint64(l.data.size() + l.hvd.size() + l.hvc.size() + l.lote.size());
                benchmark::DoNotOptimize(l.chd + l.chc + l.encerramento);
                soma(!l.debito.empty(), !l.credito.empty(), l.valor);
                ++contrapartidas;
            }
        }
        sqlite3_finalize(s);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        if (debitos != creditos || contrapartidas == 0)
            state.SkipWithError("raw diary does not agree");
        linhas = n;
        benchmark::DoNotOptimize(texto);
    }
    state.counters["rows"] = double(linhas);
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

void diaryPdf(benchmark::State& state) {
    diariogerado::livroEmPdf(state, Inicio, Fim, QStringLiteral("Livro Diário"), QPageLayout::Landscape,
                             [](QPagedPaintDevice* d, const livros::Parametros& p) { return livros::imprimeDiario(d, p); });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return diariogerado::principal<QGuiApplication>(argc, argv, "BM_Diary", diaryEngine, diaryRaw,
                                                    [] { diariogerado::registraPdf("BM_DiaryPdf", diaryPdf); });
}
