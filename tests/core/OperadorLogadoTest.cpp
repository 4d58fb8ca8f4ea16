// The logged operator's row, read and written by the main window for the
// operator's choices: on the system data module's table, or on a cursor of
// its own when the module is gone; a missing row or a held one refuses.

#include "tests/core/SistemaDeTeste.h"

#include "core/OperadorLogado.h"
#include "platform/db/Table.h"

namespace {

class OperadorLogadoTest : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        CodigoOperador = 1;
        NomeOperador = TabPadroes->TbOpr.lookup("cod_opr", {1}, "nom_opr").toString();
        SenhaOperador = TabPadroes->TbOpr.lookup("cod_opr", {1}, "sen_opr").toString();
        ASSERT_FALSE(NomeOperador.isEmpty());
    }
};

TEST_F(OperadorLogadoTest, LeEGravaComOModuloESemEle) {
    for (bool comModulo : {true, false}) {
        SCOPED_TRACE(comModulo ? "com o módulo" : "sem o módulo");
        if (!comModulo)
            encerra();
        const QString valor = comModulo ? "B" : "L";
        ASSERT_TRUE(GravaColunaDoOperador("bot_opr", valor));
        EXPECT_EQ(LeColunaDoOperador("bot_opr"), valor);
        const auto colunas = LeColunasDoOperador({"bot_opr", "nom_opr"});
        ASSERT_TRUE(colunas);
        EXPECT_EQ(colunas->value("bot_opr"), valor);
        EXPECT_EQ(colunas->value("nom_opr"), NomeOperador);
    }
}

TEST_F(OperadorLogadoTest, LinhaOuColunaQueFaltaRecusa) {
    EXPECT_EQ(LeColunaDoOperador("coluna_que_nao_ha"), std::nullopt);
    EXPECT_FALSE(GravaColunaDoOperador("coluna_que_nao_ha", "S"));

    // A password that is not the stored hash finds no row.
    SenhaOperador = "OUTRA";
    EXPECT_EQ(LeColunaDoOperador("bot_opr"), std::nullopt);
    EXPECT_EQ(LeColunasDoOperador({"bot_opr"}), std::nullopt);
    EXPECT_FALSE(GravaColunaDoOperador("bot_opr", "N"));
}

TEST_F(OperadorLogadoTest, LinhaPresaPorOutroCursorNaoEhGravada) {
    encerra();
    ASSERT_TRUE(GravaColunaDoOperador("frs_opr", "N"));
    db::Table outro;
    outro.setDatabaseName(sistema());
    outro.setTableName("TbOpr");
    outro.open();
    ASSERT_TRUE(outro.locate("cod_opr", {1}));
    ASSERT_EQ(outro.edit(), db::EditResult::Granted);

    EXPECT_FALSE(GravaColunaDoOperador("frs_opr", ""));
    outro.cancel();
    EXPECT_EQ(LeColunaDoOperador("frs_opr"), "N");
    EXPECT_TRUE(GravaColunaDoOperador("frs_opr", ""));
    EXPECT_EQ(LeColunaDoOperador("frs_opr"), "");
}

} // namespace
