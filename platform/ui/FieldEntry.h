#pragma once

// The operator's place: per window, the field he is in and how he came
// there, changed only by the transitions of one table (platform/ui/README.md,
// "The operator's place").
//
// A field is entered by what the operator does: he moves the focus into it
// with a key the program takes as a move (Enter, Tab, Shift+Tab, Up, a
// field's own key), he clicks into it from another field, or the program
// makes a move its rules name for him (a card's first field on Incluir, the
// field after an Enter, a window's own step to the next field). A page he
// turns hands him the field he left on it, as he left it, else its first
// field, not entered; a refusal hands him the field refused. Every other
// focus a field gets is a return, whatever Qt did on its own: a window or
// sub-window activated, a card restored from minimised or maximised, the
// focus handed back after a press on a tab, a button, a box, a menu or
// another window. A return runs no entering rule: nothing is proposed,
// selected or shown otherwise, and the field keeps what was typed or erased,
// its selection and caret as they were; a cell being edited comes back with
// its editor open.
//
// Every entering rule (a proposed date, a code shown for retyping, a text
// selected on entering) asks isEntering() from the focus-in it runs on. The
// windows move the operator with enterField() (or ui::focusNext, the key
// filter's move); a plain setFocus() is a return.

#include <QPointer>
#include <Qt>

class QAbstractItemView;
class QTabWidget;
class QWidget;

namespace ui {

// The focus-in being delivered to `field` (or the last one it had, when
// asked after it) enters the field.
bool isEntering(const QWidget* field);

// The program moves the operator into `field`, a move its rules name: the
// field takes the focus (for `reason`) and its entering rules run. A field
// that holds the focus already without the operator having entered it is
// entered now; the field he entered and is in stays as it is. Made while the
// field's window is away (a box over it), the move enters the field as the
// window comes back.
void enterField(QWidget* field, Qt::FocusReason reason = Qt::OtherFocusReason);

// The operator enters again the field he holds the keys in, whatever
// brought him there (a return included): its entering rules run on a
// focus-in of their own, and it is his place, entered. A coded field still
// showing what was loaded or resolved into it (the name of its code) is
// entered so at his first key and at his click, so its entering shows the
// code again and nothing he types joins the name.
void enterAgain(QWidget* field, Qt::FocusReason reason = Qt::OtherFocusReason);

// The program hands the operator `field` without entering it (a refused
// value's field, the first field of a page shown with the focus on nothing):
// it takes the focus, nothing of its entering runs, and it is his place.
void handTo(QWidget* field);

// The text and selection `field` shows now are what a return brings back:
// a refusal made while its window was away (a picker over it) selects the
// field for when the window comes back.
void keepForReturn(QWidget* field);

// The operator is in `field` and was handed it (by a page turned or a
// refusal), not entered it: a coded field's first key enters it then.
bool isHanded(const QWidget* field);

// The focus change under way, to `to` for `reason` (Qt has made `to` the
// focus widget and is telling the widgets), is the operator's own move: a
// click on `to`, a key taken as a move, a move the program makes for him
// (enterField). A field's leave check is for such a move only.
bool isOperatorMove(const QWidget* to, Qt::FocusReason reason);

// The control the operator is in, in `window` (a sub-window or a top-level
// window), whatever its focus policy (a grid for its cell being edited);
// null when he has been in none. Every return brings the window back to it.
QWidget* operatorField(const QWidget* window);

// The return: the focus back on the operator's field in `window`, as he
// left it (inside it, on the control that had the keys last: a grid's cell
// editor). False when he is in no field the window can give the keys to.
bool backToPlace(const QWidget* window);

// A new record is shown in the window holding `w` (Incluir, a save, a new
// Alterar): its pages forget the fields the operator left on them, so a
// page shown next hands its first field.
void newRecord(const QWidget* w);

// A page turned by the operator (a page key; a press on another page's tab
// is seen by the watcher itself), around the page change of `pages`: made
// before the page changes, it keeps the field he leaves on its page; ended
// after, where the page shown is another (whoever changed it: the turn, or
// the card putting its own page in the place of one it refused), it gives
// him the field he left there, as he left it, else hands him its first
// field (the page's tabs where it has none). A page refused moves nobody,
// and a page changed by the program without one moves nobody.
class PageTurn {
public:
    explicit PageTurn(QTabWidget* pages);
    ~PageTurn();
    PageTurn(const PageTurn&) = delete;
    PageTurn& operator=(const PageTurn&) = delete;

private:
    QTabWidget* pages_;
    QWidget* pageAtStart_;
};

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

// A window kept disabled while a long step runs, so no key or click reaches
// it meanwhile. Qt takes the focus from a window it disables and gives it
// to nothing; enabled again when this ends, the window is back on the
// operator's place, as after any return (the keys never left at a dead end).
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* w);
    ~DisabledWhile();
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QPointer<QWidget> w_;
};

// The window `w` belongs to is not where the operator works now: it is
// minimised or hidden, or it is not the active one (a sub-window another
// child was made active over, a top-level window another window took the
// activation from). Focus moves inside it are Qt's, not the operator's.
bool windowAway(const QWidget* w);

// The grid `w` is a cell editor (or a part of one) of; null outside one.
QAbstractItemView* gridOfCellEditor(const QWidget* w);

// The window `w` belongs to is out of the operator's sight (minimised, or
// hidden), or `w` itself is: keys typed there reach none of its fields.
bool outOfSight(const QWidget* w);

} // namespace ui
