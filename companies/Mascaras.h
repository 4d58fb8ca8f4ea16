#pragma once

// Masks of new groups of structural codes. When the operator starts a first
// level for which no code exists yet, the code field's window asks for the
// mask of the new group (the mask dialogs) and gets back the code padded to
// it, the field's edit mask and where the caret goes.

#include <QString>

// The digits typed so far in a structural-code field, handed to the mask
// dialogs; on OK it receives the code padded to the chosen mask.
extern QString CodigoMascara;

struct MascaraAplicada {
    QString codigo;       // the typed digits laid into the mask, "0" for the rest
    QString mascaraEdicao; // "!" + mask + ";1;0"
    int inicioSelecao = 0; // counted from 0: the first position of the next level to type
};

// Lays `prefixo` (digits typed) into `mascara` ("9" per digit, "." and at most
// one "-" between groups): each "9" takes the next typed digit or "0",
// separators stay; extra digits are dropped. The caret goes on the first
// position of the level after the last one typed above zero, whatever the
// width of the levels (on the first level when none is, on the last level
// when every level is). False for an invalid mask.
bool AplicaMascara(const QString& mascara, const QString& prefixo, MascaraAplicada& saida);

// The first group of the mask is a number above zero (blanks read as "0"):
// what enables the OK button of the chart's mask dialog.
bool PrimeiroGrupoValido(const QString& mascara);
