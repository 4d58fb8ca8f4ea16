/*
 * Runs the desk calculator's keys as a state machine over a display text, an accumulator `a_`, a
 * saved value `b_`, a pending operation code and a set of flags. `tecla` maps characters to the
 * button methods. `digito` builds the typed number. The operator keys, "=" and "%" set `pendente_`
 * and call `calcula`, which applies the pending operation to `a_` and the displayed value, formats
 * the result and, when it finishes a step, moves the text built in `linha_` onto the tape `fita_`.
 * An error resets the calculation and sets `erro_`, so the next digit starts over.
 */
#include "admin/Calculadora.h"

#include <algorithm>

#include <cmath>

namespace {

// `digito` refuses a key once the display holds 12 characters, and `calcula` cuts every result
// text to 13.
constexpr int MaximoDigitado = 12;
constexpr int MaximoResultado = 13;

QChar sinal(int codigo) {
    switch (codigo) {
    case Calculadora::Soma: return u'+';
    case Calculadora::Subtracao: return u'-';
    case Calculadora::Multiplicacao: return u'*';
    case Calculadora::Divisao: return u'/';
    default: return QChar();
    }
}

bool ehSinal(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// Qt's exponent form ("1e+15", "2.5e-07") in the calculator's ("1E15", "2,5E-7").
QString ajustaExpoente(QString s) {
    // Example: "1e+15" gives mantissa "1" and exponent "15", so "1E15"; "2,5e-07" drops the "-"
    // and the leading zero, so "2,5E-7". At least one exponent digit always stays.
    const qsizetype e = s.indexOf(u'e');
    if (e < 0)
        return s;
    QString mantissa = s.left(e);
    QString expoente = s.mid(e + 1);
    bool negativo = expoente.startsWith(u'-');
    if (expoente.startsWith(u'+') || negativo)
        expoente.remove(0, 1);
    while (expoente.size() > 1 && expoente.startsWith(u'0'))
        expoente.remove(0, 1);
    return mantissa + u'E' + (negativo ? QStringLiteral("-") : QString()) + expoente;
}

} // namespace

QString Calculadora::textoDivisaoPorZero() {
    return QStringLiteral("Divisão por zero");
}

QString Calculadora::textoValorInvalido() {
    return QStringLiteral("Valor inválido");
}

double Calculadora::valor(const QString& texto) {
    QString t = texto.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A failed parse and an infinite or NaN value both give 0, so an error text or a lone "-"
    // counts as 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

QString Calculadora::formatoGeral(double v) {
    // -0.0 also compares equal here, so a negative zero is written "0".
    if (v == 0)
        return QStringLiteral("0");
    // 1/3 gives "0,333333333333333" (17 characters), which `calcula` later cuts to
    // "0,33333333333".
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    return ajustaExpoente(s);
}

QString Calculadora::formatoFixo(double v) {
    // Ten significant digits at most; larger numbers go to the exponent form.
    QString s = std::fabs(v) >= 1e10 ? QString::number(v, 'e', 9) : QString::number(v, 'f', 2);
    // A small negative result such as -0.001 rounds to "-0.00" and is shown without the sign.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    s.replace(u'.', u',');
    return ajustaExpoente(s);
}

// A. Digits and the comma.
void Calculadora::digito(QChar c) {
    // A digit ends any run of MRC presses, and it makes the next operator key append this number
    // to the line.
    recuperouUmaVez_ = false;
    operadorUltimo_ = false;
    // "0" is replaced, not appended to: "0" then '5' gives "5". A comma typed then finds the
    // display empty and gets "0,".
    if (display_ == QLatin1String("0"))
        display_.clear();
    // After a result or an error, a digit starts a new calculation with the accumulator cleared.
    if (resultadoMostrado_ || erro_) {
        a_ = 0;
        b_ = 0;
        resultadoMostrado_ = false;
        novoNumero_ = true;
        operandoPendente_ = false;
        erro_ = false;
    }
    if (novoNumero_) {
        display_.clear();
        novoNumero_ = false;
    }
    // The limit counts what the key would be appended to: a new number
    // always starts, whatever the width of the result it replaces.
    if (display_.size() >= MaximoDigitado) {
        recusou_ = true;
        return;
    }
    // Set only while the accumulator is nonzero; `operacaoDupla` reads it to decide whether the
    // earlier operation is finished first.
    if (a_ != 0)
        operandoPendente_ = true;
    if (c == u',') {
        if (display_.contains(u','))
            return;
        if (display_.isEmpty())
            display_ = QStringLiteral("0");
    }
    display_ += c;
}

// B. Computing the pending operation.
void Calculadora::calcula(bool finaliza, bool limpa) {
    // `d` is the displayed operand and `a_` the accumulator: subtraction and division take `a_`
    // first. "1/x" and the root act on `a_` alone, which `operacaoUnaria` loads from the display.
    const double d = valor(display_);
    bool falhou = false;
    double r = 0;
    switch (pendente_) {
    case Soma: r = d + a_; break;
    case Subtracao: r = a_ - d; break;
    case Multiplicacao: r = d * a_; break;
    case Divisao:
        falhou = d == 0;
        r = falhou ? 0 : a_ / d;
        break;
    case Inverso:
        falhou = a_ == 0;
        r = falhou ? 0 : 1 / a_;
        break;
    case Raiz:
        falhou = a_ < 0;
        r = falhou ? 0 : std::sqrt(a_);
        break;
    // With 200 in the accumulator and 15 displayed, the result is 30.
    case Porcentagem: r = d * a_ / 100; break;
    default: break;
    }
    // A root of a negative number shows "Valor inválido"; a division by zero and the reciprocal of
    // 0 show "Divisão por zero". An overflow such as 1e200 * 1e200 shows "Valor inválido".
    if (falhou)
        display_ = pendente_ == Raiz ? textoValorInvalido() : textoDivisaoPorZero();
    else if (pendente_ != Nenhuma && !std::isfinite(r)) {
        falhou = true;
        display_ = textoValorInvalido();
    } else if (pendente_ == Subtracao)
        display_ = formatoFixo(r);
    else if (pendente_ != Nenhuma)
        display_ = formatoGeral(r);

    if (falhou) {
        // The calculation ends on its error: the next key starts afresh.
        a_ = 0;
        b_ = 0;
        pendente_ = Nenhuma;
        novoNumero_ = true;
        resultadoMostrado_ = true;
        operandoPendente_ = false;
        erro_ = true;
        fita_ << (linha_ + QStringLiteral(" = ") + display_).trimmed();
        linha_.clear();
        return;
    }
    // `a_` and `pendente_` stay: after "2 + 3 =" shows 5, another "=" adds 2 again and shows 7.
    if (finaliza) {
        b_ = 0;
        novoNumero_ = true;
        resultadoMostrado_ = true;
        operandoPendente_ = false;
    } else {
        // A chained step reads its result back from the display text before the 13-character cut,
        // and `b_` keeps the same value for CE.
        a_ = valor(display_);
        b_ = a_;
    }
    display_ = display_.left(MaximoResultado);
    if (finaliza) {
        // With `limpa` (from "=") the line is emptied; otherwise the result starts the next line.
        linha_ += QStringLiteral(" = ") + display_;
        fita_ << linha_.trimmed();
        linha_ = limpa ? QString() : display_;
    }
}

// C. "+", "-", "*", "/".
void Calculadora::operacaoDupla(int codigo) {
    recuperouUmaVez_ = false;
    if (!operadorUltimo_)
        linha_ += u' ' + display_;
    // "2 + 3 *" finishes the sum first: the line with "= 5" goes to the tape and the calculation
    // continues as "5 *".
    const bool temSinal = std::any_of(linha_.cbegin(), linha_.cend(), ehSinal);
    if (temSinal && operandoPendente_)
        calcula(true, false);
    if (erro_)
        return;
    pendente_ = codigo;
    if (operandoPendente_)
        calcula(false, false);
    a_ = valor(display_);
    novoNumero_ = true;
    resultadoMostrado_ = false;
    // A sign is added only when the line does not already end in " x ", so repeated operator keys
    // do not stack signs, although the pending code still changes to the last key.
    if (!linha_.isEmpty() && !(linha_.size() >= 2 && ehSinal(linha_.at(linha_.size() - 2))))
        linha_ += u' ' + QString(sinal(codigo)) + u' ';
    operadorUltimo_ = true;
}

// D. "1/x" and the square root.
void Calculadora::operacaoUnaria(int codigo) {
    // Example: with 9 displayed, "R" puts "Sqrt(9) = 3" on the tape at once.
    linha_ = codigo == Inverso ? QStringLiteral("1/") + display_ : QStringLiteral("Sqrt(") + display_ + u')';
    a_ = valor(display_);
    pendente_ = codigo;
    calcula(true, false);
    if (erro_)
        return;
    // The result becomes the accumulator, and clearing `resultadoMostrado_` means a following
    // digit keeps it instead of starting over.
    a_ = valor(display_);
    novoNumero_ = true;
    resultadoMostrado_ = false;
    operadorUltimo_ = true;
}

void Calculadora::operacao(int codigo) {
    switch (codigo) {
    case Soma:
    case Subtracao:
    case Multiplicacao:
    case Divisao: operacaoDupla(codigo); break;
    case Inverso:
    case Raiz: operacaoUnaria(codigo); break;
    case Porcentagem: porcentagem(); break;
    default: break;
    }
}

// E. "=": the pending operation and A stay, so "=" again repeats it.
void Calculadora::igual() {
    recuperouUmaVez_ = false;
    linha_ += u' ' + display_;
    calcula(true, true);
    novoNumero_ = true;
}

// F. "%": the displayed number's percentage of A.
void Calculadora::porcentagem() {
    // Replaces whatever operation was pending, so "200 + 15 %" gives 30 and not 230.
    pendente_ = Porcentagem;
    recuperouUmaVez_ = false;
    linha_ += display_ + u'%';
    calcula(true, false);
}

// G.
void Calculadora::limpaEntrada() {
    // Shows the accumulator and restores `a_` from the value saved by the last chained step.
    display_ = formatoGeral(a_);
    a_ = b_;
    novoNumero_ = true;
}

// H. The memory and the tape stay.
void Calculadora::liga() {
    display_ = QStringLiteral("0");
    a_ = 0;
    b_ = 0;
    pendente_ = Nenhuma;
    novoNumero_ = false;
    operandoPendente_ = false;
    erro_ = false;
    linha_.clear();
}

// I.
void Calculadora::trocaSinal() {
    if (display_.startsWith(u'-'))
        display_.remove(0, 1);
    else
        display_.prepend(u'-');
}

// J.
void Calculadora::memoriaMais() {
    memoria_ += valor(display_);
    marcaMemoria_ = true;
    novoNumero_ = true;
}

void Calculadora::memoriaMenos() {
    memoria_ -= valor(display_);
    marcaMemoria_ = true;
    novoNumero_ = true;
}

void Calculadora::memoriaRecupera() {
    display_ = formatoGeral(memoria_);
    // A second MRC in a row shows the memory and then empties it along with its mark.
    if (recuperouUmaVez_) {
        memoria_ = 0;
        marcaMemoria_ = false;
    }
    recuperouUmaVez_ = true;
}

// K.
void Calculadora::apaga() {
    display_.chop(1);
    if (display_.isEmpty())
        display_ = QStringLiteral("0");
}

void Calculadora::limpaFita() {
    fita_.clear();
}

// `tratada` stays true for every mapped key and becomes false only for the characters no case
// takes. '.' types the decimal comma, and Delete (127) acts as CE.
Calculadora::Pedido Calculadora::tecla(QChar c, bool* tratada) {
    if (tratada)
        *tratada = true;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        digito(c);
        return Pedido::Nada;
    }
    switch (u) {
    case u'\b': apaga(); return Pedido::Nada;
    case u'\r': igual(); return Pedido::Nada;
    case 0x1b: return Pedido::Fechar;
    case u' ': liga(); return Pedido::Nada;
    case u'%': operacao(Porcentagem); return Pedido::Nada;
    case u'*': operacao(Multiplicacao); return Pedido::Nada;
    case u'+': operacao(Soma); return Pedido::Nada;
    case u'-': operacao(Subtracao); return Pedido::Nada;
    case u'/': operacao(Divisao); return Pedido::Nada;
    case u',':
    case u'.': digito(u','); return Pedido::Nada;
    case u'A':
    case u'a':
    case 127: limpaEntrada(); return Pedido::Nada;
    case u'C':
    case u'c': limpaFita(); return Pedido::Nada;
    case u'D':
    case u'd': memoriaMenos(); return Pedido::Nada;
    case u'E':
    case u'e': memoriaRecupera(); return Pedido::Nada;
    case u'F':
    case u'f': operacao(Inverso); return Pedido::Nada;
    case u'L':
    case u'l': limpaFita(); return Pedido::AlternarFita;
    case u'M':
    case u'm': trocaSinal(); return Pedido::Nada;
    case u'R':
    case u'r': operacao(Raiz); return Pedido::Nada;
    case u'S':
    case u's': memoriaMais(); return Pedido::Nada;
    case u'T':
    case u't': return Pedido::Transferir;
    default: break;
    }
    if (tratada)
        *tratada = false;
    return Pedido::Nada;
}
