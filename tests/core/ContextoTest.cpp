/*
 * Tests for the global working context: start values, the choice of working company, fixed-width
 * text fields, operator data and ReiniciaContexto. The fixture calls ReiniciaContexto before and
 * after each test, because these globals are shared by every test in the program.
 */
#include "core/Contexto.h"

#include <gtest/gtest.h>

namespace {

class Contexto : public ::testing::Test {
protected:
    void SetUp() override { ReiniciaContexto(); }
    void TearDown() override { ReiniciaContexto(); }
};

} // namespace

TEST_F(Contexto, StartsEmpty) {
    EXPECT_TRUE(PrimeiraAtivacao);
    EXPECT_TRUE(DiretorioRaiz.isEmpty());
    EXPECT_TRUE(DiretorioEmpresa.isEmpty());
    EXPECT_TRUE(DiretorioCentral.isEmpty());
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_EQ(CodigoCentral, 0);
    EXPECT_EQ(CodigoOperador, 0);
    EXPECT_TRUE(LoteAtual.isEmpty());
    EXPECT_EQ(ModoLiberar, 0);
    EXPECT_FALSE(TravamentoAtivo);
}

TEST_F(Contexto, CompanyWithoutCentralIsItsOwnCentral) {
    // A central code of 0 makes the company its own central, so the central code and folder are
    // copied from the company.
    DefineEmpresaDeTrabalho(12, 0, "C:\\Dados\\TABELAS\\012", "");
    EXPECT_EQ(CodigoCentral, 12);
    EXPECT_EQ(DiretorioCentral, DiretorioEmpresa);
    EXPECT_EQ(DiretorioEmpresa, "C:\\Dados\\TABELAS\\012");

    // A non-zero central keeps its own code and folder.
    DefineEmpresaDeTrabalho(12, 3, "C:\\Dados\\TABELAS\\012", "C:\\Dados\\TABELAS\\003");
    EXPECT_EQ(CodigoCentral, 3);
    EXPECT_EQ(DiretorioCentral, "C:\\Dados\\TABELAS\\003");

    DiretorioMatriz = "x";
    TemMatriz = true;
    // Also clears the head-office folder and flag set by hand just above.
    LimpaEmpresaDeTrabalho();
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_EQ(CodigoCentral, 0);
    EXPECT_TRUE(DiretorioEmpresa.isEmpty());
    EXPECT_TRUE(DiretorioCentral.isEmpty());
    EXPECT_TRUE(DiretorioMatriz.isEmpty());
    EXPECT_FALSE(TemMatriz);
}

TEST_F(Contexto, FixedWidthsCutTheExcess) {
    // LoteAtual keeps 8 characters, AnoPeriodo 2 and CodigoEntidade 3. Longer values lose their
    // end, so "0001/2024" becomes "0001/202".
    LoteAtual = QStringLiteral("001/2024");
    EXPECT_EQ(LoteAtual.str(), "001/2024");
    LoteAtual = QStringLiteral("0001/2024");
    EXPECT_EQ(LoteAtual.str(), "0001/202");
    AnoPeriodo = QStringLiteral("2024");
    EXPECT_EQ(AnoPeriodo.str(), "20");
    AnoPeriodo = QStringLiteral("24");
    EXPECT_EQ(AnoPeriodo.str(), "24");
    CodigoEntidade = "12345";
    EXPECT_EQ(CodigoEntidade.str(), "123");
}

TEST_F(Contexto, OperatorValuesChangeTogether) {
    // Sets code, name, password and level together; LimpaOperador clears all four.
    DefineOperador(7, "MARIA", "hash", 2);
    EXPECT_EQ(CodigoOperador, 7);
    EXPECT_EQ(NomeOperador, "MARIA");
    EXPECT_EQ(SenhaOperador, "hash");
    EXPECT_EQ(NivelOperador, 2);
    LimpaOperador();
    EXPECT_EQ(CodigoOperador, 0);
    EXPECT_TRUE(NomeOperador.isEmpty());
    EXPECT_TRUE(SenhaOperador.isEmpty());
    EXPECT_EQ(NivelOperador, 0);
}

TEST_F(Contexto, ReiniciaContextoRestoresTheStartValues) {
    // Changes values from each group so the reset is shown to cover them all, with
    // PrimeiraAtivacao going back to true.
    DiretorioRaiz = "C:\\Dados\\";
    DefineEmpresaDeTrabalho(1, 0, "a", "");
    DefineOperador(1, "A", "B", 1);
    LoteAtual = "001/2024";
    MesPeriodo = "03";
    PrimeiraAtivacao = false;
    ModoLiberar = 2;
    VersaoDicionario = 5;
    ReiniciaContexto();
    EXPECT_TRUE(DiretorioRaiz.isEmpty());
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_EQ(CodigoOperador, 0);
    EXPECT_TRUE(LoteAtual.isEmpty());
    EXPECT_TRUE(MesPeriodo.isEmpty());
    EXPECT_TRUE(PrimeiraAtivacao);
    EXPECT_EQ(ModoLiberar, 0);
    EXPECT_EQ(VersaoDicionario, 0);
}
