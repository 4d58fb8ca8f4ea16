// The table imports' run on a company folder built in code: the source
// table TbLctLF in the journal's layout, the journal, its totals, batches
// and closings.

#include "interchange/Importacao.h"
#include "interchange/ImportaCfop.h"
#include "interchange/ImportaComercial.h"
#include "interchange/ImportaDarf.h"
#include "interchange/ImportaLivrosFiscais.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

using entriestest::EmpresaDeLancamentos;
using entriestest::R;
using entriestest::criaTabela;
using entriestest::tbtotRecontado;

namespace {

// One TbLctLF row. registro fills COR_LCT, which the run reports as the source record and which
// re-runs match on; vencimento stays null when not given.
struct Fonte {
    qint64 num;
    const char* data;
    const char* valor;
    QString origem;
    QString debito, credito;
    qint64 registro;
    const char* vencimento = nullptr;
};

// A company whose TbLctLF is created with the journal's layout (TbLct), plus a closings table,
// TbEnc.
class EmpresaComLivros : public EmpresaDeLancamentos {
public:
    EmpresaComLivros() {
        criaTabela(empresa, "TbLctLF", "TbLct");
        criaTabela(empresa, "TbEnc", "TbEnc");
    }
    void fonte(const Fonte& f) {
        // Values are bound as parameters. The debit history is "NF n" from the row number, and the
        // value passes through R into a double.
        testsupport::executaSql(empresa,
                                "INSERT INTO TbLctLF (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, COR_LCT, "
                                "DTV_LCT, HVD_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)",
                                {f.num, QDate::fromString(f.data, "dd/MM/yyyy"), R(f.valor).toDouble(), f.origem,
                                 f.debito, f.credito, f.registro,
                                 f.vencimento ? QVariant(QDate::fromString(f.vencimento, "dd/MM/yyyy")) : QVariant(),
                                 QString("NF %1").arg(f.num)});
    }
    // Four LF rows of January and one of another program.
    void fontePadrao() {
        // Of these rows, the all-books import writes 1 and 2. It lists 3 (value 0) and 4 (no
        // accounts) as not imported, and never reads 5, whose origin FP belongs to another
        // program.
        fonte({1, "05/01/2024", "100,00", "LFE", "1.1.01", "2.1.01", 11});
        fonte({2, "10/01/2024", "50,25", "LFS", "1.1.02", "", 12});
        fonte({3, "15/01/2024", "0,00", "LFE", "1.1.01", "2.1.01", 13});
        fonte({4, "20/01/2024", "7,00", "LFQ", "", "", 14});
        fonte({5, "21/01/2024", "9,00", "FP", "1.1.01", "2.1.01", 15});
    }
    ServicoImportacao servico() const {
        // Source and target are the same company with the default settings. The insertion right is
        // always granted, so tests reach the run itself.
        AmbienteImportacao a{empresa, empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()};
        ServicoImportacao s(a);
        s.direitoDeInclusao = [](const QString&) { return true; };
        return s;
    }
    QStringList diarioResumido() const {
        QStringList r;
        for (const Lancamento& l : diario())
            r << QString("%1 %2 %3 %4 %5").arg(l.numero).arg(l.origem).arg(l.registroOrigem).arg(l.valor.format()).arg(l.lote);
        return r;
    }
};

// A request for January 2024. The batch is passed as typed, so the service's own reading of it is
// under test.
PedidoImportacao janeiro(const QString& lote = {}) {
    PedidoImportacao p;
    p.filtro.inicio = QDate(2024, 1, 1);
    p.filtro.fim = QDate(2024, 1, 31);
    p.lote = lote;
    return p;
}

} // namespace

