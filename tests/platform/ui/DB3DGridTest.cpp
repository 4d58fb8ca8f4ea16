/*
 * Drives a TDB3DGrid bound to the support's six-record table through keys, clicks and
 * double-clicks, and records which request signals it raises and where the table's cursor ends up.
 * The Host window around the grid counts the keys the grid lets through, so each case can tell a
 * key the grid consumed from one it passed on. The fixture builds, shows and focuses the window
 * before every test, and bind() connects the chosen signals to a list of fired names.
 */
#include "GridTestSupport.h"

#include "platform/ui/DB3DGrid.h"

#include <QApplication>
#include <functional>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using gridtest::GridTest;

namespace {

// The window around the grid: counts the keys the grid lets through.
class Host : public QWidget {
public:
    QList<int> keysSeen;

protected:
    // Accepting the key here stops it at the host, so keysSeen holds only the keys that left the
    // grid.
    void keyPressEvent(QKeyEvent* e) override {
        keysSeen.append(e->key());
        e->accept();
    }
};

class GridKeys : public GridTest {
protected:
    // The window must be shown, activated and exposed before any QTest event; otherwise key and
    // mouse events reach a widget with no focus or geometry.
    void SetUp() override {
        make(6);
        host = new Host;
        auto* layout = new QVBoxLayout(host);
        grid = new ui::TDB3DGrid(host);
        grid->setObjectName(QStringLiteral("Grade"));
        layout->addWidget(grid);
        grid->setTable(&table);
        host->resize(500, 300);
        host->show();
        QApplication::setActiveWindow(host);
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    }
    // Deleting the host also deletes the grid, which is its child, before the base fixture tears
    // the table down.
    void TearDown() override {
        delete host;
        GridTest::TearDown();
    }
    // Connects every request, or only those named, recording their names.
    void bind(const QStringList& only = {}) {
        // Each request name is paired with its signal, so the recorded name says which signal
        // fired.
        const QList<std::pair<QString, void (ui::TDB3DGrid::*)()>> all = {
            {QStringLiteral("Incluir"), &ui::TDB3DGrid::Incluir},
            {QStringLiteral("Alterar"), &ui::TDB3DGrid::Alterar},
            {QStringLiteral("Excluir"), &ui::TDB3DGrid::Excluir},
            {QStringLiteral("Filtrar"), &ui::TDB3DGrid::Filtrar},
            {QStringLiteral("Localizar"), &ui::TDB3DGrid::Localizar},
            {QStringLiteral("Sair"), &ui::TDB3DGrid::Sair}};
        for (const auto& [name, signal] : all)
            if (only.isEmpty() || only.contains(name))
                QObject::connect(grid, signal, grid, [this, name = name] { fired.append(name); });
    }
    // The row is the zero-based model row, so cellCentre(1, c) lies on the record with cod 2.
    QPoint cellCentre(int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }

