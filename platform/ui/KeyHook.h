#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QMdiArea;
class QWidget;

namespace ui {

// A key handler sees every key press of the application before the widget
// that has the focus; it returns true to consume the key.
using KeyHandler = std::function<bool(QKeyEvent* event, QWidget* receiver)>;

// The installed handler, with the object that owns it: a handler whose owner
// has been destroyed counts as none.
struct KeyHandlerSlot {
    KeyHandler handler;
    QPointer<QObject> owner;
    bool owned = false;
    bool isSet() const { return handler && (!owned || owner); }
};

// One application-wide key filter, installed on the application once. The
// active window installs its handler when it is activated and removes it
// when it closes; with none installed, the main window's handler (the
// fallback) runs. Run-time libraries suspend the whole hook around their
// calls and restore it afterwards.
//
// A modal dialog (a library's, a picker, a program window shown modal)
// gives the activation back as it closes to the window that was active when
// it opened, at once and whatever the window manager does next, as a box of
// the message service does (ui::BoxFocus): the keys that follow go to that
// window's field or grid, never nowhere.
//
// The keys of an MDI child win over the main window's shortcuts: while the
// focus is inside a child, a key its installed handler consumes, or the edit
// key of a grid, never runs the main window's shortcut for the same key.
class KeyHook : public QObject {
    Q_OBJECT
public:
    static KeyHook& instance();

    void setHandler(KeyHandler handler, QObject* owner = nullptr);
    // Removes the installed handler (the fallback applies again).
    void clearHandler();
    // The installed handler as it stands, to be put back later with
    // setHandlerSlot (a dialog saves the caller's handler when it is created
    // and puts it back when it closes).
    KeyHandlerSlot handlerSlot() const;
    void setHandlerSlot(const KeyHandlerSlot& slot);

    void setFallback(KeyHandler handler, QObject* owner = nullptr);
    void clearFallback();
    // The handler that would see the next key: the installed one, else the
    // fallback; none while suspended.
    KeyHandlerSlot current() const;

    // Called with the new active window whenever the active window changes
    // (the main window keeps its menus and its fallback up to date with it).
    void setActivationHandler(std::function<void(QWidget*)> handler);
    void clearActivationHandler();

    // Detach both the key and the activation handlers (the installed key
    // handler is kept aside) and reattach them. A second suspend before a
    // restore keeps the first one's saved handler.
    void suspend();
    void restore();
    bool isSuspended() const { return suspended_; }

    // How many times a window (box, dialog, menu) has been shown or one has
    // lost the activation to another: a key whose handling opened a box has
    // been answered there.
    int windowsShown() const { return windowsShown_; }

    // Installs `handler` whenever `window` becomes active (for a window inside
    // an MDI area, when its sub-window is activated) and removes it when the
    // window closes, if it is still the installed one.
    void bindToWindow(QWidget* window, KeyHandler handler);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    KeyHook();
    void focusChanged(QWidget* old, QWidget* now);
    void reinstallBound(QWidget* form);
    void modalShownOrHidden(QWidget* dialog, bool shown);
    bool takenByChild(QWidget* w, QKeyEvent* e);
    bool handledByWindow(QWidget* w, QKeyEvent* e);

    KeyHandlerSlot handler_;
    KeyHandlerSlot fallback_;
    KeyHandlerSlot saved_;
    std::function<void(QWidget*)> activation_;
    std::function<void(QWidget*)> savedActivation_;
    bool suspended_ = false;
    int windowsShown_ = 0;
    // The window that was active as each modal dialog open now was shown.
    QHash<const QObject*, QPointer<QWidget>> openedOver_;
    QPointer<QWidget> lastForm_;
    const QKeyEvent* lastEvent_ = nullptr;
    // The Tab key delivered again while the focus move it makes is the
    // operator's (ui::TabMove).
    const QEvent* resent_ = nullptr;
    QPointer<QObject> lastReceiver_;
    // A key the child's handler took before the main window's shortcut.
    struct Taken {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QPointer<QObject> receiver;
    } taken_;
};

// Focus movement as Enter and the Up arrow do it, the operator's moves (the
// field reached is entered, ui::enterField). Enter: the next widget of
// the window's tab order that is visible, enabled and takes focus by Tab.
// Up: the previous such field of the same card (the page of the innermost
// page control holding `from`, else its window), never a page's tabs, the
// frame the window scrolls in or a push button; from a card's first enabled
// field the focus stays where it is. Return false when there is none.
bool focusNext(QWidget* from);
bool focusPrevious(QWidget* from);

// A control the keys can work: it takes the focus by Tab, is visible and
// enabled, and is neither a page's tabs nor a scroll frame (nor a radio
// button that is not its group's checked one, which Tab passes by).
bool takesKeys(QWidget* w);
// The first such control inside `within`, in tab order; null when none.
QWidget* firstField(QWidget* within);
// Moves the operator into that control (ui::enterField); false when there
// is none.
bool focusFirstField(QWidget* within);

// A child window of `area` that becomes the active one (switched to, clicked
// into, or left in front by the close of another) takes the keys on a field
// or its grid: where the frame or the child's own activation leaves the
// focus on a page's tabs, a scroll frame, the frame itself or nowhere in the
// child, it goes back to the field the child had last, else to the first
// field the child shows. The main window calls this once for its area.
void keepChildrenOnFields(QMdiArea* area);

// The usual key conventions of a window, built into one handler:
// - Tab acts as Enter: the focused widget receives Enter instead;
// - Esc, when the window the key goes to has a name (a nameless dialog such as
//   a message box keeps its own Esc), is swallowed and presses `exitButton`;
// - function keys (and any other key listed in `keys`) run their action;
// - `fieldKeys` sees the key first, for the fields that have rules of their
//   own (return true to consume); an Enter it takes that shows a box and
//   leaves the focus on the field is a refusal: the field's text is left
//   selected, so what is typed next replaces it;
// - Enter moves to the next field (a check box's and a radio group's too,
//   Tab from a radio group also where Tab is not Enter), never onto a page's
//   tabs or a scroll frame: where a field's own Enter leaves the focus on
//   them, it goes on to the first field they show. Up arrow to the
//   previous one of the card (a multi-line edit only from its first line, a
//   combo box only while its first item is chosen, never from a grid),
//   Page Down runs `save` (never from a grid or a cell being typed in it:
//   there it is the grid's own movement), each only when switched on;
// - where the Enter a Tab stands for is nobody's (or `tabMovesOn` names the
//   field) and leaves the focus there without a box, Tab moves on; a
//   focused push button is pressed by Enter (and Tab); Enter moves on
//   from a list or grid that has no Enter of its own.
struct WindowKeys {
    bool tabAsEnter = true;
    QPointer<QAbstractButton> exitButton;
    QMap<int, std::function<void()>> keys; // Qt::Key -> action (no modifiers)
    std::function<bool(QKeyEvent*, QWidget*)> fieldKeys;
    bool enterMovesOn = false;
    bool upMovesBack = false;
    std::function<void()> save; // Page Down
    // Fields whose Enter never moves on (none of its own, or a check that
    // refuses in words): where it leaves the focus on them and shows no
    // box, Tab goes on to the next field. A field whose Enter nobody takes
    // (a plain edit, a check box, a list) needs no mention here.
    std::function<bool(QWidget*)> tabMovesOn;

    KeyHandler handler() const;
};

} // namespace ui
