// Saving accounts of the chart, their party back-links, group deletion, the
// next-code proposal and the referential chart, without a window.
#include "companies/PlanoContas.h"

#include "PlanoContasFixture.h"
#include "core/Presenca.h"
#include "core/CodigosConta.h"
#include "platform/text/Encoding.h"

namespace {

class PlanoContasTest : public PlanoContasFixture {
protected:
    void SetUp() override {
        PlanoContasFixture::SetUp();
        abrePlano();
        planoPadrao();
        partes();
        TabEmpresa->TbPla.refresh();
    }
    db::Table& pla() { return TabEmpresa->TbPla; }
    QString coluna(const QString& tabela, const QString& campo, const QString& chave, int codigo) {
        return valor(QString("SELECT %1 FROM %2 WHERE %3 = :P0").arg(campo, tabela, chave), {codigo}).toString();
    }
    QString doPlano(const QString& campo, const QString& codigo) {
        return valor(QString("SELECT %1 FROM TbPla WHERE CDE_PLA = :P0").arg(campo), {codigo}).toString();
    }
    ContaPlano analitica(const QString& codigo, int vinculo = 0, int parte = 0) {
        ContaPlano c;
        c.estrutural = codigo;
        c.nome = "CONTA";
        c.tipo = 0;
        c.vinculo = vinculo;
        c.codigoVinculo = parte;
        return c;
    }
};

// Insertion and alteration write the account's code into the party's
// back-link column of the kind, and move it when the link changes; the
// party's links to other accounts stay.
TEST_F(PlanoContasTest, InclusaoEAlteracaoGravamEMovemOsVinculos) {
    usaSemaforo();
    struct Passo {
        const char* operacao; // "i" insert, "a" alter
        const char* conta;
        int vinculo;
        int parte;
        // Expected back-links afterwards: "table.column.key=value" (empty value: none).
        QStringList esperados;
    };
    const Passo passos[] = {
        {"i", "1.1.01.006", 10, 3, {"TbBan.ccn_ban.cod_ban.3=1.1.01.006"}},
        {"a", "1.1.01.001", 12, 3, {"TbBan.ccj_ban.cod_ban.3=1.1.01.001", "TbBan.ccn_ban.cod_ban.3=1.1.01.006"}},
        {"a", "1.1.01.002", 2, 1, {"TbCli.ccn_cli.cod_cli.1=1.1.01.002", "TbCli.ccp_cli.cod_cli.1=2.0.00.000"}},
        // The link moves from client 1 to client 2: client 1 keeps its other link.
        {"a",
         "1.1.01.002",
         2,
         2,
         {"TbCli.ccn_cli.cod_cli.1=", "TbCli.ccp_cli.cod_cli.1=2.0.00.000", "TbCli.ccn_cli.cod_cli.2=1.1.01.002"}},
        {"a", "1.1.01.003", 8, 1, {"TbFor.ccj_for.cod_for.1=1.1.01.003"}},
        {"a", "1.1.01.004", 13, 4, {"TbReD.ccp_ReD.cod_ReD.4=1.1.01.004"}},
        // Back to "Normal": the old link goes.
        {"a", "1.1.01.004", 0, 0, {"TbReD.ccp_ReD.cod_ReD.4="}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(testing::Message() << p.operacao << " " << p.conta << " kind " << p.vinculo);
        ContaPlano c = analitica(p.conta, p.vinculo, p.parte);
        c.reduzidoDigitado = "99";
        const GravacaoConta r = QString(p.operacao) == "i" ? IncluiConta(pla(), c, ConfiguracaoNoTbEmp())
                                                           : AlteraConta(pla(), p.conta, c);
        ASSERT_EQ(r.resultado, ResultadoConta::Gravada) << r.erro.toStdString() << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(doPlano("VIN_PLA", p.conta).toInt(), p.vinculo);
        EXPECT_EQ(doPlano("CVN_PLA", p.conta).toInt(), p.parte);
        for (const QString& e : p.esperados) {
            const QStringList partes = e.section('=', 0, 0).split('.');
            EXPECT_EQ(coluna(partes[0], partes[1], partes[2], partes[3].toInt()), e.section('=', 1)) << e.toStdString();
        }
        EXPECT_EQ(detentor(), 0) << "the chart's semaphore is given back";
    }
}

// A party whose row another operator holds refuses the save: the account,
// the old back-link and the semaphores are as they were.
TEST_F(PlanoContasTest, FalhaNaParteNaoDeixaTravaNemVinculoPelaMetade) {
    usaSemaforo();
    ASSERT_EQ(AlteraConta(pla(), "1.1.01.001", analitica("1.1.01.001", 2, 1)).resultado, ResultadoConta::Gravada);
    const AssinaturaDeOutraEstacao outra(DiretorioCentral, "TbCli", "cod_cli", 2, 9); // a live station of operator 9

    // Alteration to the held client 2.
    ContaPlano c = analitica("1.1.01.001", 2, 2);
    c.nome = "NOVO NOME";
    mensagens.clear();
    EXPECT_EQ(AlteraConta(pla(), "1.1.01.001", c).resultado, ResultadoConta::ParteRecusada);
    EXPECT_EQ(mensagens.lastText(), "Não foi possível alocar dados no cadastro de clientes!");
    EXPECT_EQ(doPlano("NOM_PLA", "1.1.01.001"), "CONTA");
    EXPECT_EQ(doPlano("CVN_PLA", "1.1.01.001").toInt(), 1);
    EXPECT_EQ(coluna("TbCli", "ccn_cli", "cod_cli", 1), "1.1.01.001");
    EXPECT_EQ(coluna("TbCli", "ccn_cli", "cod_cli", 2), "");

    // Insertion linked to the held client: no account is left behind.
    ContaPlano nova = analitica("1.1.01.007", 2, 2);
    nova.reduzidoDigitado = "70";
    EXPECT_EQ(IncluiConta(pla(), nova, ConfiguracaoNoTbEmp()).resultado, ResultadoConta::ParteRecusada);
    EXPECT_FALSE(codigos().contains("1.1.01.007"));
    for (const char* nome : {"TBPLA", "TBCLI"})
        EXPECT_EQ(detentor(nome), 0) << nome;
    EXPECT_EQ(pla().state(), db::State::Browse);
}

// An alteration writes onto the account found by its structural code: two
// synthetic accounts share the reduced code 0, and only the altered one changes.
TEST_F(PlanoContasTest, AlteracaoDeSinteticaNaoTocaOutraSintetica) {
    ContaPlano c;
    c.estrutural = "1.1.02.000";
    c.nome = "CLIENTES A RECEBER";
    c.natureza = 1;
    pla().setIndexFieldNames("CDR_PLA");
    pla().first(); // the grid stands on another account of reduced code 0
    ASSERT_EQ(AlteraConta(pla(), "1.1.02.000", c).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("NOM_PLA", "1.1.02.000"), "CLIENTES A RECEBER");
    for (const char* outra : {"1.0.00.000", "1.1.00.000", "1.1.01.000", "10.0.00.000", "2.0.00.000"})
        EXPECT_NE(doPlano("NOM_PLA", outra), "CLIENTES A RECEBER") << outra;
    EXPECT_EQ(AlteraConta(pla(), "9.9.99.999", c).resultado, ResultadoConta::NaoEncontrada);
}

// The group copy of the referential data and the group deletion compare
// whole levels: the group 1 does not hold 10.
TEST_F(PlanoContasTest, GruposRespeitamOsNiveis) {
    ContaPlano c;
    c.estrutural = "1.0.00.000";
    c.nome = "ATIVO";
    c.natureza = 1;
    c.referencial = "1.01";
    c.data = QDate(2024, 3, 5);
    ASSERT_EQ(AlteraConta(pla(), "1.0.00.000", c, true).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("REF_PLA", "1.1.01.003"), "1.01");
    EXPECT_EQ(doPlano("REF_PLA", "1.1.00.000"), "1.01");
    EXPECT_EQ(doPlano("REF_PLA", "10.1.01.001"), "");
    EXPECT_EQ(doPlano("REF_PLA", "2.0.00.000"), "");

    EXPECT_EQ(ContasDoGrupo(pla(), "1.1.01.000").size(), 6);
    EXPECT_EQ(ContasDoGrupo(pla(), "1.1.01.003"), QStringList{"1.1.01.003"});

    usaSemaforo();
    ASSERT_TRUE(ExcluiConta(pla(), "1.0.00.000"));
    EXPECT_EQ(codigos(), (QStringList{"10.0.00.000", "10.1.00.000", "10.1.01.001", "2.0.00.000"}));
    EXPECT_EQ(detentor(), 0);
}

// A new account's nature comes from its nearest group that names one, a
// first-level account's from its first level; a nature the card gives is
// kept; an alteration that gives none keeps the stored one, and the group
// copy takes the card's.
TEST_F(PlanoContasTest, NaturezaPropostaPeloGrupo) {
    sql("UPDATE TbPla SET IND_PLA = 5 WHERE CDE_PLA = '1.1.00.000'");
    sql("UPDATE TbPla SET IND_PLA = 3 WHERE CDE_PLA = '1.1.02.000'");
    const struct {
        const char* conta;
        int proposta;
    } casos[] = {
        {"1.1.01.006", 5},  // 1.1.01.000 names none: 1.1.00.000 does
        {"1.1.02.001", 3},  // the nearest group
        {"1.2.00.000", 1},  // no group names one: the first level
        {"2.1.00.000", 2},
        {"3.0.00.000", 4},
        {"4.1.01.001", 4},
        {"10.1.01.002", 4}, // the group 10 is not the group 1
        {"5.0.00.000", 4},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NaturezaProposta(pla(), c.conta), c.proposta) << c.conta;

    usaSemaforo();
    ContaPlano proposta = analitica("2.1.00.000");
    proposta.tipo.reset();
    ASSERT_EQ(IncluiConta(pla(), proposta, ConfiguracaoNoTbEmp()).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("IND_PLA", "2.1.00.000").toInt(), 2);
    ContaPlano escolhida = analitica("2.1.01.000");
    escolhida.tipo.reset();
    escolhida.natureza = 3;
    ASSERT_EQ(IncluiConta(pla(), escolhida, ConfiguracaoNoTbEmp()).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("IND_PLA", "2.1.01.000").toInt(), 3);

    ContaPlano alterada = analitica("2.1.01.000");
    alterada.nome = "OUTRO NOME";
    ASSERT_EQ(AlteraConta(pla(), "2.1.01.000", alterada).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("IND_PLA", "2.1.01.000").toInt(), 3);
    ContaPlano grupo = analitica("2.0.00.000");
    grupo.natureza = 2;
    ASSERT_EQ(AlteraConta(pla(), "2.0.00.000", grupo, true).resultado, ResultadoConta::Gravada);
    for (const char* c : {"2.0.00.000", "2.1.00.000", "2.1.01.000"})
        EXPECT_EQ(doPlano("IND_PLA", c).toInt(), 2) << c;
}

// A group deletion is one unit: a row another cursor is editing stops it
// with nothing deleted.
TEST_F(PlanoContasTest, ExclusaoDeGrupoTudoOuNada) {
    db::Table outra;
    outra.setDatabaseName(DiretorioCentral);
    outra.setTableName("TbPla");
    outra.open();
    ASSERT_TRUE(outra.locate("CDE_PLA", {"1.1.00.000"}));
    ASSERT_EQ(outra.edit(), db::EditResult::Granted);
    const QStringList antes = codigos();
    QString erro;
    EXPECT_FALSE(ExcluiConta(pla(), "1.0.00.000", &erro));
    EXPECT_FALSE(erro.isEmpty());
    outra.cancel();
    EXPECT_EQ(codigos(), antes);
}

// Reduced codes: typed and checked, or the greatest + 1 numbered inside the
// unit; synthetic accounts get one only with position 18; the check digit is stored.
TEST_F(PlanoContasTest, CodigoReduzidoEDigito) {
    struct Caso {
        bool automatico, sinteticaComReduzido;
        const char* conta;
        const char* digitado;
        ResultadoConta resultado;
        int reduzido;
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, false, "1.1.01.006", "", ResultadoConta::Gravada, 7, ""},
        {true, false, "1.1.03.000", "", ResultadoConta::Gravada, 0, ""},
        {true, true, "1.1.04.000", "", ResultadoConta::Gravada, 8, ""},
        {false, false, "1.1.01.007", "", ResultadoConta::ReduzidoRecusado, 0, "Código reduzido não pode ser vazio!"},
        {false, false, "1.1.01.007", "0", ResultadoConta::ReduzidoRecusado, 0, "O código reduzido não pode ser zero!"},
        {false, false, "1.1.01.007", "X", ResultadoConta::ReduzidoRecusado, 0, "O código reduzido não pode ser zero!"},
        {false, false, "1.1.01.007", "3", ResultadoConta::ReduzidoRecusado, 0, "Código reduzido já existe!"},
        {false, false, "1.1.01.007", "40-1", ResultadoConta::Gravada, 40, ""},
        {false, false, "1.1.01.007", "41", ResultadoConta::CodigoRecusado, 0, "Código estrutural já existe!"},
        {false, false, "1.1.09.001", "41", ResultadoConta::CodigoRecusado, 0,
         "Não foi cadastrada a conta 1.1.09.000 para que se possa cadastrar a 1.1.09.001"},
    };
    usaSemaforo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.conta << " typed " << c.digitado);
        ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
        cfg.defineMarcado(PosCfg::GACR, c.automatico);
        cfg.defineMarcado(PosCfg::CRCE, c.sinteticaComReduzido);
        defineConfiguracao(cfg);
        ContaPlano conta = analitica(c.conta);
        conta.reduzidoDigitado = c.digitado;
        mensagens.clear();
        const GravacaoConta r = IncluiConta(pla(), conta, cfg);
        EXPECT_EQ(r.resultado, c.resultado) << r.erro.toStdString() << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(mensagens.lastText(), c.mensagem);
        EXPECT_EQ(detentor(), 0);
        if (c.resultado != ResultadoConta::Gravada)
            continue;
        EXPECT_EQ(doPlano("CDR_PLA", c.conta).toInt(), c.reduzido);
        EXPECT_EQ(doPlano("DIG_PLA", c.conta).toInt(), DigitoVerificador(c.reduzido));
    }
}

