/*
 * A table view over a GridModel that draws its cells either raised (the RaisedDelegate, with check
 * boxes for logical fields) or with the platform's drawing (the PlainDelegate), switched by
 * setGrid3D. Both delegates report how wide each right-aligned figure needs to be, and
 * mostraInteiro widens that column after painting, so figures are never cut off. The view's
 * current cell and the model's current row follow each other both ways, with m_following stopping
 * the echo. Moving or scrolling above the first loaded row fetches earlier rows and shifts the
 * view by the number added. Keys and clicks become the grid's signals, which fire only when
 * something is connected.
 */
#include "platform/ui/DB3DGrid.h"

#include "platform/ui/CellEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace ui {

// Fills the cell with the painter's current brush, then centres a box whose side is the font
// height minus 3, at least 4, in the cell moved down one pixel. Example: a font height of 16 gives
// s = 13, and for a cell (0,0) to (99,19), r spans rows 1 to 20, so top = (1 + 20 - 13) / 2 = 4
// and left = (0 + 99 - 13) / 2 = 43.
void DesenhaCheck(QPainter* p, const QRect& cell, bool value) {
    p->save();
    p->fillRect(cell, p->brush());
    const QPalette pal = QApplication::palette();
    const int s = qMax(4, p->fontMetrics().height() - 3);
    QRect r = cell.translated(0, 1);
    const int top = (r.top() + r.bottom() - s) / 2;
    const int left = (r.left() + r.right() - s) / 2;
    QRect box(left, top, s, s);
    p->setBrush(Qt::NoBrush);
    // Sunken frame, then a black frame inside it, then the window colour.
    p->setPen(pal.color(QPalette::Dark));
    p->drawLine(box.bottomLeft(), box.topLeft());
    p->drawLine(box.topLeft(), box.topRight());
    p->setPen(pal.color(QPalette::Light));
    p->drawLine(box.topRight(), box.bottomRight());
    p->drawLine(box.bottomRight(), box.bottomLeft());
    // Shrunk by one pixel a side so the black outline lies inside the sunken frame; drawRect with
    // a one-pixel pen reaches one pixel past the right and bottom edges, hence the -1.
    box.adjust(1, 1, -1, -1);
    p->setPen(Qt::black);
    p->drawRect(box.adjusted(0, 0, -1, -1));
    box.adjust(1, 1, -1, -1);
    p->fillRect(box, pal.color(QPalette::Base));
    if (value) {
        // A cross of three-pixel strokes.
        p->setPen(QPen(Qt::black, 1));
        // rt and b lie one past the box's right and bottom edges; each diagonal is drawn three
        // times, one pixel apart, which makes the strokes three pixels thick.
        const int l = box.left(), t = box.top(), rt = box.right() + 1, b = box.bottom() + 1;
        p->drawLine(l + 1, t + 2, rt - 2, b - 1);
        p->drawLine(l + 1, t + 1, rt - 1, b - 1);
        p->drawLine(l + 2, t + 1, rt - 1, b - 2);
        p->drawLine(l + 1, b - 3, rt - 2, t);
        p->drawLine(l + 1, b - 2, rt - 1, t);
        p->drawLine(l + 2, b - 2, rt - 1, t + 1);
    }
    p->restore();
}

// The text is clipped to the cell, and dy plus the ascent gives the baseline. Example: for a right
// edge at 109 and text 40 pixels wide, a right-aligned text starts at x = 109 - 3 - 40 = 66; dx
// applies only to left alignment.
void EscreveTexto(QPainter* p, const QRect& rect, int dx, Qt::Alignment alignment, const QString& text,
                  int dy) {
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, p->brush());
    const QFontMetrics fm = p->fontMetrics();
    int x;
    if (alignment & Qt::AlignRight)
        x = rect.right() - 3 - fm.horizontalAdvance(text);
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - fm.horizontalAdvance(text)) / 2;
    else
        x = rect.left() + dx;
    p->drawText(x, rect.top() + dy + fm.ascent(), text);
    p->restore();
}