// The origin code depends on the book type, the company kind character and the IPI flag. An empty
// result means that book has no origin for that kind of company.
TEST(ImportaLivrosFiscais, OrigemPorTipoEEmpresa) {
    struct Caso {
        TipoLivro tipo;
        char empresa;
        bool ipi;
        const char* origem;
    } casos[] = {
        {TipoLivro::Compras, 'G', false, "LFE"}, {TipoLivro::Compras, 'P', true, "LFE"},
        {TipoLivro::Compras, 'M', false, "LFN"}, {TipoLivro::Compras, 'R', false, ""},
        {TipoLivro::Vendas, 'G', false, "LFS"},  {TipoLivro::Vendas, 'M', false, "LFM"},
        {TipoLivro::Vendas, '0', false, ""},     {TipoLivro::Servicos, 'M', false, "LFI"},
        {TipoLivro::Servicos, 'R', false, "LFI"}, {TipoLivro::ICMS, 'P', false, "LFP"},
        {TipoLivro::ICMS, 'P', true, "LFA"},     {TipoLivro::ICMS, 'G', false, "LFA"},
        {TipoLivro::ICMS, 'R', false, "LFA"},    {TipoLivro::ICMS, '0', false, "LFA"},
        {TipoLivro::ICMS, 'M', false, ""},       {TipoLivro::IPI, 'G', false, "LFB"},
        {TipoLivro::IPI, 'P', false, "LFB"},     {TipoLivro::IPI, 'M', false, ""},
        {TipoLivro::ISSQN, 'M', false, "LFQ"},   {TipoLivro::Todos, 'G', false, "LF"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(OrigemDoLivro(c.tipo, QChar(c.empresa), c.ipi), QString(c.origem))
            << int(c.tipo) << ' ' << c.empresa << ' ' << c.ipi;
}

// A first run writes the LF rows with value and accounts, lists the others
// "NÃO"; a second run of the period replaces exactly the first run's entries,
// leaves a typed entry and another program's entry alone, and the totals
// equal the recount before and after.
TEST(ImportacaoTabela, ReimportacaoSubstituiExatamenteAPrimeira) {
    EmpresaComLivros e;
    e.fontePadrao();
    // A batch covering January, so the run can attach its entries to it.
    e.lote("001/2024", QDate(2024, 1, 1), QDate(2024, 1, 31));
    // A typed entry with no origin. The re-run must leave it in place.
    Lancamento digitado;
    digitado.numero = 1;
    digitado.data = QDate(2024, 1, 8);
    digitado.valor = R("3,00");
    digitado.contaFiscalDebito = "1.1.01";
    entriestest::insereNoDiario(e.empresa, digitado);
    Lancamento outro = digitado; // another program's entry of the period
    outro.numero = 2;
    outro.origem = "FP";
    outro.registroOrigem = 99;
    entriestest::insereNoDiario(e.empresa, outro);

    msg::ScriptedMessages script;
    ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    // The batch is typed as "1/2024" and the result reports "001/2024", so the run pads the number
    // before looking it up.
    ResultadoImportacao r = e.servico().executa(todos, janeiro("1/2024"));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    // Four records, not five: the FP row is never read. Two are written and two are listed as not
    // imported.
    EXPECT_EQ(r.importados, 2);
    EXPECT_EQ(r.naoImportados, 2);
    EXPECT_EQ(r.lote, "001/2024");
    ASSERT_EQ(r.registros.size(), 4);
    // The first written entry is numbered 3 because the journal already holds entries 1 and 2.
    EXPECT_EQ(r.registros[0].NUM_LCT, 3);
    EXPECT_EQ(r.registros[0].STATUS, "SIM");
    EXPECT_EQ(r.registros[2].STATUS, "NÃO");
    // A refused row keeps NUM_LCT 0 but still reports its source record, 13.
    EXPECT_EQ(r.registros[2].NUM_LCT, 0);
    EXPECT_EQ(r.registros[2].COR_LCT, 13);
    const QStringList primeira = e.diarioResumido();
    EXPECT_EQ(primeira, (QStringList{"1  0 3,00 ", "2 FP 99 3,00 ", "3 LFE 11 100,00 001/2024",
                                     "4 LFS 12 50,25 001/2024"}));
    const QStringList lotes{"001/2024"};
    // The stored totals must equal a recount of the journal under the same batch.
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, lotes));
    // Journal entry 3 comes from source row 1. Its reduced codes and digit come from the fixture's
    // chart, and its history is the row's "NF 1".
    const Lancamento escrito = e.diario()[2];
    EXPECT_EQ(escrito.reduzidoDebito, 101);
    EXPECT_EQ(escrito.digitoDebito, 7);
    EXPECT_EQ(escrito.reduzidoCredito, 201);
    EXPECT_EQ(escrito.historicoVariavelDebito, "NF 1");

    // The second run: a new source row joins, the question names the count.
    e.fonte({6, "25/01/2024", "1,00", "LFI", "3.1.01", "", 16});
    // The period already holds imported entries, so the run asks before deleting them; Yes lets it
    // go on.
    script.expect(msg::Answer::Yes);
    r = e.servico().executa(todos, janeiro("001/2024"));
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    // Only the two entries of the first run are replaced. The new LFI row becomes entry 5, after
    // the kept entries 1 to 4.
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 2 lançamentos de 01/01/2024 a 31/01/2024"));
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1  0 3,00 ", "2 FP 99 3,00 ", "3 LFE 11 100,00 001/2024",
                                               "4 LFS 12 50,25 001/2024", "5 LFI 16 1,00 001/2024"}));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, lotes));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The totals-per-CFOP import's entries ("LFT") name the month they were run
