/*
 * Implements the table-free rules of a statement model. These cover the typed-code conversion and
 * validation that feed the editor's refusals, and mask inference from the stored codes.
 * MontaArvore turns the line and link lists into a value tree of nodes. GradeVinculos keeps the
 * card's link grid with at least one row; its pick, delete and prune operations remove rows
 * through remove(), which restores a blank row when the grid would otherwise be empty. The grid's
 * keys then pass through VinculosParaGravar before a save.
 */
#include "statements/RegrasModelo.h"

#include "core/CodigosConta.h"

#include <QSet>

#include <vector>

namespace {

// The first group of a code read as a number (0 when it is not one).
qlonglong primeiroGrupo(const QString& codigo) {
    // A group that is not a number reads as 0 through toLongLong, so "3.01" gives 3 and an empty
    // code gives 0.
    const Niveis n = SeparaNiveis(codigo);
    return n.quantidade > 0 ? n.nivel[0].trimmed().toLongLong() : 0;
}

} // namespace

QString CodigoDigitado(const QString& texto) {
    // The conversion is one character for one character, so the length is kept: "3. 1.__0" becomes
    // "3.01.000".
    QString codigo = texto;
    for (QChar& c : codigo)
        if (c == u' ' || c == u'_')
            c = u'0';
    return codigo;
}

QString PrefixoSubarvore(const QString& codigo) {
    const Niveis n = SeparaNiveis(codigo);
    QStringList grupos;
    // Collection stops at the first group that is not above zero, so any nonzero groups after it
    // are ignored.
    for (int i = 0; i < n.quantidade && NivelAcimaDeZero(n.nivel[i]); ++i)
        grupos << n.nivel[i];
    return grupos.join(u'.');
}

bool NaSubarvore(const QString& prefixo, const QString& codigo) {
    // An empty prefix never matches, so a line without a nonzero first group has no subtree.
    if (prefixo.isEmpty() || !codigo.startsWith(prefixo))
        return false;
    if (codigo.size() == prefixo.size())
        return true;
    // With prefix "3.01", "3.01.005" is inside because the next character is a separator, while
    // "3.011" is outside.
    const QChar seguinte = codigo.at(prefixo.size());
    return seguinte == u'.' || seguinte == u'-';
}

QString CodigoDoNo(const QString& textoNo) {
    qsizetype n = 0;
    // The scan stops at the first character that is neither a digit nor a point, so "3.01.000
    // Receita" gives "3.01.000".
    while (n < textoNo.size() && (textoNo.at(n).isDigit() || textoNo.at(n) == u'.'))
        ++n;
    return textoNo.left(n);
}

ValidacaoCodigo ValidaCodigo(const QString& codigo, const TipoModelo& modelo,
                             const std::function<bool(const QString&)>& linhaExiste) {
    ValidacaoCodigo r;
    const Niveis n = SeparaNiveis(codigo);
    // A code with no groups at all gets the same refusal as a zero first group.
    if (n.quantidade == 0 || !NivelAcimaDeZero(n.nivel[0])) {
        r.mensagem = QStringLiteral("Código incorreto:\r\nPrimeiro nível não pode ser zero!");
        return r;
    }
    // Each pass checks the groups at indexes p-1 and p, and the message numbers them p and p+1.
    // "3.00.05" fails at p=2 with "Nível 2 não pode ser menor que o nível 3". The first pair is
    // not tested because the first group is already known to be above zero.
    for (int p = 2; p < n.quantidade; ++p) { // p counted from 1, up to the last but one
        if (!NivelAcimaDeZero(n.nivel[p - 1]) && NivelAcimaDeZero(n.nivel[p])) {
            r.mensagem = QStringLiteral("Código incorreto:\r\nNível %1 não pode ser menor que o nível %2.")
                             .arg(p)
                             .arg(p + 1);
            return r;
        }
    }
    const int nivel = QuantidadeNiveis(codigo);
    if (nivel <= 1) {
        r.topo = true;
    } else {
        r.codigoPai = CodigoNoNivel(codigo, nivel - 1, true);
        // A missing callback counts as a missing parent, so any code below the top is refused.
        if (!linhaExiste || !linhaExiste(r.codigoPai)) {
            r.mensagem = QStringLiteral("Não existe código com nível superior para este %1!").arg(modelo.sigla);
            return r;
        }
    }
    r.aceito = true;
    return r;
}