namespace {

// Draws `width` nested rings, each one pixel further in, lit on the top and left and shaded on the
// bottom and right.
void raisedEdges(QPainter* p, const QRect& r, int width) {
    const QPalette pal = QApplication::palette();
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        p->setPen(pal.color(QPalette::Light));
        p->drawLine(e.left(), e.bottom() - 1, e.left(), e.top());
        p->drawLine(e.left(), e.top(), e.right(), e.top());
        p->setPen(pal.color(QPalette::Dark));
        p->drawLine(e.left(), e.bottom(), e.right(), e.bottom());
        p->drawLine(e.right(), e.bottom(), e.right(), e.top() - 1 + i);
    }
}

// The grid's own drawing: selection colours, the window's styler, then the
// content (text or check box) and the raised edges.
class RaisedDelegate : public QStyledItemDelegate {
public:
    explicit RaisedDelegate(TDB3DGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        // Cells take the button colours, or the highlight colours when selected, before the styler
        // runs, so the styler's changes to the option override these defaults.
        o.backgroundBrush =
            selected ? o.palette.brush(QPalette::Highlight) : o.palette.brush(QPalette::Button);
        o.palette.setColor(QPalette::Text,
                           o.palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        if (m_grid->cellStyler())
            m_grid->cellStyler()(index, o);
        p->save();
        p->setFont(o.font);
        p->setBrush(o.backgroundBrush);
        p->setPen(o.palette.color(QPalette::Text));
        // A logical field becomes a check box only while boolAsCheck is on; otherwise its display
        // text is written like any other field.
        const bool check = m_grid->boolAsCheck() &&
                           index.data(GridModel::FieldTypeRole).toInt() == int(db::FieldType::Logical);
        if (check) {
            DesenhaCheck(p, o.rect, index.data(GridModel::BooleanRole).toBool());
        } else {
            const Qt::Alignment a(index.data(Qt::TextAlignmentRole).toInt());
            const QString texto = index.data(Qt::DisplayRole).toString();
            EscreveTexto(p, o.rect, 2, a, texto, 2);
            // The width requested is the text plus the 2-pixel left inset, the 3-pixel right gap
            // used by EscreveTexto and one more pixel; text 57 pixels wide asks for 63.
            if (a & Qt::AlignRight)
                m_grid->mostraInteiro(index.column(),
                                      QFontMetrics(o.font).horizontalAdvance(texto) + 2 + 3 + 1);
        }
        // The edges are drawn last, over the background and content just painted.
        raisedEdges(p, o.rect, 1);
        p->restore();
    }

private:
    TDB3DGrid* m_grid;
};

// The platform's drawing (Grid3D off), with the figures kept whole as above.
class PlainDelegate : public QStyledItemDelegate {
public:
    explicit PlainDelegate(TDB3DGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // After the standard painting, only right-aligned cells ask for width: the text plus the
    // style's focus-frame margin plus one on each side, plus 2. A margin of 2 and text 50 pixels
    // wide ask for 50 + 6 + 2 = 58.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        const Qt::Alignment a(index.data(Qt::TextAlignmentRole).toInt());
        if (!(a & Qt::AlignRight))
            return;
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        const int margem = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        m_grid->mostraInteiro(index.column(), o.fontMetrics.horizontalAdvance(o.text) + 2 * margem + 2);
    }

private:
    TDB3DGrid* m_grid;
};

// Titles and the indicator as raised buttons two pixels deep.
class RaisedHeader : public QHeaderView {
public:
    RaisedHeader(Qt::Orientation o, TDB3DGrid* grid) : QHeaderView(o, grid), m_grid(grid) {}

protected:
    // The raised edges are added over the standard section only while the grid is in 3D mode;
    // otherwise the header looks like the platform's.
    void paintSection(QPainter* p, const QRect& rect, int section) const override {
        QHeaderView::paintSection(p, rect, section);
        if (m_grid->grid3D()) {
            p->save();
            raisedEdges(p, rect, 2);
            p->restore();
        }
    }

private:
    TDB3DGrid* m_grid;
};

} // namespace

