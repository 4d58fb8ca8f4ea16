#include "platform/ui/PageControl.h"

#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWheelEvent>

namespace ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new VetoTabBar(this));
    // Every tab stays in sight: where the bar is short of room its captions
    // are shortened rather than scrolled away behind arrows.
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(false);
    // The tabs are no place for the keys: where the page that held the focus
    // was hidden (Qt then hands the focus on to the tabs) or an active window
    // has it nowhere, the page shown next takes it on its first field or
    // grid, handed there as Qt hands it: the operator entered nothing.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        QWidget* foco = QApplication::focusWidget();
        if (foco == tabBar() || (!foco && isActiveWindow()))
            if (QWidget* campo = firstField(currentWidget()))
                handTo(campo);
    });
}

bool PageControl::allows(int to) const {
    const int from = currentIndex();
    if (to == from || to < 0 || to >= count())
        return true;
    const int shown = KeyHook::instance().windowsShown();
    // The card's veto first: a page it refuses runs no field's check. Then
    // the field being left is checked, unless the veto checked it itself.
    const int checagens = FieldExits::checksRun();
    if (!veto_ || veto_(from, to))
        return FieldExits::checksRun() != checagens || FieldExits::leavingPage();
    // Refused in words: the field the refusal left the operator on comes
    // back selected, as after any refusal.
    if (KeyHook::instance().windowsShown() != shown)
        if (QWidget* campo = QApplication::focusWidget(); campo && isAncestorOf(campo))
            selectRefused(campo);
    return false;
}

bool PageControl::requestCurrentIndex(int index) {
    if (index < 0 || index >= count())
        return false;
    if (index != currentIndex() && !allows(index))
        return false;
    setCurrentIndex(index);
    return currentIndex() == index;
}

void PageControl::keyPressEvent(QKeyEvent* e) {
    if (const int direction = pageKeyDirection(e)) {
        stepPage(outerPagesOf(this), direction);
        e->accept();
        return;
    }
    QTabWidget::keyPressEvent(e);
}

int pageKeyDirection(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return 0;
    const bool shift = mods & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

namespace {

bool reachable(const QTabWidget* pages, int i) {
    return pages->isTabVisible(i) && pages->isTabEnabled(i);
}

// A place in a window's pages: the page controls from the outermost down,
// each with the page it shows there.
using PagePlace = QList<QPair<QTabWidget*, int>>;

// The page controls inside `page` with no other page control between: the
// ones its own turn walks, in the order they were made.
QList<QTabWidget*> innerPages(QWidget* page) {
    QList<QTabWidget*> inner;
    for (QTabWidget* t : page->findChildren<QTabWidget*>()) {
        bool direct = true;
        for (QWidget* p = t->parentWidget(); p && p != page; p = p->parentWidget())
            if (qobject_cast<QTabWidget*>(p)) {
                direct = false;
                break;
            }
        if (direct && t->isVisibleTo(page))
            inner << t;
    }
    return inner;
}

// Every place of `pages` in reading order: each reachable page, and where
// it holds page controls, their places in its stead.
void collectPlaces(QTabWidget* pages, const PagePlace& above, QList<PagePlace>& places) {
    for (int i = 0; i < pages->count(); ++i) {
        if (!reachable(pages, i))
            continue;
        PagePlace here = above;
        here << qMakePair(pages, i);
        const qsizetype before = places.size();
        if (QWidget* page = pages->widget(i))
            for (QTabWidget* inner : innerPages(page))
                collectPlaces(inner, here, places);
        if (places.size() == before)
            places << here;
    }
}

bool shown(const PagePlace& place) {
    for (const auto& [pages, index] : place)
        if (pages->currentIndex() != index)
            return false;
    return true;
}

bool isForm(const QWidget* w) {
    return w->isWindow() || qobject_cast<const QMdiSubWindow*>(w->parentWidget());
}

} // namespace

QTabWidget* outerPagesOf(QWidget* w) {
    if (!w)
        return nullptr;
    QTabWidget* outer = nullptr;
    QWidget* form = w;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        form = p;
        if (auto* pages = qobject_cast<QTabWidget*>(p))
            outer = pages;
        if (isForm(p))
            break;
    }
    if (outer)
        return outer;
    // Outside any page control (a button beside the pages): the form's first
    // visible one that no other holds.
    for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
        if (!pages->isVisibleTo(form))
            continue;
        bool held = false;
        for (QWidget* p = pages->parentWidget(); p && p != form; p = p->parentWidget())
            held = held || qobject_cast<QTabWidget*>(p);
        if (!held)
            return pages;
    }
    return nullptr;
}

