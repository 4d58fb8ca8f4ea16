#include "platform/ui/KeyHook.h"

#include "platform/ui/DB3DGrid.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace ui {

KeyHook& KeyHook::instance() {
    static KeyHook* hook = new KeyHook();
    return *hook;
}

KeyHook::KeyHook() : QObject(qApp) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KeyHook::focusChanged);
}

void KeyHook::setHandler(KeyHandler handler, QObject* owner) {
    handler_ = {std::move(handler), owner, owner != nullptr};
}

void KeyHook::clearHandler() {
    handler_ = {};
}

KeyHandlerSlot KeyHook::handlerSlot() const {
    return handler_;
}

void KeyHook::setHandlerSlot(const KeyHandlerSlot& slot) {
    handler_ = slot;
}

void KeyHook::setFallback(KeyHandler handler, QObject* owner) {
    fallback_ = {std::move(handler), owner, owner != nullptr};
}

void KeyHook::clearFallback() {
    fallback_ = {};
}

KeyHandlerSlot KeyHook::current() const {
    if (suspended_)
        return {};
    if (handler_.isSet())
        return handler_;
    if (fallback_.isSet())
        return fallback_;
    return {};
}

void KeyHook::setActivationHandler(std::function<void(QWidget*)> handler) {
    activation_ = std::move(handler);
}

void KeyHook::clearActivationHandler() {
    activation_ = nullptr;
}

void KeyHook::suspend() {
    if (suspended_)
        return;
    suspended_ = true;
    saved_ = handler_;
    handler_ = {};
    savedActivation_ = activation_;
    activation_ = nullptr;
}

void KeyHook::restore() {
    if (!suspended_)
        return;
    suspended_ = false;
    handler_ = saved_;
    saved_ = {};
    activation_ = savedActivation_;
    savedActivation_ = nullptr;
}

namespace {

// The window a widget belongs to: its MDI sub-window's content or its top level.
QWidget* formOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub->widget() ? sub->widget() : sub;
        if (p->isWindow())
            return p;
    }
    return nullptr;
}

bool isAncestorOf(QObject* ancestor, QObject* child) {
    for (QObject* o = child ? child->parent() : nullptr; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

namespace {

// Keeps a window's handler installed while the window is the active one.
struct Binder : QObject {
    Binder(QWidget* w, KeyHandler h) : QObject(w), window(w), handler(std::move(h)) {}
    void install() { KeyHook::instance().setHandler(handler, window); }
    void followSubWindow() {
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (!sub || sub == subWindow)
            return;
        subWindow = sub;
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { install(); });
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != window)
            return false;
        switch (e->type()) {
        case QEvent::WindowActivate:
            install();
            break;
        case QEvent::Show:
        case QEvent::ParentChange:
            followSubWindow();
            break;
        case QEvent::Close:
            if (KeyHook::instance().handlerSlot().owner == window)
                KeyHook::instance().clearHandler();
            break;
        default:
            break;
        }
        return false;
    }
    QWidget* window;
    KeyHandler handler;
    QPointer<QMdiSubWindow> subWindow;
};

} // namespace

void KeyHook::focusChanged(QWidget*, QWidget* now) {
    QWidget* form = now ? formOf(now) : QApplication::activeWindow();
    if (form == lastForm_)
        return;
    lastForm_ = form;
    if (activation_ && !suspended_)
        activation_(form);
    reinstallBound(form);
}

// A modal box over a bound window may leave a moment without any focused
// window, on which the main window drops the installed handler, while the
// window's sub-window stays the active one and is never activated again:
// the focus or a key coming back into the window brings its handler back.
void KeyHook::reinstallBound(QWidget* form) {
    if (!form || suspended_ || handler_.owner == form)
        return;
    for (QObject* filho : form->children())
        if (auto* binder = dynamic_cast<Binder*>(filho)) {
            binder->install();
            return;
        }
}

