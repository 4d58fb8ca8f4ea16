#pragma once

// A book of the generated journal (DiarioGerado.h) written by the books
// library's own writer into a PDF, as the program prints it (A4, 300 dpi,
// the program's margins), once per iteration; the page count, the file's
// size and the peak resident memory from the start reported.
#include "DiarioGerado.h"

#include "libs/quorvalindeto/Impressos.h"

#include <QFileInfo>
#include <QPdfWriter>

#include <functional>

namespace diariogerado {

inline void livroEmPdf(benchmark::State& state, QDate inicio, QDate fim, const QString& titulo,
                       QPageLayout::Orientation orientacao,
                       const std::function<int(QPagedPaintDevice*, const livros::Parametros&)>& imprime) {
    livros::Parametros p;
    p.escopo = escopo(int(state.range(0)), inicio, fim);
    p.cabecalho.empresa = QStringLiteral("EMPRESA DE TESTE LTDA");
    p.cabecalho.cnpj = QStringLiteral("12.345.678/0001-95");
    p.cabecalho.titulo = titulo;
    p.cabecalho.periodo = inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                          fim.toString(QStringLiteral("dd/MM/yyyy"));
    const QString arquivo = NovaPasta(QStringLiteral("pdf")) + QStringLiteral("/livro.pdf");
    zeraPicoMemoria();
    int paginas = 0;
    for (auto _ : state) {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientacao, QMarginsF(12, 10, 10, 10), QPageLayout::Millimeter));
        paginas = imprime(&pdf, p);
        db::Database::instance().closeAll();
    }
    state.counters["pages"] = paginas;
    state.counters["pdf_mb"] = double(QFileInfo(arquivo).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = picoMemoriaMb();
}

// Registers `nome`/N for journals of 100,000 and 1,000,000 entries, one iteration each.
inline void registraPdf(const char* nome, void (*medida)(benchmark::State&)) {
    for (const int n : {100000, 1000000})
        benchmark::RegisterBenchmark(nome, medida)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace diariogerado
