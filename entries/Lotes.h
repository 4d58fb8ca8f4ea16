#pragma once

#include "entries/Lancamento.h"
#include "platform/messages/Messages.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The batch register of a company (TbCtl in its folder) and what happens to
// a batch's entries: the operator's working batch, the batch's own entry
// table ("TbLcl" + NNN + YYYY, with its "_x" companion), closing a batch into
// the journal, reopening it, deleting it and pulling journal entries into a
// new batch. Each change of rows is one write unit: numbers, rows, totals and
// the batch's status commit together or not at all. A batch key is checked
// and normalised before any table name is made from it, and a batch's tables
// are removed by their exact names only.

// ---- Keys and names ------------------------------------------------------

// "NNN/YYYY" from a key typed or imported with a short sequence ("5/2024" ->
// "005/2024"); nothing for anything else (sequence 1..999, a four-digit year).
std::optional<QString> NormalizaChaveLote(const QString& texto);
// The key from a sequence and a year; nothing when either is out of range.
std::optional<QString> ChaveDoLote(qint64 sequencia, qint64 ano);
// The batch's own entry table ("TbLcl0012024") and its companion
// ("TbLcl0012024_x"); empty for a key that is not valid.
QString TabelaDoLote(const QString& chave);
QString CompanheiraDoLote(const QString& chave);
// The main window's batch panel: "L " + the key without its slash.
QString PainelDoLote(const QString& chave);

// A fixed account or group of a batch admits `conta`: an analytic fixed
// account only itself, a group (synthetic code) the accounts under it; no
// fixed account admits any.
bool ContaAdmitidaPeloLote(const QString& fixada, const QString& conta);

// ---- Next number -----------------------------------------------------------

struct PropostaNumeroLote {
    QString numero;   // "001".."999"; empty when none can be proposed
    QString mensagem; // why not (the year's numbers are used up, or the query failed)
};
// The next sequence of `ano` in the batch register of `pasta`: one above the
// highest, "001" for a year without batches. After 999 nothing is proposed.
PropostaNumeroLote ProximoNumeroLote(const QString& pasta, int ano,
                                     const QString& janela = QStringLiteral("ForLot"));

// ---- The service -----------------------------------------------------------

struct AmbienteLotes {
    QString pastaEmpresa;
    QString pastaSistema; // the operators (TbOpr, TbOprLog)
    QString raiz;         // the data folder: where the dictionary lives
    int empresa = 0;
    qint64 operador = 0;
    QString loteAtual; // the operator's working batch, empty when none
    static AmbienteLotes doContexto();
};

struct RespostaLote {
    bool ok = true;
    QString mensagem; // shown by the window when not empty
    msg::Kind tipo = msg::Kind::Information;
    static RespostaLote feito(const QString& texto = {}) { return {true, texto, msg::Kind::Information}; }
    static RespostaLote recusa(const QString& texto, msg::Kind tipo = msg::Kind::Information) {
        return {false, texto, tipo};
    }
};

struct RegistroLote {
    QString chave;
    QDate inicio, fim;
    QString grupoDebito, grupoCredito, centroDebito, centroCredito;
    QString status;
    qint64 assinatura = 0;
    // Only a closed batch ("E") takes no entries: an open one ("A"), or one
    // whose status was never recorded, does, as the entry window has it.
    bool encerrado() const { return status == QLatin1String("E"); }
};

// What the pull takes from the card.
struct FiltroTransferencia {
    QDate inicio, fim;
    QString grupoDebito, grupoCredito; // fixed account or group, empty = any
    QString centroDebito, centroCredito;
};

struct ResultadoTransferencia {
    bool ok = false;
    QString mensagem;
    msg::Kind tipo = msg::Kind::Information;
    QList<qint64> movidos; // journal numbers of the rows moved, in order
    int deixados = 0;      // entries left in the journal: another live station holds them
    qint64 detentor = 0;   // the operator holding the first of them
    Money debito, credito;
};

struct ResultadoEncerramento {
    RespostaLote resposta;
    int linhasMovidas = 0;
    Money debito, credito;
    QList<qint64> numeros; // the new journal numbers, in order
};

class ServicoLotes {
public:
    explicit ServicoLotes(AmbienteLotes ambiente = AmbienteLotes::doContexto());

