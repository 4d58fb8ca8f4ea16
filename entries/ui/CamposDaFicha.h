#pragma once

// What a field of the entries windows shows when the operator enters it, by
// key or by a click: the code behind a name, selected, so that a code typed
// replaces it; an amount selected, or emptied when it is 0; a history memo
// with the caret after its last character, so that typing adds to it.

#include <QString>

class QFocusEvent;
class QLineEdit;
class QPlainTextEdit;
namespace ui {
class CodeEdit;
}

// Shows `codigo` for editing, selected (also after the click of `evento`,
// the focus-in); nothing when there is none. Left unchanged, the field
// shows its name again (ui::CodeEdit::editAs).
void MostraCodigoAoEntrar(ui::CodeEdit* campo, const QString& codigo, const QFocusEvent* evento);

// An amount other than 0 selected (also after the click of `evento`, the
// focus-in), and so a text that does not read (a value refused stays,
// selected, to be corrected); nothing or 0 emptied.
void MostraValorAoEntrar(QLineEdit* campo, const QFocusEvent* evento);

// The text selected whole on entering (also after the click of `evento`).
void SelecionaAoEntrar(QLineEdit* campo, const QFocusEvent* evento);

// The caret after the last character, also when a click put it elsewhere.
void CursorNoFimAoEntrar(QPlainTextEdit* memo, const QFocusEvent* evento);

// Drops the line break a first Enter put at the end of a memo, when a
// second Enter or Page Down leaves it: it is no part of the history.
void TiraQuebraFinal(QPlainTextEdit* memo);
