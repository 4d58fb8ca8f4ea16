#include "libs/quorvalindeto/Documento.h"

#include <QPagedPaintDevice>

#include <stdexcept>

namespace livros {

Documento::Documento(QPagedPaintDevice* dispositivo, Cabecalho cabecalho, QList<Coluna> colunas)
    : dispositivo_(dispositivo), cabecalho_(std::move(cabecalho)), colunas_(std::move(colunas)) {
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

    qreal total = 0;
    for (const Coluna& c : colunas_)
        total += c.largura;
    const qreal folga = QFontMetricsF(fonte_, dispositivo_).averageCharWidth();
    qreal x = 0;
    for (const Coluna& c : colunas_) {
        const qreal w = total > 0 ? largura_ * c.largura / total : 0;
        faixas_.append(QRectF(x, 0, std::max<qreal>(0, w - folga), alturaLinha_));
        x += w;
    }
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
    const QFontMetricsF fmTitulo(titulo_, dispositivo_);
    qreal y = 0;
    p_.setFont(titulo_);
    p_.drawText(QRectF(0, y, largura_, fmTitulo.height()), Qt::AlignLeft | Qt::AlignVCenter, cabecalho_.empresa);
    p_.setFont(negrito_);
    p_.drawText(QRectF(0, y, largura_, fmTitulo.height()), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Página %1").arg(cabecalho_.primeiraPagina + paginas_ - 1));
    y += fmTitulo.height() * 1.2;
    p_.setFont(fonte_);
    p_.drawText(QRectF(0, y, largura_, alturaLinha_), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("CNPJ: %1").arg(cabecalho_.cnpj));
    p_.setFont(negrito_);
    p_.drawText(QRectF(0, y, largura_, alturaLinha_), Qt::AlignHCenter | Qt::AlignVCenter, cabecalho_.titulo);
    y += alturaLinha_;
    p_.setFont(fonte_);
    p_.drawText(QRectF(0, y, largura_, alturaLinha_), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Período: %1").arg(cabecalho_.periodo));
    y += alturaLinha_ * 1.4;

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
    if (y_ + altura > altura_)
        novaPagina();
}

void Documento::linha(const QStringList& celulas, Estilo estilo) {
    garante(alturaLinha_);
    const QFont& f = estilo == Estilo::Negrito ? negrito_ : fonte_;
    p_.setFont(f);
    const QFontMetricsF fm(f, dispositivo_);
    const qreal recuo = estilo == Estilo::Recuado ? fm.averageCharWidth() * 3 : 0;
    for (qsizetype i = 0; i < colunas_.size() && i < celulas.size(); ++i) {
        QRectF r = faixas_[i];
        r.moveTop(y_);
        if (i >= 2 && !colunas_[i].aDireita) // counter-entries are indented past the date and number
            r.adjust(recuo, 0, 0, 0);
        p_.drawText(r, Qt::AlignVCenter | (colunas_[i].aDireita ? Qt::AlignRight : Qt::AlignLeft),
                    fm.elidedText(celulas[i], Qt::ElideRight, r.width()));
    }
    y_ += alturaLinha_;
    p_.setFont(fonte_);
}

void Documento::texto(const QString& texto, bool negrito) {
    garante(alturaLinha_);
    p_.setFont(negrito ? negrito_ : fonte_);
    p_.drawText(QRectF(0, y_, largura_, alturaLinha_), Qt::AlignLeft | Qt::AlignVCenter, texto);
    y_ += alturaLinha_;
    p_.setFont(fonte_);
}

void Documento::espaco() {
    if (y_ + alturaLinha_ * 0.6 <= altura_)
        y_ += alturaLinha_ * 0.6;
}

void Documento::termina() {
    terminado_ = true;
    if (!p_.end())
        throw std::runtime_error("Não foi possível gravar o relatório.");
}

} // namespace livros