namespace {

// The content of the MDI sub-window that holds `w`; none outside one.
QWidget* mdiChildOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub->widget() ? sub->widget() : sub;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

// An enabled action of `window` (its menus, its tool bar) has the key as its shortcut.
bool hasShortcut(QWidget* window, const QKeyEvent* e) {
    const QKeySequence key(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    const QList<QAction*> actions = window->findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(),
                       [&key](const QAction* a) { return a->isEnabled() && a->shortcuts().contains(key); });
}

// The button of the MDI child holding `w` whose underlined letter is the
// key (Alt and a letter or digit): a visible, enabled button of the child,
// pressed by its letter instead of the main menu's item with the same
// letter (a disabled one leaves the letter to the menu).
QAbstractButton* childButtonOfLetter(QWidget* w, const QKeyEvent* e) {
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const int key = e->key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return nullptr;
    QWidget* child = mdiChildOf(w);
    // No field of a child has the focus (the main window or its menu bar
    // holds it): the letters are the active child's all the same.
    if (!child && w && w->window()->windowType() != Qt::Popup)
        if (auto* area = w->window()->findChild<QMdiArea*>())
            if (QMdiSubWindow* sub = area->currentSubWindow())
                child = sub->widget() ? sub->widget() : sub;
    if (!child)
        return nullptr;
    const QKeySequence letter(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    for (QAbstractButton* b : child->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == letter)
            return b;
    }
    return nullptr;
}

// Ctrl alone, or Ctrl with Tab or Shift+Tab: the keys an MDI area cycles
// through its children by.
bool areaCycling(const QKeyEvent* e) {
    return e->key() == Qt::Key_Control ||
           ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab));
}

// Alt (without Ctrl) and a key that types a character.
bool isUntakenAltLetter(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return mods == Qt::AltModifier && !e->text().isEmpty() && e->text().at(0).isPrint();
}

// Shift+Tab from `from` would take the keys off its card (defined below).
bool backtabLeavesTheCard(QWidget* from);

// Tab or Shift+Tab, without Ctrl or Alt (with them they are page keys or
// the window manager's).
bool isTabMove(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
}

} // namespace

// A key that a widget inside an MDI child takes is the child's, never the
// shortcut of the main window around it: the child's letters and any key
// the child's own handler consumes. A grid keeps no key of its own against
// the main window: its edit key (F2) is the main window's (Empresas) on a
// cell being edited or not, the editor left open for the return.
// The handler runs here, before the shortcut would; the key press that
// follows is then swallowed, so that the handler sees the key once.
bool KeyHook::takenByChild(QWidget* w, QKeyEvent* e) {
    // The window's own letters: the key press that follows presses the button.
    if (!suspended_ && childButtonOfLetter(w, e))
        return true;
    QWidget* child = mdiChildOf(w);
    if (!child || suspended_ || !hasShortcut(w->window(), e))
        return false;
    reinstallBound(child);
    if (!handler_.isSet() || handler_.owner != child)
        return false;
    QKeyEvent press(QEvent::KeyPress, e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                    e->nativeModifiers(), e->text(), e->isAutoRepeat(), e->count());
    const KeyHandler handler = handler_.handler; // the handler may replace itself
    if (!handler(&press, w))
        return false;
    taken_ = {e->key(), e->modifiers(), w};
    return true;
}

