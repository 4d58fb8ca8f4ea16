#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Lookups of the records an operator refers to by typing (an account, a
// history, a cost centre, a supplier, an interest table, a budget account, an
// income or expense item): a code or a name typed whole is found at once;
// anything else opens the record picker on the registry's table and the
// chosen row is the answer. The tables are the data modules' components,
// opened by the calling windows. A lookup searches and opens its picker on a
// cursor of its own over the component's table (CursorProprio): the windows
// that show the registry (the histories, the chart, the suppliers...) keep
// the row, the order and the filter their operator chose.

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
// `conta`, when given, gets the account's row (null when none).
QString ProcuraConta(const QString& tipoPlano, const QString& digitado,
                     std::unique_ptr<db::Table>* conta = nullptr);

// Standard histories and budget accounts: on success `texto` becomes the
// name and `codigo` the number; otherwise "" and 0. True on success.
bool ProcuraHistorico(QString& texto, int& codigo);
bool ProcuraContaOrcamentaria(QString& texto, int& codigo);

// The row found or chosen, on the lookup's own cursor (its fields read as
// from the registry's table); null when nothing was found or chosen.
using RegistroAchado = std::unique_ptr<db::Table>;
RegistroAchado ProcuraHistoricoPadrao(const QString& texto);
RegistroAchado ProcuraJuros(const QString& texto);
RegistroAchado ProcuraFornecedor(const QString& texto);
RegistroAchado ProcuraCentroCusto(const QString& texto);
RegistroAchado ProcuraReceitaDespesa(const QString& texto);

// An account as the fields show it: its reduced code as shown (under the
// working company's check-digit setting), two blanks and its name. Of the
// row `plano` (a chart) stands on; of the account of `plano` whose structural
// code is `estrutural`, read without moving `plano` (the chart's window may
// show it), empty when no account has that code.
QString DescricaoDaLinha(db::Table& plano);
QString DescricaoDaConta(db::Table& plano, const QString& estrutural);
// The row TbPla ("F") or TbPlaG ("G") stands on, as DescricaoDaLinha; empty
// for any other kind. The libraries' way (E_TbPla): the program's windows
// describe an account by its code (DescricaoDaConta).
QString DescricaoContaAtual(const QString& tipo);

// The name (`campoNome`) of the row of `registro` whose `campoCodigo` is
// `codigo`, read without moving the table (a window may show it); nullopt
// when no row has the code or the table is not open.
std::optional<QString> NomeDoCodigo(db::Table& registro, const QString& campoCodigo, const QVariant& codigo,
                                    const QString& campoNome);
