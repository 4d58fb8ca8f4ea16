// A date field is read once: blank, a date, or something typed that is no
// date. The full-year reading refuses what the lenient one takes as a
// two-digit year.
#include "core/DataDigitada.h"

#include <gtest/gtest.h>

TEST(DataDigitada, LeituraDoCampo) {
    struct Caso {
        const char* texto;
        bool preenchida;
        QDate data;         // LeDataDigitada
        QDate dataCompleta; // LeDataDigitadaCompleta
    };
    const QDate d15(2024, 3, 15);
    const Caso casos[] = {
        {"", false, {}, {}},
        {"  /  /    ", false, {}, {}}, // the bare mask
        {"__/__/____", false, {}, {}},
        {"15/03/2024", true, d15, d15},
        {" 15/03/2024 ", true, d15, d15},
        {"15/03/24__", true, d15, {}}, // two-digit year in the mask
        {"15/03/24", true, d15, {}},
        {"31/02/2024", true, {}, {}}, // typed, no date
        {"99/99/2024", true, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const DataDigitada d = LeDataDigitada(c.texto);
        EXPECT_EQ(d.preenchida, c.preenchida);
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.ilegivelDigitada(), c.preenchida && !c.data.isValid());
        const DataDigitada completa = LeDataDigitadaCompleta(c.texto);
        EXPECT_EQ(completa.preenchida, c.preenchida);
        EXPECT_EQ(completa.data, c.dataCompleta);
    }
    // A date handed over directly is a typed date; a null one is nothing typed.
    const DataDigitada direta = QDate(2024, 3, 15);
    EXPECT_TRUE(direta.preenchida && direta.valida());
    EXPECT_EQ(DataDigitada(QDate()), DataDigitada());
}
