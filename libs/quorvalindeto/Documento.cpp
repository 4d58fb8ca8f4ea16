#include "libs/quorvalindeto/Documento.h"

#include "libs/impressao/Cabecalho.h"
#include "libs/impressao/Logotipo.h"
#include "libs/impressao/TextoImpresso.h"

#include <QPagedPaintDevice>

#include <algorithm>

#include <stdexcept>

namespace livros {

QString amostraPadrao() {
    return QStringLiteral("999.999.999.999,99 D");
}

Documento::Documento(Destino destino, Cabecalho cabecalho, QList<Coluna> colunas)
    : dispositivo_(destino.dispositivo), cabecalho_(std::move(cabecalho)), colunas_(std::move(colunas)),
      saidaTexto_(destino.texto) {
    if (saidaTexto_) {
        iniciaTexto();
        return;
    }
    if (!dispositivo_ || !p_.begin(dispositivo_))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    fonte_ = QFont(QStringLiteral("DejaVu Sans"));
    // No ligatures: "fi" stays two letters, so the text can be searched and copied.
    fonte_.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    fonte_.setPointSizeF(7.5);
    negrito_ = fonte_;
    negrito_.setBold(true);
    titulo_ = negrito_;
    titulo_.setPointSizeF(11);

    const QRect area = p_.viewport();
    largura_ = area.width();
    altura_ = area.height();
    alturaLinha_ = QFontMetricsF(fonte_, dispositivo_).height() * 1.3;

    // Each column at least as wide as its title and its widest figure; the
    // rest of the width shared by the other columns in their proportions.
    const QFontMetricsF fm(fonte_, dispositivo_), fmNegrito(negrito_, dispositivo_);
    const qreal folga = folga_ = fm.averageCharWidth();
    const qsizetype n = colunas_.size();
    QList<qreal> minimo(n), larguras(n);
    QList<bool> fixa(n, false);
    for (qsizetype i = 0; i < n; ++i)
        minimo[i] = std::max(fmNegrito.horizontalAdvance(colunas_[i].titulo),
                             fmNegrito.horizontalAdvance(colunas_[i].amostra)) +
                    folga * (colunas_[i].amostra.isEmpty() ? 1 : 2); // figures side by side stay apart
    for (bool mudou = true; mudou;) {
        mudou = false;
        qreal livre = largura_, partes = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixa[i])
                livre -= minimo[i];
            else
                partes += colunas_[i].largura;
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (fixa[i]) {
                larguras[i] = minimo[i];
                continue;
            }
            larguras[i] = partes > 0 ? std::max<qreal>(0, livre) * colunas_[i].largura / partes : 0;
            if (larguras[i] < minimo[i]) {
                fixa[i] = true;
                mudou = true;
            }
        }
    }
    // Even the figures alone do not fit: every column shrinks (a figure then wraps).
    qreal soma = 0;
    for (qreal w : larguras)
        soma += w;
    if (soma > largura_ && soma > 0)
        for (qreal& w : larguras)
            w *= largura_ / soma;
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        faixas_.append(QRectF(x, 0, std::max<qreal>(0, larguras[i] - folga), alturaLinha_));
        x += larguras[i];
    }
    // The company's texts beside the logo, the page at the right, the
    // book's title centred under them.
    impressao::Cabecalho topo;
    topo.logotipo = cabecalho_.logotipo;
    topo.aoLado = {{cabecalho_.empresa, titulo_},
                   {QStringLiteral("CNPJ: %1").arg(cabecalho_.cnpj), fonte_},
                   {QStringLiteral("Período: %1").arg(cabecalho_.periodo), fonte_}};
    topo.aDireita = {{QStringLiteral("Página 9999999"), negrito_}};
    QFont fonteDoTitulo = negrito_;
    fonteDoTitulo.setPointSizeF(9);
    topo.centrados = {{cabecalho_.titulo, fonteDoTitulo}};
    topo.entrelinha = 1.3;
    cabecalhoDaPagina_ =
        std::make_unique<impressao::LeiauteCabecalho>(topo, largura_, folga_ * 2, dispositivo_);
    novaPagina();
}

Documento::~Documento() {
    if (!terminado_ && p_.isActive())
        p_.end();
}

void Documento::novaPagina() {
    if (paginas_ > 0)
        dispositivo_->newPage();
    ++paginas_;
    cabecalhoDaPagina_->desenha(p_, 0,
                                {QStringLiteral("Página %1").arg(cabecalho_.primeiraPagina + paginas_ - 1)});
    qreal y = cabecalhoDaPagina_->altura() + alturaLinha_ * 0.4;

    p_.setFont(negrito_);
    for (qsizetype i = 0; i < colunas_.size(); ++i) {
        QRectF r = faixas_[i];
        r.moveTop(y);
        p_.drawText(r, Qt::AlignVCenter | (colunas_[i].aDireita ? Qt::AlignRight : Qt::AlignLeft),
                    colunas_[i].titulo);
    }
    y += alturaLinha_;
    p_.drawLine(QPointF(0, y), QPointF(largura_, y));
    y_ = y + alturaLinha_ * 0.3;
    p_.setFont(fonte_);
}