// for as their source record: the tax-books import of every book, whose
// codes begin alike, neither reads such a row nor takes such an entry back.
TEST(ImportacaoTabela, TodosOsLivrosDeixamOsTotaisPorCfop) {
    EmpresaComLivros e;
    e.fontePadrao();
    // An LFT row in the source table whose record names the month. The all-books import must not
    // read it.
    e.fonte({7, "22/01/2024", "4,00", "LFT", "1.1.01", "", 202401});
    msg::ScriptedMessages script;
    // One CFOP total of 8,00 to 1.1.01 becomes the journal's first entry, with origin LFT and no
    // batch.
    ResultadoImportacao r = ImportaTotaisCfop(
        AmbienteImportacao{e.empresa, e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()},
        *PeriodoDoMes(1, 2024), QDate(2024, 1, 31), {{"1102", "8,00", "1.1.01", "", "", ""}});
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    const ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    r = e.servico().executa(todos, janeiro());
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    // Four records: LF rows 1 to 4. The FP row and the LFT row are left out.
    EXPECT_EQ(r.importados + r.naoImportados, 4); // the LF rows, not the LFT one
    script.expect(msg::Answer::Yes);
    r = e.servico().executa(todos, janeiro());
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    // Only the two LF entries are replaced. They take numbers 2 and 3 again, after the LFT entry
    // that stays as 1.
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_EQ(e.diarioResumido(), (QStringList{"1 LFT 202401 8,00 ", "2 LFE 11 100,00 ", "3 LFS 12 50,25 "}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// A failure halfway through the second run, a refused question and a
// cancel leave the first run's entries and totals as they were.
TEST(ImportacaoTabela, FalhaNoMeioNaoMudaNada) {
    EmpresaComLivros e;
    e.fontePadrao();
    msg::ScriptedMessages script;
    ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    ASSERT_TRUE(e.servico().executa(todos, janeiro()).concluido());
    const QStringList diario = e.diarioResumido();
    const QStringList totais = e.tbtot();
    ASSERT_EQ(diario.size(), 2);

    script.expect(msg::Answer::Yes);
    ServicoImportacao falha = e.servico();
    // Throws a database error when the hook is called for row 1, after the replacement question
    // has been answered Yes.
    falha.antesDeGravarLinha = [](int linha) {
        if (linha == 1)
            throw db::Error("falha simulada");
    };
    ResultadoImportacao r = falha.executa(todos, janeiro());
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Falhou);
    EXPECT_TRUE(r.mensagem.contains("Nenhum lançamento foi alterado."));
    // The journal and the totals equal their state before the failed run.
    EXPECT_EQ(e.diarioResumido(), diario);
    EXPECT_EQ(e.tbtot(), totais);

    // No at the replacement question cancels the run with a fixed message.
    script.expect(msg::Answer::No);
    r = e.servico().executa(todos, janeiro());
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Cancelado);
    EXPECT_EQ(r.mensagem, "Processo cancelado!");

    script.expect(msg::Answer::Yes);
    ServicoImportacao cancela = e.servico();
    int vezes = 0;
    // continua answers false on its fourth call, so the run stops partway. The checks below show
    // nothing it did remains.
    cancela.continua = [&] { return ++vezes < 4; };
    r = cancela.executa(todos, janeiro());
    EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Interrompido);
    EXPECT_EQ(e.diarioResumido(), diario);
    EXPECT_EQ(e.tbtot(), totais);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The default date: rows due before it stay out, the rest carry it; the
// closed-year question runs when the period overlaps a closing or the date
// written lies in one.
TEST(ImportacaoTabela, DataPadraoEEncerramento) {
    EmpresaComLivros e;
    // Row 1 falls due on 20/01, before the default date 31/01, so it stays out. Row 2 (due 10/02)
    // and row 3 (no due date) are written with 31/01.
    e.fonte({1, "05/01/2024", "10,00", "LFE", "1.1.01", "", 1, "20/01/2024"});
    e.fonte({2, "06/01/2024", "20,00", "LFE", "1.1.01", "", 2, "10/02/2024"});
    e.fonte({3, "07/01/2024", "30,00", "LFE", "1.1.01", "", 3});
    // A group 1 closing from 01/12/2023 to 31/03/2024, which overlaps January.
    testsupport::executaSql(e.empresa, "INSERT INTO TbEnc (INI_ENC, FIM_ENC, GRU_ENC) VALUES (:P0, :P1, :P2)",
                            {QDate(2023, 12, 1), QDate(2024, 3, 31), "1"});
    msg::ScriptedMessages script;
    PedidoImportacao p = janeiro();
    p.dataPadrao = QDate(2024, 1, 31);
    // No at the closing question cancels the run before anything is written.
    script.expect(msg::Answer::No);
    ImportaLivrosFiscais compras(TipoLivro::Compras, u'G', false);
    EXPECT_EQ(e.servico().executa(compras, p).situacao, ResultadoImportacao::Situacao::Cancelado);
    EXPECT_TRUE(script.texts().join("|").contains("encerramento\r\nde exercício para o grupo 1"));
    EXPECT_TRUE(e.diario().isEmpty());

    script.expect(msg::Answer::Yes);
    const ResultadoImportacao r = e.servico().executa(compras, p);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    ASSERT_EQ(r.registros.size(), 3);
    // The record for row 1 is "NÃO", and the record for row 2 carries the default date.
    EXPECT_EQ(r.registros[0].STATUS, "NÃO");
    EXPECT_EQ(r.registros[1].DAT_LCT, QDate(2024, 1, 31));
    EXPECT_EQ(e.diario().size(), 2);
    // The written entry's due date is left blank.
    EXPECT_EQ(e.diario()[1].vencimento, QDate());

    // A period enclosing a closing asks too (both ends outside it).
    EXPECT_TRUE(EncerramentoNoPeriodo(e.empresa, QDate(2023, 1, 1), QDate(2024, 12, 31), {}).has_value());
    // April lies after the closing, so with no written date there is nothing to ask.
    EXPECT_FALSE(EncerramentoNoPeriodo(e.empresa, QDate(2024, 4, 1), QDate(2024, 4, 30), {}).has_value());
    // A written date of 01/03, inside the closing, makes the same April period meet it.
    EXPECT_TRUE(EncerramentoNoPeriodo(e.empresa, QDate(2024, 4, 1), QDate(2024, 4, 30), QDate(2024, 3, 1)).has_value());
}

// A default date outside the period: a re-run replaces the entries the
// first run dated with it (it writes their records again), not another
// period's entries that carry the same date.
TEST(ImportacaoTabela, DataPadraoForaDoPeriodoNaoDuplica) {
    EmpresaComLivros e;
    // Two January rows and one February row. The default date 15/03 lies outside both periods.
    e.fonte({1, "05/01/2024", "10,00", "LFE", "1.1.01", "", 1});
    e.fonte({2, "06/01/2024", "20,00", "LFE", "1.1.01", "", 2});
    e.fonte({3, "07/02/2024", "30,00", "LFE", "1.1.01", "", 3});
    ImportaLivrosFiscais compras(TipoLivro::Compras, u'G', false);
    PedidoImportacao p = janeiro();
    p.dataPadrao = QDate(2024, 3, 15);
    msg::ScriptedMessages script;
    ASSERT_TRUE(e.servico().executa(compras, p).concluido());
    PedidoImportacao fevereiro = p;
    fevereiro.filtro.inicio = QDate(2024, 2, 1);
    fevereiro.filtro.fim = QDate(2024, 2, 29);
    // The February run writes row 3 with 15/03 too, so all three entries share that date.
    ASSERT_TRUE(e.servico().executa(compras, fevereiro).concluido());
    ASSERT_EQ(e.diario().size(), 3);

    script.expect(msg::Answer::Yes);
    // The January re-run matches its entries by their source records, not by date. It replaces
    // rows 1 and 2 and leaves row 3's entry.
    const ResultadoImportacao r = e.servico().executa(compras, p);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(r.substituidos, 2);
    EXPECT_TRUE(script.texts().join("|").contains("Serão eliminados 2 lançamentos"));
    QStringList registros;
    for (const Lancamento& l : e.diario())
        registros << QString("%1 %2").arg(l.registroOrigem).arg(l.data.toString("dd/MM/yyyy"));
    registros.sort();
    EXPECT_EQ(registros, (QStringList{"1 15/03/2024", "2 15/03/2024", "3 15/03/2024"}));
    // An empty result means the journal and the totals show no disagreement.
    EXPECT_EQ(entriestest::divergencias(e), QString());
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// Batches: a malformed key is refused before anything, a closed batch is
// refused, a missing one answered No imports without a batch.
TEST(ImportacaoTabela, LoteInvalidoEncerradoOuAusente) {
    EmpresaComLivros e;
    e.fontePadrao();
    e.lote("002/2024");
    // Setting STA_LOT to 'E' marks batch 002 as closed.
    testsupport::executaSql(e.empresa, "UPDATE TbCtl SET STA_LOT = 'E' WHERE NUM_LOT = '002/2024'");
    msg::ScriptedMessages script;
    ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    // A four-digit number, a text full of quotes and a two-digit year are each refused before any
    // question, with the focus on the batch field.
    for (const char* ruim : {"1000/2024", "x'; DROP TABLE TbLct; --", "001/24"}) {
        const ResultadoImportacao r = e.servico().executa(todos, janeiro(ruim));
        EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Recusado) << ruim;
        EXPECT_EQ(r.foco, CampoImportacao::Lote);
    }
    EXPECT_EQ(e.servico().executa(todos, janeiro("002/2024")).situacao, ResultadoImportacao::Situacao::Recusado);
    // 003/2024 does not exist; answering No imports without a batch.
    script.expect(msg::Answer::No);
    const ResultadoImportacao r = e.servico().executa(todos, janeiro("003/2024"));
    ASSERT_TRUE(r.concluido());
    EXPECT_EQ(r.lote, "");
    EXPECT_EQ(e.diario()[0].lote, "");
    // With no batch, the totals are recounted over no batches.
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The target batch's status, one rule before the run and inside it: only a
// closed batch ("E") is refused; an open one, or one whose status is blank,
// takes the entries.
TEST(ImportacaoTabela, SituacaoDoLoteDeDestino) {
    const struct {
        QVariant status;
        bool aceito;
    } casos[] = {{"A", true}, {"", true}, {QVariant(), true}, {"E", false}};
    for (const auto& c : casos) {
        const std::string caso = c.status.isNull() ? "NULL" : c.status.toString().toStdString();
        // A fresh company for each case, so one case's batch status cannot leak into the next.
        EmpresaComLivros e;
        e.fontePadrao();
        e.lote("002/2024");
        testsupport::executaSql(e.empresa, "UPDATE TbCtl SET STA_LOT = :P0 WHERE NUM_LOT = '002/2024'",
                                {c.status});
        msg::ScriptedMessages script;
        const ResultadoImportacao r =
            e.servico().executa(ImportaLivrosFiscais(TipoLivro::Todos, u'G', false), janeiro("002/2024"));
        if (c.aceito) {
            ASSERT_TRUE(r.concluido()) << caso << ' ' << r.mensagem.toStdString();
            EXPECT_EQ(r.lote, "002/2024") << caso;
            EXPECT_EQ(e.diario().value(0).lote, "002/2024") << caso;
            EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {"002/2024"})) << caso;
        } else {
            EXPECT_EQ(r.situacao, ResultadoImportacao::Situacao::Recusado) << caso;
            EXPECT_EQ(r.mensagem, "O Lote 002/2024 está encerrado!") << caso;
            EXPECT_EQ(r.foco, CampoImportacao::Lote) << caso;
            EXPECT_TRUE(e.diario().isEmpty()) << caso;
        }
        EXPECT_TRUE(script.unexpected().isEmpty()) << caso;
    }
}

