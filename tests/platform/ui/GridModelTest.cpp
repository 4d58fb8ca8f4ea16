/*
 * These tests drive ui::GridModel over the db::Table cursor that the GridTest fixture opens. The
 * model holds a window of rows around the cursor's record, and it grows that window forward with
 * fetchMore and backward with fetchBefore. It re-reads on syncFromCursor, or on its own once the
 * event loop runs after the cursor changes. The tests check that the current row and the cursor
 * follow each other both ways, that reading leaves the cursor in place, that headers show titles,
 * formats and the bolded indexed column, and that closed, emptied or changed tables show through.
 */
#include "GridTestSupport.h"

#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/GridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QSignalSpy>

using gridtest::GridTest;

namespace {

// An index outside the model gives an invalid QVariant, so this returns an empty string rather
// than failing.
QString cell(const ui::GridModel& m, int row, int column) {
    return m.index(row, column).data().toString();
}

TEST_F(GridTest, MillionRowTableOpensAndJumpsWithoutBeingLoaded) {
    make(1000000);
    QElapsedTimer clock;
    clock.start();
    ui::GridModel model(&table);
    EXPECT_LE(model.rowCount(), model.pageSize());
    // Opening reads only the first page, allowing one row beyond it, never the million rows.
    EXPECT_LE(model.rowsFetched(), model.pageSize() + 1);
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("NOME 0000001"));
    EXPECT_EQ(model.currentRow(), 0);

    // last() sets the window at the end of the table, so only fetching backward has more to give.
    model.last();
    EXPECT_EQ(cell(model, model.currentRow(), 0), QStringLiteral("1000000"));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_TRUE(model.canFetchBefore());

    // The cursor jumps (a locate, a key search): the window follows it.
    ASSERT_TRUE(table.findKey({500000}));
    model.syncFromCursor();
    EXPECT_EQ(cell(model, model.currentRow(), 0), QStringLiteral("500000"));
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_TRUE(model.canFetchBefore());

    // Three placements (open, last, a key search) read fewer than four pages in all, so no full
    // scan happened; the clock bounds the whole run at five seconds.
    EXPECT_LT(model.rowsFetched(), 4 * model.pageSize());
    EXPECT_LT(clock.elapsed(), 5000);

    // Scrolling on and on keeps a bounded window; the current record moves
    // along inside it, as in the engine's grid.
    model.setMaximumRows(4 * model.pageSize());
    // With the cap at four pages, ten forward fetches drop rows from the front, and the window
    // stays contiguous: the last cod minus the first equals rowCount() - 1.
    for (int i = 0; i < 10; ++i)
        model.fetchMore({});
    EXPECT_LE(model.rowCount(), 4 * model.pageSize());
    EXPECT_EQ(cell(model, model.rowCount() - 1, 0).toInt() - cell(model, 0, 0).toInt(), model.rowCount() - 1);
    EXPECT_EQ(cell(model, model.currentRow(), 0).toInt(), cod());
    // After scrolling forward, the cursor's record sits at the window's first row, since the
    // current row is kept inside the window.
    EXPECT_EQ(cod(), cell(model, 0, 0).toInt());
    for (int i = 0; i < 10; ++i)
        model.fetchBefore();
    EXPECT_LE(model.rowCount(), 4 * model.pageSize());
    EXPECT_EQ(cell(model, model.currentRow(), 0).toInt(), cod());
}

