// The commercial import on a company folder built in code: the prepared
// entries in TBLCTCM, the journal, the batches' own tables and the totals.

#include "core/CodigosConta.h"
#include "interchange/ImportaComercial.h"
#include "tests/entries/LotesFixture.h"
#include "tests/support/ConsultaSupport.h"

using entriestest::EmpresaDeLotes;
using entriestest::R;
using entriestest::tbtotRecontado;
using Situacao = ResultadoImportacao::Situacao;

namespace {

// A prepared row of the commercial program.
struct Fonte {
    qint64 num;
    const char* data;
    const char* valor;
    QString origem;
    QString debito, credito;
    qint64 crd = 101, crc = 0;
    QString historico = {};
};

class EmpresaComComercial : public EmpresaDeLotes {
public:
    EmpresaComComercial() { entriestest::criaTabela(empresa, "TBLCTCM", "TbLct"); }
    void fonte(const Fonte& f) {
        testsupport::executaSql(empresa,
                                "INSERT INTO TBLCTCM (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "CRD_LCT, CRC_LCT, HVD_LCT, CCD_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, "
                                ":P8, :P9, :P10)",
                                {f.num, QDate::fromString(f.data, "dd/MM/yyyy"), R(f.valor).toDouble(), f.origem,
                                 f.debito, f.credito, 100 + f.num, f.crd, f.crc, f.historico, f.historico.left(11)});
    }
    void fonte(qint64 num, const char* data, const char* valor, const char* origem, const char* debito,
               const char* credito) {
        fonte({num, data, valor, origem, debito, credito});
    }
    ServicoImportacao servico() const {
        ServicoImportacao s(AmbienteImportacao{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica(),
                                               DiretorioRaiz});
        s.direitoDeInclusao = [](const QString&) { return true; };
        return s;
    }
    ResultadoImportacao importa(TipoComercial tipo, const QString& lote = {}) const {
        return importa(servico(), tipo, lote);
    }
    ResultadoImportacao importa(ServicoImportacao s, TipoComercial tipo, const QString& lote = {}) const {
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 1, 1);
        p.filtro.fim = QDate(2024, 1, 31);
        p.lote = lote;
        return s.executa(ImportaComercial(tipo), p);
    }
    QStringList diarioResumido(const QString& tabela = QStringLiteral("TbLct")) const {
        QStringList r;
        for (const Lancamento& l : diario(tabela))
            r << QString("%1 %2 %3 %4").arg(l.numero).arg(l.origem).arg(l.registroOrigem).arg(l.valor.format());
        return r;
    }
    QStringList tabelasDeLote() const { return db::Database::instance().list(empresa, "TbLcl*"); }
};

QStringList tipos(const ResultadoImportacao& r) {
    QStringList t;
    for (const TImportacao& i : r.registros)
        t << i.STATUS + u' ' + i.TIPO;
    return t;
}

} // namespace

TEST(ImportaComercial, OrigensEMovimentos) {
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Entradas), (QStringList{"CMC", "CDV", "CBE"}));
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Saidas), (QStringList{"CMV", "CMS", "CMO", "CMI", "CDC", "CBS"}));
    EXPECT_EQ(OrigensDoComercial(TipoComercial::Ambos).size(), 9);
    const std::pair<const char*, const char*> casos[] = {
        {"CMC", "Compras"},        {"CDV", "Devolução de Vendas"},  {"CBE", "Balanço de Entrada"},
        {"CMV", "Vendas"},         {"CMS", "Sucateamento"},         {"CMO", "Orçamento"},
        {"CMI", "Consumo Interno"}, {"CDC", "Devolução de Compras"}, {"CBS", "Balanço de Saída"},
        {"LFE", ""},               {"", ""},
    };
    for (const auto& [origem, descricao] : casos)
        EXPECT_EQ(DescricaoMovimento(origem), QString::fromUtf8(descricao)) << origem;
    const CondicaoSql c = *ImportaComercial(TipoComercial::Entradas).condicaoOrigem();
    EXPECT_FALSE(c.texto.contains("CMC")); // bound, not pasted
    EXPECT_EQ(c.parametros.size(), 3);
}

