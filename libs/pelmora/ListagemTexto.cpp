// A listing in text mode: the same title, captions, rows and summary as on
// paper, as fixed-width lines on the pages of a text printer. A column is as
// wide as its longest text (within reason, a longer text going on under it);
// the columns that do not fit across the line, or that ask for a line of
// their own, go on to the record's next line, as on paper.

#include "libs/pelmora/Listagem.h"

#include "libs/impressao/TextoImpresso.h"

#include <algorithm>

namespace pelmora {

namespace {

// One line of a record: its columns and which of the listing's they are.
struct FaixaTexto {
    QList<impressao::ColunaTexto> colunas;
    QList<qsizetype> indices;
};

QList<FaixaTexto> faixasDaListagem(const Listagem& listagem, int largura) {
    const int maximo = 50;
    QList<FaixaTexto> faixas(1);
    int x = 0;
    for (qsizetype i = 0; i < listagem.colunas.size(); ++i) {
        const Coluna& c = listagem.colunas[i];
        int w = 2;
        for (const QStringList& r : listagem.linhas)
            if (i < r.size())
                w = std::max(w, int(r[i].size()));
        w = std::min(std::max(std::min(w, maximo), int(c.titulo.size())), largura);
        if (x > 0 && (x + w > largura || c.novaLinha)) {
            faixas.append(FaixaTexto{});
            x = 0;
        }
        faixas.last().colunas.append({w, c.aDireita, c.centrada});
        faixas.last().indices.append(i);
        x += w + 1;
    }
    return faixas;
}

QStringList linhasDoRegistro(const QList<FaixaTexto>& faixas, const QStringList& valores) {
    QStringList linhas;
    for (const FaixaTexto& f : faixas) {
        QStringList celulas;
        for (qsizetype i : f.indices)
            celulas.append(valores.value(i));
        linhas += impressao::linhasDasCelulas(f.colunas, celulas);
    }
    return linhas;
}

QStringList paginasComTotal(const Listagem& listagem, const QList<FaixaTexto>& faixas, int total) {
    const int w = impressao::LarguraTexto;
    QStringList titulos;
    for (const Coluna& c : listagem.colunas)
        titulos.append(c.titulo);
    const QStringList legendas = linhasDoRegistro(faixas, titulos);
    impressao::PaginasTexto paginas([&](int numero) {
        const QString pagina = QStringLiteral("Página %1 de %2").arg(numero).arg(total);
        QStringList l;
        if (listagem.formato.cabecalhoCentrado) {
            l << QString(w, QLatin1Char('='));
            l << impressao::linhaDeCabecalho(w, {}, listagem.titulo,
                                             QStringLiteral("Data: ") +
                                                 listagem.data.toString(QStringLiteral("dd/MM/yyyy")));
            l << impressao::linhaDeCabecalho(w, {}, listagem.periodo, pagina);
            l << QString(w, QLatin1Char('='));
        } else {
            l << impressao::linhaDeCabecalho(w, listagem.titulo, {}, pagina) << QString();
        }
        l += legendas;
        l << QString(w, QLatin1Char('-'));
        return l;
    });
    for (const QStringList& r : listagem.linhas) {
        paginas.linhas(linhasDoRegistro(faixas, r));
        if (faixas.size() > 1)
            paginas.espaco();
    }
    if (!listagem.rodape.isEmpty()) {
        QStringList resumo{QString(w, QLatin1Char('-'))};
        for (const QString& t : listagem.rodape)
            resumo += impressao::linhasDasCelulas({{w}}, {t});
        resumo << QString(w, QLatin1Char('-'));
        paginas.linhas(resumo);
    }
    return paginas.termina();
}

} // namespace

QStringList paginasDeTexto(const Listagem& listagem) {
    const QList<FaixaTexto> faixas = faixasDaListagem(listagem, impressao::LarguraTexto);
    // Written once to count the pages, then with "Página n de total".
    const int total = int(paginasComTotal(listagem, faixas, 0).size());
    return paginasComTotal(listagem, faixas, total);
}

} // namespace pelmora
