// The imports work with the working company's own settings, whatever row the
// program's cursor over the companies stands on: the copy window's grid, for
// one, leaves it on the company chosen as the destination.

#include "tests/core/EmpresaFixture.h"

#include "core/CodigosConta.h"
#include "core/SelecaoEmpresa.h"
#include "interchange/Folha.h"
#include "interchange/ImportaTexto.h"
#include "interchange/Importacao.h"
#include "interchange/Intercambio.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/text/TextFile.h"
#include "tests/interchange/FolhaFixture.h"
#include "tests/support/ConsultaSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using testsupport::executaSql;
using testsupport::valorSql;

namespace {

class EmpresaDeTrabalhoTest : public ::testing::Test {
protected:
    EmpresaFixture f;
    msg::ScriptedMessages mensagens;

    void SetUp() override {
        // The working company keeps the main chart; company 2 uses the second one.
        ConfiguracaoEmpresa segundo = ConfiguracaoEmpresa::novaEmpresa();
        segundo.defineCaractere(PosCfg::Plano, u'1');
        f.empresa(1);
        f.empresa(2, 0, 0, segundo.codifica());
        ASSERT_TRUE(f.abre(1));
        pasta = f.pastaDe(1);
        executaSql(pasta, "INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES ('1.1.01', 101, 'CAIXA')");
        executaSql(pasta, "INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES ('2.1.01', 201, 'FORNECEDORES')");
        // As the copy window's grid leaves it.
        ASSERT_TRUE(TabPadroes->TbEmp.locate("cod_emp", {2}));
    }

    QString arquivo(const QString& nome, const QStringList& linhas) const {
        const QString caminho = f.pasta.file(nome);
        EXPECT_TRUE(textfile::writeLines(caminho, linhas));
        return caminho;
    }
    qint64 contas(const char* tabela, const char* codigo) const {
        return valorSql(pasta, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cde_pla = :P0").arg(tabela), {codigo})
            .toLongLong();
    }

    QString pasta;
};

} // namespace

// Every reader of the company's settings, with the cursor elsewhere.
TEST_F(EmpresaDeTrabalhoTest, EveryReaderTakesTheWorkingCompanysChart) {
    struct Leitor {
        const char* nome;
        std::function<QString()> tabela;
    };
    const Leitor leitores[] = {
        {"text import", [] { return TabelaPlanoImportacao(AmbienteImportaTexto::doContexto()); }},
        {"payroll imports", [] { return TabelaDoPlano("F", AmbienteFolha::doContexto().configuracao); }},
        {"import frame", [] { return TabelaDoPlano("F", AmbienteImportacao::doContexto().configuracao); }},
        {"interchange",
         [] {
             EmpresaIntercambio e;
             e.doContexto();
             return e.planoSecundario ? QStringLiteral("TbPla2") : QStringLiteral("TbPla");
         }},
        {"company module", [] { return TabelaDoPlano("F", ConfiguracaoNoTbEmp().codifica()); }},
    };
    for (const Leitor& l : leitores)
        EXPECT_EQ(l.tabela(), "TbPla") << l.nome;
    EXPECT_EQ(EmpresaDeTrabalho().codigo, 1);
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 2) << "the readers leave the cursor alone";
}

TEST_F(EmpresaDeTrabalhoTest, TheImportsRunOnTheWorkingCompanysChart) {
    // Text import: the accounts land in the working company's chart.
    const QString contas = arquivo("pla.txt", {QStringLiteral("301       3.1.01       SALARIOS")});
    const ResultadoImportaTexto t = ImportaContas(AmbienteImportaTexto::doContexto(), contas);
    ASSERT_TRUE(t.ok) << t.mensagem.toStdString();
    EXPECT_EQ(this->contas("TbPla", "3.1.01"), 1);
    EXPECT_EQ(this->contas("TbPla2", "3.1.01"), 0);

    // RH payroll import: its accounts are found in that chart.
    folhatest::LinhaRH linha;
    linha.credito = QStringLiteral("2.1.01");
    linha.debito = QStringLiteral("3.1.01");
    AmbienteFolha folha = AmbienteFolha::doContexto();
    folha.arquivoLog = f.pasta.file("Erros.Log");
    ImportacaoFolha imp(folha);
    const ResultadoFolha r = imp.importa(
        {TipoFolha::RH, arquivo("folha.txt", {QStringLiteral("0103202431032024"), linha.texto()}), {}, {}});
    ASSERT_TRUE(r.executada) << r.mensagem.toStdString();
    EXPECT_EQ(r.importadas, 1) << (r.erros.isEmpty() ? std::string() : r.erros.first().texto().toStdString());

    // Interchange: exported and taken back, its accounts go to that chart.
    PedidoExportacao exp;
    static_cast<EmpresaIntercambio&>(exp).doContexto();
    exp.dataInicial = QDate(2024, 3, 1);
    exp.dataFinal = QDate(2024, 3, 31);
    exp.pastaDestino = f.pasta.file("troca");
    paths::mkpath(exp.pastaDestino);
    const ResultadoIntercambio e = ExportaIntercambio(exp);
    ASSERT_TRUE(e.concluido()) << e.mensagem.toStdString();
    executaSql(pasta, "DELETE FROM TbPla WHERE cde_pla = '1.1.01'");
    PedidoImportacaoIntercambio imp2;
    static_cast<EmpresaIntercambio&>(imp2).doContexto();
    imp2.pastaOrigem = exp.pastaDestino;
    mensagens.expect(msg::Answer::Yes); // the file names no CNPJ: taken all the same
    const ResultadoIntercambio i = ImportaIntercambio(imp2);
    ASSERT_TRUE(i.concluido()) << i.mensagem.toStdString();
    EXPECT_EQ(this->contas("TbPla", "1.1.01"), 1);
    EXPECT_EQ(this->contas("TbPla2", "1.1.01"), 0);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// A save of the working company's row is what the readers see next.
TEST_F(EmpresaDeTrabalhoTest, ASaveOfTheWorkingCompanysRowIsSeenAtOnce) {
    db::Table& emp = TabPadroes->TbEmp;
    ASSERT_TRUE(emp.locate("cod_emp", {1}));
    ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
    cfg.defineCaractere(PosCfg::Plano, u'1');
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    emp.field("cfg_emp").setString(cfg.codifica());
    ASSERT_TRUE(emp.post());
    ASSERT_TRUE(emp.locate("cod_emp", {2}));
    EXPECT_TRUE(ConfiguracaoDeTrabalho().planoSecundario());
    // Another company's save changes nothing here.
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
    ASSERT_TRUE(emp.post());
    EXPECT_TRUE(ConfiguracaoDeTrabalho().planoSecundario());
}