// A prepared table holding exactly the columns its import reads, and none of
// the journal's others, imports: each member reads only what its source is
// said to hold.
TEST(ImportacaoTabela, OrigemSoComAsColunasLidas) {
    // The columns every one of the three imports reads. Each case's alem adds the columns only its
    // own import reads.
    const QStringList comuns{"num_lct", "dat_lct", "val_lct", "red_lct", "cor_lct", "orl_lct",
                             "cfd_lct", "cfc_lct", "cgd_lct", "cgc_lct", "ccd_lct", "ccc_lct",
                             "chd_lct", "hvd_lct", "chc_lct", "hvc_lct"};
    const ImportaDarf darf;
    const ImportaComercial comercial(TipoComercial::Ambos);
    const ImportaLivrosFiscais livros(TipoLivro::Todos, u'G', false);
    const struct {
        const MembroImportacao* membro;
        const char* tabela;
        const char* origem;
        QStringList alem;
        qint64 reduzido; // the debit reduced code written: the source's, or the chart's
    } casos[] = {
        {&darf, "TbLctDF", "DF", {"crd_lct", "crc_lct"}, 123},
        {&comercial, "TBLCTCM", "CMC", {"crd_lct", "crc_lct"}, 123},
        {&livros, "TbLctLF", "LFE", {"dtv_lct", "dtp_lct"}, 101},
    };
    for (const auto& c : casos) {
        EmpresaDeLancamentos e;
        criaTabela(e.empresa, "TbEnc", "TbEnc");
        // A table with no indexes, only the fields built below.
        db::TableDef def{QString::fromLatin1(c.tabela), {}, {}};
        for (const QString& coluna : comuns + c.alem) {
            // The type comes from the first three letters: dates, money, integers, and text 40
            // wide for the rest.
            const QString k = coluna.left(3);
            const db::FieldType tipo =
                QStringList{"dat", "dtv", "dtp"}.contains(k) ? db::FieldType::Date
                : k == "val"                                 ? db::FieldType::Money
                : QStringList{"num", "red", "cor", "chd", "chc", "crd", "crc"}.contains(k)
                    ? db::FieldType::Integer
                    : db::FieldType::Text;
            def.fields << db::FieldDef{coluna, tipo, tipo == db::FieldType::Text ? 40 : 0};
        }
        db::Database::instance().createTable(e.empresa, def);
        // Only the tables that hold crd_lct get a debit reduced code, 123, in the row.
        const bool reduzidos = c.alem.contains("crd_lct");
        testsupport::executaSql(
            e.empresa,
            QString("INSERT INTO %1 (num_lct, dat_lct, val_lct, orl_lct, cfd_lct, cfc_lct, cor_lct, "
                    "hvd_lct%2) VALUES (1, :P0, 10.0, :P1, '1.1.01', '2.1.01', 7, 'NF 1'%3)")
                .arg(c.tabela, reduzidos ? ", crd_lct" : "", reduzidos ? ", 123" : ""),
            {QDate(2024, 1, 5), c.origem});
        msg::ScriptedMessages script;
        ServicoImportacao s(
            AmbienteImportacao{e.empresa, e.empresa, ConfiguracaoEmpresa::novaEmpresa().codifica()});
        s.direitoDeInclusao = [](const QString&) { return true; };
        const ResultadoImportacao r = s.executa(*c.membro, janeiro());
        ASSERT_TRUE(r.concluido()) << c.tabela << ' ' << r.mensagem.toStdString();
        EXPECT_EQ(r.importados, 1) << c.tabela;
        const QList<Lancamento> d = e.diario();
        ASSERT_EQ(d.size(), 1) << c.tabela;
        EXPECT_EQ(d[0].origem, c.origem) << c.tabela;
        EXPECT_EQ(d[0].registroOrigem, 7) << c.tabela;
        EXPECT_EQ(d[0].valor, R("10,00")) << c.tabela;
        EXPECT_EQ(d[0].historicoVariavelDebito, "NF 1") << c.tabela;
        // DF and CM keep the source's 123. LF has no such column and takes 101 from the chart.
        EXPECT_EQ(d[0].reduzidoDebito, c.reduzido) << c.tabela;
        EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {})) << c.tabela;
        EXPECT_TRUE(script.unexpected().isEmpty()) << c.tabela;
    }
}

