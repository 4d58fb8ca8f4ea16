#pragma once

// A stray keystroke in a registry window's grid, for the tests that prove a
// listing grid takes no typing.

#include <QApplication>
#include <QTest>

// An operator's stray typing in a registry window's grid: the current
// row's `coluna` cell clicked and `texto` typed, an editor that opened
// closed with Enter. The listing grid takes none of it: after Alterar and
// Ok the caller compares the stored row and what the grid shows.
template <class Janela> void digitaNaGrade(Janela& janela, int coluna, const QString& texto) {
    auto* grade = janela.DBGrid1;
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(grade->currentIndex().row(), coluna));
    QTest::keyClicks(grade, texto);
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != grade)
        QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// What the grid shows in `coluna` of its current row.
template <class Janela> QString celulaAtual(Janela& janela, int coluna) {
    auto* grade = janela.DBGrid1;
    return grade->model()->index(grade->currentIndex().row(), coluna).data().toString().trimmed();
}
