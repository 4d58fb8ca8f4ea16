#pragma once

// Reading back what a PDF holds beyond its text (poppler-utils): its pages'
// size, the pictures drawn on it, and its pages as pixels; and a picture
// file to store as a company's logo.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// A word's box.
inline QRectF caixa(const Palavra& p) {
    return QRectF(QPointF(p.x0, p.y0), QPointF(p.x1, p.y1));
}

// The words above the first word `texto` (a page's header, above its first
// column caption); all of them when there is none.
inline QList<Palavra> acimaDe(const QList<Palavra>& palavras, const QString& texto) {
    const auto marco =
        std::find_if(palavras.begin(), palavras.end(), [&](const Palavra& p) { return p.texto == texto; });
    if (marco == palavras.end())
        return palavras;
    QList<Palavra> r;
    for (const Palavra& p : palavras)
        if (p.y1 <= marco->y0 + 0.5)
            r.append(p);
    return r;
}

// The pairs of words whose boxes overlap (by more than a hair), "a / b".
inline QStringList sobrepostas(const QList<Palavra>& palavras) {
    QStringList pares;
    for (qsizetype i = 0; i < palavras.size(); ++i)
        for (qsizetype j = i + 1; j < palavras.size(); ++j) {
            const QRectF comum = caixa(palavras[i]).intersected(caixa(palavras[j]));
            if (comum.width() > 0.3 && comum.height() > 0.3)
                pares << palavras[i].texto + QStringLiteral(" / ") + palavras[j].texto;
        }
    return pares;
}

// The boxes of the pictures drawn on page `pagina` (from 1), in points from
// the page's top left corner (pdftohtml -xml, its files in a folder of its own).
inline QList<QRectF> caixasDasImagens(const QString& arquivo, int pagina) {
    QTemporaryDir pasta;
    const QString base = pasta.filePath(QStringLiteral("pagina"));
    roda(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-q"), QStringLiteral("-zoom"),
                                       QStringLiteral("1"), QStringLiteral("-f"), QString::number(pagina),
                                       QStringLiteral("-l"), QString::number(pagina), arquivo, base});
    QFile xml(base + QStringLiteral(".xml"));
    if (!xml.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression imagem(QStringLiteral(
        "<image top=\"([0-9.-]+)\" left=\"([0-9.-]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    QList<QRectF> r;
    for (auto it = imagem.globalMatch(QString::fromUtf8(xml.readAll())); it.hasNext();) {
        const auto m = it.next();
        r.append(QRectF(m.captured(2).toDouble(), m.captured(1).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()));
    }
    return r;
}

// A picture file of `largura` x `altura` pixels in one colour, as a logo.
inline QByteArray logotipoBmp(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return bytes;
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
    return logotipoBmp(40, 20);
}

} // namespace pdfsupport