TDB3DGrid::TDB3DGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new RaisedHeader(Qt::Horizontal, this));
    setVerticalHeader(new RaisedHeader(Qt::Vertical, this));
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    // Rows get a fixed height of the font height plus 6, and the operator cannot resize them.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(14);
    // Scrolling by item makes the scroll bar's value a row count, which the fetch-before handler
    // below relies on when it adds the number of new rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    ui::setCellEditTriggers(this, QAbstractItemView::NoEditTriggers);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    setPalette(pal);
    m_plain = new PlainDelegate(this);
    m_raised = new RaisedDelegate(this);
    setItemDelegate(m_raised);

    // A click on a column title reports that column's index.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { emit TitleClick(c); });
    // A double-click anywhere on the grid, titles included, asks to alter.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { fire(&TDB3DGrid::Alterar); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { fire(&TDB3DGrid::Alterar); });
    // The indicator column is a cell column of its own: pressing it moves to
    // its row, and the click is a cell click on the selected column.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        // Rows outside the model are ignored; the current column is kept, or column 0 when there
        // is none.
        if (model() && row >= 0 && row < model()->rowCount())
            selectionModel()->setCurrentIndex(model()->index(row, qMax(0, currentIndex().column())),
                                              QItemSelectionModel::ClearAndSelect);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this] { emit CellClick(currentIndex().column()); });
    // At the very top, earlier rows are fetched when the model can, and the bar moves down by the
    // rows added so the rows on screen stay in place.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (m_model && v == verticalScrollBar()->minimum() && m_model->canFetchBefore()) {
            const int added = m_model->fetchBefore();
            if (added > 0)
                verticalScrollBar()->setValue(v + added);
        }
    });
}

TDB3DGrid::~TDB3DGrid() = default;

// The new model is attached before the old owned one is deleted, so the view never holds a deleted
// model.
void TDB3DGrid::setTable(db::Table* table) {
    auto* model = new GridModel(table, this);
    attach(model);
    delete m_ownModel;
    m_ownModel = model;
}

// A model passed in is not owned; any model the grid built for itself is deleted.
void TDB3DGrid::setGridModel(GridModel* model) {
    attach(model);
    delete m_ownModel;
    m_ownModel = nullptr;
}

// Only this grid's connections to the old model are removed.
void TDB3DGrid::attach(GridModel* model) {
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model)
        return;
    connect(model, &GridModel::currentRowChanged, this, &TDB3DGrid::followModel);
    // Rows removed from the top shift the rest up; moving the bar back by the same count keeps the
    // view on the same rows.
    connect(model, &GridModel::rowsDroppedAtTop, this,
            [this](int n) { verticalScrollBar()->setValue(verticalScrollBar()->value() - n); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followModel(m_model->currentRow()); });
    // Connected after setModel because setModel gives the view a new selection model. A row the
    // operator picks is sent to the model; if the model refuses it, the view goes back to the
    // model's row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_following || !m_model || !now.isValid())
                    return;
                if (!m_model->setCurrentRow(now.row()))
                    followModel(m_model->currentRow());
            });
    // Shows the model's current row as soon as it is attached.
    followModel(model->currentRow());
}

// Rows outside the model leave the view unchanged; m_following stops the selection handler from
// sending the row back to the model while the view moves.
void TDB3DGrid::followModel(int row) {
    if (!m_model || m_following)
        return;
    m_following = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const int column = qMax(0, currentIndex().column());
        const QModelIndex i = m_model->index(row, column);
        if (currentIndex() != i)
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        scrollTo(i);
    }
    m_following = false;
}

// Widths only grow: a request no wider than the column or than a request already pending for it is
// dropped. Example: a 60-pixel column asked for 63 and then 70 during one paint ends with a single
// change to 70.
void TDB3DGrid::mostraInteiro(int column, int width) {
    if (column < 0 || width <= columnWidth(column) || width <= m_pendingWidths.value(column))
        return;
    // Not while the cells are being drawn: once the drawing is over.
    const bool queued = !m_pendingWidths.isEmpty();
    m_pendingWidths.insert(column, width);
    if (queued)
        return;
    // Only the first request starts the timer; the hash is taken empty before the widths are set,
    // so requests made while they are applied start a new batch. Columns that no longer exist, or
    // became wide enough, are skipped.
    QTimer::singleShot(0, this, [this] {
        const QHash<int, int> widths = std::exchange(m_pendingWidths, {});
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            if (it.key() < horizontalHeader()->count() && it.value() > columnWidth(it.key()))
                setColumnWidth(it.key(), it.value());
    });
}

