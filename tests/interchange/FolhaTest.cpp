/*
 * Exercises the payroll import for its three file kinds, RH, Vispo and Darodiz, through
 * ImportacaoFolha::importa on an EmpresaDaFolha company. The tests check the journal rows, the
 * totals rows from tbtot, the error log and the result's counts and messages. An RH file starts
 * with a period line of two ddMMyyyy dates, which bounds what a re-run replaces; a Vispo run takes
 * its period from the entries' dates; a Darodiz file is one batch. The pergunta hook answers the
 * replacement question, and antesDeGravarLinha throws to simulate a write failure partway through.
 */
#include "tests/interchange/FolhaFixture.h"

#include "core/Semaforo.h"
#include "entries/Totais.h"

#include <QRegularExpression>

using namespace folhatest;
using testsupport::executaSql;
using testsupport::valorSql;

namespace {

// Reads as 01/03/2024 to 31/03/2024, the r.inicio and r.fim that the first test expects.
QString Periodo(const char* texto = "0103202431032024") { return QString::fromLatin1(texto); }

// Position 19 of the company's configuration: separate debit and credit histories.
QString HistoricosSeparados() { return QString(18, u' ') + u'S'; }

} // namespace

TEST(FolhaRH, GoodAndBadLinesWriteTheGoodOnesLogTheBadOnesAndMoveTheTotals) {
    EmpresaDaFolha e;
    e.lote(QStringLiteral("001/2024"));
    LinhaRH bom1;
    bom1.valor = QStringLiteral("1234,56");
    bom1.debito = QStringLiteral("3.1.01");
    bom1.credito = QStringLiteral("201"); // a reduced code
    bom1.histDebito = 7;
    bom1.textoDebito = QStringLiteral("SALARIO ");
    bom1.textoCredito = QStringLiteral("MARCO");
    bom1.centroDebito = QStringLiteral("ADM");
    bom1.receita = 3;
    LinhaRH bom2;
    bom2.data = QStringLiteral("20/03/2024");
    bom2.valor = QStringLiteral("50,00");
    bom2.credito = QStringLiteral("1.1.01");
    LinhaRH outraEmpresa = bom2;
    outraEmpresa.empresa = 5;
    LinhaRH semContas;
    LinhaRH varios; // unknown account, unknown history, synthetic debit, zero value
    varios.valor = QStringLiteral("0,00");
    varios.credito = QStringLiteral("9.9.99");
    varios.histCredito = 55;
    varios.debito = QStringLiteral("1.1.00");
    // leftJustified(15) keeps all 18 characters, but the debit written at column 171 overwrites
    // the last three. The line therefore carries "CENTRO-COMPRIDO" in columns 156..170, the text
    // that the log quotes.
    varios.centroCredito = QStringLiteral("CENTRO-COMPRIDO-15");
    LinhaRH iguais; // the same account, once reduced and once structural
    iguais.debito = QStringLiteral("1.1.01");
    iguais.credito = QStringLiteral("101");

    // The period line and the blank line take no number. bom1 is record 1, outraEmpresa 2,
    // semContas 3, varios 4, iguais 5 and bom2 6, the numbers the log uses.
    const QString arq = e.arquivo({Periodo(), bom1.texto(), QString(), outraEmpresa.texto(), semContas.texto(),
                                   varios.texto(), iguais.texto(), bom2.texto()});
    ImportacaoFolha imp(e.ambienteFolha());
    const ResultadoFolha r = imp.importa({TipoFolha::RH, arq, QStringLiteral("001/2024"), {}});

    ASSERT_TRUE(r.executada) << r.mensagem.toStdString();
    EXPECT_EQ(r.lidas, 6); // the blank line takes no number
    EXPECT_EQ(r.importadas, 2);
    // True because lines were refused: the run reports errors for the operator to see, and
    // SeparateHistoriesAndTheDefaultDate shows the false case.
    EXPECT_TRUE(r.perguntarErros());
    EXPECT_EQ(r.inicio, QDate(2024, 3, 1));
    EXPECT_EQ(r.fim, QDate(2024, 3, 31));

    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].numero, 1);
    EXPECT_EQ(d[0].data, QDate(2024, 3, 15));
    EXPECT_EQ(d[0].valor, R("1234,56"));
    EXPECT_EQ(d[0].origem, "FP");
    EXPECT_EQ(d[0].lote, "001/2024");
    EXPECT_EQ(d[0].contaFiscalDebito, "3.1.01");
    // The credit typed as reduced code 201 is stored under its structural code 2.1.01, with both
    // codes and the check digit filled.
    EXPECT_EQ(d[0].contaFiscalCredito, "2.1.01");
    EXPECT_EQ(d[0].reduzidoDebito, 301);
    EXPECT_EQ(d[0].digitoDebito, 1);
    EXPECT_EQ(d[0].reduzidoCredito, 201);
    EXPECT_EQ(d[0].digitoCredito, 3);
    EXPECT_EQ(d[0].receitaDespesa, 3);
    EXPECT_EQ(d[0].centroCustoDebito, "ADM");
    EXPECT_EQ(d[0].historicoDebito, 7);
    EXPECT_EQ(d[0].historicoVariavelDebito, "SALARIOMARCO"); // one history: debit then credit text
    EXPECT_EQ(d[0].registroOrigem, 0);
    EXPECT_EQ(d[0].plano, 1);
    EXPECT_EQ(d[1].numero, 2);
    EXPECT_EQ(d[1].contaFiscalCredito, "1.1.01");
    EXPECT_TRUE(d[1].contaFiscalDebito.isEmpty());

    // The first row is the overall total, the second the batch's. The debits of 1.234,56 come from
    // bom1 alone, and the credits of 1.284,56 = 1.234,56 + 50,00 from bom1 and bom2.
    EXPECT_EQ(e.tbtot(), (QStringList{"=1.234,56/1.284,56", "001/2024=1.234,56/1.284,56"}));

    const QStringList log = e.log();
    // Four header lines come first: the file, the date and time, the operator and the company.
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log[0].startsWith("Erros encontrados na importação do arquivo: " + arq));
    // The program's short date (two-digit year) and its time.
    EXPECT_TRUE(QRegularExpression("^Data e hora: \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(log[1]).hasMatch())
        << log[1].toStdString();
    EXPECT_EQ(log[2], "Operador: ANA");
    EXPECT_EQ(log[3], "Empresa: 001");
    // Record 4 gets five messages, so every check of a line is reported, not only the first that
    // fails.
    EXPECT_EQ(log.mid(4), (QStringList{
                              "Linha: 2 - Lançamento desprezado por ser para a empresa: 005",
                              "Linha: 3 - Nenhuma conta foi informada (nem crédito nem débito).",
                              "Linha: 4 - Valor do lançamento é inválido: 0,00",
                              "Linha: 4 - Conta crédito não encontrada: 9.9.99",
                              "Linha: 4 - Histórico padrão a crédito não encontrado: 55",
                              "Linha: 4 - Centro de custo a crédito com mais de 11 caracteres: CENTRO-COMPRIDO",
                              "Linha: 4 - Conta débito não é uma conta analítica: 1.1.00",
                              "Linha: 5 - Conta crédito e conta débito não podem ser iguais: 101 = 1.1.01",
                          }));
    EXPECT_EQ(Mensagens(r), log.mid(4));
}

// A line dated outside the period line's dates would escape the replacement
// of a re-run: it is refused and logged, and a re-run writes nothing twice.
TEST(FolhaRH, ALineDatedOutsideThePeriodIsRefusedAndLogged) {
    EmpresaDaFolha e;
    LinhaRH dentro;
    dentro.debito = QStringLiteral("3.1.01");
    dentro.credito = QStringLiteral("2.1.01");
    LinhaRH fora = dentro;
    fora.data = QStringLiteral("01/04/2024");
    const QString arq = e.arquivo({Periodo(), dentro.texto(), fora.texto()});
    ImportacaoFolha imp(e.ambienteFolha());
    // Answering yes lets the second pass replace the first pass's entry; without a hook the
    // question could not be answered.
    imp.pergunta = [](const QString&) { return true; };
    for (int vez = 1; vez <= 2; ++vez) {
        const ResultadoFolha r = imp.importa({TipoFolha::RH, arq, {}, {}});
        ASSERT_TRUE(r.executada) << vez;
        EXPECT_EQ(r.importadas, 1) << vez;
        // Both passes refuse the April line with the same message, and the journal still holds one
        // row. The replacement deletes only what lies in the period, so the refused line can never
        // be written once per run.
        EXPECT_EQ(Mensagens(r), QStringList{"Linha: 2 - Data do lançamento fora do período do arquivo: 01/04/2024"});
        EXPECT_EQ(e.log().mid(4), Mensagens(r));
        EXPECT_EQ(e.linhas(), 1) << vez;
    }
}

// A centre code longer than a centre's is logged and refused: its first
// eleven characters may well be another centre's code.
TEST(FolhaRH, ALongCostCentreIsNeverMatchedByItsCutCode) {
    EmpresaDaFolha e;
    // 'ADMINISTRAC' is exactly the first eleven characters of the line's centre.
    executaSql(e.empresa, "INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('ADMINISTRAC', 'OUTRO')");
    LinhaRH l;
    l.debito = QStringLiteral("3.1.01");
    l.credito = QStringLiteral("2.1.01");
    l.centroDebito = QStringLiteral("ADMINISTRACAO");
    ImportacaoFolha imp(e.ambienteFolha());
    const ResultadoFolha r = imp.importa({TipoFolha::RH, e.arquivo({Periodo(), l.texto()}), {}, {}});
    EXPECT_EQ(r.importadas, 0);
    EXPECT_EQ(Mensagens(r),
              QStringList{"Linha: 1 - Centro de custo a débito com mais de 11 caracteres: ADMINISTRACAO"});
    EXPECT_EQ(e.linhas(), 0);
}

TEST(FolhaRH, SeparateHistoriesAndTheDefaultDate) {
    EmpresaDaFolha e;
    LinhaRH l;
    l.debito = QStringLiteral("3.1.01");
    l.credito = QStringLiteral("2.1.01");
    l.histDebito = 7;
    l.histCredito = 7;
    l.textoDebito = QStringLiteral("D");
    l.textoCredito = QStringLiteral("C");
    ImportacaoFolha imp(e.ambienteFolha(HistoricosSeparados()));
    // The default date overrides both the period line's dates and the line's own date: the run's
    // period and the entry become 2024-04-02.
    const ResultadoFolha r = imp.importa({TipoFolha::RH, e.arquivo({Periodo(), l.texto()}), {}, QDate(2024, 4, 2)});
    ASSERT_TRUE(r.executada);
    EXPECT_EQ(r.inicio, QDate(2024, 4, 2));
    EXPECT_EQ(r.fim, QDate(2024, 4, 2));
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].data, QDate(2024, 4, 2));
    EXPECT_EQ(d[0].historicoVariavelDebito, "D");
    EXPECT_EQ(d[0].historicoVariavelCredito, "C");
    EXPECT_EQ(d[0].historicoCredito, 7);
    // No refused line means no question about errors and no log file.
    EXPECT_FALSE(r.perguntarErros());
    EXPECT_TRUE(e.log().isEmpty());
}

