// The moving grid: Enter and the arrows grow and shrink it line by line;
// only a blank last line is ever dropped.
#include "interchange/ui/MoveGrid.h"

#include "platform/messages/ScriptedMessages.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Grade {
    Grade() {
        g.setColumnCount(3);
        g.SetCaptions({"Conta", "Histórico", "Valor"});
        g.show();
    }
    void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&g, Qt::Key(k), m); }
    TMoveGrid g;
};

} // namespace

TEST(MoveGrid, EnterCaminhaECresce) {
    Grade t;
    TMoveGrid& g = t.g;
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.horizontalHeaderItem(1)->text(), "Histórico");
    g.setCurrentCell(0, 2);
    t.tecla(Qt::Key_Return); // blank last line: stays
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.currentColumn(), 2);
    t.tecla(Qt::Key_Down);
    EXPECT_EQ(g.rowCount(), 1);
    g.setCurrentCell(0, 0);
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(g.currentColumn(), 1);
    g.DefineCelula(0, 0, "1.1.01");
    g.setCurrentCell(0, 2);
    t.tecla(Qt::Key_Return); // filled last line: a new one, first column
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 0);
    t.tecla(Qt::Key_Up); // leaving the blank last line drops it
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.currentRow(), 0);
    t.tecla(Qt::Key_Down); // filled last line: grows again, same column
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    g.DefineCelula(1, 1, "X");
    g.setCurrentCell(0, 2);
    t.tecla(Qt::Key_Return); // not the last line: next line, first column
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 0);
    t.tecla(Qt::Key_Up); // a filled last line is never dropped
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.Celula(1, 1), "X");
}

// Moving up onto a line above a blank middle line leaves the filled last
// line where it is.
TEST(MoveGrid, SobeSemApagarUltimaPreenchida) {
    Grade t;
    TMoveGrid& g = t.g;
    g.setRowCount(3);
    g.DefineCelula(0, 0, "A");
    g.DefineCelula(2, 0, "C");
    g.setCurrentCell(1, 0);
    t.tecla(Qt::Key_Up);
    EXPECT_EQ(g.currentRow(), 0);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.Celula(2, 0), "C");
}

TEST(MoveGrid, CtrlDeleteFechaALacuna) {
    Grade t;
    TMoveGrid& g = t.g;
    msg::ScriptedMessages script;
    g.DefineCelula(0, 0, "A");
    g.setCurrentCell(0, 0);
    t.tecla(Qt::Key_Delete, Qt::ControlModifier); // the only line: blanked, kept
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_TRUE(g.LinhaEmBranco(0));
    g.setRowCount(3);
    for (int l = 0; l < 3; ++l)
        g.DefineCelula(l, 0, QString("L%1").arg(l));
    g.setCurrentCell(1, 0);
    t.tecla(Qt::Key_Delete, Qt::ControlModifier); // the middle: gap closed, blank at the end
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.Celula(1, 0), "L2");
    EXPECT_TRUE(g.LinhaEmBranco(2));
    g.setCurrentCell(-1, -1);
    g.DeleteCurrentRow();
    EXPECT_EQ(script.texts(), QStringList{"Tentativa de deletar uma linha acima do intervalo!"});
    g.SetVertCaptions(true);
    EXPECT_EQ(g.verticalHeaderItem(0)->text(), "Conta");
    g.ClearRows();
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_TRUE(g.LinhaEmBranco(0));
}

// The owner's key handler may keep the cursor from moving: Down on a filled
// last line still opens a line and moves into it, Up on a blank last line
// still drops it; the keys the owner keeps do not move the cursor.
TEST(MoveGrid, DonoConsomeAsSetas) {
    Grade t;
    TMoveGrid& g = t.g;
    QList<int> vistas;
    g.AoPressionarTecla = [&](int& tecla, Qt::KeyboardModifiers) {
        vistas << tecla;
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_Right)
            tecla = 0;
    };
    g.DefineCelula(0, 0, "A");
    g.setCurrentCell(0, 1);
    t.tecla(Qt::Key_Right);
    EXPECT_EQ(g.currentColumn(), 1);
    t.tecla(Qt::Key_Down);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 1);
    t.tecla(Qt::Key_Up);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.currentRow(), 0);
    t.tecla(Qt::Key_Return); // the owner sees Enter too, and the grid walks on
    EXPECT_EQ(g.currentColumn(), 2);
    EXPECT_EQ(vistas, (QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}));
}

// Enter typed in a cell's editor: the cell keeps the text and the grid walks
// on; in the last column of the filled last line it grows.
TEST(MoveGrid, EnterNoEditorCaminha) {
    Grade t;
    TMoveGrid& g = t.g;
    g.DefineCelula(0, 2, "");
    g.setCurrentCell(0, 2);
    g.editItem(g.item(0, 2));
    auto* editor = g.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "10,00");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(g.Celula(0, 2), "10,00");
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 0);
}
