// Laying the typed digits into a new group's mask.
#include "companies/Mascaras.h"

#include <gtest/gtest.h>

namespace {

TEST(Mascaras, DigitosNaMascaraECursorNoProximoNivel) {
    struct Caso {
        const char* mascara;
        const char* digitado;
        bool valida;
        const char* codigo;
        int cursor; // counted from 0
    };
    const Caso casos[] = {
        {"9.99.999", "1", true, "1.00.000", 2},
        {"9.9.999", "12", true, "1.2.000", 4},
        // A first level two digits wide: the caret still lands on the next level.
        {"99.99.999", "1", true, "10.00.000", 3},
        {"99.99.999", "12", true, "12.00.000", 3},
        {"99.99.999", "1234", true, "12.34.000", 6},
        {"999.999.9999", "001", true, "001.000.0000", 4},
        {"9.99.999-9999", "1", true, "1.00.000-0000", 2},
        {"9.9", "123", true, "1.2", 2}, // extra digits dropped; every level typed: the last one
        {"9.99.999", "", true, "0.00.000", 0},
        {"", "1", false, "", 0},
        {".99", "1", false, "", 0},
        {"-99", "1", false, "", 0},
        {"9-9-9", "1", false, "", 0},
        {"9a.9", "1", false, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.mascara << " / " << c.digitado);
        MascaraAplicada r;
        ASSERT_EQ(AplicaMascara(c.mascara, c.digitado, r), c.valida);
        if (!c.valida)
            continue;
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_EQ(r.mascaraEdicao, QString("!") + c.mascara + ";1;0");
        EXPECT_EQ(r.inicioSelecao, c.cursor);
    }
}

TEST(Mascaras, PrimeiroGrupoAcimaDeZero) {
    EXPECT_TRUE(PrimeiroGrupoValido("9.99"));
    EXPECT_TRUE(PrimeiroGrupoValido("99"));
    EXPECT_FALSE(PrimeiroGrupoValido(".99"));
    EXPECT_FALSE(PrimeiroGrupoValido("0.99"));
    EXPECT_FALSE(PrimeiroGrupoValido(""));
}

} // namespace