TEST(FolhaRH, ReimportReplacesExactlyTheEarlierPayrollEntriesAndLeavesThePayablesAlone) {
    EmpresaDaFolha e;
    // A payable of the financial import: origin "FP" too, but with its source record.
    Lancamento pagar;
    pagar.numero = 1;
    pagar.data = QDate(2024, 3, 10);
    pagar.valor = R("70,00");
    pagar.origem = QStringLiteral("FP");
    pagar.registroOrigem = 44;
    pagar.contaFiscalDebito = QStringLiteral("2.1.01");
    entriestest::insereNoDiario(e.empresa, pagar);
    // A payroll entry of another month stays too.
    Lancamento fevereiro = pagar;
    fevereiro.numero = 2;
    fevereiro.registroOrigem = 0;
    fevereiro.data = QDate(2024, 2, 10);
    entriestest::insereNoDiario(e.empresa, fevereiro);

    LinhaRH l1;
    l1.debito = QStringLiteral("3.1.01");
    l1.credito = QStringLiteral("1.1.01");
    LinhaRH l2 = l1;
    l2.valor = QStringLiteral("25,50");
    const QString arq = e.arquivo({Periodo(), l1.texto(), l2.texto()});

    ImportacaoFolha imp(e.ambienteFolha());
    QStringList perguntas;
    imp.pergunta = [&](const QString& t) {
        perguntas << t;
        return true;
    };
    ASSERT_TRUE(imp.importa({TipoFolha::RH, arq, {}, {}}).executada);
    // The first run finds no earlier payroll entry in March, since the only one is dated February,
    // so it asks nothing.
    EXPECT_TRUE(perguntas.isEmpty());
    const QStringList depoisDaPrimeira = e.tbtot();

    const ResultadoFolha r = imp.importa({TipoFolha::RH, arq, {}, {}});
    ASSERT_TRUE(r.executada);
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_EQ(r.apagadas, 2);
    EXPECT_EQ(r.importadas, 2);
    EXPECT_EQ(e.tbtot(), depoisDaPrimeira);
    QList<qint64> numeros;
    for (const Lancamento& l : e.diario())
        numeros << l.numero;
    // The first run wrote 3 and 4; the second deletes them and reuses 3 and 4, so the numbers stay
    // 1 to 4 with no gap.
    EXPECT_EQ(numeros, (QList<qint64>{1, 2, 3, 4})); // the replaced numbers are free again
    // The payable keeps its source record, so it was not deleted and written again.
    EXPECT_EQ(valorSql(e.empresa, "SELECT COR_LCT FROM TbLct WHERE NUM_LCT = 1").toInt(), 44);

    // Declining leaves everything as it was.
    imp.pergunta = [](const QString&) { return false; };
    const ResultadoFolha n = imp.importa({TipoFolha::RH, arq, {}, {}});
    EXPECT_TRUE(n.cancelada);
    EXPECT_EQ(n.importadas, 0);
    EXPECT_EQ(e.linhas(), 4);
    EXPECT_EQ(e.tbtot(), depoisDaPrimeira);
}

