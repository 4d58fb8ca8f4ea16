#pragma once

#include "entries/Lancamento.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace db {
class Dataset;
}

// The run shared by the imports from the sibling programs' tables: the
// operator's filters become bound conditions over the source table, an
// earlier run of the same period (origin, COR_LCT > 0, own date, batch) is
// replaced, and each source row becomes one journal entry with the next
// number, its chart codes and its running totals. A run is all or nothing:
// the deletion of the earlier entries, every new entry, the totals and a new
// batch row commit in one write unit, under the journal's semaphore lock,
// which is given back on every way out.

// One processed source row, as the listing shows it.
struct TImportacao {
    qint64 NUM_LCT = 0; // entry number given; 0 when not written
    qint64 COR_LCT = 0;
    QDate DAT_LCT;
    Money VAL_LCT;
    QString CGD_LCT, CGC_LCT, CFD_LCT, CFC_LCT;
    QString STATUS; // "SIM" or "NÃO"
    bool importado() const { return NUM_LCT > 0; }
};

// The record of an entry written ("SIM") and of a source row left out ("NÃO").
TImportacao RegistroGravado(const Lancamento& l);
TImportacao RegistroNaoGravado(qint64 registro, const QDate& data, Money valor);

// A piece of WHERE clause with its bound values (names without the colon).
struct CondicaoSql {
    QString texto;
    QVariantMap parametros;
    bool vazia() const { return texto.isEmpty(); }
};

// What the operator chose in the window.
struct FiltroImportacao {
    QDate inicio, fim;
    QStringList contas;         // structural codes of the account grid
    QList<qint64> historicos;   // standard histories (only when the box is checked)
    QList<qint64> receitas;     // income/expense items (idem)
    QStringList centros;        // cost centres (idem)
    // True when something besides the period narrows the selection.
    bool estreita() const { return !contas.isEmpty() || !historicos.isEmpty() || !receitas.isEmpty() || !centros.isEmpty(); }
};

// The account lines, histories, items and cost centres of the filter as
// conditions joined by AND, every value bound (the period stays apart: the
// re-import test uses it on the entries' own date). The grid's accounts
// select a row when its debit or credit fiscal account begins with the
// account's code cut after its last non-zero level.
CondicaoSql CondicaoDoFiltro(const FiltroImportacao& filtro);

// A source row as the member hands it to the frame: the entry it proposes
// (number, batch and chart codes are the frame's) or why it is left out.
struct LinhaOrigem {
    Lancamento lancamento;
    bool recusada = false; // a member rule leaves it out ("NÃO")
};

// One table import: what differs between the members.
class MembroImportacao {
public:
    virtual ~MembroImportacao() = default;
    virtual QString tabelaOrigem() const = 0; // in the company folder, e.g. "TbLctLF"
    // The origin condition of both the source selection and the re-import
    // test; nothing when the member has no rows to offer for the choice.
    virtual std::optional<CondicaoSql> condicaoOrigem() const = 0;
    // The source row as an entry, with the member's own rules.
    virtual LinhaOrigem linha(db::Dataset& origem, const std::optional<QDate>& dataPadrao) const = 0;
    // The access module of the window (its insertion right is checked too).
    virtual QString modulo() const = 0;
};

struct PedidoImportacao {
    FiltroImportacao filtro;
    QString dataPadrao; // "dd/mm/yyyy", empty or the bare mask when none
    QString lote;       // as typed; "/" or blank when none
};

struct AmbienteImportacao {
    QString pastaEmpresa;
    QString pastaCentral;
    QString configuracao; // cfg_emp of the working company
    static AmbienteImportacao doContexto();
};

enum class CampoImportacao { Nenhum, Data1, Data2, DataPadrao, Lote };

struct ResultadoImportacao {
    enum class Situacao {
        Concluido,     // committed
        Interrompido,  // the operator closed the window: nothing changed
        Cancelado,     // a question answered No, the lock refused: nothing changed
        Recusado,      // a check refused: show `mensagem`, focus `foco`
        SemLancamentos,
        Falhou,        // the database refused: nothing changed
    };
    Situacao situacao = Situacao::Concluido;
    QString mensagem;
    CampoImportacao foco = CampoImportacao::Nenhum;
    QList<TImportacao> registros;
    int importados = 0, naoImportados = 0, substituidos = 0;
    QString lote; // the batch the entries were tagged with ("" for none)
    bool concluido() const { return situacao == Situacao::Concluido; }
};

class ServicoImportacao {
public:
    explicit ServicoImportacao(AmbienteImportacao ambiente = AmbienteImportacao::doContexto());

    ResultadoImportacao executa(const MembroImportacao& membro, const PedidoImportacao& pedido);

    // The running flag: false stops the loops before their next row.
    std::function<bool()> continua;
    std::function<void(const QString&)> status;
    std::function<void(int)> barra;
    // Called before each entry is written (0, 1, ...); a test makes it throw.
    std::function<void(int linha)> antesDeGravarLinha;
    // Checks the insertion right (default: AcessoDaJanela(Inclusao, module)).
    std::function<bool(const QString& modulo)> direitoDeInclusao;

private:
    AmbienteImportacao m_ambiente;
};

// The question of a re-run: how many entries of which period are replaced,
// with a warning when filters narrow the new selection but not the deletion.
QString PerguntaReimportacao(int quantidade, const QDate& inicio, const QDate& fim, bool filtrado);

// A date typed as "dd/mm/yyyy"; nothing when blank, the bare mask or invalid.
std::optional<QDate> DataDigitada(const QString& texto);

// The closing of `pasta` (TbEnc) the period overlaps, or the one holding
// `dataGravada`: its group, nothing when none.
std::optional<QString> EncerramentoNoPeriodo(const QString& pasta, const QDate& inicio, const QDate& fim,
                                             const std::optional<QDate>& dataGravada);

// The listing of a run: the detail lines (one per record, in the listing's
// column order) and the two summary lines.
struct LinhasListagemImportacao {
    QStringList colunas;
    QList<QStringList> linhas;
    QStringList resumo;
};
LinhasListagemImportacao ListagemDaImportacao(const ResultadoImportacao& resultado);