bool KeyHook::eventFilter(QObject* obj, QEvent* e) {
    // A box or dialog shows a window and takes the activation from the one under it.
    if ((e->type() == QEvent::Show || e->type() == QEvent::WindowDeactivate) && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->isWindow())
        ++windowsShown_;
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->isWindow())
        modalShownOrHidden(static_cast<QWidget*>(obj), e->type() == QEvent::Show);
    // Asked at the focused widget, once per key, before any shortcut runs.
    if (e->type() == QEvent::ShortcutOverride && obj->isWidgetType()) {
        // With no focused widget the key goes to the active window itself.
        const QObject* focused = QApplication::focusWidget()
                                     ? static_cast<QObject*>(QApplication::focusWidget())
                                     : QApplication::activeWindow();
        // A child out of sight takes no key: the main window's shortcuts run.
        if (obj != focused || outOfSight(static_cast<QWidget*>(obj)) ||
            !takenByChild(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e)))
            return false;
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyRelease && obj->isWidgetType() && areaCycling(static_cast<QKeyEvent*>(e)) &&
        mdiChildOf(static_cast<QWidget*>(obj)))
        return true;
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType())
        return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    // A window out of sight (minimised, hidden) takes no keys into its
    // fields, however it was made active; Esc still closes it.
    if (obj == QApplication::focusWidget() && outOfSight(static_cast<QWidget*>(obj)) &&
        !(ke->key() == Qt::Key_Escape && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)) {
        ke->accept();
        return true;
    }
    // Tab and Shift+Tab are the operator's moves whoever turns them into
    // one (a window's Enter, Qt's tab order): the key is delivered again,
    // from where it starts, as one move (ui::TabMove).
    if (e != resent_ && isTabMove(ke) && obj == QApplication::focusWidget()) {
        // Shift+Tab stops at a card's first field, as Up does: never onto
        // the page's tabs or the frame the card scrolls in.
        if (ke->key() == Qt::Key_Backtab && backtabLeavesTheCard(static_cast<QWidget*>(obj))) {
            ke->accept();
            return true;
        }
        const std::unique_ptr<QEvent> again(ke->clone());
        const QEvent* before = resent_;
        resent_ = again.get();
        {
            const TabMove move;
            QCoreApplication::instance()->notify(obj, again.get());
        }
        resent_ = before;
        ke->accept();
        return true;
    }
    if (taken_.key) {
        // The press of a key the child's handler has already taken.
        const bool same =
            obj == taken_.receiver && ke->key() == taken_.key && ke->modifiers() == taken_.modifiers;
        taken_ = {};
        if (same)
            return true;
    }
    // A key the focused widget ignores travels up to its parents and passes
    // through here again: the handler sees it once, at its first receiver.
    // A key starts at the focused widget and travels up to its parents; a key
    // that reaches the focused widget is new, even when it was built at the
    // address of the previous one (keys live on the stack).
    const bool propagated = ke == lastEvent_ && lastReceiver_ && obj != QApplication::focusWidget() &&
                            isAncestorOf(obj, lastReceiver_);
    lastEvent_ = ke;
    lastReceiver_ = obj;
    if (propagated)
        return false;
    // While a child window is active, its enabled buttons' underlined
    // letters press them; a disabled one's letter is the main menu's.
    if (!suspended_)
        if (QAbstractButton* button = childButtonOfLetter(static_cast<QWidget*>(obj), ke)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    // The menu bar held by the keyboard (after Esc closed one of its menus):
    // its keys are its own, Esc leaves it and nothing else.
    if (qobject_cast<QMenuBar*>(obj) || qobject_cast<QMenu*>(obj))
        return false;
    if (handledByWindow(static_cast<QWidget*>(obj), ke))
        return true;
    // Inside a child window Ctrl alone and Ctrl+Tab (a page key where the
    // card has pages) never cycle through the area's children.
    if (areaCycling(ke) && mdiChildOf(static_cast<QWidget*>(obj)))
        return true;
    // Alt and a letter that no menu, no button and no window took (menus
    // and buttons take theirs as shortcuts, before any key press): nothing,
    // never a character typed into a field.
    if (isUntakenAltLetter(ke)) {
        ke->accept();
        return true;
    }
    return false;
}

