// The balance sheet of a chart typed as the README's first steps type it:
// every account saved through the chart service, the natures left as the
// card proposes them (or chosen where the operator changes one), a few
// entries, and both sides of the balance sheet agree.
#include "companies/PlanoContas.h"
#include "libs/quorvalindeto/Impressos.h"

#include "tests/companies/PlanoContasFixture.h"
#include "core/CodigosConta.h"

#include <QPdfWriter>
#include <QProcess>

namespace {

class BalancoDoPlanoTest : public PlanoContasFixture {
protected:
    void SetUp() override {
        PlanoContasFixture::SetUp();
        abrePlano();
    }

    // Saves the account as the card does: the nature proposed unless given.
    void inclui(const QString& codigo, const QString& nome, std::optional<int> natureza = std::nullopt) {
        ContaPlano c;
        c.estrutural = codigo;
        c.nome = nome;
        if (!ContaSintetica(codigo)) {
            c.tipo = 0;
            c.reduzidoDigitado = QString::number(++reduzido_);
        }
        c.natureza = natureza;
        const GravacaoConta r = IncluiConta(TabEmpresa->TbPla, c, ConfiguracaoNoTbEmp());
        ASSERT_EQ(r.resultado, ResultadoConta::Gravada) << codigo.toStdString() << r.erro.toStdString()
                                                         << mensagens.texts().join("|").toStdString();
    }

    void lanca(int numero, const char* debito, const char* credito, double valor) {
        ASSERT_EQ(1, testsupport::executaSql(DiretorioEmpresa,
                                             "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, PLA_LCT) "
                                             "VALUES (:P0, :P1, :P2, :P3, :P4, 1)",
                                             {numero, QDate(2024, 3, numero), debito, credito, valor}));
    }

    // The balance sheet at the end of 2024, as pdftotext reads it.
    QString balanco() {
        const QString arquivo = pasta.file("balanco.pdf");
        livros::Parametros p;
        p.escopo.pastaEmpresa = DiretorioEmpresa;
        p.escopo.pastaPlano = DiretorioCentral;
        p.escopo.inicio = QDate(2024, 1, 1);
        p.escopo.fim = QDate(2024, 12, 31);
        p.cabecalho.empresa = "EMPRESA 1";
        p.cabecalho.titulo = "Balanço Patrimonial";
        {
            QPdfWriter pdf(arquivo);
            livros::imprimeBalanco(&pdf, p,
                                   {[](const QString& c) { return QuantidadeNiveis(c); },
                                    [](const QString& c, int n, bool completa) { return CodigoNoNivel(c, n, completa); }});
        }
        QProcess pdftotext;
        pdftotext.start("/usr/bin/pdftotext", {"-layout", arquivo, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }

    int reduzido_ = 0;
};

TEST_F(BalancoDoPlanoTest, PlanoDigitadoComoNoLeiameFechaOBalanco) {
    inclui("1.0.00.000", "ATIVO");
    inclui("1.1.00.000", "ATIVO CIRCULANTE");
    inclui("1.1.01.000", "DISPONIVEL");
    inclui("1.1.01.001", "CAIXA");
    inclui("1.1.01.002", "BANCOS");
    inclui("2.0.00.000", "PASSIVO");
    inclui("2.1.00.000", "PASSIVO CIRCULANTE");
    inclui("2.1.01.000", "FORNECEDORES");
    inclui("2.1.01.001", "FORNECEDOR A");
    inclui("2.3.00.000", "PATRIMONIO LIQUIDO");
    inclui("2.3.01.000", "CAPITAL E LUCROS");
    inclui("2.3.01.001", "CAPITAL SOCIAL");
    inclui("3.0.00.000", "RECEITAS");
    inclui("3.1.00.000", "RECEITAS OPERACIONAIS");
    inclui("3.1.01.000", "VENDAS");
    inclui("3.1.01.001", "VENDAS A VISTA");
    inclui("4.0.00.000", "DESPESAS");
    inclui("4.1.00.000", "DESPESAS OPERACIONAIS");
    inclui("4.1.01.000", "ADMINISTRATIVAS");
    inclui("4.1.01.001", "ALUGUEL");
    lanca(1, "1.1.01.001", "2.3.01.001", 10000.00);
    lanca(2, "1.1.01.002", "2.1.01.001", 2500.00);
    lanca(3, "1.1.01.001", "3.1.01.001", 1234.56);
    lanca(4, "4.1.01.001", "1.1.01.001", 300.00);

    QString t = balanco();
    for (const char* x : {"TOTAL DO ATIVO 13.434,56 D", "TOTAL DO PASSIVO 13.434,56 C",
                          "RESULTADO DO PERÍODO NÃO ENCERRADO 934,56 C", "2.3.01.001 CAPITAL SOCIAL 10.000,00 C"})
        EXPECT_TRUE(t.contains(x)) << x << "\n" << t.toStdString();
    const qsizetype ativo = t.indexOf("TOTAL DO ATIVO");
    for (const char* passivo : {"2.1.01.001 FORNECEDOR A", "2.3.01.001 CAPITAL SOCIAL"})
        EXPECT_GT(t.indexOf(passivo), ativo) << passivo << " stands among the liabilities";

    // The operator chooses equity for its group: the accounts typed under it
    // take it, and the balance sheet shows it apart, still balanced.
    inclui("2.4.00.000", "PATRIMONIO LIQUIDO", 3);
    inclui("2.4.01.000", "RESERVAS");
    inclui("2.4.01.001", "RESERVA LEGAL");
    EXPECT_EQ(valor("SELECT IND_PLA FROM TbPla WHERE CDE_PLA = '2.4.01.001'").toInt(), 3);
    lanca(5, "1.1.01.002", "2.4.01.001", 100.00);
    t = balanco();
    for (const char* x : {"TOTAL DO ATIVO 13.534,56 D", "TOTAL DO PASSIVO EXIGÍVEL 12.500,00 C",
                          "TOTAL DO PATRIMÔNIO LÍQUIDO 1.034,56 C", "TOTAL DO PASSIVO 13.534,56 C"})
        EXPECT_TRUE(t.contains(x)) << x << "\n" << t.toStdString();
}

} // namespace
