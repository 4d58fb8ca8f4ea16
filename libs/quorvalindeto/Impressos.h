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

// Each answers the number of pages written and throws db::Error (a table or
// a query failed) or std::runtime_error (the device).
int imprimeBalancete(Destino dispositivo, const Parametros& p, const ServicosContas& contas);
int imprimeRazao(Destino dispositivo, const Parametros& p, const ServicosContas& contas);

// The diary's layouts: the standard one (one line per entry, its
// counter-entries under it), the one by debit and credit lines with the
// day's totals after each day, and the one by monthly totals per account.
enum class ModeloDiario { Padrao = 0, PartidasComTotaisDoDia = 1, TotaisMensaisPorConta = 2 };
int imprimeDiario(Destino dispositivo, const Parametros& p, ModeloDiario modelo = ModeloDiario::Padrao);

// Where an account stands in the balance sheet.
enum class GrupoBalanco { Ativo, Passivo, PatrimonioLiquido, Resultado, Compensacao };
// By the chart's nature of the account, or of the nearest group above it
// that has one; where the chart names none, by the first level (1 assets,
// 2 liabilities, any other the result).
GrupoBalanco grupoNoBalanco(const LinhaBalancete& linha, const QHash<QString, int>& naturezas,
                            const ServicosContas& contas);
// The balance sheet at the period's last day: the assets, the liabilities
// and the equity with their balances, and the result of the accounts not yet
// closed, so that both sides agree; memorandum accounts apart, after them.
int imprimeBalanco(Destino dispositivo, const Parametros& p, const ServicosContas& contas);
// A statement from the company's model; negative figures in parentheses;
// lines flagged "Título" stand out as headings.
int imprimeDemonstrativo(Destino dispositivo, const Parametros& p, const ServicosContas& contas,
                         const ModeloDemonstrativo& modelo);
// Every year-end closing of the company (TbEnc in the journal's folder) with
// the entries it generated.
int imprimeEncerramentos(Destino dispositivo, const Parametros& p);
// "1.234,56", or "(1.234,56)" below zero.
QString valorDemonstrativo(Money valor);

} // namespace livros
