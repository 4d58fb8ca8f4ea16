#include "libs/pelmora/Listagem.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelmora {

namespace {

// Where a column is printed: on which line of the record (band) and where across it.
struct Posicao {
    int faixa = 0;
    qreal x = 0;
    qreal largura = 0;
};

} // namespace

void gravaPdf(const Listagem& listagem, const QString& arquivo) {
    QPdfWriter pdf(arquivo);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    pdf.setTitle(listagem.titulo);
    pdf.setCreator(QStringLiteral("Pelmora"));

    QFont fonte(QStringLiteral("DejaVu Sans"));
    // No ligatures: "fi" stays two letters, so the text can be searched and copied.
    fonte.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    fonte.setPointSizeF(8);
    QFont negrito = fonte;
    negrito.setBold(true);
    QFont fonteTitulo = negrito;
    fonteTitulo.setPointSizeF(12);

    QPainter p;
    if (!p.begin(&pdf))
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.toStdString());

    const QFontMetricsF fm(fonte, &pdf);
    const QFontMetricsF fmNegrito(negrito, &pdf);
    const QFontMetricsF fmTitulo(fonteTitulo, &pdf);
    const qreal largura = pdf.width();
    const qreal altura = pdf.height();
    const qreal letra = fm.averageCharWidth();
    const qreal folga = letra * 1.5; // between columns
    const qreal linha = fm.height() * 1.25;

    // Each column as wide as its longest text, within reason; columns that
    // do not fit across the page go on to the next line of the record.
    const qreal maximo = std::min(largura, letra * 50);
    QList<Posicao> posicoes;
    int faixas = 1;
    {
        qreal x = 0;
        for (qsizetype i = 0; i < listagem.colunas.size(); ++i) {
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

    const qreal alturaTitulo = fmTitulo.height() * 1.5;
    const qreal alturaCabecalho = alturaTitulo + faixas * linha + linha * 0.5;
    const qreal alturaRegistro = faixas * linha + (faixas > 1 ? linha * 0.4 : 0);
    const qsizetype porPagina =
        std::max<qsizetype>(1, qsizetype((altura - alturaCabecalho) / alturaRegistro));
    const qsizetype total = listagem.linhas.size();
    const qsizetype paginas = std::max<qsizetype>(1, (total + porPagina - 1) / porPagina);

    const auto escreve = [&](const QFontMetricsF& metricas, const Posicao& pos, qreal y, const QString& texto,
                             bool aDireita) {
        const QRectF celula(pos.x, y, pos.largura, linha);
        p.drawText(celula, Qt::AlignVCenter | (aDireita ? Qt::AlignRight : Qt::AlignLeft),
                   metricas.elidedText(texto, Qt::ElideRight, pos.largura));
    };

    for (qsizetype pagina = 0; pagina < paginas; ++pagina) {
        if (pagina > 0)
            pdf.newPage();

        p.setFont(fonteTitulo);
        const QRectF topo(0, 0, largura, alturaTitulo);
        p.drawText(topo, Qt::AlignLeft | Qt::AlignTop, listagem.titulo);
        p.setFont(fonte);
        p.drawText(topo, Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Página %1 de %2").arg(pagina + 1).arg(paginas));

        p.setFont(negrito);
        for (qsizetype i = 0; i < listagem.colunas.size(); ++i) {
            const Posicao& pos = posicoes[i];
            escreve(fmNegrito, pos, alturaTitulo + pos.faixa * linha, listagem.colunas[i].titulo,
                    listagem.colunas[i].aDireita);
        }
        qreal y = alturaTitulo + faixas * linha + linha * 0.25;
        p.drawLine(QPointF(0, y), QPointF(largura, y));
        y = alturaCabecalho;

        p.setFont(fonte);
        const qsizetype fim = std::min(total, (pagina + 1) * porPagina);
        for (qsizetype r = pagina * porPagina; r < fim; ++r) {
            const QStringList& valores = listagem.linhas[r];
            for (qsizetype i = 0; i < listagem.colunas.size() && i < valores.size(); ++i) {
                const Posicao& pos = posicoes[i];
                escreve(fm, pos, y + pos.faixa * linha, valores[i], listagem.colunas[i].aDireita);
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
    }

    // The summary under the last row, on a page of its own when it does not fit.
    if (!listagem.rodape.isEmpty()) {
        const qsizetype naUltima = total - (paginas - 1) * porPagina;
        qreal y = alturaCabecalho + naUltima * alturaRegistro;
        if (y + (listagem.rodape.size() + 1) * linha > altura) {
            pdf.newPage();
            y = 0;
        }
        p.drawLine(QPointF(0, y), QPointF(largura, y));
        for (const QString& texto : listagem.rodape) {
            p.drawText(QRectF(0, y, largura, linha), Qt::AlignVCenter | Qt::AlignLeft, texto);
            y += linha;
        }
        p.drawLine(QPointF(0, y), QPointF(largura, y));
    }

    if (!p.end() || !QFileInfo(arquivo).isFile())
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.toStdString());
}

} // namespace pelmora