TEST(FolhaRH, AFailureHalfwayLeavesTheEarlierImportAndTheTotalsAsTheyWere) {
    EmpresaDaFolha e;
    LinhaRH l;
    l.debito = QStringLiteral("3.1.01");
    // Three lines with the debit only, so every record is written and the first run has something
    // to replace.
    const QString arq = e.arquivo({Periodo(), l.texto(), l.texto(), l.texto()});
    ImportacaoFolha imp(e.ambienteFolha());
    imp.pergunta = [](const QString&) { return true; };
    ASSERT_TRUE(imp.importa({TipoFolha::RH, arq, {}, {}}).executada);
    const QList<Lancamento> antes = e.diario();
    const QStringList totais = e.tbtot();

    // With the throw at argument 2, the message names Linha: 3; the Darodiz failure test shows the
    // same pairing.
    imp.antesDeGravarLinha = [](int linha) {
        if (linha == 2)
            throw db::Error(QStringLiteral("disco cheio"));
    };
    const ResultadoFolha r = imp.importa({TipoFolha::RH, arq, {}, {}});
    EXPECT_FALSE(r.executada);
    EXPECT_TRUE(r.falhou);
    EXPECT_EQ(r.importadas, 0);
    EXPECT_TRUE(r.mensagem.contains("Linha: 3 - disco cheio")) << r.mensagem.toStdString();
    // The failed run deleted nothing that stays deleted: the first run's entries, their numbers
    // and the totals are all still there.
    EXPECT_EQ(e.diario().size(), antes.size());
    EXPECT_EQ(e.diario().first().numero, antes.first().numero);
    EXPECT_EQ(e.tbtot(), totais);
}

TEST(FolhaRH, APerBatchTableTakesTheEntriesAndOnlyTheBatchRowMoves) {
    EmpresaDaFolha e;
    e.lote(QStringLiteral("002/2024"));
    // The batch key "002/2024" gives the name of the batch's own table, TbLcl0022024, which must
    // exist for the run to use it.
    entriestest::criaTabela(e.empresa, QStringLiteral("TbLcl0022024"), QStringLiteral("TbLcl"));
    LinhaRH l;
    l.credito = QStringLiteral("1.1.02");
    ImportacaoFolha imp(e.ambienteFolha());
    const ResultadoFolha r = imp.importa({TipoFolha::RH, e.arquivo({Periodo(), l.texto()}), "002/2024", {}});
    ASSERT_TRUE(r.executada);
    EXPECT_EQ(r.tabela, "TbLcl0022024");
    EXPECT_EQ(e.linhas(), 0);
    const QList<Lancamento> d = e.diario(QStringLiteral("TbLcl0022024"));
    ASSERT_EQ(d.size(), 1);
    // In the batch's own table the entries have no batch column value; the table itself names the
    // batch.
    EXPECT_TRUE(d[0].lote.isEmpty());
    // Only the batch's totals row is written, so there is no overall row.
    EXPECT_EQ(e.tbtot(), (QStringList{"002/2024=0,00/100,00"}));
}

