#pragma once

#include <QString>

// Check digits of the federal taxpayer numbers. Both answer only true or
// false; the windows show their own messages ("C.P.F. inválido!",
// "C.N.P.J. inválido!"). A blank, partial or malformed text is refused,
// never converted.

// CPF: the first "-" of the text is dropped (only the first; dots stay, so
// a CPF written with dots is refused); what remains must be exactly eleven
// digits whose last two are the check digits of the first nine.
class TChecaCPF {
public:
    bool ValidaCPF(const QString& texto) const;
};

// CNPJ: "/", "-" and "." are ignored; the remaining characters must be
// twelve base characters and two numeric check digits. The base characters
// may be digits or ASCII letters (the alphanumeric CNPJ), each weighing its
// capital's character code minus 48; any character outside ASCII refuses the
// text (no other letter stands for one of A..Z).
class TChecaCGC {
public:
    bool ValidaCGC(const QString& texto) const;
};

// Edit mask of a CNPJ field that also takes the letters of an alphanumeric
// CNPJ (upper-cased as typed); its empty text is the same as the numeric
// mask's, "  .   .   /    -  ".
inline constexpr const char* MascaraCNPJ = "!>aa.aaa.aaa/aaaa-99;1;_";