    std::optional<RegistroLote> le(const QString& chave) const;

    // Makes the batch the operator's working batch: checks it, creates its own
    // table and companion when missing and records it in the operator's row.
    // The caller then sets LoteAtual and the panel.
    RespostaLote seleciona(const QString& chave);
    // Gives the working batch up: the refusals (nothing selected, another
    // batch on the row) before the question, then the operator's row.
    RespostaLote verificaFechar(const QString& chave) const;
    RespostaLote fecha();

    // The first logged-in operator other than this one whose working batch
    // of this company is `chave` ("" when none); every such row is looked at.
    QString operadorUsandoLote(const QString& chave) const;

    // Closes the batch: its own table's rows move into the journal under new
    // numbers (counter-entries linked to their main entry's new number; a
    // counter-entry whose main entry is not in the table moves as a
    // stand-alone row), the company totals move with them, the status
    // becomes "E" and the emptied own table is dropped, in one write unit
    // under the semaphore names "TbLcl", "TbLct" and "TbTot" (a table held
    // open elsewhere stays, empty, for removeSobras). The operator's row
    // gives the batch up when it was the working batch.
    ResultadoEncerramento encerra(const QString& chave);
    // Closing: the refusal, before the question, of a batch that is not open
    // (or not registered).
    RespostaLote verificaEncerrar(const QString& chave) const;
    // Reopening: the refusal of a batch that is not closed.
    RespostaLote verificaRecuperar(const QString& chave) const;
    // Opens the batch again (the window then selects it), in one unit under
    // the closing's semaphore names: an empty leftover of its own table goes
    // with it, one that still holds rows stays, its rows the batch's again.
    RespostaLote recupera(const QString& chave);
    // Drops the own tables that closings left behind because other stations
    // held them open, once they are free: only tables of closed batches, and
    // only empty ones. Nothing is asked; a table still held stays for the
    // next time. Every batch operation runs it first.
    void removeSobras();

    // The refusals of a deletion, in order (empty register and a missing key
    // included). Ok when the batch may be deleted.
    RespostaLote verificaExcluir(const QString& chave) const;
    // Deletes the batch, its totals row, its own table and the journal rows
    // tagged with it (their totals taken out of the company's), and clears
    // the working batch of the company's operators who had it, in one write
    // unit; refused with a message when any of it cannot be done.
    RespostaLote exclui(const QString& chave);

    // Moves the journal entries the filter selects into the batch's own
    // table (each main entry with all its counter-entries), with their
    // totals, in one write unit. Refused without both dates, and for a batch
    // that is not open, read inside the unit.
    ResultadoTransferencia transfere(const QString& chave, const FiltroTransferencia& filtro);

    // The batch's own table and its companion, made from the dictionary when
    // missing or brought up to date (a pull, an import into the batch): a
    // silent refusal when the structure check gave up (after its own
    // message), the error "Não foi possível criar tabela de lançamentos em
    // lote!" when the table is still not there.
    RespostaLote criaTabelaDoLote(const QString& chave);

    const AmbienteLotes& ambiente() const { return m_ambiente; }

    // Progress of the pull: rows done of the total.
    std::function<void(int feitos, int total)> progresso;
    // Called before each row is written by a closing or a pull (0, 1, ...);
    // a test makes it throw to see a failed move leave nothing behind.
    std::function<void(int linha)> antesDeMoverLinha;
    // Creates or updates a table from the dictionary (default:
    // VerificaEstrutura with the environment's data folder).
    std::function<bool(const QString& arquivo, const QString& nomeDicionario, const QString& pasta)>
        verificaEstrutura;

private:
    enum class Puxada { Feita, Recusada, SemTabela };
    // One attempt of the pull; SemTabela: the batch's table went meanwhile.
    Puxada puxa(const QString& chave, const FiltroTransferencia& filtro, ResultadoTransferencia& r);
    // Main entry number -> holder, of the journal entries a live station
    // holds (the main entry or one of its counter-entries signed).
    QHash<qint64, qint64> lancamentosEmUso(const QString& pasta) const;
    void avisaDeixados(ResultadoTransferencia& r) const;
    QString detentor(qint64 operador) const;
    bool criaTabelas(const QString& chave);
    bool gravaLoteDoOperador(const QString& chave);
    AmbienteLotes m_ambiente;
};