ValidacaoCodigo ValidaCodigoNovo(const QString& texto, const TipoModelo& modelo, const QStringList& codigos) {
    ValidacaoCodigo r;
    if (texto.trimmed().isEmpty()) {
        r.mensagem = QStringLiteral("Código inválido!");
        return r;
    }
    // The duplicate test runs on the converted code, so typing "3.01.__0" is refused when
    // "3.01.000" is stored.
    const QString codigo = CodigoDigitado(texto);
    if (codigos.contains(codigo)) {
        r.mensagem = QStringLiteral("Código já existente!");
        return r;
    }
    // The lambda holds `codigos` by reference; this is valid only because ValidaCodigo calls it
    // before returning.
    return ValidaCodigo(codigo, modelo, [&codigos](const QString& c) { return codigos.contains(c); });
}

QString RecusaAlteracao(const TipoModelo& modelo, bool temLinhas, std::optional<TipoNo> no,
                        bool linhaExiste) {
    // The checks run in a fixed order: an empty model comes first, then no selection, then a code
    // that is not a stored line, and last a link node.
    if (!temLinhas)
        return QStringLiteral("Não há itens no %1 para alterar!").arg(modelo.sigla);
    if (!no)
        return QStringLiteral("Não existe item selecionado para alteração!");
    if (!linhaExiste)
        return QStringLiteral("Não é possível alterar este item!");
    if (*no != TipoNo::Linha)
        return QStringLiteral("Não é possível alterar um vínculo!");
    return {};
}

QString RecusaExclusaoSemSelecao(const TipoModelo& modelo, bool temLinhas) {
    return temLinhas ? QStringLiteral("Não foi selecionado nenhum item do %1!").arg(modelo.sigla)
                     : QStringLiteral("Não há %1 para excluir!").arg(modelo.sigla);
}

bool MudancaDeOrigemPerdeVinculos(int anterior, int nova, const GradeVinculos& grade) {
    // Origin 0 means none chosen yet, so the first choice never asks. Choosing the same origin
    // again never asks either.
    return anterior != 0 && nova != anterior && grade.temVinculos();
}

QString InfereMascara(const QString& digitado, const QStringList& codigos) {
    // The first code that starts with the typed text wins. Because `codigos` is in code order,
    // that is the lowest such code.
    return MascaraDoCodigo(digitado, [&codigos](const QString& prefixo) -> std::optional<QString> {
        for (const QString& c : codigos)
            if (c.startsWith(prefixo))
                return c;
        return std::nullopt;
    });
}

std::optional<MascaraDoDigitado> MascaraParaODigitado(const QString& texto, int cursor,
                                                      const std::function<QStringList()>& codigos) {
    // The callback is called only once these guards pass: the text is not blank, the caret is past
    // the second position and the text holds exactly one ".".
    if (texto.trimmed().isEmpty() || cursor < 2 || texto.count(u'.') != 1)
        return std::nullopt;
    MascaraDoDigitado r;
    r.mascara = InfereMascara(texto, codigos());
    r.primeiroGrupo = texto.left(texto.indexOf(u'.'));
    if (!r.mascara.isEmpty()) {
        // The typed first group takes the width of the mask's first group.
        const qsizetype largura = r.mascara.indexOf(u'.') < 0 ? r.mascara.size() : r.mascara.indexOf(u'.');
        r.primeiroGrupo = r.primeiroGrupo.rightJustified(largura, u'0');
    }
    return r;
}

