#pragma once

#include "entries/Lancamento.h"
#include "platform/text/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The running totals of a company, TbTot in its folder: one row with a blank
// key for the whole journal and one row per batch ("NNN/YYYY"), each with the
// debit and credit totals of the rows it covers. Every change of the journal
// moves them by exact money deltas inside the write unit of the change, so
// they always equal a recount of the rows:
// - a journal row counts in the company row and, when its LOT_LCT is a batch
//   key, in that batch's row; closing entries (LOT_LCT "0") and rows with a
//   blank or malformed tag count in the company row only;
// - a row of a batch's own table counts in that batch's row only (the
//   company row covers the journal alone until the batch is closed into it);
// - the value counts on the debit side when the row has a debit fiscal
//   account, on the credit side when it has a credit one (both when both).

// The totals rows a row of `tabela` with batch tag `lote` counts in.
QStringList ChavesDeTotais(const QString& tabela, const QString& lote);
// The batch of a batch's entry table ("TbLcl0012024" -> "001/2024"); empty
// for any other table.
QString LoteDaTabela(const QString& tabela);

// Deltas gathered during one change, applied together at its end.
class MovimentoTotais {
public:
    void soma(const QString& chave, Money debito, Money credito);
    // The row's contributions come in (a new or rewritten row) or go out (a
    // deleted row, or the stored form of a rewritten one).
    void entra(const QString& tabela, const Lancamento& l);
    void sai(const QString& tabela, const Lancamento& l);
    // Applies every delta to the totals of `pasta`, inside the caller's write
    // unit (a unit of its own when there is none): each row is read, moved in
    // exact money and written back, and created with zero totals when
    // missing. db::Error on failure.
    void aplica(const QString& pasta) const;
    bool vazio() const { return m_deltas.isEmpty(); }
    struct Delta {
        Money debito, credito;
    };
    const QMap<QString, Delta>& deltas() const { return m_deltas; }

private:
    void movimenta(const QString& tabela, const Lancamento& l, int sinal);
    QMap<QString, Delta> m_deltas;
    QString m_tabela, m_loteDaTabela; // the last table's batch (LoteDaTabela)
};

// The totals row of `chave` made with zero totals when missing (the entry
// window's Incluir does so for the working batch, or the company).
void CriaLinhaDeTotais(const QString& pasta, const QString& chave);

struct TotaisDaLinha {
    bool existe = false;
    Money debito, credito;
};
// The totals row of `chave` (blank: the company's).
TotaisDaLinha LeTotais(const QString& pasta, const QString& chave);

// The fixed totals of a batch (TbCtl's DEB_LOT/CRE_LOT, 0 meaning none)
// against its totals row: would moving `lado` ('D' or 'C') from `anterior` to
// `novo` stay within?
enum class LimiteLote { Dentro, Excede, LoteNaoEncontrado };
LimiteLote VerificaLimiteLote(const QString& pasta, const QString& lote, QChar lado, Money anterior, Money novo);
// The question asked when the limit would be passed.
QString PerguntaLimiteLote(QChar lado);

// The figures of the entry window's totals panel: the working batch's row,
// or the company's row without one.
struct FigurasTotais {
    bool achou = false; // false: the panel keeps what it showed
    Money debito, credito;
    Money diferenca() const { return debito - credito; }
    bool diferencaEmVermelho() const { return diferenca() > Money(); }
};
FigurasTotais FigurasDoPainel(const QString& pasta, const QString& loteAtual);

// Rebuilds the totals of `pasta` from the rows themselves, in one write unit:
// the company row from the whole journal, each batch row from its tagged
// journal rows plus the rows of its own table; a batch row whose batch has no
// rows left goes to 0. A pass whose query fails is reported (TrataErro and the
// SQL error log, the failure also returned) and leaves its rows as they were.
struct ProgressoRecalculo {
    std::function<void(const QString& texto)> status;
    std::function<void(int percentual)> barra;
};
QStringList RecalculaTotais(const QString& pasta, const ProgressoRecalculo& progresso = {},
                            const QString& janela = QStringLiteral("ForRecalculo"));
