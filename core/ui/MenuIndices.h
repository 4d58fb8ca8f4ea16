#pragma once

// The sort menu of a registry grid, shared by the registry frame and the
// entry window: the pop-up menu starts with "Ordenar por:" and a separator,
// one item per index of the table is added on the first activation, and an
// item or a title click orders the table by its index.

#include <QString>

#include <functional>

class QMenu;

namespace db {
class Table;
}
namespace ui {
class TDB3DGrid;
}

// The caption of the menu's first item; chosen, it puts the table back in
// its primary order.
extern const QString LegendaOrdenarPor;

// Gives `grade` the pop-up menu `menu` (named "Idx_Menu") with its two fixed
// items; "Ordenar por:" runs `ordena` with its caption.
void PreparaMenuIndices(QMenu* menu, ui::TDB3DGrid* grade, const std::function<void(const QString&)>& ordena);

// Adds one item per index of `tabela`, captioned by the dictionary's
// description of the index in `nomeDicionario` (the field list itself when
// it has none) and named `prefixo` + its position from 0; each runs `ordena`
// with its caption.
void AcrescentaItensIndices(QMenu* menu, const db::Table& tabela, const QString& nomeDicionario,
                            const QString& prefixo, const std::function<void(const QString&)>& ordena);

// Orders `tabela` by the index an item's caption names: the dictionary's
// "Índice por " + caption, or an item's own field list; anything else (the
// first item) the primary order.
void OrdenaPorLegenda(db::Table& tabela, const QString& nomeDicionario, const QString& legenda);

// A title click: orders `tabela` by the column's field when an index has it.
void OrdenaPelaColuna(const ui::TDB3DGrid* grade, db::Table& tabela, int coluna);
