#pragma once

#include "platform/text/Money.h"

#include <optional>

class QLineEdit;

// Fields and grid cells where an operator types an amount or a rate. One key
// filter (the routine library's Numerico, with the field's decimals bound)
// and one reading (Brazilian notation, Money::parseTyped) serve them all, so
// the same keys mean the same value on every card, and no typed value is
// stored below its decimals, as zero, or as another number than it reads.

// Installs Numerico with `decimais` as the field's key filter (a selected
// text is emptied first): 2 for amounts, 0 for whole numbers. Only digits,
// "," and "." reach it; every other printable key is dropped (control keys
// pass). Grid cells install it on their editor.
void FiltroNumerico(QLineEdit* campo, int decimais = 2);

// The amount or rate `texto` holds, with at most `decimais` decimals; a blank
// text reads as `seVazio` when one is given. nullopt when it does not read,
// a sign included: no field's keys type one, so a pasted "-5" is refused
// rather than stored as a negative amount.
std::optional<Money> ValorDigitado(const QString& texto, int decimais = 2,
                                   std::optional<Money> seVazio = std::nullopt);

// ValorDigitado of a field the operator is leaving or saving: a text that
// does not read says "Valor inválido!" and gives the focus back to the field.
std::optional<Money> ConfereValor(QLineEdit* campo, int decimais = 2,
                                  std::optional<Money> seVazio = std::nullopt);
