#pragma once

#include <QString>

// Operators' passwords are never stored in a reversible form: `sen_opr`
// holds a salted Argon2id hash. The login and the rights override find the
// operator's row by name and verify the typed password against that hash.
namespace senhas {

// Hash of a typed password (callers upper-case it first, as the password
// fields are upper-case edits). Each call gives a different salt.
QString gera(const QString& senhaDigitada);

// True when `senhaDigitada` matches the stored hash. A stored text that is
// not a hash of ours never matches.
bool confere(const QString& senhaDigitada, const QString& senhaGravada);

// True when the stored text is a hash of ours (a row written by this program).
bool ehHash(const QString& senhaGravada);

// Widest text a hash takes, for the width of `sen_opr`.
int larguraMaxima();

// Tests may lower the cost of hashing to keep the suite fast.
void usaCustoMinimo(bool minimo);

} // namespace senhas
