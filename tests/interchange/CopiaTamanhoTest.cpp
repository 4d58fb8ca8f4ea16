#include "tests/interchange/CopiaFixture.h"

#include "interchange/Copia.h"
#include "tests/support/TabelaGrande.h"

// The copy between companies at a working company's size: a histories
// registry of 100,000 rows copied into a company that holds the registry,
// emptied (its pages freed, so the copy writes into them), in one write
// unit, signatures cleared on every row.
namespace {

constexpr int Linhas = 100000;

class CopiaTamanho : public CopiaFixture {};

TEST_F(CopiaTamanho, ARegistryOf100000RowsArrivesWhole) {
    testsupport::fillInBulk(empresa(1), "TbHis", Linhas - 1, [](db::Dataset& r, int i) {
        r.field("COD_HIS").setInteger(i + 2);
        r.field("NOM_HIS").setString(QString("HISTORICO PADRAO %1 DA MATRIZ").arg(i + 2));
        r.field("ASS_OPR").setInteger(i % 7);
    });
    ASSERT_TRUE(VerificaEstrutura("TbHis", "TbHis", empresa(2), DiretorioRaiz));
    testsupport::fillInBulk(empresa(2), "TbHis", Linhas, [](db::Dataset& r, int i) {
        r.field("COD_HIS").setInteger(i + 1);
        r.field("NOM_HIS").setString(QString("HISTORICO ANTIGO %1").arg(i + 1));
    });
    sql(empresa(2), "DELETE FROM TbHis");

    PedidoCopia p;
    p.destino = 2;
    p.marcadas[int(OpcaoCopia::Hist)] = true;
    mensagens.expect(msg::Answer::Yes);
    ASSERT_EQ(CopiaEntreEmpresas(p), ResultadoCopia::Concluida) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Cópia concluída!");
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) || ' ' || SUM(COD_HIS) || ' ' || SUM(ASS_OPR) FROM TbHis")
                  .toString(),
              QString("%1 %2 0").arg(Linhas).arg(qint64(Linhas) * (Linhas + 1) / 2));
    EXPECT_EQ(valor(empresa(2), "SELECT NOM_HIS FROM TbHis WHERE COD_HIS = :P0", {Linhas}).toString(),
              QString("HISTORICO PADRAO %1 DA MATRIZ").arg(Linhas));
    EXPECT_EQ(valor(empresa(2), "SELECT NOM_HIS FROM TbHis WHERE COD_HIS = 1").toString(), "PAGO A 'FULANO'");
    EXPECT_EQ(db::Database::instance().integrityCheck(empresa(2)), "ok");
    EXPECT_TRUE(db::Database::instance().list(empresa(2), "*_Copia*").isEmpty());
}

} // namespace
