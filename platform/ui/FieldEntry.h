#pragma once

// What "entering a field" is, for every window of the program.
//
// A field is entered by what the operator does: he moves the focus into it
// with a key the program takes as a move (Enter, Tab, Shift+Tab, Up, a
// field's own key), he clicks into it, or the program makes a move its rules
// name for him (a card's first field on Incluir, the field after an Enter,
// the next page's first control). Every other focus a field gets is a
// return, whatever Qt did on its own: a window or sub-window activated, a
// page shown again, a card restored from minimised or maximised, the focus
// handed back after a press on a tab, a button, a box, a menu or another
// window. A return runs no entering rule: nothing is proposed, selected or
// shown otherwise, and the field keeps what was typed or erased, its
// selection as it was.
//
// A click into a field Qt handed the focus to (after a page's tab, say)
// enters it, as a click from another field does; a click into the field the
// operator is in only places the caret. A press on a page's tab that turns
// the page takes the operator off the field he was in; a press that turns
// no page is no move.
//
// Every entering rule (a proposed date, a code shown for retyping, a text
// selected on entering) asks isEntering() from the focus-in it runs on. The
// windows move the operator with enterField(); a plain setFocus() is a
// return.

#include <Qt>

class QWidget;

namespace ui {

// The focus-in being delivered to `field` (or the last one it had, when
// asked after it) enters the field.
bool isEntering(const QWidget* field);

// The program moves the operator into `field`, a move its rules name: the
// field takes the focus (for `reason`) and its entering rules run. A field
// that holds the focus already without the operator having entered it is
// entered now; the field he is in stays as it is.
void enterField(QWidget* field, Qt::FocusReason reason = Qt::OtherFocusReason);

// The focus change under way, to `to` for `reason` (Qt has made `to` the
// focus widget and is telling the widgets), is the operator's own move: a
// click on `to`, a key taken as a move, a move the program makes for him
// (enterField). A field's leave check is for such a move only.
bool isOperatorMove(const QWidget* to, Qt::FocusReason reason);

// The control the operator is in, in `window` (a sub-window or a top-level
// window), whatever its focus policy: the last one he entered there (by a
// key, a click or the program's move for him), or the one the focus was
// handed to on a page he turned since; null when he has been in none. Every
// return brings the window back to it.
QWidget* operatorField(const QWidget* window);

// The operator turned a page of the window holding `w` (a press on another
// page's tab that turned it, a page key): he is on no field he entered, and
// a click on the field the focus is handed to enters that field. A press on
// a tab that turns no page is no move.
void pageTurned(const QWidget* w);

// While one lives, a Tab or Shift+Tab that Qt turns into a focus move is
// being handled: the focus it brings is the operator's move. The key filter
// opens one around such a key.
class TabMove {
public:
    TabMove();
    ~TabMove();
    TabMove(const TabMove&) = delete;
    TabMove& operator=(const TabMove&) = delete;
};

// The window `w` belongs to is not where the operator works now: it is
// minimised or hidden, or it is not the active one (a sub-window another
// child was made active over, a top-level window another window took the
// activation from). Focus moves inside it are Qt's, not the operator's.
bool windowAway(const QWidget* w);

} // namespace ui