void Documento::garante(qreal altura) {
    if (texto_)
        return;
    if (y_ + altura > altura_)
        novaPagina();
}

namespace {

// A text cut into lines that each fit `largura`: at spaces where it has
// them (a word longer than the line, and a figure, cut where they must).
QStringList partesDe(const QString& texto, const QFontMetricsF& fm, qreal largura, bool palavras) {
    // Every line keeps the text's indentation (a level of the chart).
    QString recuo;
    while (palavras && recuo.size() < texto.size() && texto[recuo.size()] == QLatin1Char(' '))
        recuo += QLatin1Char(' ');
    QStringList partes =
        impressao::quebraEmLinhas(texto, fm, largura - fm.horizontalAdvance(recuo), palavras);
    for (QString& parte : partes)
        parte.prepend(recuo);
    return partes;
}

} // namespace

void Documento::linha(const QStringList& celulas, Estilo estilo) {
    if (texto_)
        return linhaTexto(celulas, estilo);
    const QFont& f = estilo == Estilo::Negrito ? negrito_ : fonte_;
    const QFontMetricsF fm(f, dispositivo_);
    const qreal recuo = estilo == Estilo::Recuado ? fm.averageCharWidth() * 3 : 0;
    // Nothing is cut: a cell wider than its column wraps (a text at its
    // spaces, a figure where it must), and the line grows to hold it.
    QList<QStringList> textos;
    QList<QRectF> faixas;
    qsizetype linhas = 1;
    for (qsizetype i = 0; i < colunas_.size() && i < celulas.size(); ++i) {
        QRectF r = faixas_[i];
        if (i >= 2 && !colunas_[i].aDireita) // counter-entries are indented past the date and number
            r.adjust(recuo, 0, 0, 0);
        if (colunas_[i].usaSobraDaFigura && i + 1 < colunas_.size() && colunas_[i + 1].aDireita) {
            // Up to a gap before the figure, or the whole column when it has none.
            const QString figura = i + 1 < celulas.size() ? celulas[i + 1] : QString();
            r.adjust(0, 0,
                     figura.isEmpty() ? folga_ + faixas_[i + 1].width()
                                      : std::max<qreal>(0, faixas_[i + 1].width() - fm.horizontalAdvance(figura)),
                     0);
        }
        faixas.append(r);
        if (fm.horizontalAdvance(celulas[i]) > r.width())
            textos.append(partesDe(celulas[i], fm, r.width(), !colunas_[i].aDireita));
        else
            textos.append({celulas[i]});
        linhas = std::max(linhas, textos.last().size());
    }
    garante(alturaLinha_ * qreal(linhas));
    p_.setFont(f);
    for (qsizetype i = 0; i < textos.size(); ++i) {
        QRectF r = faixas[i];
        r.moveTop(y_);
        for (const QString& parte : textos[i]) {
            p_.drawText(r, Qt::AlignVCenter | (colunas_[i].aDireita ? Qt::AlignRight : Qt::AlignLeft), parte);
            r.translate(0, alturaLinha_);
        }
    }
    y_ += alturaLinha_ * qreal(linhas);
    p_.setFont(fonte_);
}

void Documento::mantemJuntas(int linhas) {
    if (texto_)
        return texto_->mantemJuntas(linhas);
    garante(alturaLinha_ * linhas);
}

void Documento::texto(const QString& texto, bool negrito) {
    if (texto_)
        return texto_->linhas(impressao::linhasDasCelulas({{texto_->largura()}}, {texto}));
    garante(alturaLinha_);
    p_.setFont(negrito ? negrito_ : fonte_);
    p_.drawText(QRectF(0, y_, largura_, alturaLinha_), Qt::AlignLeft | Qt::AlignVCenter, texto);
    y_ += alturaLinha_;
    p_.setFont(fonte_);
}

void Documento::espaco() {
    if (texto_)
        return texto_->espaco();
    if (y_ + alturaLinha_ * 0.6 <= altura_)
        y_ += alturaLinha_ * 0.6;
}

void Documento::termina() {
    terminado_ = true;
    if (texto_) {
        saidaTexto_->paginas = texto_->termina();
        paginas_ = int(saidaTexto_->paginas.size());
        return;
    }
    if (!p_.end())
        throw std::runtime_error("Não foi possível gravar o relatório.");
}

} // namespace livros
