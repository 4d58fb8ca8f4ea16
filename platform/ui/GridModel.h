#pragma once

#include "platform/db/Table.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

// A grid's rows over a table cursor (db::Table), in the cursor's index order.
//
//   ui::GridModel model(&tabela);                  // every field, titled by name
//   model.setColumns({{"cod_his", "Código"}, {"nom_his", "Descrição"}});
//   grid->setModel(&model);
//
// The model holds a window of rows around the cursor's current row and
// reads more a page at a time as the grid scrolls (fetchMore at the bottom,
// fetchBefore at the top), so a table of a million rows opens at once. It
// reads through the cursor itself and puts it back on its row afterwards, so
// what the window shows follows the cursor's order, range, filter,
// calculated and lookup fields and display formats.
//
// The grid's current row and the cursor's current row are kept the same:
// setCurrentRow moves the cursor (posting a pending edit first, as the
// engine's grid does), and the model follows the cursor when code moves it
// (a locate, a search, a post, a value typed into the record being edited):
// the cursor tells it when it shows another row, changes state or a field,
// opens or closes, and the model looks at it once the
// event loop runs again (so a loop over the rows costs one look, not one per
// row), or at once on syncFromCursor(). It re-reads its rows when the order,
// the filter or the data changed. Changes posted through another cursor are
// seen when this cursor moves, or at the next look (the grid looks when it
// gets the focus or its window is activated). Cells show the fields' display
// text; the titles of the fields of the current index are bold.
namespace ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;                // name in the cursor, any case
        QString title;                // empty: the field's name
        Qt::Alignment alignment = {}; // empty: numbers right, the rest left
    };
    // Extra data roles.
    enum Role {
        BooleanRole = Qt::UserRole + 1, // the value of a logical field (bool)
        FieldTypeRole,                  // db::FieldType of the column (int)
        FieldNameRole,                  // the column's field name
    };

    explicit GridModel(db::Table* table = nullptr, QObject* parent = nullptr);
    ~GridModel() override;

    // The cursor shown (not owned); it may be closed or reopened later.
    void setTable(db::Table* table);
    db::Table* table() const { return m_table; }
    // Columns shown; none set means every field of the cursor.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const;
    QString fieldName(int column) const;
    db::FieldType fieldType(int column) const; // Text when unknown
    bool hasField(int column) const;
    bool isBooleanColumn(int column) const {
        return hasField(column) && fieldType(column) == db::FieldType::Logical;
    }

    // Rows read per page (default 64).
    void setPageSize(int rows) { m_pageSize = qMax(4, rows); }
    int pageSize() const { return m_pageSize; }
    // Rows kept at most (default 32 pages): reading more at one end lets go
    // of rows at the other end, never the current row.
    void setMaximumRows(int rows) { m_maximumRows = qMax(2 * m_pageSize, rows); }
    int maximumRows() const { return m_maximumRows; }

    // --- Qt model ---------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes into the cursor's row (moving the cursor there and putting it
    // in edit state first); posting is left to the cursor's owner.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // --- Window -----------------------------------------------------------
    bool canFetchBefore() const;
    // Reads a page before the first row; answers the rows added at the top.
    int fetchBefore();
    // Moves the cursor to its first or last row and shows the rows there.
    void first();
    void last();
    // Re-reads the rows around the cursor's current row.
    void reload();

    // --- Current row --------------------------------------------------------
    // The row of the cursor's current record, -1 when none.
    int currentRow() const { return m_current; }
    // Moves the cursor to a row of the window; false when it could not (an
    // edit that could not be posted, a row gone).
    bool setCurrentRow(int row);
    // Follows the cursor now.
    void syncFromCursor();
    // Follows the cursor once the event loop runs again (several requests
    // before then make one look).
    void syncLater();
    // Inverts a logical field of a row: the cursor goes to the row and into
    // edit state (from browse), the value is inverted. False when refused.
    bool toggleBoolean(int row, int column);

    // Rows read from the cursor since the model was created.
    qint64 rowsFetched() const { return m_fetched; }

signals:
    // The cursor's current record is now at `row` of the window (-1: none).
    void currentRowChanged(int row);
    // `count` rows were let go at the top of the window (a view keeps its
    // place by scrolling up as much).
    void rowsDroppedAtTop(int count);

private:
    struct Row {
        qint64 rowid = 0;
        QStringList display;
        QVector<bool> booleans;
    };
    struct Signature {
        bool open = false;
        QString order, filter;
        bool filtered = false;
        quint64 changes = 0;
        qint64 rowid = 0;
        db::State state = db::State::Inactive;
        bool operator==(const Signature&) const = default;
    };
    Signature signature() const;
    Row readRow();
    void resolveColumns();
    // Reads up to `before` rows before the cursor's row and fills the window
    // to `total`; the cursor is left on its row. Resets the view unless the
    // same rows came back (then only their contents change).
    void rebuild(int before, int total);
    int indexOfRowid(qint64 rowid) const;
    void setCurrent(int row);
    void restore(qint64 rowid);
    // Reads up to a page of rows after the last row held (forward) or before
    // the first, in order; the cursor goes back to its row. False when that
    // row is gone or the read failed: the model has been reloaded then.
    bool readPage(bool forward, QList<Row>& rows);
    // Puts the cursor's row (row `row` here) in edit when it browses, lets
    // `change` set its field and shows the row again. False, the row left as
    // it was shown, when the row cannot be edited or `change` refuses.
    bool changeRow(int row, const std::function<bool()>& change);

    db::Table* m_table = nullptr;
    QList<Column> m_requested;
    QList<Column> m_columns;
    QVector<int> m_fieldIndex; // per column, -1 when the cursor has no such field
    QStringList m_orderFields; // upper case
    QList<Row> m_rows;
    bool m_atStart = true, m_atEnd = true;
    int m_current = -1;
    int m_pageSize = 64;
    int m_maximumRows = 32 * 64;
    void dropTop();
    void dropBottom();
    qint64 m_fetched = 0;
    Signature m_seen;
    // Registered with the cursor; dropping it unregisters.
    db::Table::Listener m_listener;
    bool m_syncPending = false;
    bool m_busy = false;
};

} // namespace ui