// The key goes to the handler of the window it is typed in (else the
// main window's): true when the handler took it.
bool KeyHook::handledByWindow(QWidget* obj, QKeyEvent* ke) {
    QWidget* form = formOf(static_cast<QWidget*>(obj));
    // A combo box's open list is part of the combo's window: its keys keep
    // the window's conventions (Tab chooses the item shown, as Enter does,
    // instead of staying in the list).
    if (form && form->windowType() == Qt::Popup) {
        if (auto* combo = qobject_cast<QComboBox*>(form->parentWidget()))
            form = formOf(combo);
        else
            return false; // an open menu: Esc closes it, never the window under it
    }
    reinstallBound(form);
    KeyHandlerSlot slot = current();
    // The bound window out of sight (a minimised or hidden card still the
    // active child, the keys on its frame or on the main window): it takes
    // no key of its own, Esc aside, which still closes it; the main
    // window's handler has the rest. Nothing is saved, asked or moved there.
    if (!suspended_ && handler_.isSet() && slot.owner == handler_.owner && slot.owner &&
        slot.owner->isWidgetType() && outOfSight(static_cast<QWidget*>(slot.owner.data())) &&
        !(ke->key() == Qt::Key_Escape && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier))
        slot = fallback_;
    if (!slot.isSet())
        return false;
    // A nameless top-level window over the bound one (a message box, a
    // library's picker) is not one of the program's windows: its keys are
    // its own (Enter presses its default button, Esc cancels it).
    if (form && form->isWindow() && form->objectName().isEmpty() && form != slot.owner)
        return false;
    // So is a dialog opened over it that binds no keys of its own (a file
    // or folder chooser, whatever its name): while it is open, a key is
    // the dialog's, and Esc closes it, never the window that opened it.
    if (form && form->isWindow() && form != slot.owner && form->isModal())
        return false;
    const KeyHandler handler = slot.handler; // the handler may replace itself
    return handler(ke, static_cast<QWidget*>(obj));
}

// A modal dialog shown remembers the window active under it; hidden (its
// modality already ended), it gives that window the activation back unless
// another window has taken it meanwhile or another dialog holds the
// operator.
void KeyHook::modalShownOrHidden(QWidget* dialog, bool shown) {
    if (shown) {
        if (dialog->isModal() && QApplication::activeWindow() != dialog)
            openedOver_.insert(dialog, QApplication::activeWindow());
        return;
    }
    const QPointer<QWidget> under = openedOver_.take(dialog);
    if (!under || under == dialog || !under->isVisible() || under->isMinimized())
        return;
    QWidget* active = QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    // The closing dialog may still be the modal one while it hides.
    if ((!active || active == dialog) && (!modal || modal == under || modal == dialog)) {
        QApplication::setActiveWindow(under);
        // The platform may still report the dialog's window losing the
        // focus after this (nobody active): once that has passed, the
        // window under it is active again unless another one took over.
        QTimer::singleShot(0, under, [under] {
            if (under && under->isVisible() && !under->isMinimized() && !QApplication::activeWindow() &&
                !QApplication::activeModalWidget())
                QApplication::setActiveWindow(under);
        });
    }
}

void KeyHook::bindToWindow(QWidget* window, KeyHandler handler) {
    // Windows are usually bound while being built, before an MDI area wraps
    // them in a sub-window: the sub-window is looked for again when shown.
    auto* binder = new Binder(window, std::move(handler));
    window->installEventFilter(binder);
    binder->followSubWindow();
    if (window->isVisible() && window->isActiveWindow())
        binder->install();
}

namespace {

bool takesTabFocus(QWidget* w, QWidget* window) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(window) &&
           !w->focusProxy() && w->window() == window;
}

// The tabs of a page control or the frame a window or page scrolls in:
// they take the focus in Qt, but nothing typed there goes anywhere.
bool isTabsOrFrame(QWidget* w) {
    return qobject_cast<QTabBar*>(w) || qobject_cast<QScrollArea*>(w);
}

// Radio buttons of one choice: the same exclusive button group, or
// auto-exclusive siblings.
bool sameChoice(QWidget* a, QWidget* b) {
    auto* ra = qobject_cast<QRadioButton*>(a);
    auto* rb = qobject_cast<QRadioButton*>(b);
    if (!ra || !rb)
        return false;
    if (ra->group() || rb->group())
        return ra->group() == rb->group();
    return ra->autoExclusive() && rb->autoExclusive() && ra->parentWidget() == rb->parentWidget();
}

// A radio button whose group has another button checked: Tab passes it by,
// the group's focus is on its choice.
bool notTheChoice(QWidget* w) {
    auto* r = qobject_cast<QRadioButton*>(w);
    if (!r || r->isChecked())
        return false;
    QList<QAbstractButton*> choice;
    if (r->group())
        choice = r->group()->buttons();
    else if (r->autoExclusive() && r->parentWidget())
        for (QRadioButton* b : r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive())
                choice << b;
    return std::any_of(choice.begin(), choice.end(), [](const QAbstractButton* b) { return b->isChecked(); });
}

