#pragma once

// The ways an operator leaves a card's field, for tables of cases: the keys
// that move on or back, and a click on another field.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

enum class SaidaDoCampo { Enter, Tab, Acima, Clique };

inline const SaidaDoCampo TodasAsSaidas[] = {SaidaDoCampo::Enter, SaidaDoCampo::Tab, SaidaDoCampo::Acima,
                                             SaidaDoCampo::Clique};

inline const char* NomeDaSaida(SaidaDoCampo saida) {
    switch (saida) {
    case SaidaDoCampo::Enter: return "Enter";
    case SaidaDoCampo::Tab: return "Tab";
    case SaidaDoCampo::Acima: return "Up";
    case SaidaDoCampo::Clique: return "click";
    }
    return "";
}

// Leaves `campo` the given way; `clicado` is the field a click lands on.
inline void SaiDoCampo(QWidget* campo, SaidaDoCampo saida, QWidget* clicado) {
    switch (saida) {
    case SaidaDoCampo::Enter: QTest::keyClick(campo, Qt::Key_Return); break;
    case SaidaDoCampo::Tab: QTest::keyClick(campo, Qt::Key_Tab); break;
    case SaidaDoCampo::Acima: QTest::keyClick(campo, Qt::Key_Up); break;
    case SaidaDoCampo::Clique: QTest::mouseClick(clicado, Qt::LeftButton); break;
    }
    QCoreApplication::processEvents();
}
