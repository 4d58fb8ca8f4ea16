#pragma once

// How the cells of an editable grid open their editor, for every grid of
// the program that the operator types in.
//
// One editor opens per click or key, and it takes every key typed after it:
// the keys typed at once after a click are never lost to an editor that
// opens a moment later. (Qt opens the editor of a click on the selected cell
// only once the double-click interval has passed, so as not to open it for a
// double click; meanwhile it refuses the keys, and its editor then opens
// empty over them.)

#include <QAbstractItemView>

namespace ui {

// The grid's edit triggers, given here instead of setEditTriggers. A click
// on the selected cell (SelectedClicked) still waits out the double-click
// interval before it opens the cell's editor, so that a double click stays a
// double click, but any key pressed meanwhile is the grid's at once (the
// first key typed opens the editor with it, where the grid opens one for a
// key) and the click opens no editor of its own after it.
void setCellEditTriggers(QAbstractItemView* view, QAbstractItemView::EditTriggers triggers);

// A move from a cell being typed was refused because the operator escaped
// the picker its check opened: once the refusal has put the grid back on
// the cell (`cell` current, the keys on the grid), the cell's editor opens
// again with what he typed, selected, as a field handed back is: the first
// key replaces it, a click places the caret and the keys join the text
// there.
void editAgainAsTyped(QAbstractItemView* view, const QModelIndex& cell);
// A refusal that sets the grid's current cell back once the move is over
// calls this when it has (the current cell back, the keys on the grid): the
// editor editAgainAsTyped waits for opens now, before any key typed ahead.
void backOnCell(QAbstractItemView* view);

} // namespace ui
