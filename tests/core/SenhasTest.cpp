/*
 * Tests password storage. senhas::gera produces a salted hash that senhas::confere checks against
 * a typed password, and senhas::ehHash tells whether a text has the hash's form. SetUp switches
 * usaCustoMinimo on and TearDown switches it off, so the setting never leaks into other tests.
 */
#include "core/Senhas.h"

#include <gtest/gtest.h>

namespace {

class SenhasTest : public ::testing::Test {
protected:
    void SetUp() override { senhas::usaCustoMinimo(true); }
    void TearDown() override { senhas::usaCustoMinimo(false); }
};

TEST_F(SenhasTest, StoredFormIsASaltedHashThatVerifiesOnlyTheSamePassword) {
    const QString a = senhas::gera("SEGREDO");
    const QString b = senhas::gera("SEGREDO");
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(a.contains("SEGREDO"));
    // The stored form fits in the password field width the module reports.
    EXPECT_LE(a.size(), senhas::larguraMaxima());
    EXPECT_TRUE(senhas::confere("SEGREDO", a));
    EXPECT_TRUE(senhas::confere("SEGREDO", b));
    // The comparison is case-sensitive, and an empty password does not match.
    EXPECT_FALSE(senhas::confere("segredo", a));
    EXPECT_FALSE(senhas::confere("", a));
}

TEST_F(SenhasTest, TextsThatAreNotOurHashesNeverMatch) {
    // An empty text, a plain password and a truncated hash-like text are all rejected and none
    // counts as a hash.
    for (const QString& gravada : {QString(), QString("SEGREDO"), QString("$argon2i$v=19$x")}) {
        EXPECT_FALSE(senhas::confere("SEGREDO", gravada)) << gravada.toStdString();
        EXPECT_FALSE(senhas::ehHash(gravada));
    }
}

TEST_F(SenhasTest, AccentedPasswordsRoundTrip) {
    // Non-ASCII passwords hash and verify, and their accent-free spelling does not match.
    const QString h = senhas::gera("AÇÃO1");
    EXPECT_TRUE(senhas::confere("AÇÃO1", h));
    EXPECT_FALSE(senhas::confere("ACAO1", h));
}

} // namespace
