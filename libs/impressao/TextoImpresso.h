#pragma once

// Printing in text mode: a book or a listing laid out as fixed-width lines
// on pages of a text printer (the same header, columns, totals and page
// breaks as on paper, a form feed closing each page) and sent to the printer
// the program's ConfiguraImpressora describes: straight to its port, or
// through the spool file and the system's print queue.

#include "core/BibliotecasAbi.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ImpressoraTexto;

namespace impressao {

// A text printer's page: condensed lines of 132 characters, 66 lines (11
// inches at 6 lines per inch, continuous forms).
constexpr int LarguraTexto = 132;
constexpr int LinhasPorPagina = 66;

class PaginasTexto {
public:
    // The header lines of page `numero` (1 for the first page written).
    using Cabecalho = std::function<QStringList(int numero)>;
    explicit PaginasTexto(Cabecalho cabecalho, int largura = LarguraTexto, int linhas = LinhasPorPagina);

    // One line of the body (cut at the page's width).
    void linha(const QString& texto);
    // Lines that stay on one page when they fit on a page at all.
    void linhas(const QStringList& texto);
    // Starts a new page unless `linhas` more lines fit on this one.
    void mantemJuntas(int linhas);
    // A blank line, never at the top of a page.
    void espaco();
    // The pages written, each ending with a form feed.
    QStringList termina();
    int paginas() const { return int(paginas_.size()) + (atual_.isEmpty() ? 0 : 1); }
    int largura() const { return largura_; }

private:
    void novaPagina();

    Cabecalho cabecalho_;
    int largura_, altura_;
    QStringList paginas_;
    QStringList atual_;
    int corpo_ = 0; // lines of the body on the current page
};

// A text placed in `largura` characters: at the left, at the right or centred.
QString alinha(const QString& texto, int largura, bool aDireita, bool centrada = false);
// A header line: `esquerda` at the left, `direita` at the right and
// `centro` in the middle, each where it does not cover another.
QString linhaDeCabecalho(int largura, const QString& esquerda, const QString& centro, const QString& direita);

struct ColunaTexto {
    int largura = 0;
    bool aDireita = false;
    bool centrada = false;
};

// The columns' widths in characters: each at least its minimum, the rest
// of `largura` shared in the proportions of `partes`; when even the minimums
// do not fit, all of them shrink.
QList<int> distribuiLarguras(const QList<int>& minimos, const QList<double>& partes, int largura);

// A row of cells in its columns (a blank between columns); a cell wider
// than its column goes on in the same column on the next lines (a text at
// its spaces), so nothing is cut.
QStringList linhasDasCelulas(const QList<ColunaTexto>& colunas, const QStringList& celulas);

// Accented letters reduced to plain ones ("ação" -> "acao", "nº" -> "no").
QString semAcentos(const QString& texto);

// A page as the printer receives it: CR LF line ends, accented letters in
// Windows-1252 or reduced to plain letters.
QByteArray bytesDaPagina(const QString& pagina, bool caracteresEspeciais);

struct ResultadoTexto {
    bool impresso = false;
    QString mensagem; // what the operator is told, in either case
};

// Sends the pages to the printer the object describes. With the status
// check, a port that is not ready is refused before anything is sent; a
// failure midway says how many pages went. `programaFila` replaces the
// print queue's program (tests).
ResultadoTexto imprimeTexto(const ImpressoraTexto& impressora, const QStringList& paginas,
                            const QString& programaFila = {});

// Asks the program to describe its text printer (ConfiguraImpressora) and
// prints the pages on it.
ResultadoTexto imprimeNaImpressoraDoPrograma(ContabFn_ConfiguraImpressora configura,
                                             const QStringList& paginas);

} // namespace impressao
