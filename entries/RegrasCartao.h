#pragma once

// Rules the entry card applies while the operator types, before any save:
// the default date under a working period, the due and payment date checks,
// the closed-year warning and the working batch's defaults. The save checks
// them again (ServicoLancamentos::verifica); these give the operator the
// answer as soon as the field is left.

#include <QDate>
#include <QString>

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

// The due date typed, against the entry date: the message to show, empty
// when it is accepted.
QString VerificaVencimento(const QString& data, const QString& vencimento);
// The payment date typed (an empty field or the bare mask is accepted).
QString VerificaPagamento(const QString& data, const QString& pagamento);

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

struct Lancamento;
class ConfiguracaoEmpresa;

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
