#pragma once

// The rules of a statement model that need no table: line codes, the tree of
// lines and links, and the link grid of the card with its pruning after a
// pick. The commands (ServicoModelo.h) and the editor window use them.

#include "statements/Demonstrativos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// ---- Line codes ---------------------------------------------------------------

// The code as stored: every blank and "_" of the typed text becomes "0".
QString CodigoDigitado(const QString& texto);

// The subtree prefix of a line: its groups above zero joined by "."
// (3.01.000 gives "3.01", 3.00.000 gives "3").
QString PrefixoSubarvore(const QString& codigo);

// True when `codigo` lies in the subtree of `prefixo`: the prefix itself or
// the prefix followed by a separator, so the subtree of 3 never holds 31.
bool NaSubarvore(const QString& prefixo, const QString& codigo);

// The code at the start of a tree node's text: its run of digits and points.
QString CodigoDoNo(const QString& textoNo);

// The result of checking a line code.
struct ValidacaoCodigo {
    bool aceito = false;
    bool topo = false;  // a top line (level 1)
    QString codigoPai;  // the parent line's code (lines below the top)
    QString mensagem;   // the refusal, shown as a warning
};

// Checks a code as stored: the first group above zero, no zero group followed
// by a group above zero, and (below the top) a parent line that exists:
// `linhaExiste` is asked about the parent's code in the line table.
ValidacaoCodigo ValidaCodigo(const QString& codigo, const TipoModelo& modelo,
                             const std::function<bool(const QString&)>& linhaExiste);

// The check on leaving the code field of a new line with Enter, on the text
// typed: a blank text is "Código inválido!", a code already among `codigos`
// (the model's codes) "Código já existente!", then ValidaCodigo with the
// parent looked up among `codigos`.
ValidacaoCodigo ValidaCodigoNovo(const QString& texto, const TipoModelo& modelo, const QStringList& codigos);

// The edit mask of the code typed so far, from the first stored code of the
// same first group ("3." finds "3.01.000" and gives "9.99.999"); empty when no
// code has that first group. `codigos`: the model's codes in code order.
QString InfereMascara(const QString& digitado, const QStringList& codigos);

// The code field typed without a mask, caret at `cursor`: once it holds one
// "." after a first group, the mask the code takes. `mascara` is the one
// inferred from the model's codes, read from `codigos` only then (empty: the
// operator makes one), `primeiroGrupo`
// the digits before the "." (right-justified with zeros to the mask's first
// group). Nothing while the text is still being typed.
struct MascaraDoDigitado {
    QString mascara;
    QString primeiroGrupo;
};
std::optional<MascaraDoDigitado> MascaraParaODigitado(const QString& texto, int cursor,
                                                      const std::function<QStringList()>& codigos);

// ---- Lines, links and the tree ------------------------------------------------

struct LinhaModelo {
    QString codigo;
    QString descricao;
    int origem = OrigemNenhuma;
    bool saldoAnterior = false;  // SPA: "S"
    bool soEncerramento = false; // ENC: "S" (only together with SPA)
    bool titulo = false;         // tit_doarm: "S"
};

struct VinculoModelo {
    QString linha; // the owning line's code
    QString item;  // an account's structural code (origin 1) or a line's code (origin 2)
};

enum class TipoNo { Linha, Conta, LinhaVinculada };

// Pictures of the node kinds.
constexpr int ImagemConta = 1;
constexpr int ImagemLinhaVinculada = 2;
constexpr int ImagemLinha = 3;

struct NoArvore {
    TipoNo tipo = TipoNo::Linha;
    QString codigo;
    QString texto; // code, two blanks, description or account name
    int imagem = ImagemLinha;
    QList<NoArvore> filhos;
};

// The tree of a model. `linhas` in code order; `vinculos` of any order
// (each line's in the order given); `contas` maps a structural code to the
// account's name. A top line is a root; any other line is the last child of
// its parent line, or a root when the parent line is missing. A line's links
// follow as its children (origin 1: accounts, origin 2: lines); links to a
// missing account or line, and links of a line of origin 0, give no node.
QList<NoArvore> MontaArvore(const QList<LinhaModelo>& linhas, const QList<VinculoModelo>& vinculos,
                            const QHash<QString, QString>& contas);

// Alterar on the tree's selected node: the refusal, empty when the line may
// be altered. `temLinhas`: the model has lines; `no`: the selected node's
// kind, nothing when none is selected; `linhaExiste`: its code is a stored line.
QString RecusaAlteracao(const TipoModelo& modelo, bool temLinhas, std::optional<TipoNo> no, bool linhaExiste);
// Excluir without a selected node.
QString RecusaExclusaoSemSelecao(const TipoModelo& modelo, bool temLinhas);

// ---- The card's link grid ------------------------------------------------------

struct ItemGrade {
    QString chave; // column 0: account structural code or line code
    QString nome;  // column 1: account name or line description
};

// The link grid: rows 1 and up (the header row is the window's), never fewer
// than one; a row whose key is blank is no link.
class GradeVinculos {
public:
    GradeVinculos() { limpa(); }

    void limpa();
    // The rows as given (an empty list leaves one blank row).
    void define(const QList<ItemGrade>& linhas);
    const QList<ItemGrade>& linhas() const { return linhas_; }
    int quantidade() const { return int(linhas_.size()); }
    // The grid holds links: more than one row, or the first row's key not blank.
    bool temVinculos() const;
    // The keys not blank, in row order.
    QStringList chaves() const;

    // Picked items, in the order picked: an item already in the grid is
    // skipped; the next item goes into the last row when its key is blank,
    // else into a new row at the end.
    void acrescenta(const QList<ItemGrade>& escolhidos);
    // Removes row `i` (from 0): the rows below move up; the grid keeps one row.
    void remove(int i);
    // The grid's Delete key on row `i`: the first row is blanked in place,
    // any later row removed.
    void excluiLinha(int i);

    // Accounts (origin 1): an account under another synthetic account of the
    // grid goes.
    void podaContas();
    // Lines (origin 2) against the card's code as typed, by the kind's rule.
    void podaLinhas(RegraPoda regra, const QString& codigoCartao);

private:
    QList<ItemGrade> linhas_;
};

// Changing the card's origin from `anterior` to `nova` loses the grid's
// links (the operator is asked first): only once an origin was chosen, and
// only when the grid holds links.
bool MudancaDeOrigemPerdeVinculos(int anterior, int nova, const GradeVinculos& grade);

// A line's links after a save: keys trimmed, blanks and repeats dropped, and
// never the line itself.
QStringList VinculosParaGravar(const QString& codigo, const QStringList& chaves);
