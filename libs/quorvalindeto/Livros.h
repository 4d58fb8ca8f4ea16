#pragma once

// The figures of the accounting books, computed from the journal itself
// (never from the running totals): the trial balance, the ledger of an
// account and the diary. Headless (Qt Core and the storage layer only), so
// the books library prints them and the tests check them without a window.
//
// Amounts are summed exactly in money: the journal's sums are the storage
// layer's fixed-point SUM, and every further addition is Money. A balance is
// debits minus credits (positive: a debit balance).
//
// Nothing here loads the journal, and each book is one read of it: the
// trial balance one sequential pass with a sum per account, the ledger and
// the diary one ordered statement read row by row, each line handed to the
// caller as it comes.

#include "platform/text/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace livros {

// The account-code routines the computations need; the books library hands
// it the program's own (QuantidadeNiveis, CodigoNoNivel of the callback set).
struct ServicosContas {
    // Leading levels of a code whose value is above zero.
    std::function<int(const QString& codigo)> quantidadeNiveis;
    // The code cut after `nivel`, padded back with zero levels when `completa`.
    std::function<QString(const QString& codigo, int nivel, bool completa)> codigoNoNivel;
};

// What a book covers and where its tables are.
struct Escopo {
    QString pastaEmpresa;       // the journal TbLct
    QString pastaPlano;         // the chart in use
    QString tabelaPlano = QStringLiteral("TbPla");
    QString pastaHistoricos;    // TbHis (the central company's folder); empty: no standard histories
    bool planoSecundario = false; // the company works with the secondary chart (entries of chart 2)
    QDate inicio, fim;          // the period, both days included
    // Which of the period's own year-end closing entries count. A balance
    // before the period always counts every earlier entry, the closings of
    // past years included: in the year after a closing, revenue and expense
    // accounts open at zero whatever these say.
    bool incluiEncerramentos = true; // the period's closing entries count
    bool apenasEncerramentos = false; // only the period's closing entries count
    QString lote;               // only the entries of this batch ("001/2024"); empty: every entry
};

// One account of the trial balance.
struct LinhaBalancete {
    QString conta;   // structural code
    QString nome;
    int reduzido = 0;
    int nivel = 0;   // levels above zero (1 for the first level)
    bool sintetica = false;
    bool noPlano = true; // false: the journal names an account the chart lacks
    // The chart's nature of the account (IND_PLA): 1 asset, 2 liability,
    // 3 equity, 4 result, 5 memorandum, 6 other; 0 when the chart leaves it blank.
    int natureza = 0;
    Money anterior, debitos, creditos;
    Money atual() const { return anterior + debitos - creditos; }
    bool temValores() const { return !anterior.isZero() || !debitos.isZero() || !creditos.isZero(); }
};

struct Balancete {
    // Chart order (by structural code); accounts without any figure are left
    // out unless asked for. Synthetic accounts carry the sums of every
    // account below them.
    QList<LinhaBalancete> linhas;
    // Sums over the accounts the journal names (each entry counted once).
    Money totalAnterior, totalDebitos, totalCreditos;
    Money totalAtual() const { return totalAnterior + totalDebitos - totalCreditos; }
};

// Throws db::Error when a table is missing or a query fails.
Balancete calculaBalancete(const Escopo& escopo, const ServicosContas& contas, bool todasAsContas = false);

// One movement of an account's ledger.
struct LinhaRazao {
    qint64 numero = 0;
    QDate data;
    QString historico;
    QString contrapartida; // the other side's account; empty when the entry is split (counter-entries)
    Money debito, credito;
    Money saldo;           // running balance after this movement
};

struct Razao {
    QString conta;
    Money anterior, debitos, creditos;
    Money atual() const { return anterior + debitos - creditos; }
    qint64 movimentos = 0;
};

// Walks the account's movements of the period in date and number order,
// handing each to `linha` with the running balance. Throws db::Error.
Razao percorreRazao(const Escopo& escopo, const QString& conta,
                    const std::function<void(const LinhaRazao&)>& linha = {});

// How long the ledger's and the diary's read hands its lines straight to
// the caller before it keeps the rest for after the read (ms; 1000 unless
// set). A run under an instruction counter, many times slower, sets it
// higher so as to count the work of a normal run.
void defineEsperaPelasLinhas(qint64 ms);

// One row of the journal as the diary prints it.
struct LancamentoDiario {
    qint64 numero = 0;
    QDate data;
    QString contaDebito, contaCredito;
    QString historico;
    Money valor;
    qint64 vinculo = 0;  // the main entry this counter-entry belongs to
    QString lote;
    int encerramento = 0;
};

struct ResumoDiario {
    qint64 lancamentos = 0;
    Money debitos, creditos;
};

// Walks the entries dated in the period in date and number order; each main
// entry is followed by its counter-entries of the period (`contrapartida`
// true). A counter-entry whose main entry is missing, is itself linked, or
// lies outside the period (or the scope) is listed in its own place. Each
// row is listed once, in the book of its own date: a counter-entry dated
// outside the period belongs to its own period's book, not to this one, so
// a period's diary totals equal its trial balance's. Throws db::Error.
ResumoDiario percorreDiario(const Escopo& escopo,
                            const std::function<void(const LancamentoDiario&, bool contrapartida)>& lancamento);

// The journal summed by month and account (the diary kept by monthly
// totals): for each month of the period in order, each account the month
// moves, in code order, with its debits and credits. Reads grouped sums, so
// memory grows with months times accounts, never with entries. Throws db::Error.
struct TotalMensal {
    QDate mes; // the month's first day
    QString conta;
    Money debitos, creditos;
};
void percorreTotaisMensais(const Escopo& escopo, const std::function<void(const TotalMensal&)>& total);

// A statement model (DRE, DELPA, ...): its line and link tables.
struct ModeloDemonstrativo {
    QString pasta;
    QString tabelaLinhas = QStringLiteral("TbDREM");
    QString tabelaVinculos = QStringLiteral("TbDRED");
};

// One line of a statement.
struct LinhaDemonstrativo {
    QString codigo, descricao;
    int origem = 0;        // 0 none (a title), 1 chart accounts, 2 other lines
    int nivel = 0;
    bool temValor = false; // lines of origin 0 carry no figure
    bool titulo = false;   // the line is flagged "Título" (DOAR)
    Money valor;           // credit positive: revenue above zero, expense below
};

// The statement of the period, in line-code order. A line of origin 1 sums
// its accounts' movement of the period (credits minus debits; synthetic
// accounts with everything below them; the closing entries left out), or,
// with the flag "Saldo do Exercício Anterior", their balance before the
// period (every entry counted); with the flag "Considerar apenas os
// lançamentos de encerramento para o saldo final" as well, that balance
// plus the period's closing entries only (the final balance the closing
// leaves, the period's other movement apart). A line of origin 2 sums the
// lines it names (a line met again while it is being summed counts as zero).
// Throws db::Error.
QList<LinhaDemonstrativo> calculaDemonstrativo(const Escopo& escopo, const ServicosContas& contas,
                                               const ModeloDemonstrativo& modelo);
// Whether the model's line table carries the flag "Título" (DOAR's does).
bool modeloMarcaTitulos(const ModeloDemonstrativo& modelo);

// The chart's names and reduced codes, by structural code (for printing).
struct ContaDoPlano {
    QString nome;
    int reduzido = 0;
};
QHash<QString, ContaDoPlano> lePlano(const Escopo& escopo);

} // namespace livros