TEST_F(PlanoContasTest, ProximoCodigo) {
    conta("2.1.00.000", 0, "CIRCULANTE");
    for (int i = 1; i <= 9; ++i)
        conta(QString("2.1.%1").arg(i), 20 + i, "CHEIA");
    struct Caso {
        const char* prefixo;
        int largura;
        const char* interno;
        const char* proposta; // "" none
    };
    const Caso casos[] = {
        {"1.1.01.", 3, "", "1.1.01.006"},
        {"1.1.02.", 3, "", "1.1.02.001"},  // only the synthetic account
        {"1.1.01.", 3, "37", "1.1.01.037"}, // an account request's internal code
        {"1.1.01.", 3, "1234", ""},         // does not fit the level
        {"2.1.", 1, "", ""},                // a full level
        {"1.1.07.", 3, "", ""},             // nothing under the prefix
        {"1.", 1, "", "1.2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prefixo);
        const std::optional<QString> p = ProximoCodigo(pla(), c.prefixo, c.largura, c.interno);
        EXPECT_EQ(p.value_or(QString()), c.proposta);
    }
}

// The head office's chart is its own choice of chart, in its folder.
TEST_F(PlanoContasTest, PlanoDaMatriz) {
    ConfiguracaoEmpresa secundario = ConfiguracaoEmpresa::novaEmpresa();
    secundario.defineCaractere(PosCfg::Plano, u'1');
    db::Query q;
    q.setDatabaseName(sistema());
    q.setSql("INSERT INTO TbEmp (cod_emp, nom_emp, cfg_emp) VALUES (2, 'MATRIZ', :P0)");
    q.setParam("P0", secundario.codifica());
    q.exec();
    q.setSql("UPDATE TbEmp SET mat_emp = 2 WHERE cod_emp = 1");
    q.exec();
    TemMatriz = true;
    EXPECT_EQ(ArquivoPlanoMatriz(), "TbPla2");
    EXPECT_EQ(ArquivoPlanoMatriz(TipoPlano::Gerencial), "TbPlaG2");
    q.setSql("UPDATE TbEmp SET cfg_emp = :P0 WHERE cod_emp = 2");
    q.setParam("P0", ConfiguracaoEmpresa::novaEmpresa().codifica());
    q.exec();
    EXPECT_EQ(ArquivoPlanoMatriz(), "TbPla");
    TemMatriz = false;
    EXPECT_EQ(ArquivoPlanoMatriz(), "");
}

TEST_F(PlanoContasTest, PropostaDeData) {
    const QDate hoje(2024, 1, 31);
    EXPECT_EQ(PropostaData(hoje, "02", "24"), QDate(2024, 2, 29));
    EXPECT_EQ(PropostaData(hoje, "02", "23"), QDate(2023, 2, 28));
    EXPECT_EQ(PropostaData(hoje, "04", "99"), QDate(1999, 4, 30));
    EXPECT_EQ(PropostaData(QDate(2024, 1, 15), "03", "24"), QDate(2024, 3, 15));
    EXPECT_EQ(PropostaData(hoje, "", ""), hoje);
}

TEST_F(PlanoContasTest, LocalizaParte) {
    struct Caso {
        int vinculo;
        const char* texto;
        int atual;
        int codigo; // 0: not found
    };
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (5, 'ANA')"); // a namesake of client 1
    const Caso casos[] = {
        {2, "2", 0, 2},   {2, "BRUNO", 0, 2}, {2, "BRU", 0, 0}, // clients by their whole name
        {2, "", 0, 0},    {2, "   ", 0, 0},                     // an empty text links nothing
        {2, "ANA", 5, 5}, {2, "ANA", 0, 1},                     // the party already chosen stays
        {6, "FORN", 0, 1}, {10, "BANCO", 0, 3}, {14, "ALU", 0, 4}, {14, "4", 0, 4}, {0, "1", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.vinculo << " '" << c.texto << "'");
        const auto p = LocalizaParte(c.vinculo, c.texto, c.atual);
        EXPECT_EQ(p ? p->codigo : 0, c.codigo);
    }
    EXPECT_EQ(RotuloVinculo(7), "Fornecedor");
    EXPECT_EQ(TextosEspecie().value(5), "Fornecedor  - Provisão");
}

// A referential chart that holds no account, or a line no real one has, is
// refused naming why and leaves the chart empty; blank lines are no rows.
TEST_F(PlanoContasTest, PlanoReferencialHostilRecusado) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* erro;
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), "Nenhuma conta"},
        {"so linhas vazias", QByteArray("\r\n").repeated(10000), "Nenhuma conta"},
        {"linha longa", "1.01;A;;;S\r\n1.02;" + QByteArray(TamanhoMaximoLinhaPlanoReferencial, 'x') + "\r\n",
         "Linha 2"},
        {"grande demais", QByteArray(TamanhoMaximoPlanoReferencial + 1, '\n'), "grande demais"},
    };
    for (const Caso& c : casos) {
        pasta.write("hostil.csv", c.conteudo);
        PlanoReferencial ref;
        EXPECT_FALSE(ref.carrega(pasta.file("hostil.csv"), pasta.file("refh"))) << c.nome;
        EXPECT_TRUE(ref.erro().contains(c.erro)) << c.nome << ": " << ref.erro().toStdString();
        EXPECT_EQ(ref.linhas(), 0) << c.nome;
        EXPECT_FALSE(ref.descricao("1.01")) << c.nome;
    }
    pasta.write("ok.csv", "\r\n1.01;Caixa;;;S\r\n\r\n");
    PlanoReferencial ref;
    ASSERT_TRUE(ref.carrega(pasta.file("ok.csv"), pasta.file("refh")));
    EXPECT_EQ(ref.linhas(), 1);
}