// "Entradas" neither reads nor replaces exits; a negative value is written,
// a zero value or a row without fiscal accounts is listed "NÃO" with its
// movement type; a second run of the period with "Ambos" replaces exactly
// the first run's entries and the totals equal the recount before and after.
TEST(ImportaComercial, ReimportacaoSubstituiExatamenteAPrimeira) {
    EmpresaComComercial e;
    e.fonte(1, "05/01/2024", "100,00", "CMC", "1.1.01", "2.1.01");
    e.fonte(2, "06/01/2024", "-4,00", "CDV", "1.1.01", "");
    e.fonte(3, "07/01/2024", "0,00", "CBE", "1.1.01", "2.1.01");
    e.fonte(4, "08/01/2024", "9,00", "CBE", "", "");
    e.fonte(5, "09/01/2024", "50,00", "CMV", "2.1.01", "1.1.01");
    e.fonte(6, "10/01/2024", "7,00", "LFE", "1.1.01", "");
    e.fonte(8, "12/01/2024", "3,00", "CBE", "1.1.02", "");
    msg::ScriptedMessages script;
    ResultadoImportacao r = e.importa(TipoComercial::Entradas);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.importados, 3);
    EXPECT_EQ(r.naoImportados, 2);
    EXPECT_EQ(tipos(r), (QStringList{"SIM Compras", "SIM Devolução de Vendas", "NÃO Balanço de Entrada",
                                     "NÃO Balanço de Entrada", "SIM Balanço de Entrada"}));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00", "3 CBE 108 3,00"}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));

    r = e.importa(TipoComercial::Saidas); // no earlier exits: nothing asked
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 0);
    EXPECT_EQ(script.count(), 0);
    EXPECT_EQ(e.diarioResumido(),
              (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00", "3 CBE 108 3,00", "4 CMV 105 50,00"}));

    // "Entradas" again replaces the entries only: the CMV entry stays.
    script.expect(msg::Answer::Yes);
    r = e.importa(TipoComercial::Entradas);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 3);
    EXPECT_EQ(e.diarioResumido(),
              (QStringList{"4 CMV 105 50,00", "5 CMC 101 100,00", "6 CDV 102 -4,00", "7 CBE 108 3,00"}));

    e.fonte(7, "11/01/2024", "1,00", "CMI", "1.1.01", "");
    script.expect(msg::Answer::Yes);
    r = e.importa(TipoComercial::Ambos);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 4);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 4 lançamentos de 01/01/2024 a 31/01/2024"));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00", "2 CDV 102 -4,00", "3 CMV 105 50,00",
                                               "4 CMI 107 1,00", "5 CBE 108 3,00"}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The reduced codes are the prepared row's own, even when the chart holds
// others for the accounts; their check digits are computed, 0 for an empty
// code; the chart number is the company's.
TEST(ImportaComercial, CodigosReduzidosDaLinhaComDigitoCalculado) {
    const struct {
        qint64 crd, crc;
        qint64 ddv, dcv;
    } casos[] = {
        {101, 201, DigitoVerificador(101), DigitoVerificador(201)},
        {555, 0, DigitoVerificador(555), 0}, // 1.1.01 is 101 in the chart
        {0, 9876, 0, DigitoVerificador(9876)},
        {-3, 123456, 0, DigitoVerificador(123456)},
    };
    EmpresaComComercial e;
    int n = 0;
    for (const auto& c : casos)
        e.fonte({++n, "05/01/2024", "10,00", "CMC", "1.1.01", "2.1.01", c.crd, c.crc});
    msg::ScriptedMessages script;
    const ResultadoImportacao r = e.importa(TipoComercial::Entradas);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), std::size(casos));
    for (int i = 0; i < d.size(); ++i) {
        const auto& c = casos[i];
        EXPECT_EQ(d[i].reduzidoDebito, c.crd) << i;
        EXPECT_EQ(d[i].reduzidoCredito, c.crc) << i;
        EXPECT_EQ(d[i].digitoDebito, c.ddv) << i;
        EXPECT_EQ(d[i].digitoCredito, c.dcv) << i;
        EXPECT_EQ(d[i].plano, 1) << i;
    }
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
}