QList<NoArvore> MontaArvore(const QList<LinhaModelo>& linhas, const QList<VinculoModelo>& vinculos,
                            const QHash<QString, QString>& contas) {
    // A repeated line code keeps its last description, since insert replaces the earlier one.
    QHash<QString, QString> descricoes;
    for (const LinhaModelo& l : linhas)
        descricoes.insert(l.codigo, l.descricao);
    QHash<QString, QStringList> vinculosDaLinha;
    for (const VinculoModelo& v : vinculos)
        vinculosDaLinha[v.linha] << v.item;

    // Nodes in the order they are added, each with its parent's index (-1: root).
    struct Montagem {
        NoArvore no;
        int pai = -1;
    };
    std::vector<Montagem> nos;
    // The lines of the current top line: a line's parent is looked up among
    // them by its exact code (a line whose parent is missing becomes a root).
    struct TPai {
        QString Codigo;
        int Nodo = -1;
    };
    QList<TPai> pais;
    const QString doisBrancos = QStringLiteral("  ");
    for (const LinhaModelo& l : linhas) {
        int pai = -1;
        const int nivel = QuantidadeNiveis(l.codigo);
        if (nivel <= 1) {
            // A top line starts a new subtree, so parents are only sought among the lines since
            // the last top line.
            pais.clear();
        } else {
            const QString codigoPai = CodigoNoNivel(l.codigo, nivel - 1, true);
            for (const TPai& p : pais) {
                if (p.Codigo == codigoPai) {
                    pai = p.Nodo;
                    break;
                }
            }
        }
        const int indice = int(nos.size());
        // The line's index is taken before its links are pushed, so each link node records this
        // line as its parent.
        nos.push_back({{TipoNo::Linha, l.codigo, l.codigo + doisBrancos + l.descricao, ImagemLinha, {}}, pai});
        pais.append({l.codigo, indice});
        // Lines of origin 0, or of any other value, get no link nodes.
        if (l.origem != OrigemPlano && l.origem != OrigemDemonstrativo)
            continue;
        for (const QString& item : vinculosDaLinha.value(l.codigo)) {
            if (l.origem == OrigemPlano) {
                const auto conta = contas.constFind(item);
                if (conta != contas.constEnd())
                    nos.push_back({{TipoNo::Conta, item, item + doisBrancos + *conta, ImagemConta, {}}, indice});
            } else {
                const auto linha = descricoes.constFind(item);
                if (linha != descricoes.constEnd())
                    nos.push_back(
                        {{TipoNo::LinhaVinculada, item, item + doisBrancos + *linha, ImagemLinhaVinculada, {}},
                         indice});
            }
        }
    }

    // Children are added after their parents: fill them in from the last node back.
    std::vector<QList<int>> filhos(nos.size());
    QList<int> raizes;
    for (int i = 0; i < int(nos.size()); ++i)
        (nos[i].pai < 0 ? raizes : filhos[nos[i].pai]).append(i);
    for (int i = int(nos.size()) - 1; i >= 0; --i)
        for (int f : filhos[i])
            nos[i].no.filhos.append(nos[f].no);
    QList<NoArvore> arvore;
    for (int r : raizes)
        arvore.append(nos[r].no);
    return arvore;
}

// ---- Grid ------------------------------------------------------------------------

void GradeVinculos::limpa() {
    // The grid is reset to exactly one blank row, which temVinculos and acrescenta rely on through
    // first() and last().
    linhas_ = {ItemGrade{}};
}

void GradeVinculos::define(const QList<ItemGrade>& linhas) {
    linhas_ = linhas;
    if (linhas_.isEmpty())
        limpa();
}

bool GradeVinculos::temVinculos() const {
    // This needs the at-least-one-row invariant, since first() on an empty list is undefined.
    return linhas_.size() > 1 || !linhas_.first().chave.trimmed().isEmpty();
}

