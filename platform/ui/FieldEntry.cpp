#include "platform/ui/FieldEntry.h"

#include "platform/ui/KeyHook.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

constexpr char EnteringProperty[] = "ui_fieldEntering";
// A line edit's text and selection as the focus left it: a return shows
// them again (Qt drops the selection of a field losing the focus).
constexpr char KeptProperty[] = "ui_keptSelection";
constexpr char WatchedTabsProperty[] = "ui_turnsWatched";

// The window a control belongs to, as the operator sees it: the sub-window
// that holds it inside the main window, else its own top-level window.
QWidget* windowOf(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p))
            return p;
        if (p->isWindow())
            return p;
    }
    return const_cast<QWidget*>(w);
}

// Out of the operator's sight: minimised or hidden.
bool outOfSight(const QWidget* janela) {
    return !janela->isVisible() || janela->isMinimized();
}

// Frames that hand the focus on (a window, a sub-window) and widgets that
// hold it for the program only (a leave check's holder): nothing of the
// operator's.
bool isFrameOrHolder(const QWidget* w) {
    return w->isWindow() || qobject_cast<const QMdiSubWindow*>(w) || w->focusPolicy() == Qt::NoFocus;
}

// A control the operator can be in: not a page's tabs nor the frame a card
// scrolls in, which Qt hands the focus to on its own.
bool isControl(const QWidget* w) {
    return !isFrameOrHolder(w) && !qobject_cast<const QTabBar*>(w) && !qobject_cast<const QScrollArea*>(w);
}

// The move the program is making for the operator (enterField), and the
// Tab keys Qt is turning into moves.
QPointer<QWidget> alvo;
int movesByTab = 0;

// Watches every focus change and press of the program. Per window it knows
// the control the operator is in (the last one he entered); each focus-in
// is an entering or a return by what the operator did, never by what the
// focus passed through. An application-wide filter runs before the
// control's own filters and handlers, so every entering rule finds the
// answer set.
class EntryWatcher : public QObject {
public:
    // Only a windowed program has fields: a console one linking this
    // library gets no watcher.
    static EntryWatcher* instance() {
        static QPointer<EntryWatcher> unico;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!unico && app) {
            unico = new EntryWatcher(app);
            app->installEventFilter(unico);
            // The key filter comes with it: Tab and Shift+Tab are the
            // operator's moves wherever they are pressed.
            KeyHook::instance();
        }
        return unico;
    }

    // Enters `f`, which holds the focus already: its entering rules run on
    // a focus-in of their own, as for the move the operator made.
    void enterHeld(QWidget* f, Qt::FocusReason reason) {
        noteEntered(f);
        f->setProperty(EnteringProperty, true);
        f->setProperty(KeptProperty, QVariant());
        deliverFocusIn(f, reason);
    }

    // The program moved the operator into `f` while its window was away
    // (a box over it, another window active): Qt gives `f` the focus only
    // once the window is back, and that focus-in enters it.
    void enterLater(QWidget* f) {
        noteEntered(f);
        deferred_.insert(windowOf(f), f);
    }

    // A page of the window holding `w` was turned: the operator is on no
    // field he entered; the field the focus is handed to on the new page
    // (now, or with the window's next focus-in) is where he stands.
    void leaveForPages(const QWidget* w) {
        QWidget* janela = windowOf(w);
        QWidget* f = QApplication::focusWidget();
        if (f && isControl(f) && windowOf(f) == janela && f->isVisible()) {
            notePlace(f, false);
            return;
        }
        if (const auto it = places_.find(janela); it != places_.end())
            it->entered = false;
        handing_.insert(janela);
    }

    QWidget* placeIn(const QWidget* janela) const { return places_.value(janela).field; }

    // The operator is in `f` already: a move or a click there enters nothing.
    bool isIn(const QWidget* f) const {
        const auto it = places_.constFind(windowOf(f));
        return it != places_.cend() && it->field == f && it->entered;
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(object);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed(w, event);
            return false;
        case QEvent::MouseButtonRelease:
            pressedTabs_ = nullptr;
            return false;
        case QEvent::FocusOut:
            keepSelection(w);
            return false;
        case QEvent::FocusIn:
            return focusIn(w, static_cast<QFocusEvent*>(event));
        default:
            return false;
        }
    }

