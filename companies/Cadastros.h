#pragma once

// Rules of the accounting registries that the windows ask before a change.

#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

// The company whose record names accountant `codigo` as its responsible
// accountant (`ctd_emp` of TbEmp in the system folder); none when no company
// does. Such an accountant may not be deleted: a new accountant would take
// the freed code and the company would name the wrong person.
std::optional<int> EmpresaDoContador(int codigo);

// Where a bank account or an income and expense item is still named, as the
// text of the refusal ("... \r\nExclusão não permitida!"); empty when nowhere.
// A bank account is named by chart accounts linked to it as one of the bank
// kinds. An item by a linked chart account, a client (rec_cli), a supplier
// (des_for), and, in every company that keeps its registries in the working
// central folder, by entries, by the entries of each batch's own table and by
// closings. Codes are reused (highest + 1), so deleting a used row would
// re-point those references to the next new row.
QString UsoDaContaBancaria(int codigo);
QString UsoDaReceitaDespesa(int codigo);

// The refusal of deleting accountant `codigo` (a company names him as its
// responsible accountant); empty when he may go.
QString UsoDoContador(int codigo);

namespace db {
class Table;
}

// Deletes the current row of `tabela` when `uso` finds it used nowhere,
// asked inside one write unit of the table's folder and under the semaphore
// names `nomes` (the tables it reads): no station writes a reference to the
// row between the check and the deletion. False when the row is in use
// (`recusa` gets the text), when the operator gave up waiting for a name, or
// when the deletion failed (no text).
bool ExcluiSemUso(db::Table& tabela, const QStringList& nomes, const std::function<QString()>& uso,
                  QString* recusa);