TEST_F(GridTest, FollowsTheIndexOrderShowsDisplayFormatsAndBoldsTheIndexedTitle) {
    // Rows are cod 1..3 named CARLOS, ANA, BRUNO, so the primary order and the name order differ.
    make(0, {QStringLiteral("CARLOS"), QStringLiteral("ANA"), QStringLiteral("BRUNO")});
    ui::GridModel model(&table);
    // Columns name their fields ("COD" finds cod) with a title; an empty title falls back to the
    // field name, as the val header shows.
    model.setColumns({{QStringLiteral("COD"), QStringLiteral("Código")},
                      {QStringLiteral("nome"), QStringLiteral("Nome")},
                      {QStringLiteral("val"), {}}});
    auto bold = [&](int column) {
        return model.headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("val"));
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("CARLOS"));
    // val for cod 2 is 2 * 1000.5 = 2001, shown with dot thousands and a comma decimal, and money
    // is right-aligned.
    EXPECT_EQ(cell(model, 1, 2), QStringLiteral("2.001,00"));
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    // The bold title marks the field of the cursor's current index, the primary index on cod at
    // first.
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));

    // After switching to IdxNome and resyncing, the rows come in name order and the bold title
    // moves to nome.
    table.setIndexName(QStringLiteral("IdxNome"));
    model.syncFromCursor();
    EXPECT_EQ((QStringList{cell(model, 0, 1), cell(model, 1, 1), cell(model, 2, 1)}),
              (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO"), QStringLiteral("CARLOS")}));
    EXPECT_FALSE(bold(0));
    EXPECT_TRUE(bold(1));
    // The cursor kept its row (CARLOS), now the last one.
    EXPECT_EQ(model.currentRow(), 2);
}

TEST_F(GridTest, CurrentRowFollowsTheCursorBothWays) {
    make(200);
    ui::GridModel model(&table);
    // A page size of 16 takes effect only after reload().
    model.setPageSize(16);
    model.reload();
    QSignalSpy moved(&model, &ui::GridModel::currentRowChanged);

    // Rows are zero-based, so row 5 is cod 6.
    ASSERT_TRUE(model.setCurrentRow(5));
    EXPECT_EQ(cod(), 6);
    // Two next() calls from cod 6 reach cod 8, which is row 7 after the sync; the signal carries
    // that row.
    table.next();
    table.next();
    model.syncFromCursor();
    EXPECT_EQ(model.currentRow(), 7);
    EXPECT_EQ(moved.last().at(0).toInt(), 7);

    // Far away: the window is read around the cursor's row, both sides.
    ASSERT_TRUE(table.findKey({120}));
    model.syncFromCursor();
    EXPECT_EQ(cell(model, model.currentRow(), 0), QStringLiteral("120"));
    // Far from the window, the model reads one page of 16 rows around cod 120.
    EXPECT_EQ(model.rowCount(), 16);
    const int first = cell(model, 0, 0).toInt();
    // fetchBefore returns how many rows it added, and the first cod drops by that many.
    EXPECT_EQ(model.fetchBefore(), 16);
    EXPECT_EQ(cell(model, 0, 0).toInt(), first - 16);
    EXPECT_EQ(cell(model, model.currentRow(), 0), QStringLiteral("120"));
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(cell(model, model.rowCount() - 1, 0), QStringLiteral("200"));
    EXPECT_EQ(cod(), 120); // reading never moves the cursor for good

    // Moving the grid far moves the cursor there.
    ASSERT_TRUE(model.setCurrentRow(model.rowCount() - 1));
    EXPECT_EQ(cod(), 200);
}

// A second cursor on the same table posts an edit to cod 3 (row 2) and then removes cod 2. The
// model sees both on sync: 9 rows, with cod 3 now at row 1.
TEST_F(GridTest, ShowsChangesPostedThroughAnotherCursorAndRowsGone) {
    make(10);
    ui::GridModel model(&table);
    db::Table other;
    other.setDatabaseName(folder());
    other.setTableName(QStringLiteral("TbGrd"));
    other.open();
    ASSERT_TRUE(other.findKey({3}));
    ASSERT_EQ(other.edit(), db::EditResult::Granted);
    other.field(QStringLiteral("nome")).setString(QStringLiteral("MUDOU"));
    other.post();
    model.syncFromCursor();
    EXPECT_EQ(cell(model, 2, 1), QStringLiteral("MUDOU"));

    ASSERT_TRUE(other.findKey({2}));
    ASSERT_EQ(other.remove(), db::EditResult::Granted);
    other.close();
    model.syncFromCursor();
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(cell(model, 1, 0), QStringLiteral("3"));
}

TEST_F(GridTest, TogglingALogicalFieldEditsTheCursorAndMovingAwayPostsIt) {
    make(5);
    ui::GridModel model(&table);
    // Without setColumns the columns follow the field order cod, nome, val, ok, so ok is column 3;
    // cod 3 is odd, so make left it false.
    const int ok = 3;
    EXPECT_TRUE(model.isBooleanColumn(ok));
    EXPECT_FALSE(model.isBooleanColumn(1));
    EXPECT_FALSE(model.index(2, ok).data(ui::GridModel::BooleanRole).toBool()); // cod 3: odd

    // Toggling puts the cursor in Edit on that record with the new value; moving to row 0 posts
    // it, and re-finding cod 3 shows the value was stored.
    ASSERT_TRUE(model.toggleBoolean(2, ok));
    EXPECT_EQ(table.state(), db::State::Edit);
    EXPECT_EQ(cod(), 3);
    EXPECT_TRUE(table.field(QStringLiteral("ok")).asBoolean());
    EXPECT_TRUE(model.index(2, ok).data(ui::GridModel::BooleanRole).toBool());

    ASSERT_TRUE(model.setCurrentRow(0));
    EXPECT_EQ(table.state(), db::State::Browse);
    ASSERT_TRUE(table.findKey({3}));
    EXPECT_TRUE(table.field(QStringLiteral("ok")).asBoolean());
}

// The model runs no timer: the cursor tells it what changed, and it looks
// once the event loop runs again, however many rows a loop went through.
TEST_F(GridTest, FollowsTheCursorWhenTheEventLoopRunsWithoutPolling) {
    make(2000);
    ui::GridModel model(&table);
    model.setPageSize(16);
    model.reload();
    QSignalSpy moved(&model, &ui::GridModel::currentRowChanged);

    // Each step gives an action, the cod expected at the model's current row afterwards, and how
    // many rows the model may read for it.
    struct Step {
        const char* name;
        std::function<void()> act;
        int rowCod;        // the cod of the model's current row afterwards, 0: none
        qint64 maxFetched; // rows the model may read for it
    };
    // "next" may read nothing, since cod 2 is already in the window. A pass over all 2000 rows and
    // back to cod 7 may read at most 20, so the model looks once, after the loop. Close leaves no
    // rows, and open returns to cod 1.
    const Step steps[] = {
        {"next", [&] { table.next(); }, 2, 0},
        {"key search far away", [&] { ASSERT_TRUE(table.findKey({1500})); }, 1500, 20},
        {"a loop over every row, then back",
         [&] {
             for (table.first(); !table.eof(); table.next()) {
             }
             ASSERT_TRUE(table.findKey({7}));
         },
         7, 20},
        {"an edit posted",
         [&] {
             ASSERT_EQ(table.edit(), db::EditResult::Granted);
             table.field(QStringLiteral("nome")).setString(QStringLiteral("EDITADO"));
             table.post();
         },
         7, 128},
        {"close", [&] { table.close(); }, 0, 0},
        {"open", [&] { table.open(); }, 1, 128},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const qint64 before = model.rowsFetched();
        step.act();
        // The model looks only here, when the event loop runs.
        QCoreApplication::processEvents();
        EXPECT_LE(model.rowsFetched() - before, step.maxFetched);
        if (step.rowCod == 0) {
            EXPECT_EQ(model.currentRow(), -1);
            EXPECT_EQ(model.rowCount(), 0);
        } else {
            ASSERT_GE(model.currentRow(), 0);
            EXPECT_EQ(cell(model, model.currentRow(), 0).toInt(), step.rowCod);
            EXPECT_EQ(cod(), step.rowCod); // looking never moves the cursor
        }
    }
    // The posted edit of cod 7 shows once the model looks again.
    ASSERT_TRUE(table.findKey({7}));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(model, model.currentRow(), 1), QStringLiteral("EDITADO"));
    EXPECT_FALSE(moved.isEmpty());

    // A value typed into the record being edited shows before it is posted.
    ASSERT_EQ(table.edit(), db::EditResult::Granted);
    table.field(QStringLiteral("nome")).setString(QStringLiteral("DIGITANDO"));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(model, model.currentRow(), 1), QStringLiteral("DIGITANDO"));
    table.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(model, model.currentRow(), 1), QStringLiteral("EDITADO"));

    // A model gone is no longer called: the cursor moves on, and a look
    // already asked for is dropped with the model.
    {
        // Destroyed while a look is pending from the first next(); the later processEvents must
        // not reach it. The two next() calls move the cursor from cod 7 to cod 9.
        ui::GridModel shortLived(&table);
        table.next();
    }
    table.next();
    QCoreApplication::processEvents();
    EXPECT_EQ(cod(), 9);
}

// One row "A". Closing shows no rows and no current row. Reopening and removing that only row
// leaves the model empty, and setCurrentRow(0) fails.
TEST_F(GridTest, ClosedAndEmptyTablesShowNoRows) {
    make(0, {QStringLiteral("A")});
    ui::GridModel model(&table);
    EXPECT_EQ(model.rowCount(), 1);
    table.close();
    model.syncFromCursor();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
    table.open();
    ASSERT_EQ(table.remove(), db::EditResult::Granted);
    model.syncFromCursor();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.setCurrentRow(0));
}

} // namespace