TEST(FolhaRH, GuardsRefuseBeforeAnythingIsRead) {
    EmpresaDaFolha e;
    ImportacaoFolha imp(e.ambienteFolha());
    const QString arq = e.arquivo({Periodo()});
    struct Caso {
        PedidoFolha pedido;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {{TipoFolha::RH, "  ", {}, {}}, "Informe o arquivo a importar!", "Ed_Arquivo"},
        {{TipoFolha::RH, e.folder.file("nada.txt"), {}, {}}, "Arquivo não encontrado!", "Ed_Arquivo"},
        {{TipoFolha::RH, arq, "009/2024", {}}, "Lote Informado não está cadastrado!", "Ed_Lote"},
        {{TipoFolha::RH, arq, "9x/2024", {}}, "Lote Informado não está cadastrado!", "Ed_Lote"},
        {{TipoFolha::Vispo, arq, "009/2024", {}}, "Lote Informado não está cadastrado!", "Ed_Lote"},
    };
    for (const Caso& c : casos) {
        const ResultadoFolha r = imp.importa(c.pedido);
        EXPECT_TRUE(r.falhou);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.foco, QString::fromLatin1(c.foco));
    }
    // A masked edit's blank batch is no batch: the run goes on to the file,
    // whose period line alone is no record.
    EXPECT_EQ(imp.importa({TipoFolha::RH, arq, "   /    ", {}}).mensagem,
              "Nenhum registro para ser importado!");
    EXPECT_EQ(e.linhas(), 0);
}

// The default date is read once by the window: a blank field is none, a
// text that is no date the guard's message; the other kinds have none.
TEST(FolhaRH, DefaultDateIsReadOnceFromTheField) {
    const struct {
        TipoFolha tipo;
        const char* texto;
        QDate data;
        bool recusada;
    } casos[] = {
        {TipoFolha::RH, "", {}, false},
        {TipoFolha::RH, "  /  /    ", {}, false},
        {TipoFolha::RH, "__/__/____", {}, false},
        {TipoFolha::RH, "02/04/2024", QDate(2024, 4, 2), false},
        {TipoFolha::RH, " 02/04/2024 ", QDate(2024, 4, 2), false},
        {TipoFolha::RH, "31/02/2024", {}, true},
        {TipoFolha::RH, "02/04/24", {}, true},
        {TipoFolha::Vispo, "31/02/2024", {}, false},
    };
    for (const auto& c : casos) {
        PedidoFolha pedido;
        pedido.tipo = c.tipo;
        // The returned refusal, if any, is the result that the run would give, with its message
        // and focus. A date is stored only when the text is accepted.
        const auto recusa = LeDataPadraoFolha(QString::fromLatin1(c.texto), pedido);
        EXPECT_EQ(pedido.dataPadrao, c.data) << c.texto;
        ASSERT_EQ(recusa.has_value(), c.recusada) << c.texto;
        if (recusa) {
            EXPECT_TRUE(recusa->falhou);
            EXPECT_EQ(recusa->mensagem, "Data inválida!");
            EXPECT_EQ(recusa->foco, "Ed_Data");
        }
    }
}

// The batch field's check, shared by its Enter key and the run's guard.
TEST(FolhaRH, BatchTypedMustBeRegistered) {
    EmpresaDaFolha e;
    e.lote(QStringLiteral("001/2024"));
    ImportacaoFolha imp(e.ambienteFolha());
    const struct {
        const char* lote;
        bool aceito;
    } casos[] = {{"", true}, {"   /    ", true}, {"001/2024", true}, {"1/2024", true},
                 {"009/2024", false}, {"9x/2024", false}};
    for (const auto& c : casos)
        EXPECT_EQ(imp.loteAceito(QString::fromLatin1(c.lote)), c.aceito) << c.lote;
}

TEST(FolhaRH, PeriodLineFaultsAreLoggedAndNothingIsImported) {
    EmpresaDaFolha e;
    LinhaRH l;
    l.debito = QStringLiteral("3.1.01");
    struct Caso {
        QString periodo;
        QStringList mensagens;
    } casos[] = {
        {"", {"Linha: 1 - Não foi informado o período de importação na primeira linha do arquivo."}},
        {"3102202431032024", {"Linha: 1 - Data inicial do período inválida: 31/02/2024"}},
        {"01032024xx032024", {"Linha: 1 - Data final do período inválida: xx/03/2024"}},
    };
    ImportacaoFolha imp(e.ambienteFolha());
    for (const Caso& c : casos) {
        // The same company and log file serve all three cases.
        const ResultadoFolha r = imp.importa({TipoFolha::RH, e.arquivo({c.periodo, l.texto()}), {}, {}});
        EXPECT_TRUE(r.falhou);
        EXPECT_EQ(Mensagens(r), c.mensagens + QStringList{"Linha: 1 - Importação não foi executada em virtude "
                                                          "dos problemas informados acima!"});
        EXPECT_EQ(e.log().mid(4), Mensagens(r)); // each run starts a new log
        EXPECT_EQ(e.linhas(), 0);
    }
}

