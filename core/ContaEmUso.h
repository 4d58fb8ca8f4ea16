#pragma once

#include <QList>
#include <QString>

// Deletion guards of accounts: before the chart windows delete an account
// they ask whether it is still in use. An account of the chart is in use when
// a statement line links it, when entries were made on it (for a synthetic
// account, on the accounts under it), or when a client, supplier, bank
// account, income/expense item or cost centre names it in any of its account
// columns, when a batch names it as its fixed account, when a closing names
// it, or when a branch's chart names it as its head-office account; a
// managerial account when entries, an account of the fiscal chart, a closing
// or a branch's managerial chart name it. The guards show the reason of every
// refusal. Every column that holds a structural code of a chart is listed in
// one table per chart in ContaEmUso.cpp: a new such column is added there.
//
// The chart lives in the central company's folder, so every company whose
// registries are kept there is examined (its statements, entries and batch
// tables), not only the working one. Codes under a group are matched level by
// level: the group 1 does not hold the account 10.

// A company whose registries (and so the chart) live in the working central
// folder, and its own folder.
struct EmpresaDaCentral {
    int codigo = 0;
    QString pasta;
};
// The working company first, then the others in code order.
QList<EmpresaDaCentral> EmpresasDaCentral();

// True when the account of the chart may not be deleted (the reasons shown).
bool ContaEmUso(const QString& codigo);
// True when the managerial account may not be deleted (the reason shown).
bool ContaGerencialEmUso(const QString& codigo);
// True when an entry of a company sharing the chart names, in the column
// prefix + "_lct" ("cfd", "cfc", "cgd", "cgc"), the code or an account under
// it: the entries file with the chart number in use, and every batch's own table.
bool ExistemLancamentos(const QString& codigo, const QString& prefixoColuna);

// The account prefix of a code: the code cut after its last level above zero.
QString PrefixoDaConta(const QString& codigo);
// True when `codigo` lies under `prefixo`: each level of the prefix equals
// the code's level at the same place.
bool ContaNoPrefixo(const QString& prefixo, const QString& codigo);
