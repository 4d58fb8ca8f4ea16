#pragma once

#include "platform/text/Money.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <exception>

// The routine library: small general routines every part of the program
// calls by these names.

// Shows a failed step to the operator: `texto` names the step, the failure's
// own text follows on a new line. The caller then takes its own failure path.
void TrataErro(const QString& texto, const std::exception& falha);
void TrataErro(const QString& texto, const QString& falha);

// True when the text is a valid date as typed in a date field: "dd/mm/yyyy"
// or "dd/mm/yy" (two-digit years below 75 are 20xx). The bare mask
// "  /  /    " is not a date.
bool TestaData(const QString& texto);
// TestaData for a field the operator is leaving: a refused date is told
// ("Data inválida!"), so a field that keeps the focus always says why.
bool ConfereData(const QString& texto);

// The number the text holds (Brazilian notation, "1.234,56"; see
// Money::parse) as a fixed-point amount with four decimals, that is a count
// of 1/10000: StrToFloatDef("1.234,56", 0) == 12345600. `padrao`, in the same
// units, when the text holds no number.
int64_t StrToFloatDef(const QString& texto, int64_t padrao);
// The same as an amount.
Money StrToMoneyDef(const QString& texto, Money padrao = Money());

// The text in exactly `largura` characters: "L" left aligned (blanks on the
// right), "R" right aligned, "C" centred; cut to the width when longer
// (keeping its start). The third argument is not used.
QString AlignText(const QString& texto, int largura, int opcao = 0,
                  const QString& alinhamento = QStringLiteral("L"));

// Each word with its first letter in capitals and the rest in small letters
// ("AÇÃO CONTÁBIL" -> "Ação Contábil"). A word starts after a blank or a
// punctuation mark other than the apostrophe.
QString PrimeiraLetraMaiuscula(const QString& texto);

// True when the text is not a number. A number is an optional sign, digits,
// and optionally one ',' or '.' followed by digits ("12", "-3", "12,50");
// "1.1.01", "", "abc" are not numbers.
bool EString(const QString& texto);

// Key filter of numeric fields: returns the key to keep, or QChar() to drop
// it, for a key typed at `posicao` of `textoAtual` (-1: at its end).
// Control keys (backspace, Enter...) and digits pass, but no digit past
// `decimais` after the comma; with decimais > 0 a ',' passes once, as the
// decimal comma, where it leaves at most `decimais` digits after it, and a
// '.' passes before the comma (a thousands mark, or the decimal point of a
// keypad) and is kept as '.'; '-' only in an empty field; anything else is
// dropped. What the field holds is read on leaving it (Money::parseTyped).
QChar Numerico(const QString& textoAtual, QChar tecla, int decimais, int posicao = -1);

// Days of the month (1..12) in that year; 0 for a month out of range.
int Dias(int mes, int ano);

// Waits `milissegundos`, letting the program's events run meanwhile.
void Delay(int milissegundos);

// Colours as the appearance settings keep them: 0x00BBGGRR for a plain
// colour, 0xFF0000nn for the system colour number nn.
using TColor = uint32_t;
// "clRed", "clBtnFace"... for the standard colours, "$00BBGGRR" otherwise.
QString ColorToStr(TColor cor);
// Reads what ColorToStr writes (names without regard to case), and also a
// decimal number; `padrao` for any other text.
TColor StrToColor(const QString& texto, TColor padrao = 0);

// A fixed encoding of a text: the same text always gives the same result,
// `tamanho` characters at most (0: no limit). Not for passwords: those are
// hashed (core/Senhas.h).
QString Converte(const QString& texto, int tamanho);
