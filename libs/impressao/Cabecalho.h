#pragma once

// The top of every printed page, books and listings alike: the company's
// logo at the left, texts beside it (the company's name and CNPJ), texts at
// the right (the page, the date) and centred texts (the title, the period).
// Laid out once per document so that nothing overlaps, whatever the logo's
// size and shape and the texts' lengths: each text keeps to its own column
// and wraps inside it; a centred text stays centred on the page when it fits
// between the logo's and the right column's room, and otherwise is centred
// in the room between them.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace impressao {

struct TextoCabecalho {
    QString texto;
    QFont fonte;
};

struct Cabecalho {
    QImage logotipo; // null: none
    // Beside the logo, one under another.
    QList<TextoCabecalho> aoLado;
    // At the right, one under another, as wide as they can be on any page
    // ("Página 9999 de 9999"): they size the right column, and each page
    // draws its own texts there (PaginaCabecalho::desenha).
    QList<TextoCabecalho> aDireita;
    // Centred: beside the logo when nothing else is, else on lines of their
    // own under the logo's band, across the whole width.
    QList<TextoCabecalho> centrados;
    // The widest share of the width the logo may take.
    qreal logotipoMaximo = 0.2;
    // The height of a line, in its font's heights.
    qreal entrelinha = 1.25;
    // The room above and below the texts.
    qreal margem = 0;
};

class LeiauteCabecalho {
public:
    // `folga` is the gap between the logo, the texts and the right column.
    LeiauteCabecalho(const Cabecalho& cabecalho, qreal largura, qreal folga, QPaintDevice* dispositivo);

    qreal altura() const { return altura_; }
    // Where the logo goes (empty without one); a test's and a caller's
    // measure of what the texts must keep clear of.
    QRectF areaDoLogotipo() const { return logotipo_; }
    // Draws the header with its top at `topo`; `direita` are this page's own
    // texts of the right column (the sizing ones when empty).
    void desenha(QPainter& p, qreal topo, const QStringList& direita = {}) const;

private:
    struct Linha {
        QRectF caixa;
        QString texto;
        QFont fonte;
        int alinhamento = 0;
    };
    QImage imagem_;
    QRectF logotipo_;
    QList<Linha> linhas_;
    QList<Linha> direita_;
    qreal altura_ = 0;
};

// `texto` cut into lines no wider than `largura`: at its spaces, and a word
// wider than a line where it must; with `palavras` false, anywhere (a
// figure). Never an empty list.
QStringList quebraEmLinhas(const QString& texto, const QFontMetricsF& fm, qreal largura,
                           bool palavras = true);

} // namespace impressao