QStringList GradeVinculos::chaves() const {
    QStringList r;
    for (const ItemGrade& i : linhas_)
        if (!i.chave.trimmed().isEmpty())
            r << i.chave.trimmed();
    return r;
}

void GradeVinculos::acrescenta(const QList<ItemGrade>& escolhidos) {
    for (const ItemGrade& e : escolhidos) {
        bool existe = false;
        // Keys are compared exactly as given, without trimming.
        for (const ItemGrade& i : linhas_)
            existe = existe || i.chave == e.chave;
        if (existe)
            continue;
        // The first pick fills a blank last row: a grid holding only a blank row, picked A then B,
        // becomes [A, B].
        if (!linhas_.last().chave.trimmed().isEmpty())
            linhas_.append(ItemGrade{});
        linhas_.last() = e;
    }
}

void GradeVinculos::remove(int i) {
    if (i < 0 || i >= linhas_.size())
        return;
    linhas_.removeAt(i);
    if (linhas_.isEmpty())
        limpa();
}

void GradeVinculos::excluiLinha(int i) {
    // The first row becomes a single blank, which counts as no link because keys are trimmed
    // wherever they are read.
    if (i == 0)
        linhas_[0] = {QStringLiteral(" "), QStringLiteral(" ")};
    else
        remove(i);
}

void GradeVinculos::podaContas() {
    // Removal shifts indexes, so each removal restarts the scan. The loop ends when a full pass
    // removes nothing.
    for (bool removeu = true; removeu;) {
        removeu = false;
        for (int i = 0; i < linhas_.size() && !removeu; ++i) {
            const QString grupo = linhas_[i].chave.trimmed();
            if (grupo.isEmpty() || !ContaSintetica(grupo))
                continue;
            for (int j = 0; j < linhas_.size() && !removeu; ++j) {
                const QString conta = linhas_[j].chave.trimmed();
                if (j != i && !conta.isEmpty() && ContaDoGrupo(grupo, conta)) {
                    remove(j);
                    removeu = true;
                }
            }
        }
    }
}

void GradeVinculos::podaLinhas(RegraPoda regra, const QString& codigoCartao) {
    const qlonglong grupoCartao = primeiroGrupo(codigoCartao);
    // Under ForaDoGrupo, an analytic card code of two or more groups clears the whole grid before
    // any row is examined.
    if (regra == RegraPoda::ForaDoGrupo && !ContaSintetica(codigoCartao) &&
        SeparaNiveis(codigoCartao).quantidade >= 2) {
        limpa();
        return;
    }
    for (bool removeu = true; removeu;) {
        removeu = false;
        for (int i = 0; i < linhas_.size() && !removeu; ++i) {
            const QString chave = linhas_[i].chave.trimmed();
            if (chave.isEmpty())
                continue;
            // Under UltimoCaractere with card "3.01.002", row "3.05.002" goes (same first group,
            // same last character), while "3.05.001" and "4.01.002" stay. Under ForaDoGrupo with a
            // synthetic card "3.00", "3.05.001" goes.
            const bool mesmoGrupo = primeiroGrupo(chave) == grupoCartao || chave == codigoCartao;
            const bool sai = regra == RegraPoda::ForaDoGrupo
                                 ? mesmoGrupo
                                 : mesmoGrupo && chave.right(1) == codigoCartao.right(1);
            if (sai) {
                remove(i);
                removeu = true;
            }
        }
    }
}

QStringList VinculosParaGravar(const QString& codigo, const QStringList& chaves) {
    QStringList r;
    QSet<QString> vistos;
    for (const QString& c : chaves) {
        const QString chave = c.trimmed();
        // Blank keys, the line's own code and repeats are skipped, and the first occurrence keeps
        // its position.
        if (chave.isEmpty() || chave == codigo || vistos.contains(chave))
            continue;
        vistos.insert(chave);
        r << chave;
    }
    return r;
}
