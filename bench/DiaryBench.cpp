// The diary of January 2024 of a company of N entries (bench/DiarioGerado.h:
// two years, every tenth row a counter-entry of the row before it, one in ten
// of those dated the next day), N = 100,000 and 1,000,000:
//   BM_DiaryEngine/N  livros::percorreDiario: every row of the month once, in
//                     date and number order, each entry followed by its
//                     counter-entries, each row's history and figures handed
//                     to the caller
//   BM_DiaryRaw/N     a plain-SQLite program's way to the same rows in the
//                     same order: one statement joining each row of the month
//                     to the entry it belongs to, ordered by that entry, every
//                     column the book prints read
//   BM_DiaryPdf/N     the same month written by the books library's own
//                     writer into a PDF file (no raw side: no plain-SQLite
//                     program writes a PDF)
// The peak resident memory of each run is reported from its start: it may
// not grow with the journal (the rows are handed on as they are read).
#include "DiarioGerado.h"

#include "libs/quorvalindeto/Impressos.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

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

void diaryRaw(benchmark::State& state) {
    const int entradas = int(state.range(0));
    const QByteArray arquivo = (diariogerado::empresa(entradas) + QStringLiteral("/Dados.db")).toUtf8();
    diariogerado::zeraPicoMemoria();
    qint64 linhas = 0;
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(arquivo.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        // P: the entry the row belongs to, when it heads a group of the month.
        sqlite3_prepare_v2(h,
                           "SELECT L.NUM_LCT, L.DAT_LCT, L.CFD_LCT, L.CFC_LCT, L.CHD_LCT, L.HVD_LCT, L.CHC_LCT, "
                           "L.HVC_LCT, L.VAL_LCT, L.VIN_LCT, L.LOT_LCT, L.ENC_LCT, P.NUM_LCT "
                           "FROM TbLct L LEFT JOIN TbLct P ON L.VIN_LCT <> 0 AND P.NUM_LCT = L.VIN_LCT "
                           "AND (P.VIN_LCT IS NULL OR P.VIN_LCT = 0) AND P.DAT_LCT BETWEEN ?1 AND ?2 "
                           "AND (P.PLA_LCT IS NULL OR P.PLA_LCT <> 2) "
                           "WHERE L.DAT_LCT BETWEEN ?1 AND ?2 AND (L.PLA_LCT IS NULL OR L.PLA_LCT <> 2) "
                           "ORDER BY IFNULL(P.DAT_LCT, L.DAT_LCT), IFNULL(P.NUM_LCT, L.NUM_LCT), "
                           "P.NUM_LCT IS NOT NULL, L.NUM_LCT",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, "2024-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2024-01-31", -1, SQLITE_STATIC);
        qint64 debitos = 0, creditos = 0, contrapartidas = 0, n = 0, texto = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++n;
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
            texto += sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 5) + sqlite3_column_bytes(s, 7) +
                     sqlite3_column_bytes(s, 10);
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 4) + sqlite3_column_int64(s, 6) +
                                     sqlite3_column_int64(s, 9) + sqlite3_column_int64(s, 11));
            const qint64 v = diariogerado::unidades(sqlite3_column_double(s, 8));
            if (sqlite3_column_bytes(s, 2) > 0)
                debitos += v;
            if (sqlite3_column_bytes(s, 3) > 0)
                creditos += v;
            contrapartidas += sqlite3_column_type(s, 12) != SQLITE_NULL;
        }
        sqlite3_finalize(s);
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
    const int entradas = int(state.range(0));
    livros::Parametros p;
    p.escopo = diariogerado::escopo(entradas, Inicio, Fim);
    p.cabecalho.empresa = QStringLiteral("EMPRESA DE TESTE LTDA");
    p.cabecalho.cnpj = QStringLiteral("12.345.678/0001-95");
    p.cabecalho.titulo = QStringLiteral("Livro Diário");
    p.cabecalho.periodo = QStringLiteral("01/01/2024 a 31/01/2024");
    const QString arquivo = NovaPasta(QStringLiteral("pdf")) + QStringLiteral("/diario.pdf");
    diariogerado::zeraPicoMemoria();
    for (auto _ : state) {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 10, 10),
                                      QPageLayout::Millimeter));
        livros::imprimeDiario(&pdf, p);
        db::Database::instance().closeAll();
    }
    state.counters["pdf_mb"] = double(QFileInfo(arquivo).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = diariogerado::picoMemoriaMb();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return diariogerado::principal<QGuiApplication>(argc, argv, "BM_Diary", diaryEngine, diaryRaw, [] {
        for (const int n : {100000, 1000000})
            benchmark::RegisterBenchmark("BM_DiaryPdf", diaryPdf)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond);
    });
}
