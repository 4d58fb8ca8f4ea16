#pragma once

#include "platform/ui/GridModel.h"

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QPainter;

// The program's record grid: a data grid over a table cursor (through
// ui::GridModel) that draws raised three-dimensional cells, shows logical
// fields as check boxes that a click or Enter toggles, and turns the record
// keys of the keyboard and the mouse into six requests a window binds to its
// own actions:
//
//   auto* grid = new ui::TDB3DGrid(this);
//   grid->setObjectName("Grade");
//   grid->setTable(&tabela);                         // or setGridModel(&model)
//   connect(grid, &ui::TDB3DGrid::Alterar, this, &Janela::alterar);
//
// Enter, double-click -> Alterar; Esc -> Sair; Insert, keypad + -> Incluir;
// Delete, keypad - -> Excluir; Alt+F2 -> Localizar; Ctrl+F -> Filtrar. Those
// keys never reach the base grid (Space does nothing), so the grid itself
// never inserts or deletes a record; a request nobody is connected to makes
// Enter and the others do nothing, while Alt+F2 and Ctrl+F then behave as in
// a plain table view.
namespace ui {

// Draws a check box centred in a cell (the cell painted with the painter's
// brush first); the box is as tall as a "W" of the painter's font minus 3.
void DesenhaCheck(QPainter* painter, const QRect& rect, bool value);
// Writes a cell's text: left at dx from the left edge, right 3 pixels inside
// the right edge, or centred; dy from the top; clipped to the cell.
void EscreveTexto(QPainter* painter, const QRect& rect, int dx, Qt::Alignment alignment, const QString& text,
                  int dy);

class TDB3DGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDB3DGrid(QWidget* parent = nullptr);
    ~TDB3DGrid() override;

    // A model of the grid's own over `table` (replacing any model set before).
    void setTable(db::Table* table);
    // A model owned by the caller.
    void setGridModel(GridModel* model);
    GridModel* gridModel() const { return m_model; }

    // Three-dimensional drawing by the grid itself (default true). Setting it
    // also sets BoolAsCheck to the same value.
    bool grid3D() const { return m_grid3D; }
    void setGrid3D(bool on);
    // Logical fields drawn and toggled as check boxes (default true); stays
    // false while Grid3D is false.
    bool boolAsCheck() const { return m_boolAsCheck; }
    void setBoolAsCheck(bool on);
    // The in-place editor shown always (off by default); while on, Enter does
    // not toggle a check box.
    bool alwaysShowEditor() const { return m_alwaysShowEditor; }
    void setAlwaysShowEditor(bool on) { m_alwaysShowEditor = on; }
    // No in-place editing of text cells (check boxes toggle regardless). A
    // record grid lists its table and is read-only from creation: typing into
    // a cell changes neither the row shown nor the record a later save
    // writes. A grid whose window edits in place turns it off.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // A figure of `column` needs `width` pixels: the column widens to it (once
    // the cells are drawn), so that no digit is cut off. Never narrows. The
    // grid calls it for every right-aligned (numeric) cell it draws.
    void mostraInteiro(int column, int width);

    // True when the current cell is a check box: Grid3D on, grid lines on,
    // the current column has a logical field, and BoolAsCheck on.
    bool CelulaCheck() const;
    // True when Enter does something here: Alterar is connected, or the
    // current cell is a check box Enter toggles.
    bool usesEnter() const;

    // Called before a data cell is drawn, after the selection colours are
    // set: a window may change the colours and font of the option.
    using CellStyler = std::function<void(const QModelIndex& index, QStyleOptionViewItem& option)>;
    void setCellStyler(CellStyler styler) { m_styler = std::move(styler); }
    const CellStyler& cellStyler() const { return m_styler; }

signals:
    void Incluir();
    void Alterar();
    void Excluir();
    void Filtrar();
    void Localizar();
    void Sair();
    // A title cell was clicked (the column under the mouse); a data cell was
    // clicked (the selected column).
    void TitleClick(int column);
    void CellClick(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Coming back to the grid (focus, the window activated) looks at the
    // cursor again: another cursor may have posted meanwhile.
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool bound(void (TDB3DGrid::*signal)()) const;
    bool fire(void (TDB3DGrid::*signal)());
    bool isCheckColumn(int column) const;
    void toggleCurrent();
    void followModel(int row);
    void attach(GridModel* model);
    void pressAt(QMouseEvent* event);

    GridModel* m_model = nullptr;
    GridModel* m_ownModel = nullptr;
    bool m_grid3D = true;
    bool m_boolAsCheck = true;
    bool m_alwaysShowEditor = false;
    bool m_readOnly = true;
    bool m_following = false;
    CellStyler m_styler;
    QStyledItemDelegate* m_plain = nullptr;
    QStyledItemDelegate* m_raised = nullptr;
    QHash<int, int> m_pendingWidths; // column -> width, until the drawing is over
};

} // namespace ui