// A referential chart of thousands of lines with accents and long
// descriptions loads and resolves; without it an alteration keeps the
// stored code.
TEST_F(PlanoContasTest, PlanoReferencial) {
    QByteArray csv;
    const QString longa = QString("Ações, participações e aplicações financeiras de longo prazo ").repeated(6);
    for (int i = 1; i <= 3000; ++i)
        csv += encoding::toWindows1252(QString("1.01.%1;%2 %1;01012014;%3;S\r\n")
                                           .arg(i, 4, 10, QChar('0'))
                                           .arg(longa)
                                           .arg(i % 2 ? "31122020" : ""));
    pasta.write("PlaContSRF.csv", csv);
    PlanoReferencial ref;
    ASSERT_TRUE(ref.carrega(pasta.file("PlaContSRF.csv"), pasta.file("ref")));
    EXPECT_EQ(ref.linhas(), 3000);
    const std::optional<QString> d = ref.descricao("1.01.2999");
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->startsWith("ACOES, PARTICIPACOES E APLICACOES")) << d->toStdString();
    EXPECT_GT(d->size(), 300);
    EXPECT_FALSE(ref.descricao("1.01.3001"));
    EXPECT_EQ(PlanoReferencial::codigoDoTexto("1.01.0001 - ACOES"), "1.01.0001");
    db::Query q;
    q.setDatabaseName(pasta.file("ref"));
    q.setSql("SELECT DATA_INI, DATA_FIN, TIPO FROM CdsPlanRef WHERE CODIGO = '1.01.0001'");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "01/01/2014");
    EXPECT_EQ(q.field(1).asString(), "31/12/2020");
    EXPECT_EQ(q.field(2).asString(), "S");

    PlanoReferencial ausente;
    EXPECT_FALSE(ausente.carrega(pasta.file("nao-existe.csv"), pasta.file("ref2")));
    EXPECT_FALSE(ausente.descricao("1.01.0001"));

    // A station without the chart saves the account with the code it had.
    sql("UPDATE TbPla SET REF_PLA = '1.01.0007' WHERE CDE_PLA = '1.1.01.001'");
    ContaPlano c = analitica("1.1.01.001");
    c.referencial = std::nullopt;
    ASSERT_EQ(AlteraConta(pla(), "1.1.01.001", c).resultado, ResultadoConta::Gravada);
    EXPECT_EQ(doPlano("REF_PLA", "1.1.01.001"), "1.01.0007");
}

} // namespace