// Hostile values in the source and in the filters change nothing but their
// own rows: quotes and long texts are written as values, cut to their width.
TEST(ImportacaoTabela, ValoresHostis) {
    EmpresaComLivros e;
    e.fonte({1, "05/01/2024", "1,00", "LFE", "1.1.01", "", 1});
    // A debit account text carrying quotes. The run must treat it as a plain value.
    e.fonte({2, "06/01/2024", "2,00", "LFE", "1.1.01\" OR \"1\"=\"1", "", 2});
    testsupport::executaSql(e.empresa, "UPDATE TbLctLF SET HVD_LCT = :P0 WHERE NUM_LCT = 1",
                            {QString("'\"; DELETE FROM TbLct; --") + QString(500, u'x')});
    msg::ScriptedMessages script;
    PedidoImportacao p = janeiro();
    // Filters made of quoted text match no row, so the run reports no entries instead of widening
    // the selection.
    p.filtro.contas = {"1.1.01\") OR (\"1\"=\"1"};
    p.filtro.centros = {"'; DROP TABLE TbTot; --"};
    ImportaLivrosFiscais compras(TipoLivro::Compras, u'G', false);
    EXPECT_EQ(e.servico().executa(compras, p).situacao, ResultadoImportacao::Situacao::SemLancamentos);
    // Back to January's filters alone, so both rows are read.
    p.filtro = janeiro().filtro;
    const ResultadoImportacao r = e.servico().executa(compras, p);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    ASSERT_EQ(e.diario().size(), 2);
    // The history is written starting with the text as given.
    EXPECT_TRUE(e.diario()[0].historicoVariavelDebito.startsWith("'\"; DELETE FROM TbLct; --"));
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {}));
}