// Enter: the next control in tab order, never a page's tabs or a scroll
// frame, and past the other buttons of a radio group (the group is one
// field). The walk stays inside the window the field belongs to (an MDI child is a
// window of its own: past its last field it comes round to its first, never
// onto the frame around it).
bool moveOn(QWidget* from) {
    if (!from)
        return false;
    QWidget* window = from->window();
    QWidget* form = mdiChildOf(from);
    QWidget* w = from;
    for (;;) {
        w = w->nextInFocusChain();
        if (!w || w == from)
            return false;
        if (takesTabFocus(w, window) && !isTabsOrFrame(w) && !notTheChoice(w) && !sameChoice(from, w) &&
            (!form || form->isAncestorOf(w))) {
            enterField(w, Qt::TabFocusReason);
            return true;
        }
    }
}

// The card a field belongs to: the page of the innermost page control that
// holds it, else its window.
QWidget* cardOf(QWidget* field) {
    for (QWidget *child = field, *p = field->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(p) && qobject_cast<QTabWidget*>(p->parentWidget()))
            return child;
        if (qobject_cast<QMdiSubWindow*>(p))
            return child;
        if (p->isWindow())
            return p;
    }
    return field;
}

// A control the operator types or chooses in: not the tabs of a page
// control, the frame a window scrolls in, or a push button.
bool isField(QWidget* w) {
    return !qobject_cast<QTabBar*>(w) && !qobject_cast<QScrollArea*>(w) && !qobject_cast<QPushButton*>(w) &&
           !qobject_cast<QToolButton*>(w);
}

// Up: the field before `from` on its card, in tab order. The walk goes back
// to the head of the window's focus chain and no further (it never wraps to
// the card's last field); with none before, the focus stays.
bool moveBack(QWidget* from) {
    if (!from)
        return false;
    QWidget* window = from->window();
    QWidget* card = cardOf(from);
    for (QWidget* w = from->previousInFocusChain(); w && w != from && w != window;
         w = w->previousInFocusChain())
        if (card->isAncestorOf(w) && takesTabFocus(w, window) && isField(w) && !notTheChoice(w)) {
            enterField(w, Qt::BacktabFocusReason);
            return true;
        }
    return false;
}

bool onFirstLine(QWidget* w) {
    if (auto* te = qobject_cast<QPlainTextEdit*>(w))
        return te->textCursor().blockNumber() == 0;
    if (auto* te = qobject_cast<QTextEdit*>(w))
        return te->textCursor().blockNumber() == 0;
    return true;
}

bool isMultiLine(QWidget* w) {
    return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// The widget that owns the focus proxy chain (the combo box of its line edit).
QWidget* fieldOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()))
        if (static_cast<QWidget*>(combo->lineEdit()) == w)
            return combo;
    return w;
}

bool backtabLeavesTheCard(QWidget* from) {
    if (!from || gridOfCellEditor(from))
        return false; // a cell being typed: the grid's own move
    // A grid walking its cells by Tab moves back through them first.
    if (auto* view = qobject_cast<QAbstractItemView*>(from))
        if (view->tabKeyNavigation() && view->currentIndex().isValid() &&
            (view->currentIndex().row() > 0 || view->currentIndex().column() > 0))
            return false;
    QWidget* field = fieldOf(from);
    QWidget* window = field->window();
    QWidget* card = cardOf(field);
    if (card == window)
        return false; // a window without pages or frames: Qt's own order
    // Where Qt's Shift+Tab would go: the previous tab stop of the window.
    for (QWidget* w = field->previousInFocusChain(); w && w != field; w = w->previousInFocusChain())
        if (takesTabFocus(w, window))
            return !card->isAncestorOf(w) || isTabsOrFrame(w);
    return false;
}

} // namespace

bool focusNext(QWidget* from) {
    return moveOn(fieldOf(from));
}