TEST(FolhaVispo, GoodAndBadLinesTheUnknownHistoryAndThePeriodFromTheDates) {
    EmpresaDaFolha e;
    LinhaVispo a;
    a.data = QStringLiteral("20/03/2024");
    a.debito = QStringLiteral("3.1.01");
    a.credito = QStringLiteral("1.1.01");
    a.valor = QStringLiteral("10,25");
    a.historico = 7;
    // 250 characters, longer than LarguraHistoricoLancamento. The entry keeps that many
    // characters, and the message below names 240.
    a.texto_ = QString(250, u'h'); // longer than the entry's history column
    LinhaVispo b;
    b.data = QStringLiteral("05/03/2024");
    b.debito = QStringLiteral("301");
    b.historico = 999;
    LinhaVispo c; // no account at all
    c.data = QStringLiteral("28/03/2024");
    LinhaVispo d;
    d.debito = QStringLiteral("1.1.00");
    const QString arq = e.arquivo({a.texto(), b.texto(), c.texto(), d.texto()});

    ImportacaoFolha imp(e.ambienteFolha(HistoricosSeparados()));
    const ResultadoFolha r = imp.importa({TipoFolha::Vispo, arq, {}, {}});
    ASSERT_TRUE(r.executada) << r.mensagem.toStdString();
    EXPECT_EQ(r.lidas, 4);
    EXPECT_EQ(r.importadas, 2);
    // The period runs from the earliest to the latest date of the lines read, refused ones
    // included: 28/03 comes from c, which had no account.
    EXPECT_EQ(r.inicio, QDate(2024, 3, 5));
    EXPECT_EQ(r.fim, QDate(2024, 3, 28));
    EXPECT_FALSE(r.recalculou);
    const QList<Lancamento> l = e.diario();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].origem, "FM");
    EXPECT_EQ(l[0].valor, R("10,25"));
    EXPECT_EQ(l[0].historicoDebito, 7);
    EXPECT_EQ(l[0].historicoVariavelDebito, QString(LarguraHistoricoLancamento, u'h'));
    // A Vispo line always fills the debit history alone, even with separate histories set.
    EXPECT_TRUE(l[0].historicoVariavelCredito.isEmpty()); // one history whatever the setting
    EXPECT_EQ(l[1].contaFiscalDebito, "3.1.01");
    EXPECT_EQ(l[1].digitoDebito, 1);
    // The unknown history 999 is logged, but the entry is still written with history 0.
    EXPECT_EQ(l[1].historicoDebito, 0);
    const QStringList log = e.log();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[2], "Operador: ANA");
    EXPECT_TRUE(log[3].startsWith("Linha: ")); // no company line in this log
    EXPECT_EQ(Mensagens(r), (QStringList{"Linha: 1 - Histórico cortado em 240 caracteres.",
                                         "Linha: 2 - Histórico padrão não encontrado: 999",
                                         "Linha: 3 - Nenhuma conta foi informada (nem crédito nem débito).",
                                         "Linha: 4 - Conta débito não é uma conta analítica: 1.1.00"}));
    // Debits: 10,25 from a plus 100,00 from b gives 110,25. Credits: 10,25 from a alone.
    EXPECT_EQ(e.tbtot(), (QStringList{"=110,25/10,25"}));

    // Again: the earlier "FM" entries of the period go, the totals are recounted.
    imp.pergunta = [](const QString&) { return true; };
    const ResultadoFolha s = imp.importa({TipoFolha::Vispo, arq, {}, {}});
    ASSERT_TRUE(s.executada);
    EXPECT_EQ(s.apagadas, 2);
    // A re-run that deletes entries recounts the totals, which end where they were:
    // "=110,25/10,25".
    EXPECT_TRUE(s.recalculou);
    EXPECT_EQ(e.linhas(), 2);
    EXPECT_EQ(e.tbtot(), (QStringList{"=110,25/10,25"}));
}

TEST(FolhaVispo, AFirstLineBlankOrWithAnImpossibleDateImportsNothing) {
    EmpresaDaFolha e;
    LinhaVispo bom;
    bom.debito = QStringLiteral("3.1.01");
    LinhaVispo ruim = bom;
    ruim.data = QStringLiteral("31/02/2024");
    ImportacaoFolha imp(e.ambienteFolha());
    const ResultadoFolha r1 = imp.importa({TipoFolha::Vispo, e.arquivo({QString(), bom.texto()}), {}, {}});
    // The first line is the blank one; the run stops there.
    EXPECT_EQ(Mensagens(r1).value(0), "Linha: 1 - Não foi informado lançamentos.");
    const ResultadoFolha r2 = imp.importa({TipoFolha::Vispo, e.arquivo({ruim.texto(), bom.texto()}), {}, {}});
    EXPECT_EQ(Mensagens(r2).value(0), "Linha: 1 - Data inválida: 31/02/2024");
    EXPECT_TRUE(r1.falhou && r2.falhou);
    EXPECT_EQ(e.linhas(), 0);
}