// The filters as bound conditions: an account prefix, histories, items and
// cost centres each keep a row on either side.
TEST(ImportacaoTabela, FiltrosLigados) {
    FiltroImportacao f;
    f.contas = {"1.1.00"};
    f.historicos = {7, 8};
    f.centros = {"A\"B"};
    // Each filter value is bound as a parameter, not placed in the text. Worked through, "1.1.00"
    // becomes the prefix "1.1" with length 3: the trailing ".00" is dropped.
    const CondicaoSql c = CondicaoDoFiltro(f);
    EXPECT_FALSE(c.texto.contains("A\"B"));
    EXPECT_FALSE(c.texto.contains("1.1"));
    EXPECT_EQ(c.parametros.value("CONTA0").toString(), "1.1");
    EXPECT_EQ(c.parametros.value("CONTA0T").toLongLong(), 3);
    // Each history list is bound under HIS2 and HIS3 and checked on both the debit and the credit
    // history columns.
    EXPECT_TRUE(c.texto.contains("CHD_LCT IN (:HIS2, :HIS3) OR CHC_LCT IN (:HIS2, :HIS3)"));
    // An empty filter gives an empty condition.
    EXPECT_TRUE(CondicaoDoFiltro({}).vazia());
    // With filters set, the question warns that they limit only what is imported again, not what
    // is deleted.
    EXPECT_TRUE(PerguntaReimportacao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), true)
                    .contains("Os filtros escolhidos limitam a nova importação, mas não a eliminação."));
    EXPECT_FALSE(PerguntaReimportacao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), false).contains("filtros"));

    EmpresaComLivros e;
    e.fontePadrao();
    msg::ScriptedMessages script;
    PedidoImportacao p = janeiro();
    // An account filter of 1.1.02 keeps only row 2. With no batch typed, the entry's batch is
    // blank.
    p.filtro.contas = {"1.1.02"};
    ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    const ResultadoImportacao r = e.servico().executa(todos, p);
    ASSERT_TRUE(r.concluido());
    EXPECT_EQ(e.diarioResumido(), QStringList{"1 LFS 12 50,25 "});
}

