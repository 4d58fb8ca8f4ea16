#pragma once

// Rules the entry card applies while the operator types, before any save:
// the default dates, the date, due and payment date checks, the closed-year
// warning, the working batch's defaults, and what a key does next on the card
// and in its counter-entry grid. The entry window gathers what they need and
// shows what they answer; the save checks the card again
// (ServicoLancamentos::verifica, with the same date rule); these give the
// operator the answer as soon as the field is left.

#include "entries/GravacaoLancamento.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The date a card date field takes on entering under the working period
// (month 1..12, four-digit year): a pinned field keeps its day `diaFixado`,
// otherwise today's day is used; either is cut to the month's last day (a
// pinned 31 in April becomes 30). An invalid date without a period.
QDate DataPadraoDoPeriodo(const QDate& hoje, int mes, int ano, int diaFixado = 0);

// The entry date proposed on a new card under a working batch whose period
// runs from `inicio` to `fim`: the card's date (a pinned one) when it falls
// inside, otherwise the batch's first day. Invalid without a complete period.
QDate DataPropostaNoLote(const QDate& atual, const QDate& inicio, const QDate& fim);

// The due date as read, against the entry date: the message to show, empty
// when it is accepted (nothing typed is no due date).
QString VerificaVencimento(const QDate& data, const DataDigitada& vencimento);
// The payment date as read (nothing typed is accepted).
QString VerificaPagamento(const QDate& data, const DataDigitada& pagamento);

// The group of the first closing (in closing-number order) whose period
// holds `data`, in the closings table of `pasta`; nothing when none does.
std::optional<QString> GrupoEncerradoNaData(const QString& pasta, const QDate& data);
// The warning shown for a date inside a closed year.
QString AvisoEncerramento(const QString& grupo);

// The working batch's defaults of one side ('D' or 'C'): its fixed fiscal
// account when that is analytic (a group is no default), empty otherwise.
QString ContaFixadaDoLote(const QString& pasta, const QString& lote, QChar lado);
// The account or group the working batch fixes for one side ('D' or 'C'),
// as stored (trimmed); empty when it fixes none.
QString ContaOuGrupoDoLote(const QString& pasta, const QString& lote, QChar lado);
// An account typed on a side against what the batch fixes for that side: an
// analytic account must be that account, a group must hold it. The message
// refusing it; empty when it is accepted or nothing is fixed.
QString RecusaContaDoLote(const QString& fixada, const QString& conta);
// The batch's fixed debit cost centre, empty when none.
QString CentroCustoDoLote(const QString& pasta, const QString& lote);

// Entering a fiscal account under the working batch `lote`: an empty side
// takes the batch's fixed account of that side (ContaFixadaDoLote). What
// the field takes; empty when it keeps what it has.
QString ContaDoLoteAoEntrar(const QString& pasta, const QString& lote, QChar lado, const QString& atual);
// Entering the debit cost centre: an empty one takes the batch's. Empty
// when it keeps what it has.
QString CentroCustoDoLoteAoEntrar(const QString& pasta, const QString& lote, const QString& atual);

class ConfiguracaoEmpresa;

// The chart tables the entry card reads, in the central folder: the
// secondary chart's (TbPla2, TbPlaG2) when the company works with it.
QString PlanoDaFicha(const ConfiguracaoEmpresa& cfg, bool gerencial);
// Leaving a fiscal account: an empty managerial side takes the managerial
// account that the fiscal account's chart row links to, when the managerial
// chart holds it. The managerial account as stored; empty when the side
// keeps what it has.
QString GerencialLigadaAoDeixar(const QString& pastaCentral, const ConfiguracaoEmpresa& cfg, const QString& conta,
                                const QString& gerencialAtual);

struct Lancamento;