TEST(FolhaDarodiz, ANewBatchIsCreatedClosedWithItsTotalsAndAReplacementAsksFirst) {
    EmpresaDaFolha e;
    LinhaDarodiz deb;
    deb.debito = QStringLiteral("00301");
    deb.historico = QStringLiteral("007");
    deb.centesimos = QStringLiteral("00000000123456");
    deb.centro = QStringLiteral("0012");
    LinhaDarodiz cre;
    cre.credita = true;
    cre.credito = QStringLiteral("00101");
    cre.centesimos = QStringLiteral("00000000000150");
    // An all-zero date is written as no date, and the entry's date stays invalid.
    cre.data = QStringLiteral("00000000");
    cre.centro = QStringLiteral("0099"); // not registered: left empty
    const QString arq = e.arquivo({deb.texto(), cre.texto()}, QStringLiteral("folha.int"));

    ImportacaoFolha imp(e.ambienteFolha());
    QStringList perguntas;
    bool resposta = true;
    imp.pergunta = [&](const QString& t) {
        perguntas << t;
        return resposta;
    };
    const ResultadoFolha r = imp.importa({TipoFolha::Darodiz, arq, {}, {}});
    ASSERT_TRUE(r.executada) << r.mensagem.toStdString();
    // The batch key joins the line's batch number "005" and the year of its batch date 20240331.
    EXPECT_EQ(r.chaveLote, "005/2024");
    EXPECT_TRUE(perguntas.isEmpty());
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].contaFiscalDebito, "3.1.01");
    // The centre is read as a number, so "0012" finds the registered centre '12'; cre's "0099"
    // finds none and is left empty.
    EXPECT_EQ(d[0].centroCustoDebito, "12");
    EXPECT_EQ(d[0].valor, R("1234,56"));
    EXPECT_EQ(d[0].historicoDebito, 7);
    EXPECT_TRUE(d[0].origem.isEmpty());
    EXPECT_EQ(d[0].lote, "005/2024");
    EXPECT_EQ(d[0].data, QDate(2024, 3, 15));
    EXPECT_EQ(d[1].contaFiscalCredito, "1.1.01");
    EXPECT_TRUE(d[1].contaFiscalDebito.isEmpty());
    EXPECT_TRUE(d[1].centroCustoCredito.isEmpty());
    EXPECT_FALSE(d[1].data.isValid());
    EXPECT_EQ(d[1].valor, R("1,50"));
    // The new batch gets status E and the batch date 2024-03-31 as both its start and its end. Its
    // debit and credit totals come from the lines.
    EXPECT_EQ(valorSql(e.empresa, "SELECT STA_LOT || INI_LOT || FIM_LOT FROM TbCtl WHERE NUM_LOT = '005/2024'").toString(),
              "E2024-03-312024-03-31");
    EXPECT_EQ(valorSql(e.empresa, "SELECT DEB_LOT FROM TbCtl").toDouble(), 1234.56);
    EXPECT_EQ(valorSql(e.empresa, "SELECT CRE_LOT FROM TbCtl").toDouble(), 1.5);
    const QStringList totais{"=1.234,56/1,50", "005/2024=1.234,56/1,50"};
    EXPECT_EQ(e.tbtot(), totais);

    // No: nothing changes.
    resposta = false;
    const ResultadoFolha n = imp.importa({TipoFolha::Darodiz, arq, {}, {}});
    EXPECT_TRUE(n.cancelada);
    EXPECT_EQ(n.mensagem, "Nenhum registro para ser importado!");
    // The question is asked once, and only when the batch already exists.
    EXPECT_EQ(perguntas, QStringList{"Lote já encontrado. Desejá substituilo?"});
    EXPECT_EQ(e.linhas(), 2);

    // Yes: the batch's entries are replaced, the totals end where they were.
    resposta = true;
    const ResultadoFolha s = imp.importa({TipoFolha::Darodiz, arq, {}, {}});
    ASSERT_TRUE(s.executada);
    EXPECT_EQ(s.apagadas, 2);
    EXPECT_EQ(e.linhas(), 2);
    EXPECT_EQ(e.diario().first().numero, 1);
    EXPECT_EQ(e.tbtot(), totais);
    // The replacement reuses the existing batch row instead of adding a second one.
    EXPECT_EQ(valorSql(e.empresa, "SELECT COUNT(*) FROM TbCtl").toInt(), 1);
}

// A Darodiz file is one batch: a line that fails a check of the books (an
// unknown reduced code, a value of zero) refuses the whole run, named by its
// line. The journal, the batch being replaced and the totals stay as they
// were, equal to a recount, and no question is asked.
TEST(FolhaDarodiz, ARefusedLineRefusesTheWholeBatch) {
    EmpresaDaFolha e;
    LinhaDarodiz deb;
    deb.debito = QStringLiteral("00301");
    LinhaDarodiz cre = deb;
    cre.debito = QStringLiteral("00000");
    cre.credita = true;
    cre.credito = QStringLiteral("00101");
    ImportacaoFolha imp(e.ambienteFolha());
    ASSERT_TRUE(imp.importa({TipoFolha::Darodiz, e.arquivo({deb.texto(), cre.texto()}), {}, {}}).executada);
    const QList<Lancamento> antes = e.diario();
    const QStringList totais = e.tbtot();
    // A snapshot of the batch's status and totals, compared after each refused run.
    const QString lote = valorSql(e.empresa, "SELECT STA_LOT || DEB_LOT || '/' || CRE_LOT FROM TbCtl").toString();

    LinhaDarodiz desconhecida = deb;
    desconhecida.debito = QStringLiteral("00999");
    LinhaDarodiz zero = deb;
    zero.centesimos = QStringLiteral("00000000000000");
    const struct {
        const char* nome;
        LinhaDarodiz quinta;
        const char* mensagem;
    } casos[] = {
        {"conta", desconhecida, "Linha: 5 - Conta débito não encontrada: 00999"},
        {"zero", zero, "Linha: 5 - Valor do lançamento é inválido: 0,00"},
    };
    for (const auto& c : casos) {
        QStringList perguntas;
        imp.pergunta = [&](const QString& t) {
            perguntas << t;
            return true;
        };
        // Four good lines before the faulty fifth line, and one after it: one bad line must undo
        // them all.
        const QString arq =
            e.arquivo({deb.texto(), cre.texto(), deb.texto(), cre.texto(), c.quinta.texto(), cre.texto()});
        const ResultadoFolha r = imp.importa({TipoFolha::Darodiz, arq, {}, {}});
        EXPECT_FALSE(r.executada) << c.nome;
        EXPECT_TRUE(r.falhou) << c.nome;
        EXPECT_EQ(Mensagens(r), QStringList{c.mensagem}) << c.nome;
        EXPECT_EQ(r.mensagem, "Importação não foi executada em virtude dos problemas informados acima!") << c.nome;
        EXPECT_TRUE(perguntas.isEmpty()) << c.nome;
        const QList<Lancamento> depois = e.diario();
        ASSERT_EQ(depois.size(), antes.size()) << c.nome;
        for (int i = 0; i < antes.size(); ++i)
            EXPECT_EQ(depois[i].numero, antes[i].numero) << c.nome;
        EXPECT_EQ(e.tbtot(), totais) << c.nome;
        EXPECT_EQ(entriestest::divergencias(e), QString()) << c.nome;
        EXPECT_EQ(valorSql(e.empresa, "SELECT STA_LOT || DEB_LOT || '/' || CRE_LOT FROM TbCtl").toString(), lote);
    }
    // Darodiz refusals are reported in the result only; no log file is written.
    EXPECT_FALSE(QFile::exists(e.folder.file("Erros.Log")));
}

