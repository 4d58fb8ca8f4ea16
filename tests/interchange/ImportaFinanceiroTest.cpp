// The financial import's check of the situation codes in the company's
// configuration: positions 21 (provisions) and 22 (settlements).

#include "interchange/ImportaFinanceiro.h"
#include "tests/support/ConsultaSupport.h"

#include "platform/db/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ImportaFinanceiro, SituacoesDeProvisaoEBaixa) {
    struct Caso {
        QString provisao, baixa;
        bool segue;
    } casos[] = {
        {"A", "B", true},  {"A", "A", false}, // equal codes cannot tell the two apart
        {" ", "B", false}, {"A", " ", false}, {" ", " ", false},
    };
    for (const Caso& c : casos) {
        const QString cfg = QString(20, u'N') + c.provisao + c.baixa + QString(60, u'N');
        const auto recusa = RecusaSituacoesFinanceiro(cfg);
        EXPECT_EQ(!recusa.has_value(), c.segue) << c.provisao.toStdString() << '/' << c.baixa.toStdString();
        if (recusa)
            EXPECT_TRUE(recusa->contains("aba Financeiro"));
    }
    EXPECT_TRUE(RecusaSituacoesFinanceiro(QString(10, u'N')).has_value()); // too short: no codes
}

// Which payables a settlement block and a provision block select, run on a
// table in a temporary folder: the situation, the origin, the source batch
// and the period on the date the entry will carry.
TEST(ImportaFinanceiro, SelecaoPelaDataGravada) {
    QTemporaryDir pasta;
    const QString p = pasta.path();
    db::TableDef def;
    def.name = "TbLanPag";
    def.fields = {{"NUM_LAN", db::FieldType::Integer}, {"SIT_LAN", db::FieldType::Text, 1},
                  {"ORL_LAN", db::FieldType::Text, 10}, {"LOT_LAN", db::FieldType::Integer},
                  {"DAT_LAN", db::FieldType::Date},     {"VEN_LAN", db::FieldType::Date}};
    db::Database::instance().createTable(p, def);
    struct Linha {
        int num;
        const char* sit;
        QVariant origem;
        int lote;
        QDate data, vencimento;
        bool baixa, provisao; // selected by each block
    } linhas[] = {
        {1, "B", "", 5, {2024, 1, 10}, {2024, 3, 1}, true, false},   // settled in the period, due later
        {2, "B", "CMP", 5, {2023, 12, 20}, {2024, 1, 5}, false, false}, // settled before, due inside
        {3, "A", QVariant(), 5, {2023, 12, 1}, {2024, 1, 20}, false, true}, // provision due inside
        {4, "A", "GMP", 5, {2024, 1, 2}, {2024, 2, 20}, false, false}, // provision due later
        {5, "B", "GMP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false},  // settlement of a provision-only origin
        {6, "A", "CMP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false},  // provision of a settlement-only origin
        {7, "A", "MAI", 6, {2024, 1, 3}, {2024, 1, 3}, false, false},  // another source batch
        {8, "B", "X'; DROP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false}, // unknown origin
        {9, "A", "MAI", 5, {2024, 1, 3}, {2024, 1, 3}, false, true},
    };
    for (const Linha& l : linhas)
        testsupport::executaSql(p, "INSERT INTO TbLanPag VALUES (:P0, :P1, :P2, :P3, :P4, :P5)",
                                {l.num, l.sit, l.origem, l.lote, l.data, l.vencimento});
    const QString cfg = QString(20, u'N') + "AB" + QString(60, u'N');
    for (const bool baixa : {true, false}) {
        const CondicaoSql c = CondicaoPagarReceber(u'P', baixa, cfg, 5, true);
        db::Query q;
        q.setDatabaseName(p);
        q.setSql("SELECT NUM_LAN FROM TbLanPag WHERE " + c.texto + " ORDER BY NUM_LAN");
        for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.setParam("DATA1", QDate(2024, 1, 1));
        q.setParam("DATA2", QDate(2024, 1, 31));
        q.open();
        QList<int> obtidos, esperados;
        for (q.first(); !q.eof(); q.next())
            obtidos << int(q.field(0).asInteger());
        for (const Linha& l : linhas)
            if (baixa ? l.baixa : l.provisao)
                esperados << l.num;
        EXPECT_EQ(obtidos, esperados) << (baixa ? "baixa" : "provisao");
    }
}

// ---------------------------------------------------------------------------
// The run on a company folder with the financial program's tables.

#include "core/Periodo.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/interchange/FinanceiroFixture.h"

#include <QFile>

namespace {

using namespace financeirotest;
using entriestest::divergencias;

class EmpresaFinanceira : public entriestest::EmpresaDeLancamentos {
public:
    EmpresaFinanceira() {
        criaLancamentos(empresa, "TbLanPag");
        criaLancamentos(empresa, "TbLanRec");
        criaCheques(empresa, "TbChqPag");
        criaCheques(empresa, "TbChqRec");
        entriestest::criaTabela(empresa, "TBLCTFN", "TbLct");
        db::TableDef fornecedores;
        fornecedores.name = "TbFor";
        fornecedores.fields = {{"COD_FOR", db::FieldType::Integer}, {"NOM_FOR", db::FieldType::Text, 40}};
        db::Database::instance().createTable(empresa, fornecedores);
        testsupport::executaSql(empresa, "INSERT INTO TbFor VALUES (1, :P0)", {"ACME 'SA'"});
    }
    // Payables and receivables (settled, provisions, one of value 0, one of
    // an origin a settlement may not have), a prepared main row with two
    // linked rows, cheques paid, received, of a provision only and free.
    void fontePadrao() {
        lan(empresa, "TbLanPag", {1, "B", "10/01/2024", "05/01/2024", "100,00", "2.1.01", "1.1.01", 7, "", 0, "ALUGUEL", 1, 55});
        lan(empresa, "TbLanPag", {2, "A", "02/01/2024", "20/01/2024", "30,00", "3.1.01", "2.1.01", 9, "GMP"});
        lan(empresa, "TbLanPag", {3, "A", "03/01/2024", "21/01/2024", "0,00", "3.1.01", "2.1.01"});
        lan(empresa, "TbLanPag", {4, "B", "04/01/2024", "04/01/2024", "8,00", "3.1.01", "2.1.01", 0, "GMP"});
        lan(empresa, "TbLanRec", {10, "B", "15/01/2024", "14/01/2024", "50,00", "1.1.01", "3.1.01", 8, "GMR"});
        lan(empresa, "TbLanRec", {11, "A", "01/01/2024", "25/01/2024", "20,00", "1.1.01", "3.1.01", 0, "GMR"});
        preparado(empresa, {1, 70, "FNP", "12/01/2024", "40,00", "1.1.02", "2.1.01"});
        preparado(empresa, {2, 71, "FNP", "12/01/2024", "15,00", "3.1.01", "", 1});
        preparado(empresa, {3, 72, "FNP", "13/01/2024", "25,00", "3.1.01", "", 1});
        cheque(empresa, "TbChqPag", {500, "09/01/2024", "11/01/2024", "100,00", "1.1.01", 7});
        cheque(empresa, "TbChqPag", {501, "09/01/2024", "16/01/2024", "30,00", "1.1.01", 9});
        cheque(empresa, "TbChqPag", {502, "10/01/2024", "12/01/2024", "5,00", "1.1.02"});
        cheque(empresa, "TbChqRec", {600, "14/01/2024", "18/01/2024", "50,00", "1.1.01", 8});
    }
    ServicoImportacao servico(const QString& cfg = configuracao()) const {
        ServicoImportacao s(AmbienteImportacao{empresa, empresa, cfg});
        s.direitoDeInclusao = [](const QString&) { return true; };
        return s;
    }
    // "num origin record date value debit>credit vVIN reduced codes pPLA";
    // without numbers, a linked entry shows "v*" when it names an entry.
    QStringList resumo(bool numeros = true) const {
        QStringList r;
        for (const Lancamento& l : diario())
            r << QString("%1%2 %3 %4 %5 %6>%7 v%8 %9/%10 p%11")
                     .arg(numeros ? QString::number(l.numero) + u' ' : QString())
                     .arg(l.origem)
                     .arg(l.registroOrigem)
                     .arg(l.data.toString("dd/MM"))
                     .arg(l.valor.format(), l.contaFiscalDebito, l.contaFiscalCredito)
                     .arg(numeros ? QString::number(l.vinculo) : QString(l.vinculo ? "*" : "0"))
                     .arg(l.reduzidoDebito)
                     .arg(l.reduzidoCredito)
                     .arg(l.plano);
        return r;
    }
};

PedidoImportacao periodo(const char* inicio = "01/01/2024", const char* fim = "31/01/2024") {
    PedidoImportacao p;
    p.filtro.inicio = D(inicio);
    p.filtro.fim = D(fim);
    return p;
}

std::string registros(const ResultadoImportacao& r) {
    QStringList s;
    for (const TImportacao& t : r.registros)
        s << QString("%1:%2:%3").arg(t.COR_LCT).arg(t.R_P, t.STATUS);
    return s.join(' ').toStdString();
}

std::string linhas(const QStringList& l) {
    return l.join('\n').toStdString();
}

} // namespace

// Which tables each selection reads: only the kinds whose table exists, a
// source batch's own table when its file exists (no batch condition), else
// the plain table with the batch bound; every selection opens.
TEST(ImportaFinanceiro, TabelasLidasPorTipoELote) {
    entriestest::EmpresaDeLancamentos e;
    criaLancamentos(e.empresa, "TbLanPag");
    criaLancamentos(e.empresa, "TbllPag005");
    criaCheques(e.empresa, "TbChqRec");
    entriestest::criaTabela(e.empresa, "TBLCTFN", "TbLct");
    FiltroImportacao f;
    f.inicio = D("01/01/2024");
    f.fim = D("31/01/2024");
    f.contas = {"1.1"};
    f.centros = {"C'1"};
    struct Caso {
        const char* nome;
        ConsultaFinanceiro consulta;
        QStringList tabelas;
        int blocos;
        bool condicaoDeLote;
    } casos[] = {
        {"A both, payables only", ConsultaPagarReceber(e.empresa, f, configuracao(), TipoFinanceiro::Ambos, 0),
         {"TbLanPag"}, 2, false},
        {"A batch table exists", ConsultaPagarReceber(e.empresa, f, configuracao(), TipoFinanceiro::Ambos, 5),
         {"TbllPag005"}, 2, false},
        {"A batch without its table", ConsultaPagarReceber(e.empresa, f, configuracao(), TipoFinanceiro::Pagamentos, 6),
         {"TbLanPag"}, 2, true},
        {"A receivables missing", ConsultaPagarReceber(e.empresa, f, configuracao(), TipoFinanceiro::Recebimentos, 0),
         {}, 0, false},
        {"C both, received only", ConsultaCheques(e.empresa, f, TipoFinanceiro::Ambos, 0, true), {"TbChqRec"}, 1, false},
        {"C batch without its table", ConsultaCheques(e.empresa, f, TipoFinanceiro::Recebimentos, 6, false),
         {"TbChqRec"}, 1, true},
        {"B main rows", ConsultaPreparados(f, TipoFinanceiro::Ambos, false), {"TBLCTFN"}, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.consulta.tabelas, c.tabelas);
        EXPECT_EQ(int(c.consulta.sql.texto.count("SELECT")), c.blocos);
        EXPECT_EQ(c.consulta.sql.texto.contains("LOT_"), c.condicaoDeLote);
        EXPECT_FALSE(c.consulta.sql.texto.contains("C'1")); // values are bound
        if (c.blocos == 0)
            continue;
        db::Query q;
        q.setDatabaseName(e.empresa);
        q.setSql(c.consulta.sql.texto);
        for (auto it = c.consulta.sql.parametros.cbegin(); it != c.consulta.sql.parametros.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.setParam("DATA1", f.inicio);
        q.setParam("DATA2", f.fim);
        EXPECT_NO_THROW(q.open());
    }
}

// The three passes, then a second run of the same period that replaces
// exactly the first run's entries, the totals equal to a recount after each.
TEST(ImportaFinanceiro, TresPassesEReimportacao) {
    EmpresaFinanceira e;
    e.fontePadrao();
    msg::ScriptedMessages script;
    ImportaFinanceiro membro({TipoFinanceiro::Ambos, {}, true, 0});
    ResultadoImportacao r = e.servico().executa(membro, periodo());
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const QStringList primeira{
        "1 FP 1 10/01 100,00 2.1.01>1.1.01 v0 201/101 p1", // settlement: its own date
        "2 FP 2 20/01 30,00 3.1.01>2.1.01 v0 301/201 p1",  // provision of origin GMP: due date
        "3 FR 10 15/01 50,00 1.1.01>3.1.01 v0 101/301 p1", // GMR in both
        "4 FR 11 25/01 20,00 1.1.01>3.1.01 v0 101/301 p1",
        "5 FP 70 12/01 40,00 1.1.02>2.1.01 v0 102/201 p1", // prepared main row
        "6 FP 71 12/01 15,00 3.1.01> v5 301/0 p1",         // and its linked rows
        "7 FP 72 13/01 25,00 3.1.01> v5 301/0 p1",
        "8 FCP 500 11/01 100,00 >1.1.01 v0 0/0 p0", // paid cheque of a settlement: credit only
        "9 FCP 502 12/01 5,00 >1.1.02 v0 0/0 p0",   // tied to nothing
        "10 FCR 600 18/01 50,00 1.1.01> v0 0/0 p0", // received: debit only
    };
    EXPECT_EQ(linhas(e.resumo()), linhas(primeira));
    EXPECT_EQ(registros(r), std::string("1:Pagar:SIM 2:Pagar:SIM 3:Pagar:NÃO 10:Receber:SIM 11:Receber:SIM 70:Pagar:SIM "
                            "71:Pagar:SIM 72:Pagar:SIM 500:Cheque Pagar:SIM 502:Cheque Pagar:SIM "
                            "501:Cheque Pagar:NÃO 600:Cheque Receber:SIM")); // 501: its record is a provision only
    EXPECT_EQ(r.importados, 10);
    EXPECT_EQ(r.naoImportados, 2);
    EXPECT_EQ(divergencias(e), "");
    EXPECT_EQ(linhas(e.tbtot()), "=330,00/345,00"); // the cheques move one side each
    // Format 0 names the supplier; separate histories on.
    EXPECT_EQ(e.diario()[0].historicoVariavelDebito, "55 ACME 'SA' ALUGUEL");
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();

    script.expect(msg::Answer::Yes); // payables, receivables and prepared entries
    script.expect(msg::Answer::Yes); // cheques
    r = e.servico().executa(membro, periodo());
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 10);
    const QString perguntas = script.texts().join("|");
    EXPECT_TRUE(perguntas.contains("Serão eliminados 7 lançamentos de 01/01/2024 a 31/01/2024")) << perguntas.toStdString();
    EXPECT_TRUE(perguntas.contains("Já existem cheques importados neste período.\r\nSerão eliminados 3 cheques"));
    QStringList semNumeros;
    for (const QString& linha : primeira)
        semNumeros << linha.section(' ', 1).replace(" v5 ", " v* ");
    EXPECT_EQ(linhas(e.resumo(false)), linhas(semNumeros));
    EXPECT_EQ(e.diario()[5].vinculo, e.diario()[4].numero);
    EXPECT_EQ(divergencias(e), "");
    EXPECT_TRUE(script.unexpected().isEmpty());
    // Successful queries leave no trace in the SQL error log.
    EXPECT_FALSE(QFile::exists(ArquivoErrosSQL()));
}

// A failure halfway through a re-run (after the first pass deleted and
// wrote), or a query that fails, leaves the entries and totals as they were.
TEST(ImportaFinanceiro, FalhaNoMeioNaoMudaNada) {
    EmpresaFinanceira e;
    e.fontePadrao();
    msg::ScriptedMessages script;
    ImportaFinanceiro membro({TipoFinanceiro::Ambos, {}, true, -1});
    ASSERT_TRUE(e.servico().executa(membro, periodo()).concluido());
    const QStringList diario = e.resumo();
    const QStringList totais = e.tbtot();

    script.expect(msg::Answer::Yes);
    script.expect(msg::Answer::Yes);
    ServicoImportacao falha = e.servico();
    falha.antesDeGravarLinha = [](int linha) {
        if (linha == 8)
            throw db::Error("falha simulada");
    };
    ResultadoImportacao r = falha.executa(membro, periodo());
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Falhou);
    EXPECT_TRUE(r.mensagem.contains("Nenhum lançamento foi alterado."));
    EXPECT_EQ(e.resumo(), diario);
    EXPECT_EQ(e.tbtot(), totais);

    // Without the prepared entries' table the selection fails, and is logged.
    db::Database::instance().remove(e.empresa, "TBLCTFN");
    r = e.servico().executa(membro, periodo());
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Falhou);
    EXPECT_TRUE(r.mensagem.startsWith("Erro na consulta aos dados:")) << r.mensagem.toStdString();
    EXPECT_EQ(e.resumo(), diario);
    QFile log(ArquivoErrosSQL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("QLanFin"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// "Import only cheques": a cheque whose settlement the run no longer reads is
// listed "NÃO" and its earlier entry stays; only the cheques written again
// replace their earlier entries. No to the cheques' question keeps them all.
TEST(ImportaFinanceiro, ChequesSubstituidosSoQuandoRegravados) {
    EmpresaFinanceira e;
    lan(e.empresa, "TbLanPag", {1, "B", "05/01/2024", "05/01/2024", "100,00", "2.1.01", "1.1.01", 7});
    cheque(e.empresa, "TbChqPag", {500, "09/01/2024", "11/01/2024", "100,00", "1.1.01", 7});
    cheque(e.empresa, "TbChqPag", {502, "10/01/2024", "12/01/2024", "5,00", "1.1.02"});
    msg::ScriptedMessages script;
    ImportaFinanceiro membro({TipoFinanceiro::Ambos, {}, true, -1});
    ASSERT_TRUE(e.servico().executa(membro, periodo()).concluido());
    ASSERT_EQ(linhas(e.resumo()), linhas({"1 FP 1 05/01 100,00 2.1.01>1.1.01 v0 201/101 p1",
                                       "2 FCP 500 11/01 100,00 >1.1.01 v0 0/0 p0",
                                       "3 FCP 502 12/01 5,00 >1.1.02 v0 0/0 p0"}));

    script.expect(msg::Answer::Yes); // only the cheques
    script.expect(msg::Answer::Yes); // replace the cheque written again
    ResultadoImportacao r = e.servico().executa(membro, periodo("10/01/2024"));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_TRUE(script.texts().value(0).contains("importar apenas os cheques"));
    EXPECT_TRUE(script.texts().value(1).contains("Serão eliminados 1 cheques")) << script.texts().value(1).toStdString();
    EXPECT_EQ(registros(r), std::string("500:Cheque Pagar:NÃO 502:Cheque Pagar:SIM"));
    EXPECT_EQ(linhas(e.resumo()), linhas({"1 FP 1 05/01 100,00 2.1.01>1.1.01 v0 201/101 p1",
                                       "2 FCP 500 11/01 100,00 >1.1.01 v0 0/0 p0",
                                       "3 FCP 502 12/01 5,00 >1.1.02 v0 0/0 p0"}));
    EXPECT_EQ(r.substituidos, 1);
    EXPECT_EQ(divergencias(e), "");

    const QStringList antes = e.resumo();
    script.expect(msg::Answer::Yes);
    script.expect(msg::Answer::No); // keep the earlier cheques: the pass is left out
    r = e.servico().executa(membro, periodo("10/01/2024"));
    ASSERT_TRUE(r.concluido());
    EXPECT_TRUE(r.registros.isEmpty());
    EXPECT_EQ(e.resumo(), antes);

    script.expect(msg::Answer::No); // not even the cheques
    r = e.servico().executa(membro, periodo("10/01/2024"));
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Cancelado);
    EXPECT_EQ(e.resumo(), antes);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// Hostile values: quotes and long texts in the source rows and the filters
// are data, never SQL; a source batch that is not three digits is refused
// before anything is read.
TEST(ImportaFinanceiro, ValoresHostisSoAfetamSuaLinha) {
    EmpresaFinanceira e;
    const QString hostil = "O'Brien \"x\"; DROP TABLE TbLct;--" + QString(300, u'X');
    lan(e.empresa, "TbLanPag", {1, "B", "05/01/2024", "05/01/2024", "10,00", "2.1.01", "1.1.01", 0, "", 0, hostil, 0, 0, "C'1"});
    lan(e.empresa, "TbLanPag", {2, "B", "06/01/2024", "06/01/2024", "20,00", "2.1.01", "1.1.01", 0, "", 0, "NORMAL", 0, 0, "C2"});
    lan(e.empresa, "TbLanPag", {3, "B", "07/01/2024", "07/01/2024", "30,00", "2.1.01", "1.1.01", 0, "X' OR '1'='1"});
    msg::ScriptedMessages script;
    // The window reads no number out of these; a number out of range is
    // refused by the run itself.
    for (const char* lote : {"1'; DROP TABLE TbLct;--", "12a", "1000", "-1", "../x"})
        EXPECT_FALSE(LoteDeOrigem(lote).has_value()) << lote;
    for (const int lote : {1000, -1}) {
        const ResultadoImportacao r =
            e.servico().executa(ImportaFinanceiro({TipoFinanceiro::Ambos, lote, true, -1}), periodo());
        EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Cancelado) << lote;
        EXPECT_EQ(r.mensagem, "Lote do Financeiro inválido: informe até 3 dígitos.") << lote;
    }
    EXPECT_TRUE(e.diario().isEmpty());
    EXPECT_EQ(LoteDeOrigem(" 005 "), 5);
    EXPECT_EQ(LoteDeOrigem(""), 0);

    PedidoImportacao p = periodo();
    p.filtro.centros = {"C'1"};
    const ResultadoImportacao r = e.servico().executa(ImportaFinanceiro({TipoFinanceiro::Ambos, 0, true, -1}), p);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].registroOrigem, 1);
    EXPECT_TRUE(hostil.startsWith(d[0].historicoVariavelDebito));
    EXPECT_TRUE(d[0].historicoVariavelDebito.startsWith("O'Brien \"x\"; DROP TABLE TbLct;--"));
    EXPECT_EQ(divergencias(e), "");
    // The situation codes must be set and differ.
    const ResultadoImportacao iguais =
        e.servico(configuracao(u'A', u'A')).executa(ImportaFinanceiro({TipoFinanceiro::Ambos, {}, true, -1}), periodo());
    EXPECT_EQ(iguais.situacao, ResultadoImportacao::Situacao::Cancelado);
    EXPECT_TRUE(iguais.mensagem.contains("aba Financeiro"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// History format 0 joins the document, the party's name as stored and the
// history, trimming only the joined text's ends: blanks inside the name, or
// in front of it, stay.
TEST(ImportaFinanceiro, Formato0AparaSoAsPontasDoTextoJunto) {
    EmpresaFinanceira e;
    testsupport::executaSql(e.empresa, "INSERT INTO TbFor VALUES (2, :P0)", {"  ACME  LTDA "});
    lan(e.empresa, "TbLanPag", {1, "B", "10/01/2024", "05/01/2024", "100,00", "2.1.01", "1.1.01", 0, "", 0, "ALUGUEL", 2, 55});
    lan(e.empresa, "TbLanPag", {2, "B", "11/01/2024", "05/01/2024", "10,00", "2.1.01", "1.1.01", 0, "", 0, " JUROS ", 2, 0});
    msg::ScriptedMessages script;
    const ResultadoImportacao r = e.servico().executa(ImportaFinanceiro({TipoFinanceiro::Pagamentos, 0, true, 0}), periodo());
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    ASSERT_EQ(e.diario().size(), 2);
    EXPECT_EQ(e.diario()[0].historicoVariavelDebito, "55   ACME  LTDA ALUGUEL");
    EXPECT_EQ(e.diario()[1].historicoVariavelDebito, "ACME  LTDA  JUROS");
}
