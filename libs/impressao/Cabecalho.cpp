#include "libs/impressao/Cabecalho.h"

#include "libs/impressao/Logotipo.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace impressao {

QStringList quebraEmLinhas(const QString& texto, const QFontMetricsF& fm, qreal largura, bool palavras) {
    largura = std::max<qreal>(largura, fm.averageCharWidth());
    const auto cabe = [&](const QString& t) { return fm.horizontalAdvance(t) <= largura; };
    QStringList linhas;
    QString atual;
    const auto acrescenta = [&](const QString& pedaco) {
        for (const QChar c : pedaco) {
            if (!atual.isEmpty() && !cabe(atual + c)) {
                linhas << atual;
                atual.clear();
            }
            atual += c;
        }
    };
    if (!palavras) {
        acrescenta(texto);
    } else {
        for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString junto = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
            if (cabe(junto)) {
                atual = junto;
                continue;
            }
            if (!atual.isEmpty())
                linhas << atual;
            atual.clear();
            acrescenta(palavra); // a word wider than the line is cut where it must
        }
    }
    if (!atual.isEmpty() || linhas.isEmpty())
        linhas << atual;
    return linhas;
}

LeiauteCabecalho::LeiauteCabecalho(const Cabecalho& c, qreal largura, qreal folga, QPaintDevice* dispositivo)
    : imagem_(c.logotipo) {
    const auto alturaDe = [&](const QFont& f) {
        return QFontMetricsF(f, dispositivo).height() * c.entrelinha;
    };
    const auto larguraDe = [&](const TextoCabecalho& t) {
        return QFontMetricsF(t.fonte, dispositivo).horizontalAdvance(t.texto);
    };
    const auto soma = [&](const QList<TextoCabecalho>& textos) {
        qreal h = 0;
        for (const TextoCabecalho& t : textos)
            h += alturaDe(t.fonte);
        return h;
    };

    // The right column: its widest text, within a third of the width.
    qreal larguraDireita = 0;
    for (const TextoCabecalho& t : c.aDireita)
        larguraDireita = std::max(larguraDireita, larguraDe(t));
    larguraDireita = std::min(larguraDireita, largura / 3);

    const bool centradosAoLado = c.aoLado.isEmpty();
    const QList<TextoCabecalho>& principais = centradosAoLado ? c.centrados : c.aoLado;
    // The logo is as tall as the band's texts unwrapped, as wide as its
    // proportions make it, within its share of the width; the texts wrap
    // in the room it leaves, so the band only grows and the logo keeps its width.
    const qreal nominal = std::max(soma(principais), soma(c.aDireita));
    qreal larguraLogo = 0;
    if (!imagem_.isNull() && imagem_.width() > 0 && imagem_.height() > 0 && nominal > 0)
        larguraLogo =
            std::min(largura * c.logotipoMaximo, nominal * qreal(imagem_.width()) / imagem_.height());
    const qreal esquerda = larguraLogo > 0 ? larguraLogo + folga : 0;
    const qreal direita = larguraDireita > 0 ? largura - larguraDireita - folga : largura;

    const auto empilha = [&](const TextoCabecalho& t, qreal x0, qreal x1, int alinhamento, qreal& y) {
        const qreal h = alturaDe(t.fonte);
        for (const QString& parte : quebraEmLinhas(t.texto, QFontMetricsF(t.fonte, dispositivo), x1 - x0)) {
            linhas_.append({QRectF(x0, y, x1 - x0, h), parte, t.fonte, alinhamento | Qt::AlignVCenter});
            y += h;
        }
    };

    qreal y = c.margem;
    for (const TextoCabecalho& t : principais) {
        if (!centradosAoLado) {
            empilha(t, esquerda, direita, Qt::AlignLeft, y);
            continue;
        }
        // Centred on the page while it clears the logo and the right column.
        const qreal meia = largura / 2, w = larguraDe(t);
        if (w / 2 <= meia - esquerda && w / 2 <= direita - meia) {
            const qreal h = alturaDe(t.fonte);
            linhas_.append({QRectF(0, y, largura, h), t.texto, t.fonte, Qt::AlignHCenter | Qt::AlignVCenter});
            y += h;
        } else {
            empilha(t, esquerda, direita, Qt::AlignHCenter, y);
        }
    }
    // Each text of the right column on the line of the band that has its
    // place (the page beside the company's name, the date beside the title).
    qreal yDireita = c.margem;
    for (qsizetype i = 0; i < c.aDireita.size(); ++i) {
        const TextoCabecalho& t = c.aDireita[i];
        QRectF caixa(largura - larguraDireita, yDireita, larguraDireita, alturaDe(t.fonte));
        if (i < linhas_.size() && linhas_[i].caixa.top() >= yDireita &&
            linhas_[i].caixa.height() >= caixa.height()) {
            caixa.moveTop(linhas_[i].caixa.top());
            caixa.setHeight(linhas_[i].caixa.height());
        }
        direita_.append({caixa, t.texto, t.fonte, Qt::AlignRight | Qt::AlignVCenter});
        yDireita = caixa.bottom();
    }
    const qreal fimDaFaixa = std::max({y, yDireita, c.margem + nominal});
    if (larguraLogo > 0)
        logotipo_ = QRectF(0, c.margem, larguraLogo, fimDaFaixa - c.margem);

    y = fimDaFaixa;
    if (!centradosAoLado)
        for (const TextoCabecalho& t : c.centrados)
            empilha(t, 0, largura, Qt::AlignHCenter, y);
    altura_ = y + c.margem;
}

void LeiauteCabecalho::desenha(QPainter& p, qreal topo, const QStringList& direita) const {
    p.save();
    if (!logotipo_.isEmpty())
        desenhaLogotipo(p, logotipo_.translated(0, topo), imagem_);
    for (const Linha& l : linhas_) {
        p.setFont(l.fonte);
        p.drawText(l.caixa.translated(0, topo), l.alinhamento, l.texto);
    }
    for (qsizetype i = 0; i < direita_.size(); ++i) {
        const Linha& l = direita_[i];
        p.setFont(l.fonte);
        const QString texto = i < direita.size() ? direita[i] : l.texto;
        p.drawText(l.caixa.translated(0, topo), l.alinhamento,
                   QFontMetricsF(l.fonte, p.device()).elidedText(texto, Qt::ElideRight, l.caixa.width()));
    }
    p.restore();
}

} // namespace impressao