// A first run into batch 007/2024, missing from the register, creates the
// batch and its own table, numbered from 1, without batch tag or closing,
// with the totals in the batch's row; a second run replaces in that table
// only, the journal's entries of the same origin and period stay.
TEST(ImportaComercial, LoteProprioCriadoESubstituidoSoNele) {
    EmpresaComComercial e;
    e.fonte(1, "05/01/2024", "100,00", "CMC", "1.1.01", "2.1.01");
    e.fonte(2, "06/01/2024", "40,00", "CMV", "2.1.01", "");
    msg::ScriptedMessages script;
    ASSERT_TRUE(e.importa(TipoComercial::Ambos).concluido()); // into the journal first
    const QStringList diario = e.diarioResumido();
    ASSERT_EQ(diario, (QStringList{"1 CMC 101 100,00", "2 CMV 102 40,00"}));
    const QString tabela = "TbLcl0072024";
    ASSERT_FALSE(e.existe(tabela));

    script.expect(msg::Answer::Yes); // create the batch
    ResultadoImportacao r = e.importa(TipoComercial::Ambos, "007/2024");
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.lote, "007/2024");
    EXPECT_EQ(r.substituidos, 0); // the journal's entries are not this batch's
    EXPECT_EQ(script.texts().first(), "O Lote 007/2024 informado não foi encontrado. Deseja cadastra-lo?");
    EXPECT_EQ(e.status("007/2024"), "A");
    EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT INI_LOT || ' ' || FIM_LOT FROM TbCtl WHERE NUM_LOT = :P0",
                                    {"007/2024"})
                  .toString(),
              "2024-01-01 2024-01-31");
    ASSERT_TRUE(e.existe(tabela));
    EXPECT_EQ(e.diarioResumido(tabela), (QStringList{"1 CMC 101 100,00", "2 CMV 102 40,00"}));
    EXPECT_EQ(testsupport::valorSql(e.empresa,
                                    "SELECT COUNT(*) FROM TbLcl0072024 WHERE LOT_LCT IS NULL AND ENC_LCT IS NULL")
                  .toInt(),
              2);
    EXPECT_EQ(e.diarioResumido(), diario);
    EXPECT_EQ(e.totais("007/2024").debito, R("140,00"));
    EXPECT_EQ(e.totais("007/2024").credito, R("100,00"));
    EXPECT_EQ(e.totais().debito, R("140,00")); // the journal's, from the first run
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {"007/2024"}));

    script.expect(msg::Answer::Yes); // replace the batch's earlier run
    r = e.importa(TipoComercial::Ambos, "007/2024");
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_EQ(e.diarioResumido(tabela), (QStringList{"1 CMC 101 100,00", "2 CMV 102 40,00"}));
    EXPECT_EQ(e.diarioResumido(), diario);
    EXPECT_EQ(e.totais("007/2024").debito, R("140,00"));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {"007/2024"}));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join("|").toStdString();
}

// Refusing the batch offer runs without a batch: the journal, no tag, the
// company's totals, and no batch table made.
TEST(ImportaComercial, LoteRecusadoVaiParaODiario) {
    EmpresaComComercial e;
    e.fonte(1, "05/01/2024", "100,00", "CMC", "1.1.01", "2.1.01");
    msg::ScriptedMessages script;
    script.expect(msg::Answer::No);
    const ResultadoImportacao r = e.importa(TipoComercial::Ambos, "007/2024");
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.lote, "");
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 CMC 101 100,00"}));
    EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT COUNT(*) FROM TbLct WHERE LOT_LCT IS NULL AND ENC_LCT = 0")
                  .toInt(),
              1);
    EXPECT_EQ(e.status("007/2024"), "-");
    EXPECT_TRUE(e.tabelasDeLote().isEmpty()) << e.tabelasDeLote().join(" ").toStdString();
    EXPECT_EQ(e.tbtot(), (QStringList{"=100,00/100,00"}));
}