bool stepPage(QTabWidget* pages, int direction) {
    if (!pages || direction == 0)
        return false;
    QList<PagePlace> places;
    collectPlaces(pages, {}, places);
    if (places.size() < 2)
        return false;
    // Where the window stands: the place shown; of two shown (page controls
    // side by side on one page), the one holding the focus.
    QWidget* focus = QApplication::focusWidget();
    qsizetype from = -1;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (!shown(places[i]))
            continue;
        QWidget* page = places[i].last().first->currentWidget();
        if (from < 0 || (focus && page && page->isAncestorOf(focus))) {
            from = i;
            if (focus && page && page->isAncestorOf(focus))
                break;
        }
    }
    if (from < 0) {
        // An inner page control left on a page the keys never enter: forward
        // goes to the outer page's first place, backward to the place before it.
        for (qsizetype i = 0; i < places.size() && from < 0; ++i)
            if (places[i].first().second == pages->currentIndex())
                from = direction > 0 ? i - 1 : i;
        if (from < 0)
            from = direction > 0 ? -1 : 0;
    }
    const qsizetype to = ((from + direction) % places.size() + places.size()) % places.size();
    const PagePlace& target = places[to];
    // The operator's turn: he leaves his field on its page, and the page
    // shown gives him the one he left there, else hands him its first. The
    // field is left first (a page control asks its card, then checks it);
    // refused, the page stays.
    PageTurn turn(pages);
    for (const auto& [control, index] : target) {
        if (control->currentIndex() == index)
            continue;
        if (auto* veto = qobject_cast<PageControl*>(control)) {
            if (!veto->requestCurrentIndex(index))
                return false;
        } else {
            if (!FieldExits::leavingPage())
                return false;
            control->setCurrentIndex(index);
        }
        if (control->currentIndex() != index)
            return false;
    }
    return true;
}

VetoTabBar::VetoTabBar(PageControl* owner) : QTabBar(owner), owner_(owner) {}

int VetoTabBar::step(int from, int direction) const {
    for (int i = from + direction; i >= 0 && i < count(); i += direction)
        if (isTabEnabled(i) && isTabVisible(i))
            return i;
    return from;
}

void VetoTabBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const int to = tabAt(e->position().toPoint());
        if (to >= 0 && to != currentIndex() && isTabEnabled(to) && !owner_->allows(to)) {
            e->accept();
            return;
        }
    }
    QTabBar::mousePressEvent(e);
}

void VetoTabBar::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const int to = step(currentIndex(), delta > 0 ? -1 : 1);
    if (delta != 0 && to != currentIndex() && !owner_->allows(to)) {
        e->accept();
        return;
    }
    QTabBar::wheelEvent(e);
}

void VetoTabBar::keyPressEvent(QKeyEvent* e) {
    int to = currentIndex();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        to = step(currentIndex(), -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        to = step(currentIndex(), 1);
        break;
    case Qt::Key_Home:
        to = step(-1, 1);
        break;
    case Qt::Key_End:
        to = step(count(), -1);
        break;
    default:
        break;
    }
    if (to != currentIndex() && !owner_->allows(to)) {
        e->accept();
        return;
    }
    QTabBar::keyPressEvent(e);
}

bool VetoTabBar::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
        for (int i = 0; i < count(); ++i) {
            if (QKeySequence::mnemonic(tabText(i)) == key) {
                if (i != currentIndex() && !owner_->allows(i))
                    return true;
                break;
            }
        }
    }
    return QTabBar::event(e);
}

void pressionar(QAbstractButton* button, bool pressed) {
    if (!button)
        return;
    button->setCheckable(true);
    button->setChecked(pressed);
}

bool focoVaiPara(const QAbstractButton* button) {
    if (!button)
        return false;
    if (QApplication::focusWidget() == button)
        return true;
    return (QApplication::mouseButtons() & Qt::LeftButton) && button->isVisible() &&
           button->rect().contains(button->mapFromGlobal(QCursor::pos()));
}

bool pressionado(const QAbstractButton* button) {
    return button && button->isCheckable() && button->isChecked();
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

namespace {
StatusSink& sink() {
    static StatusSink s;
    return s;
}
} // namespace

void setStatusSink(StatusSink s) {
    sink() = std::move(s);
}

void showStatus(const QString& text) {
    if (sink())
        sink()(text);
}

} // namespace ui
