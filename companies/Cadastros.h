#pragma once

// Rules of the accounting registries that the windows ask before a change.

#include <QString>

#include <optional>

// The company whose record names accountant `codigo` as its responsible
// accountant (`ctd_emp` of TbEmp in the system folder); none when no company
// does. Such an accountant may not be deleted: a new accountant would take
// the freed code and the company would name the wrong person.
std::optional<int> EmpresaDoContador(int codigo);

// Where a bank account (a chart account linked to it as one of the bank
// kinds) or an income and expense item (a chart account linked to it, or an
// entry of a company that keeps its registries in the working central folder)
// is still used, as the text of the refusal; empty when nowhere. Codes are
// reused (highest + 1), so deleting a used row would re-point those
// references to the next new row.
QString UsoDaContaBancaria(int codigo);
QString UsoDaReceitaDespesa(int codigo);
