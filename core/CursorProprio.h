#pragma once

// A cursor of its own on a table the data modules share. The windows show
// the modules' components in their grids (the operators, the accountants,
// the companies, the histories): a service or another window that reads or
// writes a row of such a table while a window shows it goes through a
// cursor of its own, so the row the operator chose, the order and the filter
// of his grid stay as he left them.
//
//   auto ctd = CursorProprio(TabPadroes->TbCTD);   // open, same order
//   if (ctd && ctd->locate("cod_ctd", {codigo})) nome = ctd->field("nom_ctd").asString();

#include <QString>

#include <memory>

namespace db {
class Table;
}

// A new cursor on the table `componente` opens (its folder and table), in
// its order, with its events (the semaphore its edits take, its formats),
// open; nothing of `componente` is touched. Null when `componente` names no
// table yet (a component no window has opened). Throws db::Error when the
// table cannot be opened.
std::unique_ptr<db::Table> CursorProprio(const db::Table& componente);

// A cursor of its own on the system folder's table `nome`: on the system
// data module's component when the module has it open (its events with
// it), else on DiretorioRaiz + "Tabelas". Throws db::Error when the table
// cannot be opened.
std::unique_ptr<db::Table> CursorDoSistema(const QString& nome);
// A window's own cursor on the system table `nome`, kept in `guardado`:
// opened the first time it is asked for (CursorDoSistema), the same one
// after that.
db::Table& CursorDoSistema(std::unique_ptr<db::Table>& guardado, const QString& nome);
