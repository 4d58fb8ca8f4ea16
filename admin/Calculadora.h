#pragma once

#include <QString>
#include <QStringList>

// The desk calculator's working, without its window: a pocket calculator
// with a display of at most 12 typed characters, the four operations,
// reciprocal, square root, percentage, a memory and a tape of the finished
// calculations. The window turns keys and buttons into the calls below and
// shows `display()`, `fita()` and `memoriaUsada()`.
//
// Numbers are shown and read with "," as the decimal separator. Results are
// written with up to 15 significant digits, a subtraction's with 2 fixed
// decimals, and cut to 13 characters. A display that does not read as a
// number (a lone "-", an error text) counts as 0. A division by zero, the
// reciprocal of 0 and the square root of a negative number show an error
// text instead of a number and end the calculation.
class Calculadora {
public:
    // Operation codes (the buttons' tags).
    enum Operacao { Nenhuma = 0, Soma = 1, Subtracao = 2, Multiplicacao = 3, Divisao = 4, Inverso = 5,
                    Raiz = 6, Porcentagem = 7 };

    // What a key asks of the window beyond the calculator itself.
    enum class Pedido { Nada, Fechar, Transferir, AlternarFita };

    static QString textoDivisaoPorZero();
    static QString textoValorInvalido();

    // A typed character as the keyboard maps it (Backspace is '\b', Enter
    // '\r', Esc '\x1b', Space ' '). `tratada` tells whether the character is a
    // key of the calculator.
    Pedido tecla(QChar c, bool* tratada = nullptr);

    // The buttons.
    void digito(QChar c); // '0'..'9' or ','
    void operacao(int codigo); // 1 to 7
    void igual();
    void limpaEntrada(); // CE
    void liga();         // ON/C
    void trocaSinal();   // +/-
    void memoriaMais();
    void memoriaMenos();
    void memoriaRecupera(); // MRC
    void apaga();           // erase the last character
    void limpaFita();       // LIMPAR LOG, and LOG's own emptying

    const QString& display() const { return display_; }
    const QStringList& fita() const { return fita_; }
    bool memoriaUsada() const { return marcaMemoria_; }
    // True once per refused key (the window beeps).
    bool recusou() { const bool r = recusou_; recusou_ = false; return r; }

    // The value of a display text ("1,5" -> 1.5; anything that is not a
    // number -> 0) and the two written forms of a result.
    static double valor(const QString& texto);
    static QString formatoGeral(double v);
    static QString formatoFixo(double v);

private:
    void calcula(bool finaliza, bool limpa);
    void operacaoDupla(int codigo);
    void operacaoUnaria(int codigo);
    void porcentagem();

    double a_ = 0;
    double b_ = 0;
    int pendente_ = Nenhuma;
    double memoria_ = 0;
    QString linha_;
    QString display_ = QStringLiteral("0");
    QStringList fita_;
    bool novoNumero_ = false;
    bool operandoPendente_ = false;
    bool resultadoMostrado_ = false;
    bool operadorUltimo_ = false;
    bool recuperouUmaVez_ = false;
    bool marcaMemoria_ = false;
    bool recusou_ = false;
    bool erro_ = false;
};
