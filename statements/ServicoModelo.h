#pragma once

// The commands that read and change one statement model of a company: its
// lines, their links and the tree, storing a card, deleting a line with its
// subtree, clearing one line's links or the whole model, and the link
// picker. Each change is one write unit under the kind's semaphore names
// (both taken before anything is written, both given back on every exit); a
// refused lock stops the change before any row is written. Questions and
// refusals go through the message service, so the window only gathers the
// card and shows the answer.
//
//   ServicoModelo s = ServicoModelo::DaEmpresa(Modelo(DRE));
//   ResultadoModelo r = s.Grava(u'i', linha, grade.chaves());
//   if (r.estado != ResultadoModelo::Feito) focus(r.campo);

#include "statements/Demonstrativos.h"
#include "statements/RegrasModelo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Query;
class Table;
} // namespace db

// The card field a refusal points at.
enum class CampoFicha { Nenhum, Codigo, Descricao, Grade };

struct ResultadoModelo {
    enum Estado {
        Feito,     // the change is stored
        Recusado,  // a rule or the operator refused: nothing written (the message was shown)
        Recarrega, // a signature answer asks to reload the line and start again
        Falhou,    // a database failure: nothing written (reported)
    };
    Estado estado = Recusado;
    CampoFicha campo = CampoFicha::Nenhum;
    bool topo = false;  // an inserted line is a top line
    QString codigoPai;  // ...or the child of this line
    int linhas = 0;     // lines deleted
    int vinculos = 0;   // link rows deleted
    bool feito() const { return estado == Feito; }
};

class ServicoModelo {
public:
    ServicoModelo(const TipoModelo& modelo, const QString& pastaEmpresa, const QString& pastaCentral,
                  const ArquivosModelo& arquivos);
    // The working company's model: its folder, its central folder, and the
    // file set its configuration selects.
    static ServicoModelo DaEmpresa(const TipoModelo& modelo);

    const TipoModelo& modelo() const { return *modelo_; }
    const ArquivosModelo& arquivos() const { return arquivos_; }
    QString pastaEmpresa() const { return pastaEmpresa_; }
    QString pastaCentral() const { return pastaCentral_; }

    // ---- Reading -------------------------------------------------------------
    QList<LinhaModelo> Linhas() const;                           // in code order
    QStringList Codigos() const;                                 // in code order
    std::optional<LinhaModelo> Linha(const QString& codigo) const;
    bool TemLinhas() const;
    bool TemVinculos() const;
    QList<VinculoModelo> Vinculos() const;                       // by line, then item
    QStringList VinculosDaLinha(const QString& codigo) const;
    // Structural code -> name of the chart's accounts.
    QHash<QString, QString> Contas() const;
    QList<NoArvore> Arvore() const;
    // The card's grid for a stored line: one row per link, in order, with the
    // account's name or the line's description; a link to a missing item
    // leaves its row empty.
    GradeVinculos GradeDaLinha(const LinhaModelo& linha) const;

    // The access check of the kind's module (1 Inclusão, 2 Alteração, 3 Exclusão, 4 Pesquisa).
    bool PermiteAcesso(int operacao) const;

    // ---- Changes ---------------------------------------------------------------
    // Stores the card: `modo` 'i' inserts `linha`, 'a' alters it (its code is
    // the line altered). Checks, in order: description, links for an origin
    // other than "Nenhum", the code (never empty), its parent line, a code in
    // use (insertion), a link that would make a line draw on itself
    // (origin 2). An alteration asks the line's signature first. The line's
    // links are replaced by `chaves` (blanks, repeats and the line itself
    // dropped); a line of origin "Nenhum" keeps none.
    ResultadoModelo Grava(QChar modo, const LinhaModelo& linha, const QStringList& chaves);

    // Deletes the line `codigo` with its subtree (whole levels) and the link
    // rows those lines own, after the deletion right, the signatures of the
    // subtree (before and after the question) and the operator's "Sim".
    ResultadoModelo Exclui(const QString& codigo);
    // Deletes the link rows of one line, after the deletion right and the
    // operator's "Sim"; the line keeps its origin.
    ResultadoModelo Limpa(const QString& codigo);
    // Deletes the one link of line `codigo` to `item` (a node of the tree that
    // is a link), after the deletion right and the operator's "Sim"; the
    // linked account or line and every other link stay.
    ResultadoModelo ExcluiVinculo(const QString& codigo, const QString& item);
    // Deletes every line and link row of the model, after the deletion right
    // and the operator's "Sim".
    ResultadoModelo LimpaTudo();

    // The link picker for a card of `origem` (1 accounts, 2 lines) and code
    // `codigoCartao` as typed: the picked items go into the grid, which is
    // then pruned by the origin's rule. False when nothing was picked.
    bool SelecionaVinculos(int origem, const QString& codigoCartao, GradeVinculos& grade) const;

private:
    bool abreLinhas(db::Table& t) const;
    // True when the company folder's table `tabela` has rows.
    bool temLinhasEm(const QString& tabela) const;
    // True when a line of origin 2 would, through `chaves`, draw on itself;
    // `ciclo` gets the linked item that leads back.
    bool formaCiclo(const QString& codigo, const QStringList& chaves, QString& ciclo) const;
    // Runs `escreve` as one write unit under the kind's two semaphore names
    // (nothing runs when they are refused); a failure is reported with
    // `passo`. `escreve` reads the model inside the unit and answers false
    // to refuse: nothing is written then.
    ResultadoModelo gravaNumaUnidade(const QString& passo,
                                     const std::function<bool(db::Query&, ResultadoModelo&)>& escreve);
    // Signature checks of the lines in `codigos` in `modo`; 0 when all may go.
    int verificaAssinaturas(const QStringList& codigos, int modo) const;

    const TipoModelo* modelo_;
    QString pastaEmpresa_;
    QString pastaCentral_;
    ArquivosModelo arquivos_;
};