    Host* host = nullptr;
    ui::TDB3DGrid* grid = nullptr;
    QStringList fired;
};

struct KeyCase {
    const char* name;
    // When true, bind() connects every request before the key is sent; when false, no request is
    // connected.
    bool bound;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* fired; // requests raised, "" for none
    int rowAfter;      // the cursor's row (cod) after the key, starting on cod 2
    bool passedOn;     // the key reached the window around the grid
};

TEST_F(GridKeys, KeyMatrix) {
    // A registry window's grid: no in-place editor, so the keys the grid
    // leaves to the base view reach the window.
    grid->setReadOnly(true);
    // Bound Shift+Enter and Ctrl+Alt+F2 pass on, so a request key must come with exactly its own
    // modifiers. Unbound Enter, Esc, Insert and Delete are still kept by the grid, while unbound
    // Alt+F2 and Ctrl+F reach the window.
    const KeyCase cases[] = {
        {"Enter", true, Qt::Key_Return, Qt::NoModifier, "Alterar", 2, false},
        {"keypad Enter", true, Qt::Key_Enter, Qt::KeypadModifier, "Alterar", 2, false},
        {"Esc", true, Qt::Key_Escape, Qt::NoModifier, "Sair", 2, false},
        {"Insert", true, Qt::Key_Insert, Qt::NoModifier, "Incluir", 2, false},
        {"keypad +", true, Qt::Key_Plus, Qt::KeypadModifier, "Incluir", 2, false},
        {"Delete", true, Qt::Key_Delete, Qt::NoModifier, "Excluir", 2, false},
        {"keypad -", true, Qt::Key_Minus, Qt::KeypadModifier, "Excluir", 2, false},
        {"Space", true, Qt::Key_Space, Qt::NoModifier, "", 2, false},
        {"Alt+F2", true, Qt::Key_F2, Qt::AltModifier, "Localizar", 2, false},
        {"Ctrl+F", true, Qt::Key_F, Qt::ControlModifier, "Filtrar", 2, false},
        {"Shift+Enter", true, Qt::Key_Return, Qt::ShiftModifier, "", 2, true},
        {"Ctrl+Alt+F2", true, Qt::Key_F2, Qt::AltModifier | Qt::ControlModifier, "", 2, true},
        {"Down", true, Qt::Key_Down, Qt::NoModifier, "", 3, false},
        {"Up", true, Qt::Key_Up, Qt::NoModifier, "", 1, false},
        {"Ctrl+End", true, Qt::Key_End, Qt::ControlModifier, "", 6, false},
        {"unbound Enter", false, Qt::Key_Return, Qt::NoModifier, "", 2, false},
        {"unbound Esc", false, Qt::Key_Escape, Qt::NoModifier, "", 2, false},
        {"unbound Insert", false, Qt::Key_Insert, Qt::NoModifier, "", 2, false},
        {"unbound Delete", false, Qt::Key_Delete, Qt::NoModifier, "", 2, false},
        {"unbound Alt+F2", false, Qt::Key_F2, Qt::AltModifier, "", 2, true},
        {"unbound Ctrl+F", false, Qt::Key_F, Qt::ControlModifier, "", 2, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no connections, so bindings from earlier cases don't pile up and
        // double the fired names.
        QObject::disconnect(grid, nullptr, grid, nullptr);
        fired.clear();
        host->keysSeen.clear();
        if (c.bound)
            bind();
        // Every case starts on cod 2; Down then gives 3, Up gives 1, and Ctrl+End gives 6, the
        // last of the six records.
        ASSERT_TRUE(table.findKey({2}));
        // Puts the grid's current row on the cursor before the key, so moves are measured from cod
        // 2 in both the table and the view.
        grid->gridModel()->syncFromCursor();
        QTest::keyClick(grid, c.key, c.modifiers);
        grid->gridModel()->syncFromCursor();
        EXPECT_EQ(fired.join(QLatin1Char(',')), QString::fromLatin1(c.fired));
        EXPECT_EQ(cod(), c.rowAfter);
        // Column 0 shows cod, so the view's current row must show the same record as the table
        // cursor.
        EXPECT_EQ(grid->gridModel()->index(grid->currentIndex().row(), 0).data().toInt(), c.rowAfter);
        EXPECT_EQ(host->keysSeen.contains(c.key), c.passedOn);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(table.state(), db::State::Browse);
        EXPECT_EQ(table.recordCount(), 6);
    }
}

// Only Sair is connected, so Enter, Insert and Delete raise nothing that reaches the list.
TEST_F(GridKeys, OnlyTheBoundRequestsAreRaised) {
    bind({QStringLiteral("Sair")});
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Escape})
        QTest::keyClick(grid, k);
    EXPECT_EQ(fired, QStringList{QStringLiteral("Sair")});
}

TEST_F(GridKeys, DoubleClickAltersOnCellsAndTitles) {
    bind();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_EQ(fired, QStringList{QStringLiteral("Alterar")});
    // Double-clicking row 1 stays on cod 2, which the cursor was already on.
    EXPECT_EQ(cod(), 2);
    fired.clear();
    QHeaderView* titles = grid->horizontalHeader();
    // Five pixels inside section 1, so the click lands on that title and not on a border.
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                       QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    EXPECT_EQ(fired, QStringList{QStringLiteral("Alterar")});
}