// Running an import writes entries: without the insertion right of its
// module nothing is asked or written.
TEST(ImportacaoTabela, SemDireitoDeInclusao) {
    EmpresaComLivros e;
    e.fontePadrao();
    msg::ScriptedMessages script;
    ServicoImportacao s = e.servico();
    QString modulo;
    // Records the module the service asks about and refuses the right.
    s.direitoDeInclusao = [&](const QString& m) {
        modulo = m;
        return false;
    };
    ImportaLivrosFiscais todos(TipoLivro::Todos, u'G', false);
    EXPECT_EQ(s.executa(todos, janeiro()).situacao, ResultadoImportacao::Situacao::Cancelado);
    // The tax-books import asks for module "IMP_LIV".
    EXPECT_EQ(modulo, "IMP_LIV");
    EXPECT_TRUE(e.diario().isEmpty());
    // No message is shown at all, not even the closing or batch questions.
    EXPECT_EQ(script.count(), 0);
}

TEST(ImportacaoTabela, Listagem) {
    ResultadoImportacao r;
    TImportacao t;
    t.NUM_LCT = 5;
    t.COR_LCT = 11;
    t.DAT_LCT = QDate(2024, 1, 5);
    t.VAL_LCT = R("1234,5");
    t.CFD_LCT = "1.1.01";
    t.STATUS = "SIM";
    r.registros << t;
    r.importados = 1;
    r.naoImportados = 0;
    // Each row lists: record, number, date, value with two decimals, debit account, three blank
    // columns, and status.
    const LinhasListagemImportacao l = ListagemDaImportacao(r);
    EXPECT_EQ(l.linhas[0], (QStringList{"11", "5", "05/01/2024", "1234,50", "1.1.01", "", "", "", "SIM"}));
    // The second summary line counts the rows not imported.
    EXPECT_EQ(l.resumo[1], "Total de registros não importados : 0");
}