private:
    // A focus-in of this watcher's own, for `w` that holds the focus: the
    // field's handlers see it as for any focus-in, this filter lets it by.
    void deliverFocusIn(QWidget* w, Qt::FocusReason reason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        const QPointer<QWidget> before = delivering_;
        delivering_ = w;
        QCoreApplication::sendEvent(w, &in);
        delivering_ = before;
    }

    // The operator is in `w` now, entered or handed it by a page turned; a
    // window is listed from its first control on (the tabs or the frame Qt
    // gives the focus to first are none).
    void notePlace(QWidget* w, bool entered) {
        if (!isControl(w))
            return;
        QWidget* janela = windowOf(w);
        auto it = places_.find(janela);
        if (it == places_.end()) {
            it = places_.insert(janela, {});
            connect(janela, &QObject::destroyed, this, [this, janela] {
                places_.remove(janela);
                handing_.remove(janela);
                deferred_.remove(janela);
            });
        }
        *it = {w, entered};
        handing_.remove(janela);
        if (deferred_.value(janela) != w)
            deferred_.remove(janela);
    }
    void noteEntered(QWidget* w) { notePlace(w, true); }

    // A press on the focused field that Qt handed the focus to enters it,
    // as a click from another field would. A press on a page's tabs that
    // turns the page takes the operator off the field he was in; one that
    // turns none (the page shown, a page refused) is no move. A press
    // travelling up to the parents is seen once, where it landed (a new
    // press may be built at the address of the last one).
    void pressed(QWidget* w, QEvent* event) {
        if (event == lastPress_ && lastPressed_ && w->isAncestorOf(lastPressed_))
            return;
        lastPress_ = event;
        lastPressed_ = w;
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            watchTurns(tabs);
            pressedTabs_ = tabs;
            return;
        }
        QWidget* f = QApplication::focusWidget();
        if (!f || (f != w && !f->isAncestorOf(w)) || !isControl(f) || windowAway(f) || isIn(f))
            return;
        if (!places_.contains(windowOf(f)))
            return; // the window's first focus-in is still to come
        enterHeld(f, Qt::MouseFocusReason);
    }

    // A page turned by a press on its tab, once the page shows.
    void watchTurns(QTabBar* tabs) {
        if (tabs->property(WatchedTabsProperty).toBool())
            return;
        tabs->setProperty(WatchedTabsProperty, true);
        connect(tabs, &QTabBar::currentChanged, this, [this, tabs] {
            if (pressedTabs_ == tabs)
                leaveForPages(tabs);
        });
    }

    static void keepSelection(QWidget* w) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            return;
        const int inicio = edit->selectionStart();
        edit->setProperty(KeptProperty, inicio < 0 ? QVariant()
                                                   : QVariant(QVariantList{edit->QLineEdit::text(), inicio,
                                                                           int(edit->selectedText().size()),
                                                                           edit->cursorPosition()}));
    }

    // A return shows the field's selection as it was when the focus left it.
    static void restoreSelection(QWidget* w) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            return;
        const QVariantList kept = edit->property(KeptProperty).toList();
        edit->setProperty(KeptProperty, QVariant());
        if (kept.size() != 4 || kept[0].toString() != edit->QLineEdit::text())
            return;
        const int inicio = kept[1].toInt();
        const int tamanho = kept[2].toInt();
        if (kept[3].toInt() == inicio)
            edit->setSelection(inicio + tamanho, -tamanho);
        else
            edit->setSelection(inicio, tamanho);
    }

    bool focusIn(QWidget* w, QFocusEvent* event) {
        if (w == delivering_ || isFrameOrHolder(w))
            return false;
        QWidget* janela = windowOf(w);
        // Passed through on the way out of sight (the window being
        // minimised hands the focus along its hidden fields): no entering.
        if (!w->isVisible() || outOfSight(janela)) {
            w->setProperty(EnteringProperty, false);
            return false;
        }
        const Qt::FocusReason reason = event->reason();
        bool entering = false;
        if (!places_.contains(janela))
            entering = true; // the window's first field: where the window puts the operator
        else if (deferred_.value(janela) == w)
            entering = true; // the program's move made while the window was away
        else if (reason == Qt::MouseFocusReason)
            entering = !isIn(w); // a click into the field he is in places the caret
        else
            entering = isOperatorMove(w, reason);
        w->setProperty(EnteringProperty, entering);
        if (entering) {
            deferred_.remove(janela);
            noteEntered(w);
            w->setProperty(KeptProperty, QVariant());
            return false;
        }
        if (handing_.contains(janela))
            notePlace(w, false);
        restoreSelection(w);
        // Qt selects a line edit's whole text when the focus comes by Tab
        // or a shortcut, as if the operator had entered it: on a return the
        // field is told plainly.
        if (qobject_cast<QLineEdit*>(w) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
             reason == Qt::ShortcutFocusReason)) {
            deliverFocusIn(w, Qt::OtherFocusReason);
            return true;
        }
        return false;
    }

    // Per window, the control the operator is in: the last one he entered,
    // or the one a page he turned handed the focus to (not entered). A
    // window is listed once a control of it had the focus.
    struct Place {
        QPointer<QWidget> field;
        bool entered = false;
    };
    QHash<const QWidget*, Place> places_;
    // Windows whose page was turned: their next focus-in on a control is
    // the place the turn handed.
    QSet<const QWidget*> handing_;
    // Per window, the field the program entered while the window was away.
    QHash<const QWidget*, QPointer<QWidget>> deferred_;
    const QEvent* lastPress_ = nullptr;
    QPointer<QWidget> lastPressed_;
    // The tabs under the press being handled: a page they turn now is the
    // operator's turn.
    QPointer<QTabBar> pressedTabs_;
    // The focus-in this watcher is delivering itself.
    QPointer<QWidget> delivering_;
};

