// The station's table-locking switch in the program's INI.

#include "admin/Travamento.h"
#include "admin/ui/UniTrava.h"

#include "core/Contexto.h"
#include "core/Inicio.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TravamentoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    void SetUp() override { DefinePrograma(pasta.file("Contab")); }
    void TearDown() override {
        DefinePrograma(QString());
        ReiniciaContexto();
    }
};

// Section and key names match without regard to case, but only the exact upper-case value ATIVO
// switches locking on. An empty file leaves it off.
TEST_F(TravamentoTest, SoAtivoExatoLiga) {
    const struct {
        const char* ini;
        bool ligado;
    } casos[] = {
        {"", false},
        {"[CONFIG]\r\nTRAVAMENTO=ATIVO\r\n", true},
        {"[config]\r\ntravamento=ATIVO\r\n", true},
        {"[CONFIG]\r\nTRAVAMENTO=ativo\r\n", false},
        {"[CONFIG]\r\nTRAVAMENTO=INATIVO\r\n", false},
    };
    for (const auto& c : casos) {
        pasta.write("Contab.ini", c.ini);
        EXPECT_EQ(TravamentoConfigurado(ArquivoIniPrograma()), c.ligado) << c.ini;
    }
}

// Ok appends a [CONFIG] section after the existing lines, separated by a blank line, and sets
// TravamentoAtivo at once. A new window shows the saved state, and Sair discards the unticked box.
TEST_F(TravamentoTest, JanelaGravaEValeNaHora) {
    pasta.write("Contab.ini", "; estacao\r\n[BD]\r\nLOCAL=/dados/\r\n");
    {
        TForTrava w;
        EXPECT_FALSE(w.Cb_Trava->isChecked());
        w.Bt_Ok->click();
    }
    EXPECT_EQ(pasta.read("Contab.ini").toStdString(),
              "; estacao\r\n[BD]\r\nLOCAL=/dados/\r\n\r\n[CONFIG]\r\nTRAVAMENTO=INATIVO\r\n");
    EXPECT_FALSE(TravamentoAtivo);
    {
        TForTrava w;
        w.Cb_Trava->setChecked(true);
        w.Bt_Ok->click();
    }
    EXPECT_TRUE(TravamentoAtivo);
    EXPECT_TRUE(pasta.read("Contab.ini").contains("TRAVAMENTO=ATIVO\r\n"));
    {
        // Sair writes nothing.
        TForTrava w;
        EXPECT_TRUE(w.Cb_Trava->isChecked());
        w.Cb_Trava->setChecked(false);
        w.Bt_Sair->click();
    }
    EXPECT_TRUE(TravamentoAtivo);
    EXPECT_TRUE(pasta.read("Contab.ini").contains("TRAVAMENTO=ATIVO\r\n"));
}

} // namespace