// A failure while the batch is written leaves it as it was and names the
// line it stopped at.
TEST(FolhaDarodiz, AFailureWhileWritingNamesTheLine) {
    EmpresaDaFolha e;
    LinhaDarodiz deb;
    deb.debito = QStringLiteral("00301");
    ImportacaoFolha imp(e.ambienteFolha());
    imp.antesDeGravarLinha = [](int linha) {
        if (linha == 2)
            throw db::Error(QStringLiteral("disco cheio"));
    };
    const ResultadoFolha r = imp.importa({TipoFolha::Darodiz, e.arquivo({deb.texto(), deb.texto(), deb.texto()}), {}, {}});
    EXPECT_TRUE(r.falhou);
    EXPECT_EQ(Mensagens(r), QStringList{"Linha: 3 - disco cheio"});
    EXPECT_EQ(e.linhas(), 0);
    EXPECT_EQ(valorSql(e.empresa, "SELECT COUNT(*) FROM TbCtl").toInt(), 0);
    EXPECT_TRUE(e.tbtot().isEmpty());
}

TEST(FolhaDarodiz, OneBatchPerRunAndNoBatchBelowOne) {
    EmpresaDaFolha e;
    LinhaDarodiz a;
    a.debito = QStringLiteral("00301");
    LinhaDarodiz outro = a;
    outro.lote = QStringLiteral("006");
    LinhaDarodiz zero = a;
    zero.lote = QStringLiteral("000");
    ImportacaoFolha imp(e.ambienteFolha());
    const ResultadoFolha r = imp.importa({TipoFolha::Darodiz, e.arquivo({a.texto(), outro.texto(), zero.texto()}), {}, {}});
    EXPECT_TRUE(r.falhou);
    EXPECT_EQ(Mensagens(r), (QStringList{
                                "Linha: 2 - Lançamento do lote 006/2024 num arquivo do lote 005/2024: importe um lote por vez.",
                                "Linha: 3 - Número de lote inválido: 0"}));
    EXPECT_EQ(e.linhas(), 0);
    EXPECT_EQ(valorSql(e.empresa, "SELECT COUNT(*) FROM TbCtl").toInt(), 0);
    EXPECT_FALSE(QFile::exists(e.folder.file("Erros.Log"))); // this import keeps no log
}