bool takesKeys(QWidget* w) {
    return w && takesTabFocus(w, w->window()) && !isTabsOrFrame(w) && !notTheChoice(w);
}

QWidget* firstField(QWidget* within) {
    if (!within)
        return nullptr;
    for (QWidget* w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && takesKeys(w))
            return w;
    return nullptr;
}

bool focusFirstField(QWidget* within) {
    QWidget* w = firstField(within);
    if (w)
        enterField(w, Qt::TabFocusReason);
    return w != nullptr;
}

namespace {

bool isButton(const QWidget* w) {
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

// Hands the operator the first field of `within` in tab order, a push
// button only where there is no field: Qt's frame left the keys nowhere and
// he is in no field the child shows.
bool handToFirstOf(QWidget* within) {
    QWidget* first = nullptr;
    for (QWidget* w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && takesKeys(w) && !isButton(w)) {
            first = w;
            break;
        }
    if (!first)
        first = firstField(within);
    if (first)
        handTo(first);
    return first != nullptr;
}

class ChildrenOnFields : public QObject {
public:
    explicit ChildrenOnFields(QMdiArea* area) : QObject(area), area_(area) {
        // The area's own choice of the child to activate as one closes
        // follows the operator's order too.
        area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (!sub)
                return;
            history_.removeAll(sub);
            history_.prepend(sub);
            nowAndAfter(sub, &ChildrenOnFields::mend);
            // Maximised, restored or minimised, the frame moves the focus of
            // its own (onto the page's tabs): back on the child's field.
            if (!seguidas_.contains(sub)) {
                seguidas_.insert(sub);
                sub->installEventFilter(this);
                connect(sub, &QMdiSubWindow::windowStateChanged, this,
                        [this, sub](Qt::WindowStates antes, Qt::WindowStates agora) {
                            const Qt::WindowStates forma = Qt::WindowMinimized | Qt::WindowMaximized;
                            if ((antes & forma) != (agora & forma))
                                nowAndAfter(sub, &ChildrenOnFields::mend);
                        });
                connect(sub, &QObject::destroyed, this, [this, sub] { seguidas_.remove(sub); });
            }
        });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* sub = qobject_cast<QMdiSubWindow*>(object);
        if (!sub || !inTheArea(sub))
            return false;
        if (event->type() == QEvent::Close)
            return closes(sub, static_cast<QCloseEvent*>(event));
        if (event->type() == QEvent::FocusIn)
            frameFocused(sub);
        return false;
    }

private:
    // The frame itself given the focus (a click on its title, a state
    // change): Qt would hand it on to the field it kept when the child last
    // lost the activation, an older place than the operator's when he has
    // moved since; the operator's field takes it at once instead.
    void frameFocused(QMdiSubWindow* sub) {
        if (sub->isMinimized() || !sub->isVisible() || QApplication::activeWindow() != area_->window())
            return;
        backToPlace(sub);
    }

    // The active child closes: the child active before it (the most recent
    // one still open and not minimised) takes the activation back as it
    // goes, whatever the area chose, never the first one opened. The close
    // is the child's own, run here; one it refuses changes nothing.
    bool closes(QMdiSubWindow* sub, QCloseEvent* event) {
        if (area_->activeSubWindow() != sub)
            return false;
        QPointer<QMdiSubWindow> volta;
        for (const QPointer<QMdiSubWindow>& antes : std::as_const(history_))
            if (antes && antes != sub && inTheArea(antes) && !antes->isHidden() && !antes->isMinimized()) {
                volta = antes;
                break;
            }
        if (!volta)
            return false;
        static_cast<QObject*>(sub)->event(event);
        if (event->isAccepted() && volta && inTheArea(volta) && !volta->isHidden() &&
            area_->activeSubWindow() != volta)
            area_->setActiveSubWindow(volta);
        return true;
    }

    // A step now and again once the child's own steps (its activation
    // steps, a page shown) have run.
    void nowAndAfter(QMdiSubWindow* sub, void (ChildrenOnFields::*step)(QMdiSubWindow*)) {
        (this->*step)(sub);
        QTimer::singleShot(0, sub, [this, step, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                (this->*step)(sub);
        });
    }