// One chart rule for every guard of the entry window: position 73 "1" is the
// secondary chart, anything else (blank included) the main one; an entry of
// the other chart is neither shown on the card nor altered. `acao` ends the
// message: "visualizar" or "alterar". Empty when the entry is of the chart in use.
QString GuardaDoPlano(const ConfiguracaoEmpresa& cfg, const Lancamento& l, const QString& acao);
// Alterar: the chart guard, then a closing entry (unless position 67 allows
// altering them or a working batch is selected). Empty when allowed.
QString GuardaAlteracao(const ConfiguracaoEmpresa& cfg, const Lancamento& l, bool comLote);
// Excluir: a closing entry is never deleted without a working batch (position
// 67 does not lift this). Empty when allowed.
QString GuardaExclusao(const Lancamento& l, bool comLote);

// ---- Decisions of the card's fields ------------------------------------------
// The window gathers what these need and shows what they answer.

// The working batch as the card's date checks see it.
struct LoteDoCartao {
    bool selecionado = false; // a working batch is selected
    bool registrado = false;  // and found in the batch register
    QDate inicio, fim;        // its period, as registered
    bool periodoCompleto() const { return registrado && inicio.isValid() && fim.isValid(); }
};
// The working batch `lote` (empty: none) as the register of `pasta` holds it.
LoteDoCartao LeLoteDoCartao(const QString& pasta, const QString& lote);
// An entry date (of the card or of a counter-entry row) against the working
// batch: inside a registered batch's full period; under a registered batch
// without one, or without a batch, inside the working period; a batch not in
// the register checks nothing. The message refusing it ("Data inválida!" for
// no date at all); empty when it is accepted.
QString RecusaDataDoLancamento(const QDate& data, const LoteDoCartao& lote);

// A new card after a save keeps its pinned fields: a pinned date field that
// shows a date moves into the working period's month (month 1..12) keeping
// its day, cut to the month's last. Nothing without a working period, for a
// field not pinned or blank.
std::optional<QDate> DataFixadaNaNovaFicha(const QDate& hoje, int mesPeriodo, int anoPeriodo, bool fixada,
                                           bool vazia, int diaDigitado);

// Entering the value `texto` shows: a value other than 0 stays (selected,
// to be typed over), and so does a text that does not read (a value refused,
// kept to be corrected); nothing or 0 is emptied.
bool ValorFicaAoEntrar(const QString& texto);

// What a card date field (the entry date or the due date) shows when it is
// entered; nothing when it keeps what it shows.
struct EntradaNaData {
    bool dataDoLancamento = false; // the entry date
    bool inclusao = false;         // a new card
    bool alteracao = false;        // an entry being altered
    QDate hoje;
    bool vazia = true; // the field shows nothing
    QDate atual;       // what it shows, read (invalid when no date)
    bool fixada = false;
    int diaDigitado = 0; // the day part it shows (a pinned date keeps it)
    int mesPeriodo = 0, anoPeriodo = 0; // the working period (0: none)
    LoteDoCartao lote;
};
std::optional<QDate> DataAoEntrar(const EntradaNaData& e);

// A refusal of a field the window shows: its message and kind, and whether
// the field is emptied.
struct RecusaDoCampo {
    QString mensagem;
    bool aviso = false;   // a warning; otherwise an information
    bool esvazia = false; // the field's text is dropped
    bool aceito() const { return mensagem.isEmpty(); }
};
// Leaving the due date: dates left out of the entry (the operator said No to
// them) and left blank are not checked; one before the entry date warns.
RecusaDoCampo RecusaDoVencimento(const QDate& data, const DataDigitada& vencimento, bool datasPedidas);
// Leaving the payment date: one that cannot be read is emptied, one before
// the entry date stays to be corrected.
RecusaDoCampo RecusaDoPagamento(const QDate& data, const DataDigitada& pagamento);

// The closed-year warning for a date typed on the card; empty when none (or
// position 67 turns it off).
QString AvisoEncerramentoNaData(const ConfiguracaoEmpresa& cfg, const QString& pasta, const QDate& data);

// The credit cost centre once the debit one is left: an empty credit centre
// takes the debit one.
QString CentroCustoDoCredito(const QString& debito, const QString& credito);

