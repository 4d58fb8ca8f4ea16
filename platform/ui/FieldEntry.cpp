#include "platform/ui/FieldEntry.h"

#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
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
// that holds it inside the main window, else its own top-level window. A
// sub-window's frame is its own window (a minimised card's frame holds the
// focus the window manager leaves on it).
QWidget* windowOf(const QWidget* w) {
    if (qobject_cast<const QMdiSubWindow*>(w))
        return const_cast<QWidget*>(w);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p))
            return p;
        if (p->isWindow())
            return p;
    }
    return const_cast<QWidget*>(w);
}

// A window out of the operator's sight: minimised or hidden.
bool sightless(const QWidget* janela) {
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

// The widget that takes the focus when `w` is given it.
const QWidget* focusTaker(const QWidget* w) {
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The field a focused control stands for in the operator's place: a grid
// for the cell being edited in it, a combo box for its line.
QWidget* fieldFor(QWidget* w) {
    if (QAbstractItemView* view = gridOfCellEditor(w))
        return view;
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->lineEdit() == w)
        return combo;
    return w;
}

// The field can be given the keys again: still there, in sight, enabled,
// taking the focus (a field that is no tab stop included).
bool holds(const QWidget* field) {
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    const QWidget* taker = focusTaker(field);
    return taker && taker->focusPolicy() != Qt::NoFocus && !qobject_cast<const QTabBar*>(field) &&
           !qobject_cast<const QScrollArea*>(field);
}

// Where the keys go back to in a field: the control inside it that had them
// last (a grid's cell being typed), else the field.
QWidget* withinThePlace(QWidget* field, QWidget* inner) {
    for (QWidget* dentro : {inner, field->focusWidget()})
        if (dentro && field->isAncestorOf(dentro) && dentro->isVisible() && dentro->isEnabled())
            return dentro;
    return const_cast<QWidget*>(focusTaker(field));
}

// The innermost page of a page control holding the field; null outside
// the pages.
QWidget* innermostPage(const QWidget* field) {
    for (QWidget *child = const_cast<QWidget*>(field), *p = field->parentWidget(); p;
         child = p, p = p->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(p) && qobject_cast<QTabWidget*>(p->parentWidget()))
            return child;
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p))
            break;
    }
    return nullptr;
}

// The page a field stands on: the innermost page holding it; for a field
// outside the pages (a header above them), the page its window shows
// beside it.
QWidget* pageOf(const QWidget* field) {
    if (QWidget* page = innermostPage(field))
        return page;
    QTabWidget* pages = outerPagesOf(const_cast<QWidget*>(field));
    return pages ? pages->currentWidget() : nullptr;
}

// A field a cell editor stands in, open now: the editor the grid shows for
// its current cell.
bool isOpenCellEditor(QWidget* w) {
    QAbstractItemView* view = gridOfCellEditor(w);
    if (!view)
        return false;
    QWidget* editor = view->indexWidget(view->currentIndex());
    return editor && (editor == w || editor->isAncestorOf(w));
}

// The move the program is making for the operator (enterField), and the
// Tab keys Qt is turning into moves.
QPointer<QWidget> alvo;
int movesByTab = 0;

// How the operator came to the field he is in.
enum class Came { Entered, Handed };

// A field the operator left on a page he turned away from.
struct LeftOnPage {
    QPointer<QWidget> page;
    QPointer<QWidget> field;
    QPointer<QWidget> inner;
    Came came = Came::Entered;
};

// The operator's place in one window: the field he is in, how he came
// there and on what page, the fields he left on the pages he turned away
// from (the latest first), and a move the program made for him while the
// window was away, still to be entered as it comes back.
struct Place {
    QPointer<QWidget> field;
    // The control inside the field that had the keys last (a cell editor).
    QPointer<QWidget> inner;
    Came came = Came::Entered;
    QPointer<QWidget> page;
    QList<LeftOnPage> left;
    bool enterOnReturn = false;
};

