#pragma once

// The balance inquiry as the operator uses it: once its window is up, a
// period is asked for (the year 2024 unless told), the closing entries' box
// set, the grid and the totals are read and the window is left.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace testsupport {

// A date typed whole into the library's date field `campo` of `dialogo`, as
// an operator does: the field entered by Tab, Home, the digits.
inline void digitaData(QWidget* dialogo, const char* campo, const QDate& data) {
    auto* c = dialogo->findChild<QLineEdit*>(campo);
    if (!c)
        return;
    c->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c, Qt::Key_Home);
    QTest::keyClicks(c, data.toString(QStringLiteral("ddMMyyyy")));
}

struct SaldosNaTela {
    std::vector<QStringList> linhas; // the grid's rows, cell texts
    QString totais;
};

// Runs `abre` (which shows the inquiry modally) and answers its window.
inline SaldosNaTela consultaSaldos(const std::function<void()>& abre, QDate inicio, QDate fim,
                                   bool encerramentos = true) {
    SaldosNaTela r;
    QTimer operador;
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "TForSaldos")
            return;
        operador.stop();
        digitaData(w, "Ed_Inicio", inicio);
        digitaData(w, "Ed_Fim", fim);
        w->findChild<QCheckBox*>("Cb_Encerramento")->setChecked(encerramentos);
        w->findChild<QPushButton*>("Bt_Consultar")->click();
        auto* grade = w->findChild<QTableWidget*>("Grade");
        for (int l = 0; l < grade->rowCount(); ++l) {
            QStringList celulas;
            for (int c = 0; c < grade->columnCount(); ++c)
                celulas << grade->item(l, c)->text();
            r.linhas.push_back(celulas);
        }
        r.totais = w->findChild<QLabel*>("Lb_Totais")->text();
        w->findChild<QPushButton*>("Bt_Sair")->click();
    });
    operador.start(20);
    abre();
    return r;
}

inline SaldosNaTela consultaSaldos2024(const std::function<void()>& abre) {
    return consultaSaldos(abre, QDate(2024, 1, 1), QDate(2024, 12, 31));
}

} // namespace testsupport
