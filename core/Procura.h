#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

// Lookups of the records an operator refers to by typing (an account, a
// history, a cost centre, a supplier, an interest table, a budget account, an
// income or expense item): a code or a name typed whole is found at once;
// anything else opens the record picker on the registry's table and the
// chosen row is the answer. The tables are the data modules' components,
// opened by the calling windows; the lookups leave them on the row found.

// ---- Record picker ------------------------------------------------------------
// Opens the picker on `dados` (standing on the row it opens at) with the
// given columns; on return `chaves` holds the `campoChave` value, as text, of
// each chosen row (none when the operator cancelled).
void SelecionaRegistros(const QString& titulo, db::Dataset& dados, const QStringList& campos,
                        const QStringList& titulos, bool varios, QStringList& chaves,
                        const QString& campoChave);

// The picker library's export for a dataset: "Sorvante_Table" for a table,
// "Sorvante_Query" for a query, "Sorvante_ClientDataSet" for a list kept in
// memory, "Sorvante_DataSet" for any other dataset.
const char* ExportacaoDoSeletor(const db::Dataset& dados);

// The picker itself. By default the picker library (Sorvante.so in the
// program folder, loaded on first use and kept loaded); a missing library is
// reported once per call and chooses nothing. Tests and callers without the
// library install a picker of their own (empty: back to the library).
using SeletorRegistros = std::function<void(const QString& titulo, db::Dataset& dados,
                                            const QStringList& campos, const QStringList& titulos,
                                            bool varios, QStringList& chaves, const QString& campoChave)>;
void InstalaSeletorRegistros(SeletorRegistros seletor);
// Frees the picker library (tests; the program keeps it loaded to the end).
void LiberaBibliotecaSelecao();

// ---- Lookups ---------------------------------------------------------------------
// An analytic account of the chart named by `tipoPlano` ("F"/"T" fiscal,
// "MF" head office's fiscal, "MG" head office's managerial, anything else
// managerial), from a structural code, a reduced code (with "-" and its digit
// when the company uses check digits), or a name; else the picker. Answers
// the reduced code as shown, two blanks and the name; empty when nothing was chosen.
QString ProcuraConta(const QString& tipoPlano, const QString& digitado);

// Standard histories and budget accounts: on success `texto` becomes the
// name and `codigo` the number; otherwise "" and 0. True on success.
bool ProcuraHistorico(QString& texto, int& codigo);
bool ProcuraContaOrcamentaria(QString& texto, int& codigo);

// True with the table positioned on the row found or chosen.
bool ProcuraHistoricoPadrao(const QString& texto);
bool ProcuraJuros(const QString& texto);
bool ProcuraFornecedor(const QString& texto);
bool ProcuraCentroCusto(const QString& texto);
bool ProcuraReceitaDespesa(const QString& texto);

// The current account of TbPla ("F") or TbPlaG ("G"): its reduced code as
// shown, two blanks and its name; empty for any other kind.
QString DescricaoContaAtual(const QString& tipo);