// Keeps every window's place. It watches every focus change and press of
// the program: a focus-in is one of the table's transitions (an entering,
// a hand-off) or a return, by what the operator did, never by what the
// focus passed through. An application-wide filter runs before the
// control's own filters and handlers, so every entering rule finds the
// answer set.
class PlaceWatcher : public QObject {
public:
    // Only a windowed program has fields: a console one linking this
    // library gets no watcher.
    static PlaceWatcher* instance() {
        static QPointer<PlaceWatcher> unico;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!unico && app) {
            unico = new PlaceWatcher(app);
            app->installEventFilter(unico);
            // The key filter comes with it: Tab and Shift+Tab are the
            // operator's moves wherever they are pressed.
            KeyHook::instance();
        }
        return unico;
    }

    // ---- The transitions ---------------------------------------------------------------

    // A move into `field` (a key, a click, the program's move for him).
    Place* entered(QWidget* field) { return set(field, Came::Entered); }
    // `field` handed to him (a page turned, a refusal, Qt's hand-off when
    // the field he was in went away).
    Place* handed(QWidget* field) { return set(field, Came::Handed); }
    // The program's move made while the window is away: entered as the
    // window comes back and the field gets the focus.
    void enteredLater(QWidget* field) {
        if (Place* p = set(field, Came::Entered))
            p->enterOnReturn = true;
    }
    // A click into the field he is in: from now on he is in it as if he
    // had entered it (nothing of its entering runs, the caret stays where
    // the click put it).
    void clickedIn(QWidget* f) {
        const auto it = places_.find(windowOf(f));
        if (it != places_.end() && it->field == fieldFor(f))
            it->came = Came::Entered;
    }
    // A new record: the pages forget the fields left on them.
    void newRecord(const QWidget* janela) {
        if (const auto it = places_.find(janela); it != places_.end())
            it->left.clear();
    }

    // A page of the window is about to turn by the operator's doing: the
    // field he is in is the one he leaves on its page.
    void turnStarts(QWidget* janela) {
        ++turning_;
        const auto it = places_.find(janela);
        if (it == places_.end() || !it->field)
            return;
        Place& p = *it;
        p.left.removeIf([&p](const LeftOnPage& l) { return !l.field || l.field == p.field || l.page == p.page; });
        p.left.prepend({p.page, p.field, p.inner, p.came});
    }

    // The page turned shows: the field he left on it, as he left it, else
    // its first field, handed. `pages` null: the turn did not happen.
    void turnEnds(QWidget* janela, QTabWidget* pages) {
        --turning_;
        if (!pages || windowOf(pages) != janela)
            return;
        Place& p = at(janela);
        for (const LeftOnPage& l : std::as_const(p.left)) {
            if (!l.page || !l.field || !l.page->isVisible() || !pages->isAncestorOf(l.page) || !holds(l.field))
                continue;
            if (innermostPage(l.field) && !l.page->isAncestorOf(l.field))
                continue;
            p.field = l.field;
            p.inner = l.inner;
            p.came = l.came;
            p.page = l.page;
            p.enterOnReturn = false;
            backTo(p);
            return;
        }
        if (QWidget* first = firstField(pages->currentWidget())) {
            handed(fieldFor(first));
            if (!first->hasFocus())
                first->setFocus(Qt::OtherFocusReason);
            return;
        }
        QWidget* foco = QApplication::focusWidget();
        if (!foco || !pages->currentWidget()->isAncestorOf(foco) || !foco->isVisible())
            pages->tabBar()->setFocus(Qt::OtherFocusReason);
    }

    // ---- Reading -----------------------------------------------------------------------

    const Place* find(const QWidget* janela) const {
        const auto it = places_.constFind(janela);
        return it == places_.cend() ? nullptr : &*it;
    }
    QWidget* placeIn(const QWidget* janela) const {
        const Place* p = find(janela);
        return p ? p->field.data() : nullptr;
    }
    // The operator is in the field `w` stands for (a click there places
    // the caret only).
    bool isIn(QWidget* w) const {
        const Place* p = find(windowOf(w));
        return p && p->field == fieldFor(w);
    }
    // ... and entered it (the program's move there enters nothing again).
    bool isEnteredIn(QWidget* w) const {
        const Place* p = find(windowOf(w));
        return p && p->field == fieldFor(w) && p->came == Came::Entered && !p->enterOnReturn;
    }
    bool isHandedIn(QWidget* w) const {
        const Place* p = find(windowOf(w));
        return p && p->field == fieldFor(w) && p->came == Came::Handed;
    }

    // ---- The return --------------------------------------------------------------------

    // The focus back on the field as left: no transition, no entering.
    static void backTo(const Place& p) {
        QWidget* dentro = withinThePlace(p.field, p.inner);
        if (!dentro->hasFocus())
            dentro->setFocus(Qt::OtherFocusReason);
    }

    bool backToPlace(const QWidget* janela) const {
        const Place* p = find(janela);
        if (!p || !holds(p->field) || windowOf(p->field) != janela)
            return false;
        backTo(*p);
        return true;
    }

    // Enters `f`, which holds the focus already: its entering rules run on
    // a focus-in of their own, as for the move the operator made.
    void enterHeld(QWidget* f, Qt::FocusReason reason) {
        if (Place* p = entered(fieldFor(f)))
            p->inner = f;
        f->setProperty(EnteringProperty, true);
        f->setProperty(KeptProperty, QVariant());
        deliverFocusIn(f, reason);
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
            lastPress_ = nullptr; // the press is over: the next one is new
            if (pressedTabs_) {
                pressedTabs_ = nullptr;
                --turning_;
            }
            return false;
        case QEvent::FocusOut: {
            keepSelection(w);
            const auto* out = static_cast<QFocusEvent*>(event);
            if (out->reason() == Qt::ActiveWindowFocusReason)
                lastLeft_ = nullptr; // the program lost the keys
            else if (isControl(w))
                lastLeft_ = w;
            return keepsCellOpen(w, static_cast<QFocusEvent*>(event));
        }
        case QEvent::FocusIn:
            return focusIn(w, static_cast<QFocusEvent*>(event));
        default:
            return false;
        }
    }

