// The supplier registry against other stations: the internal code checked
// inside the insertion's write unit, and a deletion that does not unlink a
// client whose card another live station holds.
#include "parties/Fornecedores.h"

#include "StationProcess.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "platform/os/Paths.h"

#include <QSet>

#include <memory>
#include <vector>

namespace {

class FornecedoresEstacoes : public JanelaCadastro {};

// Two stations inserting suppliers with the same internal codes at once:
// each code is stored once, the other station is refused.
TEST_F(FornecedoresEstacoes, DuasEstacoesNaoGravamOMesmoCodigoInterno) {
    const int porEstacao = 20;
    std::vector<std::unique_ptr<testsupport::StationProcess>> estacoes;
    for (int i = 0; i < 2; ++i)
        estacoes.push_back(std::make_unique<testsupport::StationProcess>(
            "fornecedores_station", QStringList{paths::resolve(DiretorioCentral), QString::number(i + 7)}));
    for (auto& e : estacoes)
        ASSERT_EQ(e->readLine(15000), "pronto");
    for (auto& e : estacoes)
        e->writeLine(QByteArray("inclui ") + QByteArray::number(porEstacao) + " X");
    int gravados = 0, recusados = 0;
    for (auto& e : estacoes)
        for (int i = 0; i < porEstacao; ++i) {
            const QString linha = e->readLine(60000);
            ASSERT_FALSE(linha.isEmpty());
            if (linha.startsWith("erro")) {
                // (The line is read as Latin-1: the accents are left out of the test.)
                EXPECT_TRUE(linha.contains("digo Interno de Fornecedor j")) << linha.toStdString();
                ++recusados;
            } else {
                ++gravados;
            }
        }
    EXPECT_EQ(gravados, porEstacao);
    EXPECT_EQ(recusados, porEstacao);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT cdi_for) FROM TbFor").toInt(), porEstacao);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), porEstacao);
}

// A client signed by another live station keeps its link and the supplier
// stays, the refusal naming the client; once that station is gone, the
// deletion unlinks it.
TEST_F(FornecedoresEstacoes, ExclusaoRecusaClienteAssinadoPorOutraEstacaoViva) {
    sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (1, 'F')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (10, 'CLIENTE 10', 1)");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli) VALUES (12, 'CLIENTE 12', 1)");
    testsupport::StationProcess outra(
        "assinatura_station", {paths::resolve(DiretorioCentral), "9", "TbCli", paths::resolve(DiretorioRaiz)});
    ASSERT_EQ(outra.readLine(), "pronto");
    outra.writeLine("cod_cli 12");
    ASSERT_EQ(outra.readLine(), "sim");

    db::Table t;
    t.setDatabaseName(DiretorioCentral);
    t.setTableName("TbFor");
    t.open();
    ASSERT_TRUE(t.locate("cod_for", {1}));
    QString erro;
    EXPECT_FALSE(ExcluiFornecedor(t, &erro));
    EXPECT_EQ(erro.toStdString(), "Este fornecedor está vinculado ao cliente: \n12 - CLIENTE 12\n"
                    "Registro está sendo modificado por outro usuário.");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli WHERE for_cli = 1").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 1);

    outra.process.kill();
    ASSERT_TRUE(outra.process.waitForFinished());
    t.refresh();
    ASSERT_TRUE(t.locate("cod_for", {1}));
    EXPECT_TRUE(ExcluiFornecedor(t, &erro)) << erro.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCli WHERE for_cli = 1").toInt(), 0);
    EXPECT_EQ(valor("SELECT ass_opr FROM TbCli WHERE cod_cli = 12").toInt(), 9) << "its signature stays";
}

} // namespace
