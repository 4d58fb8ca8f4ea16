#pragma once

// What "entering a field" is, for every window of the program.
//
// The operator enters a field when he moves the focus into it from another
// control of its window: a key (Enter, Tab, Up), a click on the field coming
// from another one, a page the rules open, the window's own code sending the
// focus there from elsewhere. The focus coming back to the field it never
// left is no entering: from the frame of the sub-window that holds it (a
// press on a button that takes no focus, on a page's tab), from a message
// box, a menu or the menu bar, another child window, or another program.
// There the field keeps what the operator typed or erased: no entering rule
// runs, nothing is proposed, selected again or shown otherwise.
//
// Whatever took the focus away and however it went counts the same: another
// window of the program opened, brought forward, closed or minimised over
// the field's window, that window minimised and restored, the focus cleared
// while it was not the active one, a widget that takes no focus holding it
// for a moment (while a leave check shows its box). Qt moves the focus in
// ways of its own meanwhile (a sub-window losing the active state clears
// it; a minimised one passes it through its hidden fields): none of that is
// the operator entering or leaving anything.
//
// Every entering rule (a proposed date, a code shown for retyping, a text
// selected on entering) asks isEntering() from the focus-in it runs on.

#include <QtGlobal>

class QWidget;

namespace ui {

// The focus-in being delivered to `field` (or the last one it had, when
// asked after it) enters the field. A focus-in never seen counts as one.
bool isEntering(const QWidget* field);

// The window `w` belongs to is not where the operator works now: it is
// minimised or hidden, or it is not the active one (a sub-window another
// child was made active over, a top-level window another window took the
// activation from). Focus moves inside it are Qt's, not the operator's.
bool windowAway(const QWidget* w);

} // namespace ui