void installWatcher() {
    EntryWatcher::instance();
}

// The widget that takes the focus when `w` is given it.
const QWidget* focusTaker(const QWidget* w) {
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

} // namespace

bool windowAway(const QWidget* w) {
    const QWidget* janela = windowOf(w);
    if (outOfSight(janela))
        return true;
    if (qobject_cast<const QMdiSubWindow*>(janela))
        return !(janela->windowState() & Qt::WindowActive);
    return !janela->isActiveWindow();
}

// Watching from the application's start: the first focus-in of a window is
// then known for what it is.
Q_COREAPP_STARTUP_FUNCTION(installWatcher)

bool isEntering(const QWidget* field) {
    EntryWatcher::instance();
    const QVariant v = field->property(EnteringProperty);
    return !v.isValid() || v.toBool();
}

bool isOperatorMove(const QWidget* to, Qt::FocusReason reason) {
    if (!to)
        return false;
    if (alvo && (to == alvo || to == focusTaker(alvo)))
        return true;
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        return movesByTab > 0;
    default:
        return false;
    }
}

void enterField(QWidget* field, Qt::FocusReason reason) {
    if (!field)
        return;
    EntryWatcher* watcher = EntryWatcher::instance();
    if (field->hasFocus()) {
        QWidget* f = QApplication::focusWidget();
        if (watcher && f && isControl(f) && !windowAway(f) && !watcher->isIn(f))
            watcher->enterHeld(f, reason);
        return;
    }
    const QPointer<QWidget> before = alvo;
    alvo = field;
    field->setFocus(reason);
    alvo = before;
    // Its window away (a box over it, another program active), Qt keeps the
    // field as the window's focus and gives it the focus when the window is
    // back: the move is entered then.
    const QWidget* taker = focusTaker(field);
    if (watcher && taker && QApplication::focusWidget() != taker && isControl(taker) &&
        taker->window()->focusWidget() == taker)
        watcher->enterLater(const_cast<QWidget*>(taker));
}

QWidget* operatorField(const QWidget* window) {
    EntryWatcher* watcher = EntryWatcher::instance();
    return watcher && window ? watcher->placeIn(window) : nullptr;
}

void pageTurned(const QWidget* w) {
    if (EntryWatcher* watcher = EntryWatcher::instance(); watcher && w)
        watcher->leaveForPages(w);
}

TabMove::TabMove() {
    ++movesByTab;
}

TabMove::~TabMove() {
    --movesByTab;
}

} // namespace ui