// What ends a run before anything is written: no TBLCTCM in the company
// folder, a batch table the dictionary cannot make, a malformed batch key,
// a journal that cannot be opened.
TEST(ImportaComercial, RecusasNaoMudamNada) {
    const QString semTabela = "Não foi possível criar tabela de lançamentos em lote!";
    const struct {
        const char* caso;
        bool semFonte;
        bool semDiario;
        const char* lote;
        int estrutura; // -1 the dictionary's own, 0 gives up, 1 "made" but missing
        Situacao situacao;
        QString mensagem; // how it begins
    } casos[] = {
        {"sem TBLCTCM", true, false, "", -1, Situacao::Cancelado,
         "Arquivo de lançamentos do comercial não encontrado\rProcesso de importação Cancelado!"},
        {"sem TBLCTCM, com lote", true, false, "007/2024", -1, Situacao::Cancelado,
         "Arquivo de lançamentos do comercial não encontrado\rProcesso de importação Cancelado!"},
        {"estrutura desistiu", false, false, "007/2024", 0, Situacao::Cancelado, ""},
        {"tabela não criada", false, false, "007/2024", 1, Situacao::Falhou, semTabela},
        {"lote malformado", false, false, "007/2024'; DROP TABLE TbLct; --", -1, Situacao::Recusado, "Lote inválido!"},
        {"lote fora da pasta", false, false, "../../x", -1, Situacao::Recusado, "Lote inválido!"},
        {"sem diário", false, true, "", -1, Situacao::Falhou, "Erro na abertura da tabela de lançamentos!\r\n"},
    };
    for (const auto& c : casos) {
        EmpresaComComercial e;
        e.lote("007/2024", QDate(2024, 1, 1), QDate(2024, 1, 31));
        e.fonte(1, "05/01/2024", "100,00", "CMC", "1.1.01", "2.1.01");
        if (c.semFonte)
            db::Database::instance().remove(e.empresa, "TBLCTCM");
        if (c.semDiario)
            db::Database::instance().remove(e.empresa, "TbLct");
        msg::ScriptedMessages script;
        ServicoImportacao s = e.servico();
        if (c.estrutura >= 0)
            s.verificaEstrutura = [&c](const QString&, const QString&, const QString&) { return c.estrutura == 1; };
        const ResultadoImportacao r = e.importa(s, TipoComercial::Ambos, c.lote);
        EXPECT_EQ(r.situacao, c.situacao) << c.caso;
        EXPECT_TRUE(c.mensagem.isEmpty() ? r.mensagem.isEmpty() : r.mensagem.startsWith(c.mensagem))
            << c.caso << ": " << r.mensagem.toStdString();
        if (!c.semDiario)
            EXPECT_TRUE(e.diario().isEmpty()) << c.caso;
        EXPECT_TRUE(e.tabelasDeLote().isEmpty()) << c.caso;
        EXPECT_TRUE(e.tbtot().isEmpty()) << c.caso;
        EXPECT_EQ(e.existe("TbLct"), !c.semDiario) << c.caso;
    }
}

// Quotes and long texts in the prepared rows reach the entries as they are
// (a text column cut to its width) and touch no other row; an origin code
// made of quotes is not one of the kind's.
TEST(ImportaComercial, ValoresHostisSoAfetamSuaLinha) {
    EmpresaComComercial e;
    Lancamento alheio;
    alheio.numero = 1;
    alheio.data = QDate(2024, 1, 9);
    alheio.valor = R("5,00");
    alheio.origem = "LFE";
    alheio.registroOrigem = 9;
    alheio.contaFiscalDebito = "1.1.01";
    entriestest::insereNoDiario(e.empresa, alheio);
    const QString historico = "x'); DELETE FROM TbLct; -- \"" + QString(3000, u'\'');
    e.fonte({1, "05/01/2024", "10,00", "CMC", "1.1.01' OR '1'='1", "", 101, 0, historico});
    e.fonte({2, "06/01/2024", "20,00", "C'\"", "1.1.01", ""});
    e.fonte({3, "07/01/2024", "30,00", "CMV", QString(200, u'9'), "\"", 0, 0, "\\'%_"});
    msg::ScriptedMessages script;
    const ResultadoImportacao r = e.importa(TipoComercial::Ambos);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0].origem, "LFE");
    EXPECT_EQ(d[0].valor, R("5,00"));
    EXPECT_EQ(d[1].contaFiscalDebito, "1.1.01' OR '1'='1");
    EXPECT_EQ(d[1].historicoVariavelDebito, historico);
    EXPECT_EQ(d[1].centroCustoDebito, historico.left(11));
    EXPECT_EQ(d[2].contaFiscalDebito, QString(30, u'9'));
    EXPECT_EQ(d[2].contaFiscalCredito, "\"");
    EXPECT_EQ(d[2].historicoVariavelDebito, "\\'%_");
    EXPECT_EQ(r.registros.size(), 2);
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
}

// The commercial listing prints the movement type as the record's second
// line; the other listings keep their columns.
TEST(ImportaComercial, ListagemComTipoDeMovimento) {
    ResultadoImportacao r;
    TImportacao t;
    t.COR_LCT = 105;
    t.STATUS = "NÃO";
    t.TIPO = "Vendas";
    r.registros << t;
    const LinhasListagemImportacao c = ListagemDaImportacao(r, ModeloListagem::Comercial);
    const LinhasListagemImportacao p = ListagemDaImportacao(r, ModeloListagem::Padrao);
    EXPECT_EQ(c.colunas, p.colunas + QStringList{"\nTipo de Movimento"});
    EXPECT_EQ(c.linhas[0], p.linhas[0] + QStringList{"Vendas"});
    EXPECT_EQ(p.colunas.size(), 9);
    EXPECT_EQ(c.resumo, p.resumo);
}
