#pragma once

#include "platform/text/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
class Query;
class RowInsert;
} // namespace db

// One journal entry: a row of the journal TbLct or of a batch's own entry
// table ("TbLcl" + batch number + year), which have the same columns. A row
// moves `valor` from its debit side to its credit side; one side may be
// empty, carried then by counter-entries whose `vinculo` names this row.
struct Lancamento {
    qint64 numero = 0;                // NUM_LCT, the key
    QDate data;                       // DAT_LCT
    QString contaFiscalDebito;        // CFD_LCT (structural code); blank: no debit side
    QString centroCustoDebito;        // CCD_LCT
    qint64 historicoDebito = 0;       // CHD_LCT
    QString historicoVariavelDebito;  // HVD_LCT
    QString contaFiscalCredito;       // CFC_LCT; blank: no credit side
    qint64 historicoCredito = 0;      // CHC_LCT
    QString historicoVariavelCredito; // HVC_LCT
    Money valor;                      // VAL_LCT
    QString origem;                   // ORL_LCT, blank for typed and closing entries
    qint64 registroOrigem = 0;        // COR_LCT
    qint64 assinatura = 0;            // ASS_OPR
    QString lote;                     // LOT_LCT: "NNN/YYYY", blank, "0" for closings
    QString contaGerencialDebito;     // CGD_LCT
    QString contaGerencialCredito;    // CGC_LCT
    QString centroCustoCredito;       // CCC_LCT
    qint64 receitaDespesa = 0;        // RED_LCT
    qint64 encerramento = 0;          // ENC_LCT, the closing that wrote the row
    QString alt;                      // ALT_LCT, written blank
    QString cai;                      // CAI_LCT, written blank
    qint64 reduzidoDebito = 0;        // CRD_LCT
    qint64 reduzidoCredito = 0;       // CRC_LCT
    qint64 plano = 0;                 // PLA_LCT: 1 main chart (0 too), 2 secondary chart
    qint64 vinculo = 0;               // VIN_LCT: the main entry of a counter-entry, else 0
    qint64 digitoDebito = 0;          // DDV_LCT
    qint64 digitoCredito = 0;         // DCV_LCT
    QDate vencimento;                 // DTV_LCT
    QDate pagamento;                  // DTP_LCT

    // A side exists when its fiscal account is set; the running totals count
    // the value on each side that exists, managerial accounts aside.
    bool temDebito() const { return !contaFiscalDebito.trimmed().isEmpty(); }
    bool temCredito() const { return !contaFiscalCredito.trimmed().isEmpty(); }
    Money debito() const { return temDebito() ? valor : Money(); }
    Money credito() const { return temCredito() ? valor : Money(); }
    bool planoSecundario() const { return plano == 2; }
    bool deEncerramento() const { return encerramento > 0; }
};

// The columns of the record, in the data module's order.
const QStringList& ColunasDoLancamento();

// The current row of a query or table as a record.
Lancamento LeLancamento(db::Dataset& linha);
// Every column into the current record of a table in insert or edit state.
void EscreveLancamento(db::Dataset& linha, const Lancamento& l);
// The record as a new row of the table `linhas` is open on (every column
// written; the row inserted).
void InsereLancamento(db::RowInsert& linhas, const Lancamento& l);
// Every column as a parameter of the same name (blank texts and invalid
// dates become NULL).
void DefineParametros(db::Query& consulta, const Lancamento& l);

// The chart a new row is made with: 2 when position 73 of the company's
// configuration is "1", else 1.
int PlanoDaConfiguracao(const QString& configuracaoEmpresa);

// Where an imported entry came from, by the first letters of its origin code.
enum class SistemaDeOrigem { Nenhum, Armazenagem, Financeiro, LivrosFiscais, FolhaDePagamento };
SistemaDeOrigem SistemaDaOrigem(const QString& origem);
// The origin codes the writers of the journal use (blank not included).
const QStringList& CodigosDeOrigem();

// What every writer keeps; the broken rules of a row, in words (empty when
// the row keeps them all).
QStringList InvariantesQuebradas(const Lancamento& l);

// A batch key as the journal and the totals keep it: "NNN/YYYY".
bool ChaveDeLoteValida(const QString& lote);
