#pragma once

// The books on paper: each reads its figures (Livros.h) while it writes
// them into a Documento, page by page.

#include "libs/quorvalindeto/Documento.h"
#include "libs/quorvalindeto/Livros.h"

class QPagedPaintDevice;

namespace livros {

struct Parametros {
    Escopo escopo;
    Cabecalho cabecalho;
    // The ledger's accounts: from the first to the last code given (blank: no bound).
    QString contaInicial, contaFinal;
};

// A balance as the books print it: "1.234,56 D" (debit), "1.234,56 C" (credit), "0,00".
QString saldoDC(Money saldo);

// Each throws db::Error (a table or a query failed) or std::runtime_error (the device).
void imprimeBalancete(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas);
void imprimeRazao(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas);
void imprimeDiario(QPagedPaintDevice* dispositivo, const Parametros& p);
// The balance sheet at the period's last day: the asset (first level 1) and
// liability and equity (first level 2) accounts with their balances, and the
// result of the accounts not yet closed, so that both sides agree.
void imprimeBalanco(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas);
// A statement from the company's model; negative figures in parentheses.
void imprimeDemonstrativo(QPagedPaintDevice* dispositivo, const Parametros& p, const ServicosContas& contas,
                          const ModeloDemonstrativo& modelo);
// Every year-end closing of the company (TbEnc in the journal's folder) with
// the entries it generated.
void imprimeEncerramentos(QPagedPaintDevice* dispositivo, const Parametros& p);
// "1.234,56", or "(1.234,56)" below zero.
QString valorDemonstrativo(Money valor);

} // namespace livros