TEST_F(GridKeys, TitleAndCellClicksNameTheirColumn) {
    QList<int> titles, cells;
    QObject::connect(grid, &ui::TDB3DGrid::TitleClick, grid, [&](int c) { titles.append(c); });
    QObject::connect(grid, &ui::TDB3DGrid::CellClick, grid, [&](int c) { cells.append(c); });
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_EQ(titles, QList<int>{2});
    EXPECT_EQ(cells, QList<int>{1});
    // The title click names column 2 without moving; the cell click on row 3 names column 1 and
    // moves the cursor to cod 4.
    EXPECT_EQ(cod(), 4);
}

// Column 3 shows the boolean field "ok".
TEST_F(GridKeys, CheckBoxCellSelectsOnFirstClickTogglesOnTheSecond) {
    const int ok = 3;
    EXPECT_FALSE(grid->CelulaCheck());
    // The first click only selects the cell: the table stays in Browse and the value stays false.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, ok)); // cod 3, false
    EXPECT_TRUE(grid->CelulaCheck());
    EXPECT_EQ(cod(), 3);
    EXPECT_EQ(table.state(), db::State::Browse);
    EXPECT_FALSE(table.field(QStringLiteral("ok")).asBoolean());

    // A click on the cell already selected toggles it, which puts the table in Edit.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, ok));
    EXPECT_EQ(table.state(), db::State::Edit);
    EXPECT_TRUE(table.field(QStringLiteral("ok")).asBoolean());

    // Enter toggles it back (and asks to alter when bound).
    bind();
    // Enter on a check cell toggles it back as well as raising Alterar.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(fired, QStringList{QStringLiteral("Alterar")});
    EXPECT_FALSE(table.field(QStringLiteral("ok")).asBoolean());

    // A check box never opens the editor.
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Ends the Edit state the toggles opened.
    table.cancel();
}

TEST_F(GridKeys, Grid3DAndBoolAsCheckSetters) {
    struct Step {
        bool grid3D;
        bool setBool; // BoolAsCheck requested after setting Grid3D
        bool boolAfter;
    };
    // The third step shows the order rule: with Grid3D false, asking for BoolAsCheck leaves it
    // false; the fourth step shows Grid3D true turning it back on.
    const Step steps[] = {{true, true, true},
                          {true, false, false},
                          {false, true, false},
                          {true, true, true},
                          {false, false, false}};
    for (const Step& s : steps) {
        grid->setGrid3D(s.grid3D);
        EXPECT_EQ(grid->boolAsCheck(), s.grid3D); // Grid3D drags BoolAsCheck along
        grid->setBoolAsCheck(s.setBool);
        EXPECT_EQ(grid->boolAsCheck(), s.boolAfter);
    }
    // With Grid3D false, column 3 is no longer a check cell, even as the current cell.
    grid->setGrid3D(false);
    grid->setCurrentIndex(grid->model()->index(0, 3));
    EXPECT_FALSE(grid->CelulaCheck());
}

TEST_F(GridKeys, IndicatorColumnMovesToItsRowAndCountsAsACellClickDoubleClickAlters) {
    bind();
    QList<int> cells;
    QObject::connect(grid, &ui::TDB3DGrid::CellClick, grid, [&](int c) { cells.append(c); });
    // Column 1 is current before the click, so the indicator click reports column 1 as the clicked
    // cell.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QHeaderView* indicator = grid->verticalHeader();
    // Section 3 is row 4 counting from one, the record with cod 4; the point is the middle of that
    // section.
    const QPoint row4(indicator->width() / 2,
                      indicator->sectionViewportPosition(3) + indicator->sectionSize(3) / 2);
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, row4);
    EXPECT_EQ(cod(), 4);
    EXPECT_EQ(cells, QList<int>{1});
    // A single click on the indicator moves the cursor but raises no request.
    EXPECT_TRUE(fired.isEmpty());
    QTest::mouseDClick(indicator->viewport(), Qt::LeftButton, {}, row4);
    EXPECT_EQ(fired, QStringList{QStringLiteral("Alterar")});
}

