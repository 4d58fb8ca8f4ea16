#pragma once

// Rules of the accounting registries that the windows ask before a change.

#include <optional>

// The company whose record names accountant `codigo` as its responsible
// accountant (`ctd_emp` of TbEmp in the system folder); none when no company
// does. Such an accountant may not be deleted: a new accountant would take
// the freed code and the company would name the wrong person.
std::optional<int> EmpresaDoContador(int codigo);
