#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A registry listing as it goes to paper: a title, the columns with their
// captions and the rows as display texts, one text per column.
namespace pelmora {

struct Coluna {
    QString titulo;
    bool aDireita = false; // numbers and amounts line up on the right
    bool novaLinha = false; // starts the record's next line, at the left
};

struct Listagem {
    QString titulo;
    QList<Coluna> colunas;
    QList<QStringList> linhas;
    QStringList rodape; // summary lines after the last row
};

// Writes the listing as a PDF file: A4 landscape, every page headed by the
// title, "Página N de M" and the column captions. Columns take the width of
// their longest text (long texts are cut with "…"); when they do not fit
// across the page, or one asks for a line of its own (`novaLinha`), they
// wrap onto further lines of the same record, so every column is printed.
// Throws std::runtime_error when the file cannot be written.
void gravaPdf(const Listagem& listagem, const QString& arquivo);

} // namespace pelmora
