// A group deletion of the chart against another station: every row's
// signature is read again inside the deletion's write unit.
#include "companies/PlanoContas.h"

#include "PlanoContasFixture.h"
#include "tests/support/StationProcess.h"

#include "platform/os/Paths.h"

namespace {

class ExclusaoGrupoEstacoes : public PlanoContasFixture {
protected:
    void SetUp() override {
        PlanoContasFixture::SetUp();
        abrePlano();
        planoPadrao();
        TabEmpresa->TbPla.refresh();
    }
    db::Table& pla() { return TabEmpresa->TbPla; }
};

// A row of the group signed by another live station (after the operator
// confirmed, as far as the deletion knows) keeps the whole group; once that
// station is gone, its signature holds nothing.
TEST_F(ExclusaoGrupoEstacoes, ARowSignedByAnotherLiveStationKeepsTheGroup) {
    testsupport::StationProcess outra(
        "assinatura_station", {paths::resolve(DiretorioCentral), "9", "TbPla", paths::resolve(DiretorioRaiz)});
    ASSERT_EQ(outra.readLine(), "pronto");
    outra.writeLine("CDE_PLA 1.1.01.002");
    ASSERT_EQ(outra.readLine(), "sim");

    const QStringList antes = codigos();
    QString erro;
    EXPECT_FALSE(ExcluiConta(pla(), "1.0.00.000", &erro));
    EXPECT_EQ(erro.toStdString(), "ERRO DE EXCLUSÃO\r\nRegistro está sendo modificado por outro usuário.");
    EXPECT_EQ(codigos(), antes);

    outra.process.kill();
    ASSERT_TRUE(outra.process.waitForFinished());
    EXPECT_TRUE(ExcluiConta(pla(), "1.0.00.000", &erro)) << erro.toStdString();
    EXPECT_FALSE(codigos().contains("1.1.01.002"));
}

} // namespace