// Lines that cannot be read refuse the whole file, each named by its number.
TEST(FolhaArquivo, MalformedLinesAreRefusedByNumberAndNothingIsWritten) {
    LinhaRH rh;
    rh.debito = QStringLiteral("3.1.01");
    LinhaRH rhValor = rh;
    LinhaVispo vi;
    vi.debito = QStringLiteral("3.1.01");
    LinhaDarodiz da;
    da.debito = QStringLiteral("00301");
    // l is taken by value, so each call changes a copy and the good line stays as it is.
    const auto troca = [](QString l, int coluna, const QString& t) {
        poe(l, coluna, t);
        return l;
    };
    struct Caso {
        const char* nome;
        TipoFolha tipo;
        QString linha;
        const char* comeco; // of the message for line 2
    } casos[] = {
        {"rh longa", TipoFolha::RH, rh.texto() + "X", "Linha: 2 - Linha com 310 colunas, maior que as 309"},
        {"rh muito longa", TipoFolha::RH, QString(200000, u'9'), "Linha: 2 - Linha com mais de 4096 caracteres."},
        {"rh cortada", TipoFolha::RH, rh.texto().left(20), "Linha: 2 - Linha incompleta: 20 colunas"},
        {"rh valor", TipoFolha::RH, troca(rhValor.texto(), 14, "0000000012A"), "Linha: 2 - Campo valor não é um número"},
        {"rh centavos", TipoFolha::RH, troca(rh.texto(), 25, "-1"), "Linha: 2 - Campo centavos não é um número"},
        {"rh data", TipoFolha::RH, troca(rh.texto(), 6, "30022024"), "Linha: 2 - Data do lançamento inválida: 30/02/2024"},
        {"rh empresa", TipoFolha::RH, troca(rh.texto(), 1, "ABCDE"), "Linha: 2 - Campo empresa não é um número"},
        {"vispo data", TipoFolha::Vispo, troca(vi.texto(), 1, "15/13/2024"), "Linha: 2 - Data do lançamento inválida: 15/13/2024"},
        {"vispo cortada", TipoFolha::Vispo, vi.texto().left(60), "Linha: 2 - Linha incompleta: 16 colunas"},
        {"vispo valor", TipoFolha::Vispo, troca(vi.texto(), 71, "1.000,000000"), "Linha: 2 - Campo valor não é um número"},
        {"darodiz valor", TipoFolha::Darodiz, troca(da.texto(), 43, "0000000001,000"), "Linha: 2 - Valor inválido"},
        {"darodiz data", TipoFolha::Darodiz, troca(da.texto(), 25, "20240230"), "Linha: 2 - Data inválida no campo data: 20240230"},
        {"darodiz lote", TipoFolha::Darodiz, troca(da.texto(), 9, "A01"), "Linha: 2 - Número de lote inválido"},
        {"darodiz conta", TipoFolha::Darodiz, troca(da.texto(), 20, "3.1.0"), "Linha: 2 - Conta reduzida não é um número"},
        {"darodiz centro", TipoFolha::Darodiz, troca(da.texto(), 88, "AB12"), "Linha: 2 - Campo centro de custo não é um número"},
        {"darodiz longa", TipoFolha::Darodiz, da.texto() + "ZZ", "Linha: 2 - Linha com 110 colunas, maior que as 108"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EmpresaDaFolha e;
        QStringList linhas;
        QString boa = c.tipo == TipoFolha::RH ? rh.texto() : c.tipo == TipoFolha::Vispo ? vi.texto() : da.texto();
        if (c.tipo == TipoFolha::RH)
            linhas << Periodo();
        linhas << boa << c.linha << boa;
        ImportacaoFolha imp(e.ambienteFolha());
        const ResultadoFolha r = imp.importa({c.tipo, e.arquivo(linhas), {}, {}});
        EXPECT_TRUE(r.falhou);
        EXPECT_FALSE(r.executada);
        EXPECT_EQ(r.importadas, 0);
        ASSERT_FALSE(r.erros.isEmpty());
        EXPECT_TRUE(Mensagens(r).first().startsWith(QString::fromUtf8(c.comeco))) << Mensagens(r).first().toStdString();
        EXPECT_EQ(e.linhas(), 0);
        EXPECT_TRUE(e.tbtot().isEmpty());
    }
}

TEST(FolhaArquivo, DefaultFileNamesAreTheMonthBefore) {
    // The name uses the month before the given date: January 2025 gives December 2024, "2412". An
    // invalid date gives the plain "Folha.txt".
    EXPECT_EQ(ImportacaoFolha::NomePadrao(TipoFolha::RH, QDate(2024, 3, 5)), "PGTO2402.txt");
    EXPECT_EQ(ImportacaoFolha::NomePadrao(TipoFolha::RH, QDate(2025, 1, 5)), "PGTO2412.txt");
    EXPECT_EQ(ImportacaoFolha::NomePadrao(TipoFolha::Vispo, QDate(2024, 3, 5)), "FP-QV-VISPO-022024.txt");
    EXPECT_EQ(ImportacaoFolha::NomePadrao(TipoFolha::Vispo, QDate()), "Folha.txt");
}

// One semaphore name per table ("TbLct", or "TbLcl" for a batch's own
// table, and "TbTot"), given back after a run that wrote and after one that
// failed.
TEST(FolhaRH, TheLocksAreGivenBackUnderTheNamesTaken) {
    EmpresaDaFolha e;
    // Sets the program's globals for the root folder, company and locking, so that the import
    // takes its locks in the company's semaphore file.
    DiretorioRaiz = e.folder.path() + "/";
    CodigoEmpresa = 1;
    TravamentoAtivo = true;
    e.lote(QStringLiteral("002/2024"));
    entriestest::criaTabela(e.empresa, QStringLiteral("TbLcl0022024"), QStringLiteral("TbLcl"));
    // Gives -2 when the semaphore file cannot be opened, or else what ProcuraSemaforo gives for
    // the name. The checks expect 0 for the names a run takes and gives back, and -1 for a name
    // never taken.
    const auto detentor = [&](const char* nome) {
        QFile f(ArquivoSemaforo(1));
        if (!f.open(QIODevice::ReadOnly))
            return -2;
        return ProcuraSemaforo(QString::fromLatin1(nome), f.readAll());
    };
    LinhaRH l;
    l.debito = QStringLiteral("3.1.01");
    const QString arq = e.arquivo({Periodo(), l.texto()});
    for (const QString& lote : {QString(), QStringLiteral("002/2024")}) {
        ImportacaoFolha imp(e.ambienteFolha());
        imp.pergunta = [](const QString&) { return true; };
        ASSERT_TRUE(imp.importa({TipoFolha::RH, arq, lote, {}}).executada);
        const char* alvo = lote.isEmpty() ? "TBLCT" : "TBLCL";
        EXPECT_EQ(detentor(alvo), 0) << alvo;
        EXPECT_EQ(detentor("TBTOT"), 0);
        // Every line's write now throws, so this run fails. The expectations after it check that
        // the failure path gives the locks back too.
        imp.antesDeGravarLinha = [](int) { throw db::Error(QStringLiteral("falha")); };
        EXPECT_FALSE(imp.importa({TipoFolha::RH, arq, lote, {}}).executada);
        EXPECT_EQ(detentor(alvo), 0) << alvo;
        EXPECT_EQ(detentor("TBTOT"), 0);
    }
    // The batch's own table is locked under the shared name TBLCL, never under its own.
    EXPECT_EQ(detentor("TBLCL0022024"), -1); // never a name of its own
    TravamentoAtivo = false;
}

// A hostile file is refused, naming why (and the line when a line is at
// fault), and writes nothing: however many empty lines, no record is no import.
TEST(FolhaRH, HostileFilesAreRefusedAndWriteNothing) {
    EmpresaDaFolha e;
    e.lote(QStringLiteral("001/2024"));
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* mensagem; // in the result's message or in the log
    };
    LinhaRH bom;
    bom.debito = QStringLiteral("3.1.01");
    bom.credito = QStringLiteral("1.1.01");
    const QByteArray periodo = "0103202431032024\r\n";
    // "so linhas vazias" has 20000 blank lines after the period: blank lines take no number and
    // are not records. "grande demais" is the period line plus TamanhoMaximoArquivoFolha newlines,
    // one file past the size limit.
    const Caso casos[] = {
        {"vazio", QByteArray(), "Não foi informado o período"},
        {"so linhas vazias", periodo + QByteArray("\r\n").repeated(20000), "Nenhum registro para ser importado!"},
        {"linha longa", periodo + bom.texto().toLatin1() + "\r\n" + QByteArray(TamanhoMaximoLinhaFolha + 1, ' ') + "x\r\n",
         "Linha: 2 - Linha com mais de 4096 caracteres."},
        {"grande demais", periodo + QByteArray(TamanhoMaximoArquivoFolha, '\n'), "Arquivo grande demais"},
    };
    for (const Caso& c : casos) {
        e.folder.write("hostil.txt", c.conteudo);
        ImportacaoFolha imp(e.ambienteFolha());
        const ResultadoFolha r =
            imp.importa({TipoFolha::RH, e.folder.file("hostil.txt"), QStringLiteral("001/2024"), {}});
        EXPECT_TRUE(r.falhou) << c.nome;
        EXPECT_FALSE(r.executada) << c.nome;
        const QString tudo = r.mensagem + "\n" + Mensagens(r).join('\n');
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << tudo.toStdString();
        EXPECT_EQ(e.linhas(), 0) << c.nome;
    }
}