// A record grid shows the table and takes no typing: a character, F2 or a
// double-click on a text cell opens no editor and leaves the row as stored.
// A grid whose window edits in place says so with setReadOnly(false).
TEST_F(GridKeys, TextCellsTakeNoTypingUnlessTheGridIsMadeEditable) {
    // Only Alterar is bound, so the Enter sent in each case raises a request instead of reaching
    // any editor.
    bind({QStringLiteral("Alterar")});
    const QModelIndex nome = grid->model()->index(1, 1); // cod 2
    const QString antes = nome.data().toString();
    struct Caso {
        const char* name;
        std::function<void()> typing;
    };
    const Caso cases[] = {
        {"a character", [this] { QTest::keyClicks(grid, QStringLiteral("9")); }},
        {"F2", [this] { QTest::keyClick(grid, Qt::Key_F2); }},
        {"double-click", [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1)); }},
        {"code", [&] { static_cast<QAbstractItemView*>(grid)->edit(nome); }},
    };
    EXPECT_TRUE(grid->isReadOnly());
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        grid->setCurrentIndex(nome);
        c.typing();
        EXPECT_EQ(QApplication::focusWidget(), grid) << "no cell editor opened";
        // Enter would commit an editor if one were open; the checks after it show that nothing was
        // written.
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(table.state(), db::State::Browse);
        EXPECT_EQ(grid->model()->index(1, 1).data().toString(), antes);
    }
    // Once editable, the same typed character opens an editor that takes the focus.
    grid->setReadOnly(false);
    grid->setCurrentIndex(nome);
    QTest::keyClicks(grid, QStringLiteral("9"));
    EXPECT_NE(QApplication::focusWidget(), grid) << "a cell editor is open";
}

// The toggle relies on the table accepting the edit, not on the grid's own
// read-only setting.
TEST_F(GridKeys, ReadOnlyGridStillTogglesACheckBox) {
    // Row 0 is cod 1, whose "ok" is false; the first click selects the cell, the second toggles
    // it.
    grid->setReadOnly(true);
    const int ok = 3;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, ok)); // cod 1, false
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, ok));
    EXPECT_EQ(table.state(), db::State::Edit);
    EXPECT_TRUE(table.field(QStringLiteral("ok")).asBoolean());
    table.cancel();
}

// No polling: the grid shows where code put the cursor as soon as the event
// loop runs, and a post through another cursor when the grid is come back to.
TEST_F(GridKeys, GridFollowsCodeMovesAndSeesOtherCursorsPostsOnComingBack) {
    ASSERT_TRUE(table.findKey({5}));
    QCoreApplication::processEvents();
    // Row 4 is cod 5, reached without calling syncFromCursor.
    EXPECT_EQ(grid->currentIndex().row(), 4);

    // A second Table on the same folder changes cod 2 and posts, so the grid's model cannot see
    // the change through its own cursor.
    db::Table other;
    other.setDatabaseName(folder());
    other.setTableName(QStringLiteral("TbGrd"));
    other.open();
    ASSERT_TRUE(other.findKey({2}));
    ASSERT_EQ(other.edit(), db::EditResult::Granted);
    other.field(QStringLiteral("nome")).setString(QStringLiteral("OUTRO"));
    other.post();
    other.close();

    QLineEdit elsewhere(host);
    host->layout()->addWidget(&elsewhere);
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    // While the focus is elsewhere, the grid still shows the old name.
    EXPECT_NE(grid->model()->index(1, 1).data().toString(), QStringLiteral("OUTRO"));
    grid->setFocus();
    QCoreApplication::processEvents();
    // Taking the focus back reloads the row, and the cursor stays on cod 5.
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("OUTRO"));
    EXPECT_EQ(cod(), 5);
}

TEST_F(GridKeys, GridFollowsTheCursorAndScrollsPastItsWindow) {
    ASSERT_TRUE(table.findKey({5}));
    grid->gridModel()->syncFromCursor();
    EXPECT_EQ(grid->currentIndex().row(), 4);
    // Ctrl+Home goes to the first record, cod 1, from row 4.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(cod(), 1);
}

} // namespace