private:
    Place& at(QWidget* janela) {
        auto it = places_.find(janela);
        if (it == places_.end()) {
            it = places_.insert(janela, {});
            connect(janela, &QObject::destroyed, this, [this, janela] { places_.remove(janela); });
        }
        return *it;
    }

    // The place set to `field`; null where `field` is no control.
    Place* set(QWidget* field, Came came) {
        if (!isControl(field) && !qobject_cast<QAbstractItemView*>(field))
            return nullptr;
        Place& p = at(windowOf(field));
        p.field = field;
        p.inner = nullptr;
        p.came = came;
        p.page = pageOf(field);
        p.enterOnReturn = false;
        return &p;
    }

    // A focus-in of this watcher's own, for `w` that holds the focus: the
    // field's handlers see it as for any focus-in, this filter lets it by.
    void deliverFocusIn(QWidget* w, Qt::FocusReason reason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        const QPointer<QWidget> before = delivering_;
        delivering_ = w;
        QCoreApplication::sendEvent(w, &in);
        delivering_ = before;
    }

    // A press on the focused field that is not the operator's place (Qt
    // gave it the focus) enters it, as a click from another field would; a
    // press on the field he is in places the caret only, whatever brought
    // him there, and ends its being handed: no first key enters it any
    // more, the keys go on where he clicked. A press on a page's tabs may
    // turn the page: the field he is in is the one he leaves on its page.
    // A press travelling up to the parents is seen once, where it landed (a
    // new press, on the same widget or after a release, may be built at
    // the address of the last one).
    void pressed(QWidget* w, QEvent* event) {
        if (event == lastPress_ && lastPressed_ && w != lastPressed_ && w->isAncestorOf(lastPressed_))
            return;
        lastPress_ = event;
        lastPressed_ = w;
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            watchTurns(tabs);
            if (!pressedTabs_) {
                pressedTabs_ = tabs;
                turnStarts(windowOf(tabs));
            }
            return;
        }
        QWidget* f = QApplication::focusWidget();
        if (!f || (f != w && !f->isAncestorOf(w)) || !isControl(f))
            return;
        if (isIn(f)) {
            clickedIn(f);
            return;
        }
        if (windowAway(f))
            return;
        if (!find(windowOf(f)))
            return; // the window's first focus-in is still to come
        enterHeld(f, Qt::MouseFocusReason);
    }

    // A page turned by a press on its tab, once the page shows.
    void watchTurns(QTabBar* tabs) {
        if (tabs->property(WatchedTabsProperty).toBool())
            return;
        tabs->setProperty(WatchedTabsProperty, true);
        connect(tabs, &QTabBar::currentChanged, this, [this, tabs] {
            if (pressedTabs_ != tabs)
                return;
            auto* pages = qobject_cast<QTabWidget*>(tabs->parentWidget());
            QWidget* janela = windowOf(tabs);
            // The turn ends here; the press goes on as one that turned it.
            turnEnds(janela, pages);
            ++turning_;
        });
    }

    friend void ui::keepForReturn(QWidget* field);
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

    // A cell being edited is a place: the focus leaving its window (another
    // window, another program, a box, the window going out of sight) keeps
    // the editor open with its text and caret, uncommitted, for the return.
    // The editor itself is told; the grid's delegate, which would commit
    // and close it, is not.
    bool keepsCellOpen(QWidget* w, QFocusEvent* event) {
        if (!isOpenCellEditor(w))
            return false;
        QWidget* janela = windowOf(w);
        QWidget* now = QApplication::focusWidget();
        // The window's own frame taking the focus (a press on its title, its
        // minimise button) is no move inside the window either.
        const bool away = !now || now == janela || windowOf(now) != janela || sightless(janela) ||
                          event->reason() == Qt::ActiveWindowFocusReason;
        if (!away || event->reason() == Qt::PopupFocusReason)
            return false;
        static_cast<QObject*>(w)->event(event);
        return true;
    }

    bool focusIn(QWidget* w, QFocusEvent* event) {
        if (w == delivering_ || isFrameOrHolder(w))
            return false;
        QWidget* janela = windowOf(w);
        // Passed through on the way out of sight (the window being
        // minimised hands the focus along its hidden fields): no entering.
        if (!w->isVisible() || sightless(janela)) {
            w->setProperty(EnteringProperty, false);
            return false;
        }
        const Qt::FocusReason reason = event->reason();
        QWidget* campo = fieldFor(w);
        const Place* p = find(janela);
        bool entering = false;
        if (!p)
            entering = isControl(w); // the window's first field: where the window puts the operator
        else if (p->enterOnReturn && p->field == campo)
            entering = true; // the program's move made while the window was away
        else if (reason == Qt::MouseFocusReason)
            // A click into the field he is in places the caret, unless the
            // keys were in another field of the window (Qt had moved them).
            entering = p->field != campo ||
                       (lastLeft_ && windowOf(lastLeft_) == janela && fieldFor(lastLeft_) != campo);
        else
            entering = isOperatorMove(w, reason);
        w->setProperty(EnteringProperty, entering);
        if (entering) {
            if (Place* pl = entered(campo))
                pl->inner = w;
            w->setProperty(KeptProperty, QVariant());
            return false;
        }
        // Qt's hand-off: the field he was in is gone (closed, disabled,
        // moved out of the window), the one Qt gave the focus to is his. A
        // field merely out of sight (its page not shown) stays his place.
        if (p && isControl(w) && !turning_ && p->field != campo &&
            (!p->field || !p->field->isEnabled() || windowOf(p->field) != janela))
            handed(campo);
        if (const auto it = places_.find(janela); it != places_.end() && it->field == campo) {
            // Qt's own memory of the window's focus gives the grid itself
            // the keys (a restore, an activation) while the cell he is
            // typing in still has its editor open: the editor is his place,
            // and the keys go back into it.
            if (w == campo && it->inner && it->inner != w && isOpenCellEditor(it->inner)) {
                it->inner->setFocus(Qt::OtherFocusReason);
                return false;
            }
            it->inner = w;
        }
        restoreSelection(w);
        // The window activated again: Qt gives the focus to the control it
        // kept, the operator's place wins over it.
        if (reason == Qt::ActiveWindowFocusReason && p && p->field && p->field != campo &&
            !qobject_cast<QMdiSubWindow*>(janela))
            QTimer::singleShot(0, this, [this, janela = QPointer<QWidget>(janela)] {
                if (janela && janela->isActiveWindow() && !sightless(janela))
                    backToPlace(janela);
            });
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

    QHash<const QWidget*, Place> places_;
    const QEvent* lastPress_ = nullptr;
    QPointer<QWidget> lastPressed_;
    // The tabs under the press being handled: a page they turn now is the
    // operator's turn.
    QPointer<QTabBar> pressedTabs_;
    // Turns under way: the focus Qt moves meanwhile is the turn's.
    int turning_ = 0;
    // The focus-in this watcher is delivering itself.
    QPointer<QWidget> delivering_;
    // The control the focus left last within the program.
    QPointer<QWidget> lastLeft_;
};

