#pragma once

#include <QDate>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// A registry listing as it goes to paper: a title, the columns with their
// captions and the rows as display texts, one text per column.
namespace pelmora {

struct Coluna {
    QString titulo;
    bool aDireita = false; // numbers and amounts line up on the right
    bool novaLinha = false; // starts the record's next line, at the left
    bool centrada = false;  // codes centred under their caption
};

// How the pages are laid out.
struct Formato {
    QPageLayout::Orientation orientacao = QPageLayout::Landscape;
    qreal margemMm = 10;
    // The first family installed is used (a metric-compatible one may stand
    // in for a family the machine does not have).
    QStringList fontes{QStringLiteral("DejaVu Sans")};
    bool serifada = false;
    // The table imports' header: the title centred in 10 pt bold with the
    // period centred under it, "Data:" and the date of printing at the
    // right with the page number under it, between frame lines.
    bool cabecalhoCentrado = false;
    // A line at the foot of every page but the last.
    bool linhaAoPe = false;
};

struct Listagem {
    QString titulo;
    QString periodo; // under the title, in the centred header
    QList<Coluna> colunas;
    QList<QStringList> linhas;
    QStringList rodape; // summary lines after the last row
    QImage logotipo;    // the company's, at the left of every page's header; null: none
    Formato formato;
    QDate data = QDate::currentDate(); // the date of printing
};

// The table imports' record list: A4 portrait, 6.35 mm margins, Times New
// Roman (or a metric-compatible serif), the centred header and the line at
// the foot of the pages.
Formato formatoImportacao();

// Prints the listing on any paged device (a PDF file, the printer of the
// print preview), every page headed by the logo, the title, the page number
// and count, and the column captions. Columns take the width of their
// longest text (long texts are cut with "…"); when they do not fit across
// the page, or one asks for a line of its own (`novaLinha`), they wrap onto
// further lines of the same record, so every column is printed. The summary
// follows the last row, between two lines, on a page of its own when it does
// not fit. The device's page is the listing's (leiauteDaPagina).
// Throws std::runtime_error when the device cannot be painted on.
void imprime(const Listagem& listagem, QPagedPaintDevice* dispositivo);

// The listing's page: A4 in its format's orientation and margins.
QPageLayout leiauteDaPagina(const Formato& formato);

// The listing as a PDF file. Throws std::runtime_error when the file cannot be written.
void gravaPdf(const Listagem& listagem, const QString& arquivo);

} // namespace pelmora

namespace pelmora {

// The listing as fixed-width text pages for a text printer (each ending
// with a form feed): the same title, captions, rows and summary as on paper.
QStringList paginasDeTexto(const Listagem& listagem);

} // namespace pelmora
