// The logged operator's row, read and written by the main window for the
// operator's choices: on the system data module's table, or on a cursor of
// its own when the module is gone; a missing row or a held one refuses.

#include "tests/core/SistemaDeTeste.h"

#include "core/OperadorLogado.h"
#include "platform/db/Table.h"

#include "StationProcess.h"

#include <QCoreApplication>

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

    // The row is the operator's code's, whatever hash the session holds.
    SenhaOperador = "OUTRA";
    EXPECT_TRUE(LeColunaDoOperador("bot_opr"));
    CodigoOperador = 99;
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

// The session's operator row changed by another station: saved again (the
// card hashes the password anew at every save, same password or a new one),
// put back older by a restore (another hash), or deleted. The station finds
// its operator by code and goes on; a row that is gone is said once, however
// often it is looked for, and the station goes back to its login once.
TEST_F(OperadorLogadoTest, LinhaMudadaEmOutraEstacao) {
    struct Caso {
        const char* acao;
        const char* senha;
        bool segue;
    };
    const QString senhaInicial = SenhaInicialOperador();
    for (const Caso& c : {Caso{"grava", nullptr, true}, Caso{"grava", "NOVA", true},
                          Caso{"restaura", nullptr, true}, Caso{"apaga", nullptr, false}}) {
        SCOPED_TRACE(std::string(c.acao) + (c.senha ? " nova senha" : ""));
        DefineOperador(1, NomeOperador, SenhaOperador, 0);
        int retornos = 0;
        InstalaRetornoAoLogin([&] { ++retornos; });
        mensagens.clear();

        QStringList args{"operador", DiretorioRaiz, "1", c.acao};
        args << (c.senha ? QString::fromLatin1(c.senha) : senhaInicial);
        testsupport::StationProcess outra("sessao_station", args);
        ASSERT_EQ(outra.readLine(), "feito");
        ASSERT_TRUE(outra.process.waitForFinished(10000));

        // Every way the session reaches its row: the main window's reader
        // and writer, and the shared positioning the other windows use.
        for (int vez = 0; vez < 3; ++vez) {
            EXPECT_EQ(LeColunaDoOperador("nom_opr").has_value(), c.segue);
            EXPECT_EQ(GravaColunaDoOperador("frs_opr", "N"), c.segue);
            EXPECT_EQ(PosicionaOperador(), c.segue);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(mensagens.count(), c.segue ? 0 : 1) << mensagens.texts().join("|").toStdString();
        if (!c.segue)
            EXPECT_EQ(mensagens.lastText(), "Operador não encontrado : " + NomeOperador);
        EXPECT_EQ(retornos, c.segue ? 0 : 1);
        InstalaRetornoAoLogin({});
    }
}

} // namespace
