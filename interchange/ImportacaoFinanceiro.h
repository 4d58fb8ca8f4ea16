#pragma once

// One source row of the financial import as what it becomes: whether it is
// written, the journal row, the running-total moves and the record the
// listing shows. Payables and receivables, the entries the financial program
// prepared (a main row and its linked rows) and cheques each have their own
// mapping; the chart's codes come from the caller, numbers from the writer.

#include "entries/Lancamento.h"
#include "interchange/Importacao.h"

#include <functional>
#include <optional>

// A payable ("P") or receivable ("R").
struct PagarReceber {
    QChar tipo = u'P';
    qint64 numero = 0; // num_lan
    QDate data, vencimento;
    Money valor;
    QString contaDebito, contaCredito; // cde_lan, ccr_lan
    QString centro;                    // cen_lan
    qint64 historico = 0;              // con_lan
    qint64 receitaDespesa = 0;         // red_lan
    qint64 documento = 0;              // nf_lan
    QString historicoVariavel;         // his_lan
    QString situacao;                  // sit_lan
    QString nomeParte;                 // the supplier's or client's name, empty when not found
};

// A row the financial program prepared (TBLCTFN), main or linked.
struct LancamentoPreparado {
    qint64 registro = 0; // cor_lct
    QString origem;      // orl_lct: "FNP" payable, "FNR" receivable
    QDate data;
    Money valor;
    qint64 receitaDespesa = 0;
    QString contaDebito, contaCredito, centroDebito, centroCredito;
    qint64 historicoDebito = 0, historicoCredito = 0;
    QString historicoVariavelDebito, historicoVariavelCredito;
};

struct Cheque {
    QChar tipo = u'P';
    qint64 lancamento = 0; // lan_chq
    qint64 numero = 0;     // num_chq
    qint64 operacao = 0;   // nop_chq
    QDate data, vencimento;
    Money valor;
    QString conta, centro, historico; // cct_chq, cen_chq, his_chq
};

struct RegrasFinanceiro {
    std::optional<QDate> dataPadrao;
    QString lote;                  // the batch key, empty when none
    QString codigoBaixa;           // the settlement code (cfg_emp position 22)
    bool historicosSeparados = false; // cfg_emp position 19 "S"
    int formatoHistorico = -1;     // Cb_Historico's index
    bool chequePorVencimento = false;
    int plano = 1;                 // PLA_LCT
    // The chart's reduced code and check digit of an account; nothing when
    // the account is not in the chart.
    std::function<std::optional<std::pair<qint64, qint64>>(const QString& conta)> codigoDoPlano;
};

// The record carries R_P: "Pagar", "Receber", "Cheque Pagar", "Cheque Receber".
using RegistroFinanceiro = TImportacao;

struct EntradaFinanceira {
    bool grava = false;
    Lancamento lancamento; // numbered when written
    Money debito, credito; // the moves of the running totals
    RegistroFinanceiro registro;
};

// The entry comes without its number: the run gives it when it writes the
// entry, then `EntradaGravada` reads the record from the row as written.
EntradaFinanceira MapeiaPagarReceber(const PagarReceber& linha, const RegrasFinanceiro& regras);
// A row without its source record (num_lan, cor_lct or lan_chq 0) is never
// written: a re-run could not find its entry to replace it.
// `vinculo`: the number given to the main row, 0 for the main row itself.
EntradaFinanceira MapeiaPreparado(const LancamentoPreparado& linha, qint64 vinculo, const RegrasFinanceiro& regras);
// A linked row whose main row was not written: listed, not written.
EntradaFinanceira VinculadoSemPrincipal(const LancamentoPreparado& linha);
// `baixaEncontrada`: the payables and receivables hold a settlement of the
// same kind with the cheque's operation number; `historicoDaBaixa` is the
// debit history that settlement's entry takes, which history format 4 puts
// before the cheque's number and history.
EntradaFinanceira MapeiaCheque(const Cheque& linha, bool baixaEncontrada, const RegrasFinanceiro& regras,
                               const QString& historicoDaBaixa = {});
// The record of an entry once written (its number and batch given).
void EntradaGravada(EntradaFinanceira& entrada);