// Enter in a history memo: the first one breaks the line; a second one in a
// row leaves it, to the next field (the "Dupla" debit memo), to the save when
// the card's last memo closes a card with both fiscal accounts, else to the
// counter-entry grid.
enum class EnterNoMemo { QuebraLinha, ProximoCampo, Grava, Grade };
EnterNoMemo AposEnterNoMemo(bool segundoEnter, bool ultimoMemo, bool contaDebito, bool contaCredito);

// ---- Where Enter goes on the card ---------------------------------------------

// The card's fields Enter walks through.
enum class CampoFicha {
    Data,
    Vencimento,
    Pagamento,
    ReceitaDespesa,
    Valor,
    Vinculo,
    ContaFiscalDebito,
    ContaGerencialDebito,
    CentroCustoDebito,
    HistoricoDebito,
    HistoricoVariavelDebito,
    ContaFiscalCredito,
    ContaGerencialCredito,
    CentroCustoCredito,
    HistoricoCredito,
    HistoricoVariavelCredito,
};
// Their order: the "Simples" card has one history after both sides, the
// "Dupla" card one after each side.
QList<CampoFicha> OrdemDaFicha(bool dupla);

// The card as Enter needs it: the layout, the mode, the memo's pending Enter,
// which fiscal accounts are set and which fields can take the focus (not
// pinned, shown, enabled).
struct EstadoDaFicha {
    bool dupla = false;
    bool datasNaFicha = false; // position 86: due and payment dates on the card
    bool inclusao = false;
    bool segundoEnterNoMemo = false;
    bool contaDebito = false, contaCredito = false;
    std::function<bool(CampoFicha)> recebeFoco;
};

// What the card lets the operator touch in a mode ('i' including, 'a'
// altering, anything else browsing or deleting): the fields while including
// or altering, the due and payment dates only when the card has them, the
// pins only while including; a new card with dates on it asks for them.
struct HabilitacaoDaFicha {
    bool campos = false;
    bool datas = false; // the due and payment dates
    bool pinos = false; // of the fields enabled
    bool datasPedidas = false;
};
HabilitacaoDaFicha HabilitacaoNoModo(QChar modo, bool datasNaFicha);

// The first field after `de` (from the top without one) that can take the
// focus; nothing when every later field is pinned.
std::optional<CampoFicha> ProximoCampoDaFicha(const EstadoDaFicha& e, std::optional<CampoFicha> de);

// What Enter does on a card field once that field's own check let it go.
struct PassoDaFicha {
    enum class Acao {
        QuebraLinha, // a memo's first Enter breaks the line
        Foco,        // on to `campo`
        Grava,       // every later field pinned (not after the item or the link), or a card
                     // complete at its last memo: the save
        Grade,       // into the counter-entry grid, on its first row's date
    } acao = Acao::Foco;
    CampoFicha campo = CampoFicha::Data;
    // The entry date of a new card with dates on it first asks for the due
    // and payment dates: a No empties them and goes to CampoSeNaoHaDatas.
    bool perguntaDatas = false;
};
constexpr CampoFicha CampoSeNaoHaDatas = CampoFicha::ReceitaDespesa;
PassoDaFicha EnterNaFicha(const EstadoDaFicha& e, CampoFicha de);

// ---- The counter-entry grid --------------------------------------------------

// The columns of the counter-entry grid, in order, for a configuration.
enum class ColunaGrade {
    Numero,
    Data,
    Vencimento,
    Pagamento,
    ReceitaDespesa,
    Valor,
    ContaFiscalDebito,
    ContaGerencialDebito,
    CentroCustoDebito,
    ContaFiscalCredito,
    ContaGerencialCredito,
    CentroCustoCredito,
    Historico,
    HistoricoVariavel,
    Excluir,
};
QList<ColunaGrade> ColunasDaGrade(const ConfiguracaoEmpresa& cfg);
QString TituloDaColuna(ColunaGrade c);