    // The sub-window is still one of the area's, the area still whole (its
    // children change state while it is destroyed).
    bool inTheArea(QMdiSubWindow* sub) const { return sub->mdiArea() == area_; }

    // The child active and in sight takes the keys on the field the operator
    // is in, as he left it (a return: no entering rule runs), whatever the
    // frame or Qt's own memory of the child's focus did; where he is in
    // none the child can show, on the field it has, else its first, handed.
    void mend(QMdiSubWindow* sub) {
        if (!inTheArea(sub))
            return;
        QWidget* child = sub->widget();
        if (!child || area_->activeSubWindow() != sub || QApplication::activeWindow() != area_->window() ||
            sub->isMinimized())
            return;
        if (QWidget* campo = operatorField(sub); campo && child->isAncestorOf(campo) && backToPlace(sub))
            return;
        QWidget* now = QApplication::focusWidget();
        if (now && child->isAncestorOf(now) && takesKeys(now) && !isButton(now)) {
            handTo(now);
            return;
        }
        handToFirstOf(child);
    }

    QMdiArea* area_;
    // The children in the order the operator was in them, the latest first.
    QList<QPointer<QMdiSubWindow>> history_;

    QSet<const QMdiSubWindow*> seguidas_;
};

} // namespace

void keepChildrenOnFields(QMdiArea* area) {
    if (!area)
        return;
    new ChildrenOnFields(area);
    // The area watches the whole program's keys for its own Ctrl+Tab
    // cycling through the children; the key filter sees them first, so
    // Ctrl+Tab stays a page key of the card.
    qApp->installEventFilter(&KeyHook::instance());
}

namespace {

// After Enter: a focus that went onto a page's tabs or a scroll frame goes
// on to the first field of the page shown there (else back to `from`).
void keepOnAField(QWidget* from) {
    QWidget* now = QApplication::focusWidget();
    if (!now || now == from || !isTabsOrFrame(now))
        return;
    QWidget* inside = nullptr;
    if (auto* tabs = qobject_cast<QTabWidget*>(now->parentWidget()); tabs && tabs->tabBar() == now)
        inside = tabs->currentWidget();
    else if (auto* frame = qobject_cast<QScrollArea*>(now))
        inside = frame->widget();
    if (focusFirstField(inside))
        return;
    if (from && takesKeys(from))
        from->setFocus(Qt::OtherFocusReason);
}

// The Enter a handler delivers to a grid itself: the handler lets it pass.
thread_local const QKeyEvent* delivering = nullptr;

// A record grid whose Enter does something (or any other item view: it
// tells by taking the key or not).
bool gridUsesEnter(QWidget* field) {
    auto* grid = qobject_cast<TDB3DGrid*>(field);
    return !grid || grid->usesEnter();
}

// An Enter that did nothing on a field: nobody took it (or the window says
// the field's Enter never moves on); not a multi-line edit's new line, a
// button's press or a record grid's own use of it.
bool enterLeftNothing(QWidget* field, const QKeyEvent& enter, bool declared, bool gridWithoutEnter) {
    if (isMultiLine(field) || isButton(field))
        return false;
    if (qobject_cast<TDB3DGrid*>(field))
        return gridWithoutEnter;
    return declared || !enter.isAccepted();
}

} // namespace
bool focusPrevious(QWidget* from) {
    return moveBack(fieldOf(from));
}