// The window's dates read once: the first field that is no date, in the
// order the run checks them; a blank default date is none.
TEST(ImportacaoTabela, DatasDigitadasLidasUmaVez) {
    const struct {
        const char *inicio, *fim, *padrao;
        CampoImportacao campo;
        QDate dataPadrao;
    } casos[] = {
        {"01/01/2024", "31/01/2024", "", CampoImportacao::Nenhum, {}},
        {"01/01/2024", "31/01/2024", "  /  /    ", CampoImportacao::Nenhum, {}},
        {"01/01/2024", "31/01/2024", "15/03/2024", CampoImportacao::Nenhum, QDate(2024, 3, 15)},
        {"01/01/2024", "31/01/2024", "31/02/2024", CampoImportacao::DataPadrao, {}},
        {"01/01/2024", "  /  /    ", "31/02/2024", CampoImportacao::Data2, {}},
        {"32/01/2024", "31/02/2024", "31/02/2024", CampoImportacao::Data1, {}},
        {"", "31/01/2024", "", CampoImportacao::Data1, {}},
    };
    // Fills p and returns the first field that is not a date, checked in the order start, end,
    // default. A blank default, or one that is only the mask, counts as none, and 31/02 counts as
    // no date.
    for (const auto& c : casos) {
        PedidoImportacao p;
        EXPECT_EQ(LeDatasDaImportacao(c.inicio, c.fim, c.padrao, p), c.campo) << c.inicio << ' ' << c.padrao;
        EXPECT_EQ(p.dataPadrao, c.dataPadrao) << c.padrao;
        // The period is checked only when every date is read; on a failure p may be half filled.
        if (c.campo == CampoImportacao::Nenhum) {
            EXPECT_EQ(p.filtro.inicio, QDate(2024, 1, 1));
            EXPECT_EQ(p.filtro.fim, QDate(2024, 1, 31));
        }
    }
}

// The closings' question, shared by the table imports and the import by
// CFOP totals: asked only when the period or the date written meets a
// closing; No stops the run.
TEST(ImportacaoTabela, PerguntaDoEncerramento) {
    EmpresaComLivros e;
    // A group 2 closing from 01/12/2023 to 31/03/2024.
    testsupport::executaSql(e.empresa, "INSERT INTO TbEnc (INI_ENC, FIM_ENC, GRU_ENC) VALUES (:P0, :P1, :P2)",
                            {QDate(2023, 12, 1), QDate(2024, 3, 31), "2"});
    msg::ScriptedMessages script;
    // April with no written date meets no closing, so nothing is asked and the run goes on.
    EXPECT_TRUE(ProssegueApesarDoEncerramento(e.empresa, QDate(2024, 4, 1), QDate(2024, 4, 30), std::nullopt));
    EXPECT_TRUE(script.texts().isEmpty());
    script.expect(msg::Answer::No);
    // A written date of 31/03 lies in the closing, so the question is asked; No returns false.
    EXPECT_FALSE(ProssegueApesarDoEncerramento(e.empresa, QDate(2024, 4, 1), QDate(2024, 4, 30), QDate(2024, 3, 31)));
    script.expect(msg::Answer::Yes);
    EXPECT_TRUE(ProssegueApesarDoEncerramento(e.empresa, QDate(2024, 3, 1), QDate(2024, 3, 31), std::nullopt));
    // Both questions carry the same text, naming the closing's group.
    EXPECT_EQ(script.texts(), QStringList(2, "O período informado compreende o período do encerramento\r\n"
                                             "de exercício para o grupo 2\r\nDeseja prosseguir?"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}
