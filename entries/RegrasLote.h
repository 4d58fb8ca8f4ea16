#pragma once

// Rules the batch card applies before the frame saves it: the proposed
// period, the checks of Ok, what the row keeps, whether a batch's period may
// still change, and how the text typed in a group field names a chart
// account. The batch window parses what was typed once (dates, amounts, the
// key's numbers), refuses what is not a date itself, and shows what these
// answer.

#include "platform/text/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class Table;
}

// The card of a batch, parsed.
struct CartaoLote {
    std::optional<qint64> numero, ano; // the key of a new batch; nothing when the text is not a number
    QDate inicio, fim;                 // invalid when the field is blank
    Money debito, credito;
    QString grupoDebito, grupoCredito, centroDebito, centroCredito; // held codes
    bool recuperar = false;                                         // pull journal entries into the new batch
};

enum class CampoLote { Nenhum, Numero, Ano, Inicio };

struct RecusaLote {
    QString mensagem; // shown as information; empty when the card is accepted
    CampoLote campo = CampoLote::Nenhum;
    bool aceita() const { return mensagem.isEmpty(); }
};

// Ok's checks, in order: a period whose end comes before its start; on a new
// batch (`incluindo`) the sequence (1..999), the year (four digits) and,
// for a pull, both dates (without them entries of other batches would move).
RecusaLote VerificaCartaoLote(const CartaoLote& cartao, bool incluindo);

// The fields of the TbCtl row the card writes: the period (both dates or
// neither), the amounts, the fixed groups and centres, the signature
// released and, on a new batch, the status "A" (open).
void GravaCartaoLote(db::Table& tabela, const CartaoLote& cartao, bool incluindo);

// The period a cleared card proposes: the working period's month of
// `anoPeriodo` (the current year when no period is set) when `mesPeriodo` is
// 1..12, otherwise the whole of `anoAtual`.
struct PeriodoLote {
    QDate inicio, fim;
};
PeriodoLote PeriodoPadraoLote(int anoPeriodo, int mesPeriodo, int anoAtual);

// A batch with its own entry table in `pasta` keeps its period: false then.
bool PeriodoDoLoteEditavel(const QString& pasta, const QString& chave);

// How the text typed in a group field names a chart account: a structural
// code (two points or more, digits only), a reduced code (digits, with "-"
// and the check digit exactly when the company uses check digits), a name
// (any other character), or nothing the chart can be searched by (the
// picker follows).
struct GrupoDigitadoLote {
    enum class Chave { Nenhuma, Estrutural, Reduzido, Nome };
    Chave chave = Chave::Nenhuma;
    QString texto;       // trimmed
    qint64 reduzido = 0; // Reduzido: the digits before the "-"
};
GrupoDigitadoLote LeGrupoDigitadoLote(const QString& digitado, bool comDigito);
