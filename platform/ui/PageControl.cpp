#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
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
}

bool PageControl::allows(int to) const {
    const int from = currentIndex();
    if (to == from || to < 0 || to >= count())
        return true;
    return !veto_ || veto_(from, to);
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
        stepPage(this, direction);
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

// The first widget of `page`, in the window's tab order, that Tab would stop at.
QWidget* firstField(QWidget* page) {
    QWidget* window = page->window();
    QWidget* w = page;
    for (int n = 0; n < 10000; ++n) {
        w = w->nextInFocusChain();
        if (!w || w == page)
            break;
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
            w->isVisibleTo(window) && !w->focusProxy())
            return w;
    }
    return nullptr;
}

} // namespace

bool stepPage(QTabWidget* pages, int direction) {
    if (!pages || direction == 0 || pages->count() < 2)
        return false;
    const int from = pages->currentIndex();
    int to = from;
    for (int n = 0; n < pages->count(); ++n) {
        to = (to + direction + pages->count()) % pages->count();
        if (reachable(pages, to))
            break;
    }
    if (to == from || !reachable(pages, to))
        return false;
    if (auto* control = qobject_cast<PageControl*>(pages)) {
        if (!control->requestCurrentIndex(to))
            return false;
    } else {
        pages->setCurrentIndex(to);
    }
    if (pages->currentIndex() != to)
        return false;
    QWidget* page = pages->currentWidget();
    QWidget* focus = QApplication::focusWidget();
    if (page && (!focus || !page->isAncestorOf(focus) || !focus->isVisible())) {
        if (QWidget* field = firstField(page))
            field->setFocus(Qt::TabFocusReason);
        else
            pages->tabBar()->setFocus(Qt::TabFocusReason);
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
