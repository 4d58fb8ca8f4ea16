#pragma once

#include "entries/Lancamento.h"
#include "platform/messages/Messages.h"
#include "platform/text/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Year-end closing: the balances of the result accounts of a period become
// closing entries against the accumulated profit (or loss) account, one
// TbEnc row per group closed. A run is all or nothing: the semaphore locks
// come first, then the cancellation of a closing being altered or
// reprocessed, the TbEnc rows, every closing entry (numbered by the
// journal's one numbering service), the running totals and the netting of
// the single closing account, inside one write unit.

// Where the single closing account stays in the closing entries.
enum class FormaEncerramento {
    Nenhuma = -1, // no choice: no history columns, no side removed
    Ambos = 0,
    Debito = 1,
    Credito = 2,
};

// The closing card as the window holds it: codes behind the shown texts.
struct CartaoEncerramento {
    QChar plano = u'F'; // 'F' fiscal chart, 'G' managerial chart
    QDate inicio, fim, dataLancamentos;
    QString contaLucro, contaPrejuizo; // structural codes
    qint64 reduzidoLucro = 0, reduzidoPrejuizo = 0;
    qint64 receitaDespesa = 0;
    qint64 historicoPrejuizo = 0, historicoLucro = 0;
    QString historicoVariavelPrejuizo, historicoVariavelLucro; // memo texts, lines ending in CR LF
    // The single closing account (company setting 51).
    QString contaUnica;
    qint64 reduzidoUnica = 0;
    qint64 historicoUnica = 0;
    QString historicoVariavelUnica;
    FormaEncerramento forma = FormaEncerramento::Ambos;
    QStringList grupos; // structural codes of the first-level groups to close
};

struct AmbienteEncerramento {
    QString pastaEmpresa;
    QString pastaCentral; // the charts
    QString configuracao; // cfg_emp
    // From the working context and the system data module's company row.
    static AmbienteEncerramento doContexto();
    bool contaUnica() const;      // position 51
    bool planoSecundario() const; // position 73
    bool historicoDuplo() const;  // position 19
};

enum class CampoEncerramento { Nenhum, Plano, Inicio, Fim, DataLancamentos, ContaLucro, ContaPrejuizo, ContaUnica, Grupos };

struct RespostaEncerramento {
    enum class Situacao {
        Gravado,      // the run (or the cancellation) is written
        Recusado,     // a check refused: show `mensagem`, focus `foco`
        Interrompido, // the operator said no or gave up a lock; nothing written
        Falhou,       // the database refused: nothing written, `mensagem` says why
    };
    Situacao situacao = Situacao::Gravado;
    QString mensagem;
    msg::Kind tipo = msg::Kind::Warning;
    CampoEncerramento foco = CampoEncerramento::Nenhum;
    QList<qint64> encerramentos; // TbEnc numbers written, in group order
    Money saldoContaUnica;       // net of the single closing account (credits - debits)
    bool gravado() const { return situacao == Situacao::Gravado; }
};

// One account of a group being closed.
struct TConta {
    QString Codigo;
    Money Saldo;        // absolute balance over the period
    QChar Natureza;     // 'D' or 'C'
};

// The fold of a group's movements into account balances, in the order each
// account is first met. An amount on the account's side adds; on the other
// side it subtracts, and a result below zero turns the account to that side
// (exactly zero keeps the side it had).
class SaldosDoGrupo {
public:
    void dobra(const QString& conta, Money valor, QChar lado);
    int LocalizaConta(const QString& codigo) const; // -1 when absent; first 30 characters compared
    // + balance of credit accounts, - balance of debit accounts.
    Money liquido() const;
    QList<TConta> contas;
};

// True when an open batch's dates reach the period's last day: its first day
// filled and on or before it, or else its last day filled and on or before it.
bool LoteAbertoNoPeriodo(const QDate& inicioLote, const QDate& fimLote, const QDate& fimPeriodo);

// The open batches of `pasta` (STA_LOT "A") that keep a period ending on
// `fimPeriodo` from being closed: by their dates, or because their own entry
// table holds entries dated on or before that day, whatever their dates.
QStringList LotesQueImpedem(const QString& pasta, const QDate& fimPeriodo);

// The balances of the accounts of `grupo` over the period, from the journal
// of `pasta` (rows of the main chart, or of the second chart with
// `planoSecundario`), on the fiscal ('F') or managerial ('G') columns.
QList<TConta> ContasDoGrupo(const QString& pasta, QChar plano, const QString& grupo, const QDate& inicio,
                            const QDate& fim, bool planoSecundario);

class ServicoEncerramento {
public:
    explicit ServicoEncerramento(AmbienteEncerramento ambiente = AmbienteEncerramento::doContexto());

    // Validates the card (asking whether an existing closing of the same
    // group and period is to be reprocessed) and writes the run. With
    // `numeroAlterado` the closing of that number is replaced.
    RespostaEncerramento encerra(const CartaoEncerramento& cartao, qint64 numeroAlterado = 0);
    // The checks alone, in their order; Gravado when the card passed.
    // `reprocessar` receives the closings the operator agreed to replace.
    RespostaEncerramento verifica(const CartaoEncerramento& cartao, qint64 numeroAlterado,
                                  QList<qint64>* reprocessar = nullptr) const;
    // Cancels the closing `numero`: its entries (and the final entry of its
    // run) out of the journal and the totals, its row out of TbEnc, in one
    // write unit under the locks.
    RespostaEncerramento CancelaEncerramento(qint64 numero);
    // How many closings of group `grupo` on the chart `tipoPlano` ("F", "G")
    // end after `fim`: cancelling the closing ending on `fim` changes their
    // balances. db::Error when the closings cannot be read.
    qint64 EncerramentosPosteriores(const QString& grupo, const QString& tipoPlano, const QDate& fim) const;

    // Net of the single closing account on `data` (credits - debits), every
    // entry of that date counted; db::Error when the sums cannot be read.
    Money CompensaContaUnica(QChar plano, const QString& conta, const QDate& data) const;

    const AmbienteEncerramento& ambiente() const { return m_ambiente; }

    // Progress of a run (status texts and the bar's percentage); may be empty.
    std::function<void(const QString&)> status;
    std::function<void(int)> barra;
    // Called before each group is closed (0, 1, ...): a test throws from it
    // to see a failed run leave nothing behind.
    std::function<void(int grupo)> antesDoGrupo;

private:
    struct Execucao;
    void cancelaNaUnidade(qint64 numero, class MovimentoTotais& totais) const;
    void encerraGrupo(Execucao& x, int indice, qint64 numero) const;
    void lancamentoFinal(Execucao& x) const;
    void mostra(const QString& texto) const;

    AmbienteEncerramento m_ambiente;
};

// The chart file of a closing's chart: TbPla/TbPla2 (fiscal), TbPlaG/TbPlaG2
// (managerial), the "2" files with the company's second chart.
QString ArquivoPlanoEncerramento(QChar plano, bool planoSecundario);
