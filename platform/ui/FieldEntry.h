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
// Every entering rule (a proposed date, a code shown for retyping, a text
// selected on entering) asks isEntering() from the focus-in it runs on.

#include <QtGlobal>

class QWidget;

namespace ui {

// The focus-in being delivered to `field` (or the last one it had, when
// asked after it) enters the field. A focus-in never seen counts as one.
bool isEntering(const QWidget* field);


} // namespace ui
