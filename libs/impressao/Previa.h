#pragma once

// How a book or a listing reaches the operator: in the program's own print
// preview, from which it is printed or saved as PDF (the print dialog's PDF
// printer), whatever programs the desktop has. Both print libraries show
// their documents through it.
//
// Direct mode, for runs without an operator (the tests): with the folder
// variable the library names set (CONTAB_PASTA_RELATORIOS for the books,
// CONTAB_PASTA_LISTAGENS for the listings) no window opens, and the document
// is written to a new PDF file in that folder.

#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

namespace impressao {

struct Impresso {
    QString titulo;      // the preview's caption, the document's name
    QString nomeArquivo; // the PDF's name without the extension ("Balancete")
    QPageLayout pagina;  // size, orientation and margins
    QString criador;     // the library, in the PDF's properties
    QString pastaPdf;    // the folder the print dialog proposes for the PDF; empty: Qt's own
};

// Paints the document on the device and answers the pages it took; a
// failure is thrown (std::exception).
using Pintura = std::function<int(QPagedPaintDevice*)>;

// The folder of direct mode named by `variavel`; empty: the preview.
QString pastaDoModoDireto(const char* variavel);

// A new file in `pasta` (created when missing) for a document named `base`:
// "base_yyyyMMdd_hhmmss.pdf", with "_2", "_3"... when that name is taken.
// Throws std::runtime_error when the folder cannot be made.
QString novoArquivoPdf(const QString& pasta, const QString& base);

// Writes the document to the PDF file `arquivo` and answers its pages.
// Throws std::runtime_error when the file could not be written.
int gravaPdf(const Impresso& impresso, const QString& arquivo, const Pintura& pinta);

struct ResultadoPrevia {
    bool impresso = false;        // printed or saved from the preview
    int paginas = 0;              // of the last painting: the one printed
    std::optional<QString> falha; // the painting failed (the preview closed): why
};

// The document printed on the text printer from the preview (`previa`, the
// window its messages go over): the pages printed, or nothing when it was not
// printed (the operator was told; the preview stays open).
using ImpressaoTexto = std::function<std::optional<int>(QWidget* previa)>;

// Shows the document in the print preview, modal over the active window,
// maximised, its tool bar with "Fechar" and Esc to close it, Qt's own words
// in Portuguese, the PDF proposed in `pastaPdf`. With `emTexto`, the tool bar
// offers "Imprimir em modo texto" too: once it printed, the preview closes as
// printed, with the text pages' count.
ResultadoPrevia mostraPrevia(const Impresso& impresso, const Pintura& pinta,
                             const ImpressaoTexto& emTexto = {});

// Shows the document in a preview that leaves the rest of the program usable:
// maximised, not modal, over the active window; returns at once with the
// preview open. The preview keeps `pinta` (and whatever it holds) until it
// is closed, and is deleted then. `ativa(true)` runs each time it becomes
// the active window, `ativa(false)` each time it stops being it (and once
// more when it goes while still active); `falhou` is told why a painting
// failed (the preview closes).
QWidget* abrePreviaSolta(const Impresso& impresso, Pintura pinta, std::function<void(bool ativa)> ativa,
                         std::function<void(const QString& falha)> falhou);

// A preview's dressing: the name tests find it by (TForPreviaLivro), the
// caption, the "Fechar" button on its tool bar and Esc; its page setup only
// where the printer is one of the system's (elsewhere it would open nothing).
void preparaPrevia(QPrintPreviewDialog& previa, const QString& titulo);

} // namespace impressao
