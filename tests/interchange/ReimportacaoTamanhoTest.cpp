// The table import at a working company's size: a second run that replaces
// a first run of 100,000 entries, in one write unit (the earlier entries
// deleted, the new ones written into the pages they freed).

#include "interchange/ImportaLivrosFiscais.h"
#include "interchange/Importacao.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"
#include "tests/support/TabelaGrande.h"

using entriestest::criaTabela;
using entriestest::EmpresaDeLancamentos;

namespace {

constexpr int Linhas = 100000;

// A company whose source table TbLctLF holds `Linhas` rows of the tax-books
// program dated in January 2024, each of 1,00 plus its number in cents.
class EmpresaGrande : public EmpresaDeLancamentos {
public:
    EmpresaGrande() {
        criaTabela(empresa, "TbLctLF", "TbLct");
        criaTabela(empresa, "TbEnc", "TbEnc");
        testsupport::fillInBulk(empresa, "TbLctLF", Linhas, [](db::Dataset& r, int i) {
            r.field("NUM_LCT").setInteger(i + 1);
            r.field("DAT_LCT").setDate(QDate(2024, 1, 1 + i % 31));
            r.field("VAL_LCT").setMoney(Money::fromUnits(10000 + qint64(i) * 100));
            r.field("ORL_LCT").setString(i % 2 ? "LFE" : "LFS");
            r.field("CFD_LCT").setString("1.1.01");
            r.field("CFC_LCT").setString("2.1.01");
            r.field("COR_LCT").setInteger(i + 1);
            r.field("HVD_LCT").setString(QString("NOTA FISCAL %1").arg(i + 1));
        });
    }
    ResultadoImportacao importa() const {
        ServicoImportacao s(
            AmbienteImportacao{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()});
        s.direitoDeInclusao = [](const QString&) { return true; };
        ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 1, 1);
        p.filtro.fim = QDate(2024, 1, 31);
        return s.executa(todos, p);
    }
    QString sql(const QString& texto) const { return testsupport::valorSql(empresa, texto).toString(); }
    Money somaDoDiario() const {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql("SELECT SUM(VAL_LCT) FROM TbLct");
        q.open();
        return q.field(0).asMoney();
    }
};

TEST(ReimportacaoTamanho, ASecondRunReplacesAFirstRunOf100000Entries) {
    EmpresaGrande e;
    msg::ScriptedMessages script;
    ResultadoImportacao r = e.importa();
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    ASSERT_EQ(r.importados, Linhas);

    // The source changes between the runs: every amount one cent more.
    testsupport::executaSql(e.empresa, "UPDATE TbLctLF SET VAL_LCT = VAL_LCT + 0.01");
    script.expect(msg::Answer::Yes);
    r = e.importa();
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, Linhas);
    EXPECT_EQ(r.importados, Linhas);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 100000 lançamentos"))
        << script.texts().join("|").toStdString();
    // Numbered again from 1: the earlier run's numbers are gone with it.
    EXPECT_EQ(e.sql("SELECT COUNT(*) || ' ' || MIN(NUM_LCT) || ' ' || MAX(NUM_LCT) FROM TbLct"),
              QString("%1 1 %1").arg(Linhas));
    // 100,000 × 1,01 + 0,01 × (0 + ... + 99,999), on both sides.
    const Money soma = Money::fromUnits(qint64(Linhas) * 10100 + qint64(100) * Linhas * (Linhas - 1) / 2);
    EXPECT_EQ(e.somaDoDiario(), soma);
    EXPECT_EQ(e.tbtot(), QStringList{"=" + soma.format() + "/" + soma.format()});
    EXPECT_EQ(db::Database::instance().integrityCheck(e.empresa), "ok");
}

} // namespace
