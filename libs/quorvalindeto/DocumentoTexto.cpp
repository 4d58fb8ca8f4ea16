// A book in text mode: the lines Documento writes on paper, as fixed-width
// text on the pages of a text printer. The header carries what the paper's
// does (the company, its CNPJ, the period and the page number, then the
// title centred on a line of its own; no logo), then the column captions
// under a rule.

#include "libs/quorvalindeto/Documento.h"

#include "libs/impressao/TextoImpresso.h"

#include <algorithm>

namespace livros {

void Documento::iniciaTexto() {
    QList<int> minimos;
    QList<double> partes;
    for (const Coluna& c : colunas_) {
        minimos.append(int(std::max(c.titulo.size(), c.amostra.size())));
        partes.append(c.largura);
    }
    const QList<int> larguras = impressao::distribuiLarguras(minimos, partes, impressao::LarguraTexto);
    for (qsizetype i = 0; i < colunas_.size(); ++i)
        colunasTexto_.append({larguras[i], colunas_[i].aDireita, false});
    texto_ = std::make_unique<impressao::PaginasTexto>([this](int numero) {
        const int w = impressao::LarguraTexto;
        QStringList titulos;
        for (const Coluna& c : colunas_)
            titulos.append(c.titulo);
        QStringList l = {impressao::linhaDeCabecalho(
                             w, cabecalho_.empresa, {},
                             QStringLiteral("Página %1").arg(cabecalho_.primeiraPagina + numero - 1)),
                         QStringLiteral("CNPJ: %1").arg(cabecalho_.cnpj),
                         QStringLiteral("Período: %1").arg(cabecalho_.periodo),
                         // The title on a line of its own under the company, as on paper.
                         impressao::linhaDeCabecalho(w, {}, cabecalho_.titulo, {}), QString()};
        l += impressao::linhasDasCelulas(colunasTexto_, titulos);
        l.append(QString(w, QLatin1Char('-')));
        return l;
    });
}

void Documento::linhaTexto(const QStringList& celulas, Estilo estilo) {
    QList<impressao::ColunaTexto> colunas = colunasTexto_;
    QStringList c = celulas;
    for (qsizetype i = 0; i < colunas.size() && i < c.size(); ++i) {
        // Counter-entries are indented past the date and number.
        if (estilo == Estilo::Recuado && i >= 2 && !colunas_[i].aDireita && !c[i].isEmpty())
            c[i].prepend(QStringLiteral("   "));
        // A text followed by a figure may take the room its figure leaves free.
        if (colunas_[i].usaSobraDaFigura && i + 1 < colunas.size() && colunas_[i + 1].aDireita &&
            c[i].size() > colunas[i].largura) {
            const int figura = int(i + 1 < c.size() ? c[i + 1].size() : 0);
            const int sobra = figura == 0 ? colunas[i + 1].largura + 1 : colunas[i + 1].largura - figura - 1;
            if (sobra > 0) {
                colunas[i].largura += sobra;
                colunas[i + 1].largura -= sobra;
            }
        }
    }
    texto_->linhas(impressao::linhasDasCelulas(colunas, c));
}

} // namespace livros
