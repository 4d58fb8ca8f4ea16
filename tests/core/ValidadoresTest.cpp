#include "core/Validadores.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* texto;
    bool valido;
};

TEST(ValidadoresTest, CPF) {
    const Caso casos[] = {
        {"11144477735", true},  // published example, digits only
        {"111444777-35", true}, // with its dash
        {"52998224725", true},
        {"529982247-25", true},
        {"11111111111", true}, // one repeated digit whose check digits fit
        {"00000000000", true},
        {"111.444.777-35", false}, // dots stay: the length is then 13
        {"11144477736", false},    // wrong second digit
        {"11144477745", false},    // wrong first digit
        {"52998224752", false},    // check digits swapped
        {"", false},
        {"         -  ", false},  // the empty mask
        {"111444777-3 ", false},  // partial
        {"1114447773", false},    // one digit short
        {"111444777355", false},  // one digit over
        {"1114447773A", false},   // a letter where a digit must stand
        {"11144477-735", true},   // the first dash is dropped wherever it stands
        {"111-444777-35", false}, // only the first dash is dropped
    };
    TChecaCPF cpf;
    for (const Caso& c : casos)
        EXPECT_EQ(cpf.ValidaCPF(QString::fromUtf8(c.texto)), c.valido) << c.texto;
}

TEST(ValidadoresTest, CNPJ) {
    const Caso casos[] = {
        {"11.444.777/0001-61", true}, // published example
        {"11444777000161", true},     // without punctuation
        {"11.222.333/0001-81", true},
        {"00000000000000", true}, // fourteen zeros
        {"00.000.000/0000-00", true},
        {"12.ABC.345/01DE-35", true}, // alphanumeric CNPJ
        {"12ABC34501DE35", true},
        {"12.abc.345/01de-35", true}, // upper-cased before the check
        {"99.XYZ.888/0001-50", true},
        {"11.444.777/0001-62", false},
        {"11.444.777/0001-71", false},
        {"12.ABC.345/01DE-36", false},
        {"12.ABC.345/01DE-3A", false}, // check digits are numeric
        {"", false},
        {"  .   .   /    -  ", false},  // the empty mask
        {"11.444.777/0001-6", false},   // partial
        {"11.444.777/001-61", false},   // one base character short
        {"11.444.777/00011-61", false}, // one base character over
        {"11.444.777/0001 61", false},  // a blank where a character must stand
        {"11.444.777/0Ç01-61", false},  // a letter outside A..Z
        {"11,444,777/0001-61", false},  // a separator the check does not skip
        {"12.ABI.345/01DE-42", true},
        {"12.abi.345/01de-42", true},
        {"12.ABı.345/01DE-42", false}, // the dotless i upper-cases to "I"
        {"IS.000.000/0001-88", true},
        {"Iſ.000.000/0001-88", false},   // the long s upper-cases to "S"
        {"IS.000.000/0001-８８", false}, // full-width digits
    };
    TChecaCGC cgc;
    for (const Caso& c : casos)
        EXPECT_EQ(cgc.ValidaCGC(QString::fromUtf8(c.texto)), c.valido) << c.texto;
}

} // namespace