// Switching the style also turns check boxes on or off with it, and repaints the cells and the
// column titles.
void TDB3DGrid::setGrid3D(bool on) {
    if (on == m_grid3D)
        return;
    m_grid3D = on;
    setItemDelegate(on ? m_raised : m_plain);
    m_boolAsCheck = on;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

// Check boxes exist only in 3D mode; outside it the flag is forced off, whatever is asked.
void TDB3DGrid::setBoolAsCheck(bool on) {
    if (!m_grid3D) {
        if (m_boolAsCheck) {
            m_boolAsCheck = false;
            viewport()->update();
        }
        return;
    }
    if (on != m_boolAsCheck) {
        m_boolAsCheck = on;
        viewport()->update();
    }
}

// An editable grid opens its editor on the edit key or on any typed key.
void TDB3DGrid::setReadOnly(bool on) {
    m_readOnly = on;
    ui::setCellEditTriggers(this, on ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

// A column shows check boxes only in 3D mode with the grid lines shown, check boxes on and a model
// that calls the column boolean.
bool TDB3DGrid::isCheckColumn(int column) const {
    return m_grid3D && showGrid() && m_boolAsCheck && m_model && m_model->isBooleanColumn(column);
}

bool TDB3DGrid::CelulaCheck() const {
    return isCheckColumn(currentIndex().column());
}

// True when at least one receiver is connected to the signal.
bool TDB3DGrid::bound(void (TDB3DGrid::*signal)()) const {
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

// Enter belongs to the grid when Alterar has a receiver, or when it would toggle the current check
// box.
bool TDB3DGrid::usesEnter() const {
    return bound(&TDB3DGrid::Alterar) || (!m_alwaysShowEditor && CelulaCheck());
}

// Returns whether the signal was emitted, so a caller can pass the key on when nothing listens.
bool TDB3DGrid::fire(void (TDB3DGrid::*signal)()) {
    if (!bound(signal))
        return false;
    emit(this->*signal)();
    return true;
}

// Nothing happens without a current cell or an open table; only the toggled cell is repainted.
void TDB3DGrid::toggleCurrent() {
    const QModelIndex i = currentIndex();
    if (!m_model || !i.isValid() || !m_model->table() || !m_model->table()->isOpen())
        return;
    if (m_model->toggleBoolean(i.row(), i.column()))
        viewport()->update(visualRect(i));
}

// The keypad flag is set apart, so Enter on either keyboard acts alike, while plus and minus act
// only when they come from the keypad.
void TDB3DGrid::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            fire(&TDB3DGrid::Alterar);
            // The key still reaches the check box, as the character of the key would.
            if (!m_alwaysShowEditor && CelulaCheck())
                toggleCurrent();
            e->accept();
            return;
        case Qt::Key_Escape:
            fire(&TDB3DGrid::Sair);
            e->accept();
            return;
        // Space is consumed without any action, so it does not reach the base view.
        case Qt::Key_Space:
            e->accept();
            return;
        case Qt::Key_Insert:
            fire(&TDB3DGrid::Incluir);
            e->accept();
            return;
        case Qt::Key_Delete:
            fire(&TDB3DGrid::Excluir);
            e->accept();
            return;
        case Qt::Key_Plus:
            if (keypad) {
                fire(&TDB3DGrid::Incluir);
                e->accept();
                return;
            }
            break;
        case Qt::Key_Minus:
            if (keypad) {
                fire(&TDB3DGrid::Excluir);
                e->accept();
                return;
            }
            break;
        default:
            break;
        }
    } else if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) &&
               m_model) {
        // The first or last row of the whole table, read there.
        const QModelIndex to = moveCursor(e->key() == Qt::Key_Home ? MoveHome : MoveEnd, Qt::ControlModifier);
        // moveCursor loads the first or last row of the table before returning its index.
        if (to.isValid())
            selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
        e->accept();
        return;
    } else if (mods == Qt::AltModifier && e->key() == Qt::Key_F2) {
        if (fire(&TDB3DGrid::Localizar)) {
            e->accept();
            return;
        }
    } else if (mods == Qt::ControlModifier && e->key() == Qt::Key_F) {
        if (fire(&TDB3DGrid::Filtrar)) {
            e->accept();
            return;
        }
    }
    // Other keys, and Alt+F2 or Ctrl+F with no receiver, get the base view's handling.
    QTableView::keyPressEvent(e);
}

