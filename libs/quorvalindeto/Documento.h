#pragma once

// A book as it goes to paper, written line by line while its rows are read:
// every page carries the company header (its logo, name, CNPJ, the book's
// title and period) and its number, and the column captions; a line that does not fit
// starts a new page. Works on any paged device: a PDF file (QPdfWriter) or
// the printer of the print preview (QPrinter).

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;

namespace impressao {
class PaginasTexto;
struct ColunaTexto;
class LeiauteCabecalho;
} // namespace impressao

namespace livros {

// The pages of a book printed in text mode, filled when the book ends.
struct SaidaTexto {
    QStringList paginas; // each ends with a form feed
};

// Where a book goes: a paged device (a PDF file, the preview's printer) or
// the fixed-width pages of a text printer.
struct Destino {
    Destino(QPagedPaintDevice* d) : dispositivo(d) {}
    Destino(SaidaTexto* t) : texto(t) {}
    QPagedPaintDevice* dispositivo = nullptr;
    SaidaTexto* texto = nullptr;
};

struct Cabecalho {
    QString empresa;
    QString cnpj;
    QString titulo;
    QString periodo;      // "01/01/2024 a 31/12/2024"
    int primeiraPagina = 1; // books continue their page numbering
    QImage logotipo{};      // the company's, at the header's left, as tall as the header; null: none
};

struct Coluna {
    QString titulo;
    // Share of the page's width (the shares are scaled to fill it); 0: only
    // as wide as its title and its sample.
    qreal largura = 1;
    bool aDireita = false;
    // The widest text the column must show whole (the book's largest figure):
    // the column is never narrower than it nor than its title; the text
    // columns give up their share first.
    QString amostra{};
    // A text column followed by a figure's: on each line the text may also
    // take the room of the figure's column that its figure leaves free.
    bool usaSobraDaFigura = false;
};

// The widest figure a book prints when it cannot know its figures before
// writing them (a trillion, with cents and a side): a larger one wraps.
QString amostraPadrao();

enum class Estilo { Normal, Negrito, Recuado };

class Documento {
public:
    // Throws std::runtime_error when the device cannot be painted on.
    Documento(Destino destino, Cabecalho cabecalho, QList<Coluna> colunas);
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // One line of cells, one per column (missing cells stay blank).
    void linha(const QStringList& celulas, Estilo estilo = Estilo::Normal);
    // A text across the whole width (an account's heading, a total).
    void texto(const QString& texto, bool negrito = true);
    // Starts a new page unless `linhas` more lines fit on this one (a heading
    // is never left alone at the foot of a page).
    void mantemJuntas(int linhas);
    void espaco();
    // Finishes the file; throws std::runtime_error when it could not be written.
    void termina();
    int paginas() const { return paginas_; }

private:
    void novaPagina();
    void garante(qreal altura);

    QPagedPaintDevice* dispositivo_;
    Cabecalho cabecalho_;
    QList<Coluna> colunas_;
    QList<QRectF> faixas_; // x and width of each column
    QPainter p_;
    QFont fonte_, negrito_, titulo_;
    qreal largura_ = 0, altura_ = 0, alturaLinha_ = 0, y_ = 0;
    qreal folga_ = 0; // the gap at the right of every column
    int paginas_ = 0;
    std::unique_ptr<impressao::LeiauteCabecalho> cabecalhoDaPagina_; // the same on every page
    bool terminado_ = false;

    // Text mode: the same lines as fixed-width text (DocumentoTexto.cpp).
    void iniciaTexto();
    void linhaTexto(const QStringList& celulas, Estilo estilo);
    SaidaTexto* saidaTexto_ = nullptr;
    std::unique_ptr<impressao::PaginasTexto> texto_;
    QList<impressao::ColunaTexto> colunasTexto_;
};

} // namespace livros
