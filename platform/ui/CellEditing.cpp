#include "platform/ui/CellEditing.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

// A cell's editor holds the grid's keys (the state Qt keeps of it is the
// view's own).
bool editing(const QAbstractItemView* view) {
    const QWidget* focus = view->window()->focusWidget();
    return focus && view->viewport()->isAncestorOf(focus);
}

void selectAllIn(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        text->selectAll();
}

// A click on a grid's selected cell opens its editor once the double-click
// interval has passed, as Qt's SelectedClicked does, but only if nothing
// came first: a key pressed meanwhile is the grid's at once (Qt's own
// delayed edit would refuse it, then open an empty editor over it), and a
// double click, another click, another current cell or the keys leaving the
// grid cancel it.
class ClickOnSelectedCell : public QObject {
public:
    explicit ClickOnSelectedCell(QAbstractItemView* view) : QObject(view), view_(view) {
        setObjectName(QStringLiteral("ui_clickOnSelectedCell"));
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &ClickOnSelectedCell::open);
    }

    void setWanted(bool wanted) {
        wanted_ = wanted;
        if (!wanted)
            cancel();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // isNull(), not a cast: the view's own destruction still sends its
        // children's hide and focus events here.
        if (!wanted_ || view_.isNull())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const bool onCells = object == view_->viewport();
            cancel();
            const auto* m = static_cast<QMouseEvent*>(event);
            if (!onCells || m->button() != Qt::LeftButton || m->modifiers() != Qt::NoModifier)
                break;
            // This filter sees the press before the grid does: the cell is
            // the selected one if it was current and selected already.
            const QModelIndex cell = view_->indexAt(m->position().toPoint());
            if (cell.isValid() && cell == view_->currentIndex() && view_->selectionModel() &&
                view_->selectionModel()->isSelected(cell) && !view_->indexWidget(cell) && !editing(view_))
                pressed_ = cell;
            break;
        }
        case QEvent::MouseButtonRelease: {
            const bool onCells = object == view_->viewport();
            const auto* m = static_cast<QMouseEvent*>(event);
            if (onCells && m->button() == Qt::LeftButton && pressed_.isValid() &&
                view_->indexAt(m->position().toPoint()) == pressed_) {
                pending_ = pressed_;
                timer_.start(QApplication::doubleClickInterval());
            }
            pressed_ = QPersistentModelIndex();
            break;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::FocusOut:
        case QEvent::Hide:
            cancel();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void cancel() {
        timer_.stop();
        pressed_ = pending_ = QPersistentModelIndex();
    }
    void open() {
        const QPersistentModelIndex cell = std::exchange(pending_, QPersistentModelIndex());
        // Only where the click left it: the grid still on that cell with the
        // keys, no editor open (a key typed since opened its own).
        if (!view_ || !cell.isValid() || view_->currentIndex() != cell || !view_->hasFocus() ||
            view_->indexWidget(cell))
            return;
        view_->edit(cell);
    }

    QPointer<QAbstractItemView> view_;
    QTimer timer_;
    bool wanted_ = false;
    QPersistentModelIndex pressed_, pending_;
};

ClickOnSelectedCell* clickOnSelectedCell(QAbstractItemView* view, bool create) {
    auto* click = view->findChild<ClickOnSelectedCell*>(QStringLiteral("ui_clickOnSelectedCell"),
                                                        Qt::FindDirectChildrenOnly);
    if (!click && create)
        click = new ClickOnSelectedCell(view);
    return click;
}

} // namespace

void setCellEditTriggers(QAbstractItemView* view, QAbstractItemView::EditTriggers triggers) {
    const bool onClick = triggers.testFlag(QAbstractItemView::SelectedClicked);
    view->setEditTriggers(triggers & ~QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked));
    if (ClickOnSelectedCell* click = clickOnSelectedCell(view, onClick))
        click->setWanted(onClick);
}

namespace {

// The refusal puts the grid back on the cell as the move's own events end:
// at once (a key refused on the grid, Ok), or once the current cell is set
// back a turn of the event loop later (backOnCell() says so then). The
// editor opens at the first of those moments, within a few turns or not at
// all. An editor open by then (the grid opens one as its current cell comes
// back, a key typed ahead opened one) is left as it is.
class EditAgain : public QObject {
public:
    EditAgain(QAbstractItemView* view, const QModelIndex& cell) : QObject(view), view_(view), cell_(cell) {
        setObjectName(QStringLiteral("ui_editAgain"));
        QTimer::singleShot(0, this, &EditAgain::turn);
    }
    // True once there is nothing more to wait for.
    bool open() {
        if (!view_ || !cell_.isValid() || view_->editTriggers() == QAbstractItemView::NoEditTriggers ||
            !(cell_.flags() & Qt::ItemIsEditable) || view_->indexWidget(cell_))
            return true;
        if (!view_->isVisible() || !view_->isEnabled() || view_->currentIndex() != cell_)
            return false;
        // Only where the refusal left the operator: the keys on the grid
        // (in its window, active or coming back).
        if (view_->window()->focusWidget() != view_)
            return false;
        view_->edit(cell_);
        if (QWidget* editor = view_->indexWidget(cell_))
            selectAllIn(editor);
        return true;
    }

private:
    void turn() {
        if (open() || ++turns_ >= MaxTurns) {
            deleteLater();
            return;
        }
        QTimer::singleShot(0, this, &EditAgain::turn);
    }

    static constexpr int MaxTurns = 4;
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex cell_;
    int turns_ = 0;
};

EditAgain* waiting(QAbstractItemView* view) {
    return view ? view->findChild<EditAgain*>(QStringLiteral("ui_editAgain"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void editAgainAsTyped(QAbstractItemView* view, const QModelIndex& cell) {
    if (!view || !cell.isValid() || cell.model() != view->model())
        return;
    delete waiting(view);
    new EditAgain(view, cell);
}

void backOnCell(QAbstractItemView* view) {
    if (EditAgain* again = waiting(view); again && again->open())
        again->deleteLater();
}

} // namespace ui
