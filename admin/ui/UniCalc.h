#pragma once

// The desk calculator's window: the keys and buttons of the calculator
// (admin/Calculadora.h), its tape, and "T", which copies the displayed
// number into the field that has the focus in the window below. Each
// request opens a new calculator; several may be open, each with its own
// state. The window's key handler is bound to it alone: closing it never
// puts back the handler of another window (which may be gone by then).

#include "admin/Calculadora.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QKeyEvent;

class TForCalc : public QWidget {
    Q_OBJECT
public:
    explicit TForCalc(QWidget* parent = nullptr);
    ~TForCalc() override;

    QLineEdit* EdDisplay = nullptr;
    QLabel* LbMemoria = nullptr;
    QPlainTextEdit* mLog = nullptr;
    QPushButton* BtSair = nullptr;
    QPushButton* BtnOff = nullptr;

    const Calculadora& calculadora() const { return calc_; }
    // A character as typed on the keyboard (tests, and the key handler).
    void Tecla(QChar c);
    // The window whose focused field "T" fills: the last window other than a
    // calculator that had the focus.
    static QWidget* JanelaAbaixo();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QPushButton* botao(const char* nome, const QString& texto, const QString& dica = {});
    bool trataTecla(QKeyEvent* e, QWidget* destino);
    void executa(Calculadora::Pedido pedido);
    void mostra();
    void alternaFita();
    void transfere();

    Calculadora calc_;
};

// The last calculator created (the form global).
extern QPointer<TForCalc> ForCalc;
