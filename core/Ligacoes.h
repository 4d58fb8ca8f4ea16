#pragma once

// The connections between the run-time libraries and the program's core
// services, made once at program start (the window-side ones are made by the
// main block, app/Programa.cpp):
// - the table handles of the argument blocks: the data modules' components by
//   name, looked up at each call (the company data module is rebuilt at every
//   company change), the company's naming where its settings put their
//   tables (TTabEmpresa::paraBiblioteca); the session handle is the storage
//   session;
// - the callback set's members the core services give: the open-table
//   registry (the libraries' table lists turned into the registry's requests),
//   the record picker, the current account's description, the SQL error log
//   and the positioning of the working company's and the operator's rows.
// Each routine answers harmlessly instead of letting an exception out: the
// caller on the other side is C.
void LigaServicosBibliotecas();