KeyHandler WindowKeys::handler() const {
    const WindowKeys keys = *this;
    return [keys](QKeyEvent* e, QWidget* receiver) -> bool {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        // The page keys change pages and nothing else: no field or grid of
        // the window sees them as its own Page Down, Enter or Tab.
        if (const int direction = pageKeyDirection(e)) {
            QTabWidget* pages = outerPagesOf(receiver);
            if (!pages)
                return false;
            stepPage(pages, direction);
            return true;
        }
        if (keys.tabAsEnter && e->key() == Qt::Key_Tab && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, mods, QStringLiteral("\r"));
            const QPointer<QWidget> from = receiver;
            const int shown = KeyHook::instance().windowsShown();
            const bool declared = keys.tabMovesOn && keys.tabMovesOn(fieldOf(receiver));
            const bool gridWithoutEnter = !gridUsesEnter(fieldOf(receiver));
            QCoreApplication::sendEvent(receiver, &enter);
            // Where the field's Enter did nothing (no Enter of its own, no
            // box, the focus still there), Tab still moves on: no field is a
            // dead end for the keyboard.
            if (from && mods == Qt::NoModifier && QApplication::focusWidget() == from &&
                KeyHook::instance().windowsShown() == shown &&
                enterLeftNothing(fieldOf(from), enter, declared, gridWithoutEnter))
                focusNext(from);
            return true;
        }
        // Tab from a radio group leaves the group, as Enter does.
        if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier && qobject_cast<QRadioButton*>(receiver)) {
            focusNext(receiver);
            return true;
        }
        if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            if (receiver->window()->objectName().isEmpty())
                return false;
            if (keys.exitButton && keys.exitButton->isEnabled())
                keys.exitButton->click();
            return true;
        }
        if (mods == Qt::NoModifier && keys.keys.contains(e->key())) {
            keys.keys.value(e->key())();
            return true;
        }
        const bool enter =
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        if (keys.fieldKeys) {
            const QPointer<QWidget> from = receiver;
            const int shown = KeyHook::instance().windowsShown();
            if (keys.fieldKeys(e, receiver)) {
                // Whatever a field's own Enter did, the focus stays on a field.
                if (enter)
                    keepOnAField(from);
                // An Enter the field refused in words (a box shown, the
                // operator left on it): its text comes back selected, so
                // what is typed next replaces the value refused.
                if (enter && from && QApplication::focusWidget() == from &&
                    KeyHook::instance().windowsShown() != shown)
                    if (auto* edit = qobject_cast<QLineEdit*>(from.data()))
                        edit->selectAll();
                return true;
            }
        }

        QWidget* field = fieldOf(receiver);
        const bool grid = qobject_cast<QAbstractItemView*>(field) != nullptr;
        // A cell being typed: its keys are the grid's own movement.
        const bool cellEditor = !grid && gridOfCellEditor(field) != nullptr;
        if (mods != Qt::NoModifier)
            return false;
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused push button is pressed by Enter (and by Tab, which
            // is Enter), as by Space.
            if (isButton(field)) {
                if (field->isEnabled())
                    static_cast<QAbstractButton*>(field)->click();
                return true;
            }
            // A list or grid inside a card: its own Enter first, and where
            // it has none, Enter moves on from it.
            if (keys.enterMovesOn && grid && !gridUsesEnter(field)) {
                focusNext(field);
                return true;
            }
            if (keys.enterMovesOn && grid && !qobject_cast<TDB3DGrid*>(field) && e != delivering) {
                QKeyEvent own(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
                const QKeyEvent* before = delivering;
                delivering = &own;
                const QPointer<QWidget> from = field;
                QCoreApplication::sendEvent(field, &own);
                delivering = before;
                if (from && !own.isAccepted() && QApplication::focusWidget() == from)
                    focusNext(from);
                return true;
            }
            // A check box or a radio group is a field like any other: Enter
            // moves on from it.
            if (!keys.enterMovesOn || grid || isMultiLine(field) ||
                (qobject_cast<QAbstractButton*>(field) && !qobject_cast<QCheckBox*>(field) &&
                 !qobject_cast<QRadioButton*>(field)))
                return false;
            if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->view()->isVisible())
                return false;
            focusNext(field);
            return true;
        case Qt::Key_Up:
            if (!keys.upMovesBack || grid || cellEditor || !onFirstLine(field))
                return false;
            if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->currentIndex() > 0)
                return false;
            focusPrevious(field);
            return true;
        case Qt::Key_PageDown:
            if (!keys.save || grid || cellEditor || isMultiLine(field))
                return false;
            keys.save();
            return true;
        default:
            return false;
        }
    };
}

} // namespace ui
