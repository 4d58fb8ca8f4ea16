/*
 * Draws a Listagem on a paged paint device with QPainter, and writes it as a PDF through
 * QPdfWriter. imprime measures the fonts on the device itself and lays the columns out in bands
 * once. It then works out each page's height budget from the header, the band count and the
 * summary before painting anything, so every header can print the final page count. gravaPdf sets
 * the writer's page from leiauteDaPagina and hands it to imprime; any other device given the same
 * layout goes through the same path.
 */
#include "libs/pelmora/Listagem.h"

#include "libs/impressao/Cabecalho.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelmora {

namespace {

// Where a column is printed: on which line of the record (band) and where across it.
struct Posicao {
    // Index of the record line the column sits on, 0 for the first; each row's text is drawn faixa
    // lines below the row's top.
    int faixa = 0;
    qreal x = 0;
    qreal largura = 0;
};

QFont fonteDe(const Formato& formato, qreal pontos, bool negrito) {
    // Copies of the names: Qt's font cache keeps them after the program
    // unloads this library, so they must not point into its constants.
    QStringList familias;
    for (const QString& f : formato.fontes)
        familias << QString(f.constData(), f.size());
    QFont fonte;
    fonte.setFamilies(familias);
    // No ligatures: "fi" stays two letters, so the text can be searched and copied.
    fonte.setStyleHint(formato.serifada ? QFont::Serif : QFont::SansSerif, QFont::PreferNoShaping);
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// Centring wins over aDireita when a column sets both.
Qt::Alignment alinhamentoDe(const Coluna& c) {
    if (c.centrada)
        return Qt::AlignHCenter;
    return c.aDireita ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace

Formato formatoImportacao() {
    Formato f;
    f.orientacao = QPageLayout::Portrait;
    f.margemMm = 6.35;
    f.fontes = {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};
    f.serifada = true;
    f.cabecalhoCentrado = true;
    f.linhaAoPe = true;
    return f;
}

// The same margin on all four sides, in millimetres; for example 6.35 in the imports' format.
QPageLayout leiauteDaPagina(const Formato& formato) {
    const qreal m = formato.margemMm;
    return QPageLayout(QPageSize(QPageSize::A4), formato.orientacao, QMarginsF(m, m, m, m),
                       QPageLayout::Millimeter);
}

void gravaPdf(const Listagem& listagem, const QString& arquivo) {
    QPdfWriter pdf(arquivo);
    // At 300 dpi the device units imprime measures in are dots, so its font metrics and its
    // quarter-millimetre rules scale with this resolution.
    pdf.setResolution(300);
    pdf.setPageLayout(leiauteDaPagina(listagem.formato));
    pdf.setTitle(listagem.titulo);
    pdf.setCreator(QStringLiteral("Pelmora"));
    imprime(listagem, &pdf);
    // Exceptions from imprime pass through; a file that was never created is reported here
    // instead.
    if (!QFileInfo(arquivo).isFile())
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.toStdString());
}

void imprime(const Listagem& listagem, QPagedPaintDevice* dispositivo) {
    const Formato& formato = listagem.formato;
    const QFont fonte = fonteDe(formato, 8, false);
    const QFont negrito = fonteDe(formato, 8, true);
    const QFont fonteTitulo = fonteDe(formato, formato.cabecalhoCentrado ? 10 : 12, true);

    QPainter p;
    if (!dispositivo || !p.begin(dispositivo))
        throw std::runtime_error("Não foi possível iniciar a impressão da listagem.");

    // Metrics are taken on the device, not the screen, so measured widths match what is painted at
    // the device's resolution.
    const QFontMetricsF fm(fonte, dispositivo);
    const QFontMetricsF fmNegrito(negrito, dispositivo);
    const qreal largura = dispositivo->width();
    const qreal altura = dispositivo->height();
    const qreal letra = fm.averageCharWidth();
    const qreal folga = letra * 1.5; // between columns
    // Each band of a record takes a quarter more than the font's line height.
    const qreal linha = fm.height() * 1.25;
    // Rules a quarter of a millimetre thick.
    const QPen traco(Qt::black, dispositivo->logicalDpiY() * 0.25 / 25.4);

    // Each column as wide as its longest text, within reason; columns that
    // do not fit across the page go on to the next line of the record.
    const qreal maximo = std::min(largura, letra * 50);
    QList<Posicao> posicoes;
    int faixas = 1;
    {
        qreal x = 0;
        // Example: on a page 100 letters wide with widths 60 and 50, the first column ends at x =
        // 61.5 (60 plus the 1.5-letter gap). Since 61.5 + 50 > 100, the second opens band 2 at x =
        // 0. Because of the x > 0 test, an over-wide first column never leaves an empty band.
        for (qsizetype i = 0; i < listagem.colunas.size(); ++i) {
            // Two letters at least, so a column whose values are all empty still has room.
            qreal w = letra * 2;
            for (const QStringList& r : listagem.linhas)
                if (i < r.size())
                    w = std::max(w, fm.horizontalAdvance(r[i]));
            // Values are cut beyond the limit; the caption is always whole.
            w = std::min(
                std::max(std::min(w, maximo), fmNegrito.horizontalAdvance(listagem.colunas[i].titulo)),
                largura);
            if (x > 0 && (x + w > largura || listagem.colunas[i].novaLinha)) {
                ++faixas;
                x = 0;
            }
            posicoes.append({faixas - 1, x, w});
            x += w + folga;
        }
    }

    // The top of every page (logo, title, period, date, page), then the captions.
    const qsizetype total = listagem.linhas.size();
    impressao::Cabecalho cabecalho;
    cabecalho.logotipo = listagem.logotipo;
    // As wide as the page count can make it (a page per row at most, and the summary's).
    const QString maiorPagina(QString::number(total + 2).size(), QLatin1Char('9'));
    const QString amostraDaPagina = QStringLiteral("Página %1 de %1").arg(maiorPagina);
    if (formato.cabecalhoCentrado) {
        cabecalho.centrados = {{listagem.titulo, fonteTitulo}, {listagem.periodo, fonte}};
        cabecalho.aDireita = {
            {QStringLiteral("Data: ") + listagem.data.toString(QStringLiteral("dd/MM/yyyy")), fonte},
            {amostraDaPagina, fonte}};
        cabecalho.margem = linha * 0.3;
    } else {
        cabecalho.aoLado = {{listagem.titulo, fonteTitulo}};
        cabecalho.aDireita = {{amostraDaPagina, fonte}};
    }
    const impressao::LeiauteCabecalho leiaute(cabecalho, largura, folga, dispositivo);
    const qreal alturaTopo = leiaute.altura() + (formato.cabecalhoCentrado ? 0 : linha * 0.5);
    const qreal alturaCabecalho = alturaTopo + faixas * linha + linha * 0.5;
    // Records of several lines get 0.4 line of extra room, where the grey rule between records is
    // drawn.
    const qreal alturaRegistro = faixas * linha + (faixas > 1 ? linha * 0.4 : 0);
    const qreal reservaPe = formato.linhaAoPe ? linha * 0.5 : 0;
    // At least one record per page, even when a record is taller than the space left, so the page
    // loop always advances.
    const qsizetype porPagina =
        std::max<qsizetype>(1, qsizetype((altura - alturaCabecalho - reservaPe) / alturaRegistro));
    // No rows still gives one page, carrying the header and the captions.
    const qsizetype paginasDeLinhas = std::max<qsizetype>(1, (total + porPagina - 1) / porPagina);
    // The summary under the last row, on a page of its own when it does not fit.
    const qsizetype naUltima = total - (paginasDeLinhas - 1) * porPagina;
    // The full page height is the limit here: no foot rule is drawn on the last page, so reservaPe
    // is not subtracted.
    const bool resumoAParte = !listagem.rodape.isEmpty() &&
                              alturaCabecalho + naUltima * alturaRegistro +
                                      (listagem.rodape.size() + 1) * linha >
                                  altura;
    const qsizetype paginas = paginasDeLinhas + (resumoAParte ? 1 : 0);

    const auto escreve = [&](const QFontMetricsF& metricas, const Posicao& pos, qreal y, const QString& texto,
                             Qt::Alignment alinhamento) {
        const QRectF celula(pos.x, y, pos.largura, linha);
        // Text wider than its cell is cut with an ellipsis; the cell is one line high and the text
        // centred vertically in it.
        p.drawText(celula, Qt::AlignVCenter | alinhamento, metricas.elidedText(texto, Qt::ElideRight, pos.largura));
    };

    const auto topo = [&](qsizetype pagina) {
        // The real numbers replace the sample the header was sized with; paginas includes the
        // summary's own page.
        const QString numero = QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(paginas);
        if (formato.cabecalhoCentrado) {
            p.save();
            p.setPen(traco);
            p.drawLine(QPointF(0, 0), QPointF(largura, 0));
            p.drawLine(QPointF(0, alturaTopo), QPointF(largura, alturaTopo));
            p.restore();
            // The date keeps its laid-out text; the real page number takes the sample's place.
            leiaute.desenha(p, 0, {cabecalho.aDireita.first().texto, numero});
        } else {
            leiaute.desenha(p, 0, {numero});
        }
    };

    for (qsizetype pagina = 0; pagina < paginasDeLinhas; ++pagina) {
        // The device is already on its first page; newPage is called only between pages.
        if (pagina > 0)
            dispositivo->newPage();
        topo(pagina);

        p.setFont(negrito);
        for (qsizetype i = 0; i < listagem.colunas.size(); ++i) {
            const Posicao& pos = posicoes[i];
            escreve(fmNegrito, pos, alturaTopo + pos.faixa * linha, listagem.colunas[i].titulo,
                    alinhamentoDe(listagem.colunas[i]));
        }
        qreal y = alturaTopo + faixas * linha + linha * 0.25;
        // Drawn with the painter's default pen, since topo restored its own.
        p.drawLine(QPointF(0, y), QPointF(largura, y));
        y = alturaCabecalho;

        p.setFont(fonte);
        const qsizetype fim = std::min(total, (pagina + 1) * porPagina);
        for (qsizetype r = pagina * porPagina; r < fim; ++r) {
            const QStringList& valores = listagem.linhas[r];
            // A row shorter than the columns leaves the rest blank; values beyond the last column
            // are ignored.
            for (qsizetype i = 0; i < listagem.colunas.size() && i < valores.size(); ++i) {
                const Posicao& pos = posicoes[i];
                escreve(fm, pos, y + pos.faixa * linha, valores[i], alinhamentoDe(listagem.colunas[i]));
            }
            y += alturaRegistro;
            if (faixas > 1) {
                // Records of several lines are told apart by a light rule.
                const qreal yLinha = y - linha * 0.2;
                p.save();
                p.setPen(QPen(Qt::gray, 0));
                p.drawLine(QPointF(0, yLinha), QPointF(largura, yLinha));
                p.restore();
            }
        }
        // paginas counts the summary's own page, so when the summary moves to a page of its own,
        // the last page of rows still gets the foot rule.
        if (formato.linhaAoPe && pagina < paginas - 1) {
            p.save();
            p.setPen(traco);
            p.drawLine(QPointF(0, altura - reservaPe / 2), QPointF(largura, altura - reservaPe / 2));
            p.restore();
        }
    }

    if (!listagem.rodape.isEmpty()) {
        qreal y = alturaCabecalho + naUltima * alturaRegistro;
        if (resumoAParte) {
            dispositivo->newPage();
            topo(paginas - 1);
            // On its own page the summary follows the top directly, without column captions.
            y = alturaTopo + linha * 0.5;
        }
        p.setFont(fonte);
        p.drawLine(QPointF(0, y), QPointF(largura, y));
        for (const QString& texto : listagem.rodape) {
            p.drawText(QRectF(0, y, largura, linha), Qt::AlignVCenter | Qt::AlignLeft, texto);
            y += linha;
        }
        p.drawLine(QPointF(0, y), QPointF(largura, y));
    }

    // A failure reported when the painter ends becomes the same exception callers already handle
    // for a device that cannot be painted on.
    if (!p.end())
        throw std::runtime_error("Não foi possível gravar a listagem.");
}

} // namespace pelmora
