/*
 * Hashes typed passwords into libsodium's Argon2id string form and checks typed passwords against
 * stored hashes. Each libsodium call first runs a one-time initialisation. The cost of new hashes
 * comes from the module flag that usaCustoMinimo sets.
 */
#include "core/Senhas.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

namespace senhas {
namespace {

bool custoMinimo = false;

void iniciaSodium() {
    // The static initialiser runs sodium_init only once. A failure is kept, so every later call
    // throws again.
    static const bool pronto = [] { return sodium_init() >= 0; }();
    if (!pronto) throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString gera(const QString& senhaDigitada) {
    iniciaSodium();
    const QByteArray senha = senhaDigitada.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The cost only shapes new hashes: verification reads the cost recorded inside the stored
    // string.
    const unsigned long long ops = custoMinimo ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = custoMinimo ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(hash, senha.constData(), size_t(senha.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool confere(const QString& senhaDigitada, const QString& senhaGravada) {
    if (!ehHash(senhaGravada)) return false;
    iniciaSodium();
    const QByteArray senha = senhaDigitada.toUtf8();
    // Trimmed as ehHash trims, so blanks around the stored text do not spoil the match.
    const QByteArray gravada = senhaGravada.trimmed().toLatin1();
    return crypto_pwhash_str_verify(gravada.constData(), senha.constData(), size_t(senha.size())) == 0;
}

bool ehHash(const QString& senhaGravada) {
    return senhaGravada.trimmed().startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

int larguraMaxima() { return int(crypto_pwhash_STRBYTES); }

void usaCustoMinimo(bool minimo) { custoMinimo = minimo; }

} // namespace senhas