// A character typed into an amount of the entries' windows (the card's
// value, a grid value cell, the filter's values, a batch's totals): digits
// and the separators, no sign and no letter. The amount key filter
// (Numerico, two decimals) then weighs where it goes.
bool TeclaAceitaNoValor(QChar tecla);
// A text typed into a variable history memo of the card: apostrophes and
// "§" never reach it.
bool TeclaAceitaNoHistoricoVariavel(const QString& texto);

// A key typed into a grid column: the number and deletion-mark columns take
// no text, the value column only digits and its separators. False when the
// key is swallowed.
bool TeclaAceitaNaGrade(ColunaGrade c, QChar tecla);

// A grid cell of a due or payment date, as read: the warning refusing it,
// empty when it is accepted. A blank payment date is accepted (and holds no
// date); a due date cell is not left blank. Other columns: empty.
QString RecusaDaCelula(ColunaGrade c, const DataDigitada& data);
// The value cell, as read (nothing when it holds no number): it must be a
// number other than 0.
QString RecusaDoValorDaCelula(const std::optional<Money>& valor);

// Entering a resolved grid cell shows the code it holds, for the operator to
// edit: the income/expense item always (its code, blank when none), the
// standard history and the accounts when they hold one (an account's code
// as its chart holds it). Other cells keep their text.
enum class CodigoNaCelula { Texto, Codigo, ContaFiscal, ContaGerencial };
CodigoNaCelula CodigoAoEntrarNaCelula(ColunaGrade c, const QString& codigo);

// What Enter does in the grid, decided from where it was pressed.
struct PassoDaGrade {
    enum class Destino {
        Nada,     // the number and deletion-mark columns: nothing
        Grava,    // an empty row's date: the entry is saved
        Verifica, // the cell is checked, then DepoisDaCelula
    } destino = Destino::Verifica;
    bool descartaLinha = false; // with Grava: the empty row goes first (unless it is the only one)
};
PassoDaGrade EnterNaGrade(ColunaGrade c, bool linhaVazia, int linhas);

// Once the cell Enter left is accepted: the due-date question (a No skips
// the due and payment columns), the previous row's history carried into
// this one, and where the cursor goes.
struct AposCelulaAceita {
    bool perguntaDatas = false;
    int colunasSeNao = 0;                 // how far a No moves the cursor
    bool repeteHistorico = false;         // from the cost centre column: the previous row's standard history
    bool repeteHistoricoVariavel = false; // from the history column: the previous row's memo
    enum class Vai { ProximaColuna, NovaLinha, ProximaLinha } vai = Vai::ProximaColuna;
};
AposCelulaAceita DepoisDaCelula(const ConfiguracaoEmpresa& cfg, ColunaGrade c, int linha, int linhas);

// The rows the counter-entry grid shows for the entry `numero` (linked to
// `vinculo`, 0 when it is a main entry) of the journal in `pasta`: a main
// entry's counter-entries; for a counter-entry its main entry and siblings;
// never the entry itself; in number order.
QList<Lancamento> ContraPartidasDaFicha(const QString& pasta, qint64 numero, qint64 vinculo);
// The standard and variable history a grid row shows: on the "Dupla" card a
// row with a credit memo shows the credit side's, otherwise the debit's.
struct HistoricoDaLinha {
    qint64 codigo = 0;
    QString variavel;
};
HistoricoDaLinha HistoricoNaGrade(const Lancamento& l, bool dupla);

// The debit and credit totals the card shows while it is typed: nothing when
// both fiscal accounts are on the card (it balances itself); otherwise the
// card's value on its side and each grid row not marked for deletion on the
// side its debit account names (credit when it names none).
struct ValorDaLinha {
    Money valor; // 0 when the cell holds no number
    bool debito = false;
    bool excluida = false;
};
struct TotaisDaFicha {
    Money debito, credito;
};
TotaisDaFicha SomaDaFicha(bool contaDebito, bool contaCredito, const Money& valor, const QList<ValorDaLinha>& linhas);
