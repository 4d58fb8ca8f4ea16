#pragma once

// Puts the supplier window in the program's window table ("TForFor"), which
// the main window's "CadFor" item opens after the access check.
void RegistraJanelasFornecedores();
