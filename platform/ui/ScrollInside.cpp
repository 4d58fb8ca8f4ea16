#include "platform/ui/ScrollInside.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

const char* const ScrollName = "ui_insideScroll";

// How far around a focused field stays visible when it is scrolled to.
constexpr int FocusMargin = 8;

// Scrolls `area` so that `field`, inside its content, is seen: all of it
// top to bottom when it fits the view (else the part with its cursor), and
// sideways only when the field's start is out of sight, so that a field
// running past the right edge keeps its label in view.
void bringIntoView(QScrollArea* area, QWidget* field) {
    const int m = FocusMargin;
    const QRect f(field->mapTo(area->widget(), QPoint(0, 0)), field->size());
    const QSize view = area->viewport()->size();
    if (f.height() + 2 * m > view.height()) {
        area->ensureWidgetVisible(field, m, m);
        return;
    }
    QScrollBar* v = area->verticalScrollBar();
    if (f.top() - m < v->value())
        v->setValue(f.top() - m);
    else if (f.bottom() + m >= v->value() + view.height())
        v->setValue(f.bottom() + m - view.height() + 1);
    QScrollBar* h = area->horizontalScrollBar();
    if (f.left() >= h->value() && f.left() < h->value() + view.width())
        return;
    if (f.left() - m < h->value() || f.width() + 2 * m > view.width())
        h->setValue(f.left() - m);
    else
        h->setValue(f.right() + m - view.width() + 1);
}

class InsideScroll : public QScrollArea {
public:
    explicit InsideScroll(QWidget* window) : QScrollArea(window) {
        setObjectName(QString::fromLatin1(ScrollName));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        // Tab, Enter moving on, a click, a window's own setFocus: whatever
        // gave a field the focus, the field is brought into view, by the
        // window's own scrolling pages first (a field moved to by a key
        // handler is not followed by them) and then by this one.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!now || !widget() || !widget()->isAncestorOf(now))
                return;
            for (QWidget* p = now->parentWidget(); p && p != this; p = p->parentWidget())
                if (auto* inner = qobject_cast<QScrollArea*>(p); inner && inner->widget() &&
                                                                 inner->widget()->isAncestorOf(now))
                    bringIntoView(inner, now);
            bringIntoView(this, now);
        });
    }

    // The content's own size, not the scroll area's bounded guess: the
    // window opens as large as it did before, where the area has room.
    QSize sizeHint() const override {
        const QWidget* w = widget();
        if (!w)
            return QScrollArea::sizeHint();
        const int f = 2 * frameWidth();
        return w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()) + QSize(f, f);
    }

protected:
    // Arrows and page keys a field leaves alone go on to the window, as they
    // did before it scrolled; the scroll bars and the wheel still scroll.
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

} // namespace

QScrollArea* insideScroll(const QWidget* window) {
    return window ? window->findChild<QScrollArea*>(QString::fromLatin1(ScrollName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QScrollArea* scrollInside(QWidget* window) {
    if (QScrollArea* done = insideScroll(window))
        return done;

    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* page = new QWidget;
    // The layout first: it takes its widgets along (a laid-out widget moved
    // on its own would leave its layout).
    QLayout* layout = window->layout();
    if (layout) {
        // Its margins as the window had them (a window's default margins
        // are wider than a page's).
        const QMargins margins = layout->contentsMargins();
        page->setLayout(layout);
        layout->setContentsMargins(margins);
    }
    // Then the children placed by hand, keeping their places and whether
    // they were hidden; every child keeps its stacking order.
    for (QWidget* child : children) {
        if (child->isWindow() || child->parentWidget() != window)
            continue;
        const bool hidden = child->isHidden();
        const QRect place = child->geometry();
        child->setParent(page);
        child->setGeometry(place);
        if (!hidden)
            child->show();
    }
    for (QWidget* child : children)
        if (child->parentWidget() == page)
            child->raise();
    if (!layout) {
        // The page keeps the room its hand-placed children had.
        const QRect r = page->childrenRect();
        QSize room(r.right() + 1, r.bottom() + 1);
        if (window->testAttribute(Qt::WA_Resized))
            room = room.expandedTo(window->size());
        page->setMinimumSize(room);
    }
    // A minimum the window set on itself is its content's: the window may
    // now be smaller and scroll.
    page->setMinimumSize(page->minimumSize().expandedTo(window->minimumSize()));
    window->setMinimumSize(0, 0);

    auto* scroll = new InsideScroll(window);
    scroll->setWidget(page);
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(scroll);
    return scroll;
}

void fitInArea(QMdiSubWindow* sub) {
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || !area->isVisible() || sub->isMinimized() || sub->isMaximized())
        return;
    const QSize room = area->viewport()->size();
    if (room.isEmpty())
        return;
    QRect g = sub->geometry();
    if (QScrollArea* scroll = insideScroll(sub->widget())) {
        // Never smaller than the content's least size where the area has
        // room, as a frame around the window itself was: a window sized
        // below its content (by itself or by a saved position) does not
        // scroll for nothing.
        const QWidget* page = scroll->widget();
        QSize least = page->minimumSizeHint().expandedTo(page->minimumSize()) + (sub->size() - sub->widget()->size());
        // Too tall for the area: room for the vertical scroll bar beside the
        // content, so that it does not scroll sideways as well (and the
        // other way round).
        const int bar = sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sub);
        if (least.height() > room.height())
            least.rwidth() += bar;
        if (least.width() > room.width())
            least.rheight() += bar;
        g.setSize(g.size().expandedTo(least));
    }
    g.setSize(g.size().boundedTo(room).expandedTo(sub->minimumSize()));
    g.moveLeft(qBound(0, g.left(), qMax(0, room.width() - g.width())));
    g.moveTop(qBound(0, g.top(), qMax(0, room.height() - g.height())));
    if (g != sub->geometry())
        sub->setGeometry(g);
}

namespace {

void fitEveryChild(QMdiArea* area) {
    for (QMdiSubWindow* sub : area->subWindowList())
        fitInArea(sub);
}

} // namespace

void cascadeInArea(QMdiArea* area) {
    if (!area)
        return;
    area->cascadeSubWindows();
    fitEveryChild(area);
}

void tileInArea(QMdiArea* area) {
    if (!area)
        return;
    area->tileSubWindows();
    fitEveryChild(area);
}

} // namespace ui
