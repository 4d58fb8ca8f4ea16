#include "core/Validadores.h"

namespace {

bool ehDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int valor(QChar c) {
    return c.unicode() - '0';
}

} // namespace

bool TChecaCPF::ValidaCPF(const QString& texto) const {
    QString numero = texto;
    const int traco = numero.indexOf(QLatin1Char('-'));
    if (traco >= 0)
        numero.remove(traco, 1);
    if (numero.size() != 11)
        return false;
    for (QChar c : numero)
        if (!ehDigito(c))
            return false;

    // First digit: sum of digit i times i (i = 1..9) modulo 11, 10 read as 0.
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += valor(numero[i]) * (i + 1);
    int dv1 = soma % 11;
    if (dv1 == 10)
        dv1 = 0;

    // Second digit: ten times the sum of the nine digits and the first check
    // digit weighted 11 down to 2, modulo 11, 10 read as 0.
    soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += valor(numero[i]) * (11 - i);
    soma += dv1 * 2;
    int dv2 = (soma * 10) % 11;
    if (dv2 == 10)
        dv2 = 0;

    return valor(numero[9]) == dv1 && valor(numero[10]) == dv2;
}

bool TChecaCGC::ValidaCGC(const QString& texto) const {
    // Only ASCII counts: upper-casing would turn some other letters into A..Z
    // (the dotless i into "I"), and the text is stored as typed.
    for (QChar c : texto)
        if (c.unicode() > 0x7F)
            return false;
    const QString numero = texto.toUpper();
    if (numero.size() < 2)
        return false;
    const QChar dvTexto1 = numero[numero.size() - 2];
    const QChar dvTexto2 = numero[numero.size() - 1];
    if (!ehDigito(dvTexto1) || !ehDigito(dvTexto2))
        return false;

    QString base;
    for (int i = 0; i < numero.size() - 2; ++i) {
        const QChar c = numero[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        const bool letra = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!ehDigito(c) && !letra)
            return false;
        base += c;
    }
    if (base.size() != 12)
        return false;

    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    auto digito = [](int soma) {
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += valor(base[i]) * pesos1[i];
    const int dv1 = digito(soma);
    soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += valor(base[i]) * pesos2[i];
    soma += dv1 * pesos2[12];
    const int dv2 = digito(soma);

    return valor(dvTexto1) == dv1 && valor(dvTexto2) == dv2;
}