// The current cell is read before the base press moves it, so only a press on the cell that was
// already current toggles its check box.
void TDB3DGrid::pressAt(QMouseEvent* e) {
    const QModelIndex before = currentIndex();
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(e->position().toPoint());
    // A first click selects a check box; a click on the current one toggles it.
    if (at.isValid() && at == before && currentIndex() == at && CelulaCheck())
        toggleCurrent();
}

void TDB3DGrid::mousePressEvent(QMouseEvent* e) {
    pressAt(e);
}

// Alterar fires before the press handling, so a double-click on the current check cell also
// toggles it.
void TDB3DGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        fire(&TDB3DGrid::Alterar);
    pressAt(e);
}

// The editing state is read before the base handler can change it; releases made while editing, or
// outside the cells, report no cell click.
void TDB3DGrid::mouseReleaseEvent(QMouseEvent* e) {
    const bool editing = state() == QAbstractItemView::EditingState;
    QTableView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || editing)
        return;
    if (indexAt(e->position().toPoint()).isValid())
        emit CellClick(currentIndex().column());
}

// On focus and on window activation the model is asked to sync; the call names a deferred sync.
void TDB3DGrid::focusInEvent(QFocusEvent* e) {
    if (m_model)
        m_model->syncLater();
    QTableView::focusInEvent(e);
}

void TDB3DGrid::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_model)
        m_model->syncLater();
    QTableView::changeEvent(e);
}

bool TDB3DGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A check-box cell never opens the in-place editor, nor does any cell of
    // a read-only grid, whoever asks.
    if (index.isValid() && (m_readOnly || isCheckColumn(index.column())))
        return false;
    return QTableView::edit(index, trigger, event);
}

// A page is the number of rows that fit in the viewport, at least 1: a 200-pixel viewport with
// 22-pixel rows gives 9. Moving up past row 0 fetches earlier rows and shifts the target by the
// rows added: row 3, a page up and 50 rows added lead to row 3 + 50 - 9 = 44.
QModelIndex TDB3DGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!m_model)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex cur = currentIndex();
    const int column = qMax(0, cur.column());
    const int row = cur.row();
    const int page = qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
    switch (action) {
    case MoveUp:
    case MovePageUp:
        if (row - (action == MoveUp ? 1 : page) < 0 && m_model->canFetchBefore()) {
            const int added = m_model->fetchBefore();
            verticalScrollBar()->setValue(verticalScrollBar()->value() + added);
            return m_model->index(qMax(0, row + added - (action == MoveUp ? 1 : page)), column);
        }
        break;
    case MoveDown:
    case MovePageDown:
        // Rows are fetched before the base view computes the move, so moving down past the last
        // loaded row can reach the new rows.
        if (row + (action == MoveDown ? 1 : page) >= m_model->rowCount() && m_model->canFetchMore({}))
            m_model->fetchMore({});
        break;
    case MoveHome:
        if (modifiers & Qt::ControlModifier) {
            m_model->first();
            return m_model->index(0, column);
        }
        break;
    case MoveEnd:
        if (modifiers & Qt::ControlModifier) {
            m_model->last();
            return m_model->index(m_model->rowCount() - 1, column);
        }
        break;
    default:
        break;
    }
    return QTableView::moveCursor(action, modifiers);
}

} // namespace ui