void installWatcher() {
    PlaceWatcher::instance();
}

} // namespace

QAbstractItemView* gridOfCellEditor(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(p))
            return view;
    return nullptr;
}

bool windowAway(const QWidget* w) {
    const QWidget* janela = windowOf(w);
    if (sightless(janela))
        return true;
    if (qobject_cast<const QMdiSubWindow*>(janela))
        return !(janela->windowState() & Qt::WindowActive);
    return !janela->isActiveWindow();
}

bool outOfSight(const QWidget* w) {
    return w && (sightless(windowOf(w)) || !w->isVisible());
}

// Watching from the application's start: the first focus-in of a window is
// then known for what it is.
Q_COREAPP_STARTUP_FUNCTION(installWatcher)

bool isEntering(const QWidget* field) {
    PlaceWatcher::instance();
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
    PlaceWatcher* watcher = PlaceWatcher::instance();
    if (field->hasFocus()) {
        QWidget* f = QApplication::focusWidget();
        if (watcher && f && isControl(f) && !windowAway(f) && !watcher->isEnteredIn(f))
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
        watcher->enteredLater(fieldFor(const_cast<QWidget*>(taker)));
}

void enterAgain(QWidget* field, Qt::FocusReason reason) {
    PlaceWatcher* watcher = PlaceWatcher::instance();
    QWidget* f = QApplication::focusWidget();
    if (!watcher || !field || !f || f != focusTaker(field) || !isControl(f) || windowAway(f))
        return;
    watcher->enterHeld(f, reason);
}

void keepForReturn(QWidget* field) {
    PlaceWatcher::keepSelection(field);
}

void handTo(QWidget* field) {
    if (!field)
        return;
    QWidget* taker = const_cast<QWidget*>(focusTaker(field));
    if (PlaceWatcher* watcher = PlaceWatcher::instance())
        watcher->handed(fieldFor(taker));
    if (!taker->hasFocus())
        taker->setFocus(Qt::OtherFocusReason);
}

bool isHanded(const QWidget* field) {
    PlaceWatcher* watcher = PlaceWatcher::instance();
    return watcher && field && watcher->isHandedIn(const_cast<QWidget*>(field));
}

QWidget* operatorField(const QWidget* window) {
    PlaceWatcher* watcher = PlaceWatcher::instance();
    return watcher && window ? watcher->placeIn(window) : nullptr;
}

bool backToPlace(const QWidget* window) {
    PlaceWatcher* watcher = PlaceWatcher::instance();
    return watcher && window && watcher->backToPlace(window);
}

DisabledWhile::DisabledWhile(QWidget* w) : w_(w) {
    if (w_)
        w_->setEnabled(false);
}

DisabledWhile::~DisabledWhile() {
    if (!w_)
        return;
    w_->setEnabled(true);
    if (!QApplication::focusWidget())
        backToPlace(windowOf(w_));
}

void newRecord(const QWidget* w) {
    if (PlaceWatcher* watcher = PlaceWatcher::instance(); watcher && w)
        watcher->newRecord(windowOf(w));
}

// The page shown now, innermost: the current page of `pages` and of the
// page controls it shows inside it.
static QWidget* shownPage(QTabWidget* pages) {
    QWidget* page = pages->currentWidget();
    for (bool deeper = true; page && deeper;) {
        deeper = false;
        for (QTabWidget* inner : page->findChildren<QTabWidget*>())
            if (inner->isVisibleTo(page) && inner->currentWidget()) {
                page = inner->currentWidget();
                deeper = true;
                break;
            }
    }
    return page;
}

PageTurn::PageTurn(QTabWidget* pages) : pages_(pages), pageAtStart_(pages ? shownPage(pages) : nullptr) {
    if (PlaceWatcher* watcher = PlaceWatcher::instance(); watcher && pages_)
        watcher->turnStarts(windowOf(pages_));
}

PageTurn::~PageTurn() {
    // Ended even when no page changed: the turn under way is over.
    if (PlaceWatcher* watcher = PlaceWatcher::instance(); watcher && pages_)
        watcher->turnEnds(windowOf(pages_), shownPage(pages_) != pageAtStart_ ? pages_ : nullptr);
}

TabMove::TabMove() {
    ++movesByTab;
}

TabMove::~TabMove() {
    --movesByTab;
}

} // namespace ui
