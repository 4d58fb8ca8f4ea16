// The supplier registry's rules without a window: duplicate searches, the
// answers remembered per field, the row's columns, the deletion that unlinks
// its clients in one write unit, and numbering by two stations at once.
#include "parties/Fornecedores.h"

#include "StationProcess.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "platform/os/Paths.h"

#include <QSet>

#include <memory>
#include <vector>

namespace {

class FornecedoresTest : public JanelaCadastro {
protected:
    void fornecedor(qint64 codigo, const QString& cgc, const QString& cpf, const QString& ins,
                    const QString& cdi = {}) {
        sql("INSERT INTO TbFor (cod_for, nom_for, cgc_for, cpf_for, ins_for, cdi_for) VALUES (:P0, 'F', :P1, :P2, "
            ":P3, :P4)",
            {codigo, cgc, cpf, ins, cdi});
    }
    void cliente(qint64 codigo, qint64 fornecedor, qint64 assinatura = 0) {
        sql("INSERT INTO TbCli (cod_cli, nom_cli, for_cli, ass_opr) VALUES (:P0, :P1, :P2, :P3)",
            {codigo, QString("CLIENTE %1").arg(codigo), fornecedor, assinatura});
    }
    qint64 fornecedorDoCliente(qint64 c) {
        return valor("SELECT for_cli FROM TbCli WHERE cod_cli = :P0", {c}).toLongLong();
    }
    std::unique_ptr<db::Table> tbFor() {
        auto t = std::make_unique<db::Table>();
        t->setDatabaseName(DiretorioCentral);
        t->setTableName("TbFor");
        t->open();
        return t;
    }
    static constexpr const char* CnpjValido = "11.222.333/0001-81";
    static constexpr const char* CpfValido = "529982247-25";
};

// Each search finds another supplier's document, never the one being
// altered and never an empty document.
TEST_F(FornecedoresTest, ProcuraDocumentos) {
    fornecedor(1, CnpjValido, "", "123");
    fornecedor(2, "", CpfValido, "");
    fornecedor(3, "", "", "");
    struct Caso {
        bool (*procura)(const QString&, qint64);
        const char* texto;
        qint64 atual;
        bool achou;
    };
    const Caso casos[] = {
        {ProcuraCNPJFornecedor, CnpjValido, 0, true},   {ProcuraCNPJFornecedor, CnpjValido, 1, false},
        {ProcuraCNPJFornecedor, CnpjValido, 2, true},   {ProcuraCNPJFornecedor, "", 0, false},
        {ProcuraCNPJFornecedor, "   ", 2, false},       {ProcuraCPFFornecedor, CpfValido, 0, true},
        {ProcuraCPFFornecedor, CpfValido, 2, false},    {ProcuraCPFFornecedor, "", 1, false},
        {ProcuraInscricaoFornecedor, " 123 ", 0, true}, {ProcuraInscricaoFornecedor, "", 3, false},
        {ProcuraInscricaoFornecedor, "123", 1, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.procura(c.texto, c.atual), c.achou) << c.texto << " / " << c.atual;
    EXPECT_TRUE(status.contains("Validando CNPJ..."));
    EXPECT_EQ(status.last(), QString());
}

// A Yes to a duplicate in the field is remembered for that field only; a No
// is asked again at saving; an alteration that keeps the loaded documents
// asks nothing, even when they are shared or their digits are wrong.
TEST_F(FornecedoresTest, DuplicadosPerguntadosELembradosPorCampo) {
    fornecedor(1, CnpjValido, CpfValido, "55", "A1");
    fornecedor(2, CnpjValido, "123456789-00", "", "B2");
    Fornecedor f;
    f.nom = "NOVO";
    f.cgc = CnpjValido;
    f.cpf = CpfValido;

    ValidacaoFornecedor v;
    v.Inicia(0, {}, {});
    mensagens.expect(msg::Answer::Yes);
    v.ConfereCNPJ(CnpjValido);
    EXPECT_TRUE(v.cnpjAceito());
    EXPECT_EQ(mensagens.lastText(), "C.N.P.J já cadastrado deseja continuar?");
    mensagens.expect(msg::Answer::No);
    v.ConfereCPF(CpfValido);
    EXPECT_FALSE(v.cpfAceito());
    mensagens.clear();
    mensagens.expect(msg::Answer::No);
    EXPECT_EQ(v.ValidaDocumentos(f), CampoFornecedor::CPF);
    EXPECT_EQ(mensagens.texts(), QStringList{"C.P.F  já cadastrado deseja continuar?"});
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    f.ins = "55";
    EXPECT_EQ(v.ValidaDocumentos(f), CampoFornecedor::Nenhum);
    EXPECT_EQ(mensagens.texts(),
              (QStringList{"C.P.F  já cadastrado deseja continuar?", "Inscrição estadual já cadastrada!"}));

    // A new card forgets the answers: the CNPJ is asked at saving.
    v.Inicia(0, {}, {});
    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::No);
    f.ins.clear();
    EXPECT_EQ(v.ValidaDocumentos(f), CampoFornecedor::CNPJ);
    EXPECT_EQ(mensagens.texts().last(), "C.N.P.J  já cadastrado deseja continuar?");

    // Supplier 2 altered, its documents kept: no question, no digit check.
    v.Inicia(2, CnpjValido, "123456789-00");
    mensagens.clear();
    Fornecedor dois;
    dois.nom = "DOIS";
    dois.cdi = "B2";
    dois.cgc = CnpjValido;
    dois.cpf = "123456789-00";
    EXPECT_EQ(v.ValidaIdentificacao(dois), CampoFornecedor::Nenhum);
    EXPECT_EQ(v.ValidaDocumentos(dois), CampoFornecedor::Nenhum);
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    // A changed one must have right digits.
    dois.cpf = "123456789-01";
    EXPECT_EQ(v.ValidaDocumentos(dois), CampoFornecedor::CPF);
    EXPECT_EQ(mensagens.lastText(), "C.P.F. inválido!");
    dois.cpf = "123456789-00";
    dois.cgc = "11.222.333/0001-80";
    EXPECT_EQ(v.ValidaDocumentos(dois), CampoFornecedor::CNPJ);
    EXPECT_EQ(mensagens.lastText(), "C.N.P.J. inválido!");

    // Internal code: another supplier's is refused, its own accepted; name required.
    dois.cdi = "A1";
    EXPECT_EQ(v.ValidaIdentificacao(dois), CampoFornecedor::CodigoInterno);
    EXPECT_EQ(mensagens.lastText(), "Código Interno de Fornecedor já existe!");
    EXPECT_FALSE(v.ConfereCodigoInterno("A1"));
    EXPECT_TRUE(v.ConfereCodigoInterno("B2"));
    dois.cdi = "B2";
    dois.nom = "  ";
    EXPECT_EQ(v.ValidaIdentificacao(dois), CampoFornecedor::Nome);
    EXPECT_EQ(mensagens.lastText(), "Nome do fornecedor é obrigatório!");
}

// Every column the card keeps goes in and comes back; the payment day is
// written only when the card has it; the masks' empty texts store nothing.
TEST_F(FornecedoresTest, ColunasIdaEVolta) {
    Fornecedor f;
    f.cdi = "X9";
    f.nom = "FORNECEDOR";
    f.fan = "FORN";
    f.cgc = CnpjValido;
    f.cpf = SemMascaraVazia(MascaraVaziaCPF, MascaraVaziaCPF);
    f.cep = SemMascaraVazia("93000-000", MascaraVaziaCEP);
    f.uf = "RS";
    f.pai = "BRASIL";
    f.col = "C";
    f.ani = QDate(1980, 5, 17);
    f.rur = true;
    f.exp = 7;
    f.cor = 3;
    f.contas.conta[0] = "1.1.02";
    f.contas.historico[7] = 9;
    f.dpg = "10";
    auto t = tbFor();
    const InclusaoCadastro r = IncluiFornecedor(*t, f);
    ASSERT_EQ(r.resultado, ResultadoInclusao::Incluido) << r.erro.toStdString();
    EXPECT_EQ(r.codigo.toLongLong(), 1);
    ASSERT_TRUE(t->locate("cod_for", {1}));
    Fornecedor lido = LeFornecedor(*t);
    EXPECT_EQ(lido.contas, f.contas);
    EXPECT_EQ(lido.ani, f.ani);
    EXPECT_FALSE(lido.cad.isValid());
    EXPECT_EQ(lido.cpf, "");
    EXPECT_EQ(lido.cep, "93000-000");
    EXPECT_EQ(lido.dpg, QString("10"));
    EXPECT_TRUE(lido.rur);
    EXPECT_FALSE(lido.ret);
    EXPECT_EQ(valor("SELECT rur_for || ret_for || col_for FROM TbFor").toString(), "SNC");
    EXPECT_TRUE(valor("SELECT cpf_for FROM TbFor").isNull());

    // Without the marker the card does not write the payment day.
    sql("UPDATE TbFor SET des_for = 4, ALIUF_FOR = 1.5");
    t->refresh();
    lido.dpg.reset();
    lido.nom = "ALTERADO";
    ASSERT_EQ(t->edit(), db::EditResult::Granted);
    GravaFornecedor(*t, lido);
    ASSERT_TRUE(t->post());
    EXPECT_EQ(valor("SELECT dpg_for || '/' || des_for || '/' || ALIUF_FOR || '/' || nom_for FROM TbFor").toString(),
              "10/4/1.5/ALTERADO");
}

// The deletion unlinks every client naming the supplier, leaving their
// signatures; a refused delete leaves every link as it was.
TEST_F(FornecedoresTest, ExclusaoDesvinculaTodosOsClientes) {
    fornecedor(1, "", "", "");
    fornecedor(2, "", "", "");
    cliente(10, 1);
    cliente(11, 2);
    cliente(12, 1, 5);
    ASSERT_TRUE(ClienteVinculado(1).has_value());
    EXPECT_EQ(ClienteVinculado(1)->codigo, 10);
    EXPECT_EQ(ClienteVinculado(1)->nome, "CLIENTE 10");
    EXPECT_FALSE(ClienteVinculado(3).has_value());

    // Another cursor holds the row: nothing changes.
    auto outra = tbFor();
    ASSERT_TRUE(outra->locate("cod_for", {1}));
    ASSERT_EQ(outra->edit(), db::EditResult::Granted);
    auto t = tbFor();
    ASSERT_TRUE(t->locate("cod_for", {1}));
    EXPECT_FALSE(ExcluiFornecedor(*t));
    EXPECT_EQ(fornecedorDoCliente(10), 1);
    EXPECT_EQ(fornecedorDoCliente(12), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor").toInt(), 2);
    outra->cancel();

    t->refresh();
    ASSERT_TRUE(t->locate("cod_for", {1}));
    EXPECT_TRUE(ExcluiFornecedor(*t));
    EXPECT_EQ(fornecedorDoCliente(10), 0);
    EXPECT_EQ(fornecedorDoCliente(12), 0);
    EXPECT_EQ(fornecedorDoCliente(11), 2);
    EXPECT_EQ(valor("SELECT ass_opr FROM TbCli WHERE cod_cli = 12").toInt(), 5);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbFor WHERE cod_for = 1").toInt(), 0);
}

// A situation letter is added once per kind, even when another kind has it.
TEST_F(FornecedoresTest, SituacaoNovaAcrescentadaUmaVezPorTipo) {
    sql("INSERT INTO TbSitua (Cod_Situa, Nom_Situa, Tip_Situa) VALUES (4, 'A', 'C')");
    EXPECT_TRUE(AcrescentaSituacao("A", "F"));
    EXPECT_FALSE(AcrescentaSituacao("A", "F"));
    EXPECT_FALSE(AcrescentaSituacao(" ", "F"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbSitua WHERE Nom_Situa = 'A'").toInt(), 2);
    EXPECT_EQ(valor("SELECT Cod_Situa FROM TbSitua WHERE Tip_Situa = 'F'").toInt(), 5);
}

// Two stations inserting suppliers at once never share a code, and the codes
// run without a gap.
TEST_F(FornecedoresTest, DuasEstacoesNumeramSemRepetir) {
    const int porEstacao = 25;
    std::vector<std::unique_ptr<testsupport::StationProcess>> estacoes;
    for (int i = 0; i < 2; ++i)
        estacoes.push_back(std::make_unique<testsupport::StationProcess>(
            "fornecedores_station", QStringList{paths::resolve(DiretorioCentral), QString::number(i + 7)}));
    for (auto& e : estacoes)
        ASSERT_EQ(e->readLine(15000), "pronto");
    for (auto& e : estacoes)
        e->writeLine(QByteArray("inclui ") + QByteArray::number(porEstacao));
    QSet<qint64> codigos;
    for (auto& e : estacoes)
        for (int i = 0; i < porEstacao; ++i) {
            const QString linha = e->readLine(60000);
            ASSERT_FALSE(linha.isEmpty() || linha.startsWith("erro")) << linha.toStdString();
            EXPECT_FALSE(codigos.contains(linha.toLongLong())) << linha.toStdString();
            codigos.insert(linha.toLongLong());
        }
    for (auto& e : estacoes) {
        e->process.closeWriteChannel();
        ASSERT_TRUE(e->process.waitForFinished(30000));
    }
    EXPECT_EQ(codigos.size(), 2 * porEstacao);
    EXPECT_EQ(valor("SELECT MAX(cod_for) FROM TbFor").toInt(), 2 * porEstacao);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT cod_for) FROM TbFor").toInt(), 2 * porEstacao);
}

} // namespace
