#pragma once

// Reading back what a PDF holds beyond its text (poppler-utils): its pages'
// size, the pictures drawn on it, and its pages as pixels; and a picture
// file to store as a company's logo.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace pdfsupport {

// The output of a poppler tool run on `arquivo`; empty when it fails.
inline QByteArray roda(const QString& ferramenta, const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/") + ferramenta, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// "Page size:" of pdfinfo: the width and height in points.
inline std::pair<double, double> tamanhoDaPagina(const QString& arquivo) {
    for (const QString& l : QString::fromUtf8(roda(QStringLiteral("pdfinfo"), {arquivo})).split(u'\n')) {
        if (!l.startsWith(QStringLiteral("Page size:")))
            continue;
        const QStringList partes = l.mid(10).simplified().split(u' ');
        if (partes.size() >= 3)
            return {partes[0].toDouble(), partes[2].toDouble()};
    }
    return {0, 0};
}

// A word of a page with its box, in points from the page's top left corner.
struct Palavra {
    QString texto;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double centro() const { return (x0 + x1) / 2; }
};

// The words of page `pagina` (from 1), in reading order (pdftotext -bbox).
inline QList<Palavra> palavras(const QString& arquivo, int pagina) {
    const QString html = QString::fromUtf8(roda(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(pagina),
                                                 QStringLiteral("-l"), QString::number(pagina), arquivo,
                                                 QStringLiteral("-")}));
    static const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Palavra> r;
    for (auto it = palavra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        r.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble()});
    }
    return r;
}

// The number of pages (pdfinfo).
inline int paginas(const QString& arquivo) {
    for (const QString& l : QString::fromUtf8(roda(QStringLiteral("pdfinfo"), {arquivo})).split(u'\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return 0;
}

// The pictures drawn on the document (pdfimages -list, one row each).
inline int imagens(const QString& arquivo) {
    const QStringList linhas =
        QString::fromUtf8(roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), arquivo}))
            .split(u'\n', Qt::SkipEmptyParts);
    return std::max(0, int(linhas.size()) - 2); // two heading lines
}

// Page `pagina` (from 1) as a grey image at `dpi`.
inline QImage pagina(const QString& arquivo, int pagina, int dpi = 50) {
    const QByteArray pgm = roda(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                 QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                 QString::number(pagina), arquivo});
    QImage imagem;
    imagem.loadFromData(pgm, "PGM");
    return imagem.convertToFormat(QImage::Format_Grayscale8);
}

// Whether a rule crosses the page: a row, within the last `fundo` share of
// the page's height, dark across at least 80 % of the width.
inline bool linhaNoPe(const QImage& pagina, double fundo = 0.06) {
    if (pagina.isNull())
        return false;
    for (int y = int(pagina.height() * (1 - fundo)); y < pagina.height(); ++y) {
        const uchar* linha = pagina.constScanLine(y);
        int escuros = 0;
        for (int x = 0; x < pagina.width(); ++x)
            escuros += linha[x] < 128;
        if (escuros >= pagina.width() * 0.8)
            return true;
    }
    return false;
}

// A small picture file (BMP, as the company window stores it) to use as a logo.
inline QByteArray logotipoBmp() {
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return bytes;
}

} // namespace pdfsupport
