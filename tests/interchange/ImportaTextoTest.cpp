/*
 * Tests the three text imports (standard histories, chart accounts and journal entries) that read
 * fixed-column listing files into a company folder built by the fixture. The helpers lay out lines
 * in the listing's columns and write them to the fixture's folder; each test runs
 * ImportaHistoricos, ImportaContas or ImportaLancamentos on the file and checks the
 * ResultadoImportaTexto fields against what the tables then hold. The refusal tests check both the
 * reported line number and that the tables are unchanged. The free tests at the end cover the
 * window's check of the three file names and the closing summary.
 */
#include "interchange/ImportaTexto.h"

#include "core/CodigosConta.h"
#include "platform/text/TextFile.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/support/ConsultaSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace entriestest;
using testsupport::valorSql;

namespace {

// A company whose central folder is its own, with histories and both charts.
class ImportaTextoTest : public ::testing::Test {
protected:
    // The member e is built before this body runs, so the tables land in its folder; the two
    // histories give TbHis a baseline count of 2, which several tests recheck to prove a refused
    // file wrote nothing.
    ImportaTextoTest() {
        criaTabela(e.empresa, QStringLiteral("TbHis"), QStringLiteral("TbHis"));
        criaTabela(e.empresa, QStringLiteral("TbPla2"), QStringLiteral("TbPla2"));
        // The entries test reads the prefix "1.1.0" and expects 1.1.01, so it depends on this
        // account being skipped.
        e.conta(QStringLiteral("1.1.00"), 0, 0); // synthetic: never found by a prefix
        historico(12, QStringLiteral("PAGTO DUPLICATA"));
        historico(30, QStringLiteral("RECEBIMENTO"));
    }

    void historico(int codigo, const QString& nome) {
        testsupport::executaSql(e.empresa, "INSERT INTO TbHis (cod_his, nom_his) VALUES (:P0, :P1)", {codigo, nome});
    }

    // Both folders point at the company folder. With primeiroCredito true, a block's first account
    // becomes the credit side and the second the debit side; false swaps them. Each call returns a
    // fresh copy, so a test can change its configuration without touching others.
    AmbienteImportaTexto ambiente(bool primeiroCredito = true) const {
        AmbienteImportaTexto a;
        a.pastaCentral = a.pastaEmpresa = e.empresa;
        a.configuracao = ConfiguracaoEmpresa::novaEmpresa();
        a.primeiroCredito = primeiroCredito;
        return a;
    }

    // Uses EXPECT rather than ASSERT, so a failed write is reported but the test still goes on.
    // Reusing a name overwrites the earlier file, which the loops rely on.
    QString arquivo(const QString& nome, const QStringList& linhas) const {
        const QString caminho = e.folder.file(nome);
        EXPECT_TRUE(textfile::writeLines(caminho, linhas));
        return caminho;
    }

    // Runs a single-value query on the company folder, with values bound as :P0, :P1 and so on.
    QVariant valor(const QString& sql, const QVariantList& p = {}) const { return valorSql(e.empresa, sql, p); }

    EmpresaDeLancamentos e;
};

// The code is padded to 8 columns and the name follows, e.g. "12" plus six blanks. leftJustified
// never cuts, so "  45" keeps its leading blanks inside the code column.
QString historicoTexto(const QString& codigo, const QString& nome) {
    return codigo.leftJustified(8) + nome;
}

// Reduced code padded to 7, three blanks, structural code padded to 13, then the name starting at
// column 24.
QString contaTexto(const QString& reduzido, const QString& estrutural, const QString& nome) {
    return reduzido.leftJustified(7) + QStringLiteral("   ") + estrutural.leftJustified(13) + nome;
}

// The six lines of an entry as the listing prints it.
QStringList bloco(const QString& lote, const QString& data, const QString& conta1, const QString& valor,
                  const QString& historico, const QString& codigo, const QString& cliente, const QString& conta2) {
    // Line one holds the batch in 7 columns, the date in 11, the first account, a blank, 72 dots
    // and the amount. Line two holds the history code in parentheses within 36 columns, 31 blanks
    // and the document. Line three holds the client, and line four the second account. Two blank
    // lines close the six.
    return {lote.leftJustified(7) + data.leftJustified(11) + conta1 + u' ' + QString(72, u'.') + valor,
            QStringLiteral("(%1)").arg(historico).leftJustified(36) + QString(31, u' ') + codigo,
            QStringLiteral("   ") + cliente,
            QString(18, u' ') + conta2 + QStringLiteral("  CONTA"),
            QString(),
            QString()};
}

// ---- Histories -------------------------------------------------------------

TEST_F(ImportaTextoTest, HistoriesSkipBlankLinesAndReplaceByCode) {
    // Blank and blanks-only lines are skipped. The name padded to 30 columns followed by
    // "ignorado" shows that text past the name's field is not stored.
    const QString f = arquivo("his.txt", {historicoTexto("12", "NOVO NOME DO 12"), "", "   ",
                                          historicoTexto("  45", QStringLiteral("SERVIÇOS PRESTADOS").leftJustified(30) + "ignorado"), ""});
    const ResultadoImportaTexto r = ImportaHistoricos(ambiente(), f);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // Two written: 12 replaced and 45 added. The third row counted is the fixture's 30.
    EXPECT_EQ(r.gravados, 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 3);
    EXPECT_EQ(valor("SELECT nom_his FROM TbHis WHERE cod_his = 12").toString(), "NOVO NOME DO 12");
    EXPECT_EQ(valor("SELECT nom_his FROM TbHis WHERE cod_his = 45").toString(), "SERVIÇOS PRESTADOS");
}

TEST_F(ImportaTextoTest, AHistoryLineWithLettersRefusesTheWholeFile) {
    const QString f = arquivo("his.txt", {historicoTexto("50", "CINQUENTA"), historicoTexto("12", "MUDADO"),
                                          historicoTexto("AB", "LETRAS")});
    const ResultadoImportaTexto r = ImportaHistoricos(ambiente(), f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.linha, 3);
    EXPECT_TRUE(r.mensagem.startsWith(ErroHistoricos())) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.contains("Linha 3")) << r.mensagem.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 2);
    EXPECT_EQ(valor("SELECT nom_his FROM TbHis WHERE cod_his = 12").toString(), "PAGTO DUPLICATA");
}

// ---- Accounts --------------------------------------------------------------

TEST_F(ImportaTextoTest, AccountsKeepOtherColumnsAndGetTheirCheckDigit) {
    // A column the file does not carry is set first, to show the import updates the name without
    // clearing it.
    testsupport::executaSql(e.empresa, "UPDATE TbPla SET ind_pla = 2 WHERE cde_pla = '1.1.01'");
    // The second line is blank. The third has a blank inside its reduced code ("1 23", stored as
    // 123) and extra text after 40 blanks.
    const QString f = arquivo("pla.txt", {contaTexto("101", "1.1.01", "CAIXA GERAL"), "",
                                          contaTexto("1 23", "1.1.03", "BANCOS") + QString(40, u' ') + "fim"});
    const ResultadoImportaTexto r = ImportaContas(ambiente(), f);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.gravados, 2);
    EXPECT_EQ(valor("SELECT nom_pla FROM TbPla WHERE cde_pla = '1.1.01'").toString(), "CAIXA GERAL");
    EXPECT_EQ(valor("SELECT ind_pla FROM TbPla WHERE cde_pla = '1.1.01'").toInt(), 2);
    EXPECT_EQ(valor("SELECT cdr_pla FROM TbPla WHERE cde_pla = '1.1.03'").toInt(), 123);
    EXPECT_EQ(valor("SELECT dig_pla FROM TbPla WHERE cde_pla = '1.1.03'").toInt(), DigitoVerificador(123));
    EXPECT_EQ(valor("SELECT dig_pla FROM TbPla WHERE cde_pla = '1.1.01'").toInt(), DigitoVerificador(101));
}

// A new account takes the natures its card would propose (its group's, else
// by its first level); an account already there keeps its own.
TEST_F(ImportaTextoTest, NewAccountsTakeTheProposedNatures) {
    // A group with nature 5, which 2.1.07 is expected to inherit.
    testsupport::executaSql(e.empresa, "INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla, ind_pla) VALUES ('2.1.00', 0, 'GRUPO', 5)");
    const QString f = arquivo("pla.txt", {contaTexto("101", "1.1.01", "CAIXA GERAL"), contaTexto("123", "1.1.03", "BANCOS"),
                                          contaTexto("207", "2.1.07", "IMPOSTOS"), contaTexto("401", "4.1.01", "RECEITA")});
    const ResultadoImportaTexto r = ImportaContas(ambiente(), f);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    const struct {
        const char* conta;
        const char* naturezas; // IND_PLA/MAD_PLA
    } casos[] = {
        {"1.1.01", "/"}, // already there: untouched
        {"1.1.03", "1/1"},
        {"2.1.07", "5/1"},
        {"4.1.01", "4/1"},
    };
    // COALESCE turns empty columns into empty text, so an account whose natures are both unset
    // reads "/".
    for (const auto& c : casos)
        EXPECT_EQ(valor("SELECT COALESCE(ind_pla, '') || '/' || COALESCE(mad_pla, '') FROM TbPla WHERE cde_pla = :P0",
                        {c.conta})
                      .toString(),
                  c.naturezas)
            << c.conta;
}

TEST_F(ImportaTextoTest, AccountsGoToTheChartTheCompanyChose) {
    AmbienteImportaTexto a = ambiente();
    // Character '1' at the chart position selects TbPla2, which the fixture created. The import
    // must then leave TbPla alone.
    a.configuracao.defineCaractere(PosCfg::Plano, u'1');
    EXPECT_EQ(TabelaPlanoImportacao(a), "TbPla2");
    const ResultadoImportaTexto r = ImportaContas(a, arquivo("pla.txt", {contaTexto("7", "9.1.01", "SEGUNDO")}));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(valor("SELECT nom_pla FROM TbPla2 WHERE cde_pla = '9.1.01'").toString(), "SEGUNDO");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla WHERE cde_pla = '9.1.01'").toInt(), 0);
}

TEST_F(ImportaTextoTest, BadAccountLinesAreRefusedByLineAndNothingIsWritten) {
    struct Caso {
        const char* nome;
        QString linha;
        QString motivo;
    };
    // Each bad line follows a good first line, so r.linha is 2 and the good account 5.1.01 must
    // still be absent. The last case reuses reduced code 102, and the message names its owner,
    // 1.1.02.
    const QList<Caso> casos = {
        {"reduced code with letters", contaTexto("12A", "1.1.05", "X"), "reduzido"},
        {"blank reduced code", contaTexto("", "1.1.05", "X"), "reduzido"},
        {"structural code with letters", contaTexto("55", "1.A.05", "X"), "estrutural"},
        {"truncated line", QStringLiteral("55"), "estrutural"},
        {"reduced code of another account", contaTexto("102", "1.1.05", "X"), "1.1.02"},
    };
    for (const Caso& c : casos) {
        const ResultadoImportaTexto r =
            ImportaContas(ambiente(), arquivo("pla.txt", {contaTexto("501", "5.1.01", "BOA"), c.linha}));
        EXPECT_FALSE(r.ok) << c.nome;
        EXPECT_EQ(r.linha, 2) << c.nome;
        EXPECT_TRUE(r.mensagem.contains(c.motivo)) << c.nome << ": " << r.mensagem.toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPla WHERE cde_pla = '5.1.01'").toInt(), 0) << c.nome;
    }
}

// ---- Entries ---------------------------------------------------------------

TEST_F(ImportaTextoTest, CompleteBlocksAreWrittenAndSkippedOnesReported) {
    QStringList linhas = bloco("5", "10/03/2024", "1.1.0", "1.234,56", "12", "NF 77", "CLIENTE A", "2.1.01");
    linhas << "" << QString(60, u'-') << "Cabecalho 1" << "Cabecalho 2";
    linhas << bloco("", "11/03/2024", "3.1.01", "10,00", "30", "", "CLIENTE B", "9.9.99"); // second account missing
    linhas << bloco("", "12/03/2024", "2.1.01", "99,90", "30", "REC", "CLIENTE C", "3.1.01");
    // Only the first three of its six lines are kept, which the import reports as incomplete.
    linhas << bloco("", "13/03/2024", "1.1.02", "5,00", "12", "", "CLIENTE D", "2.1.01").mid(0, 3); // cut short

    const ResultadoImportaTexto r = ImportaLancamentos(ambiente(), arquivo("lct.txt", linhas));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // Blocks one and three are written. Block two (account 9.9.99 not found) and block four are
    // reported in avisos.
    EXPECT_EQ(r.gravados, 2);
    ASSERT_EQ(r.avisos.size(), 2) << r.avisos.join(" | ").toStdString();
    EXPECT_TRUE(r.avisos[0].contains("Bloco da linha 11")) << r.avisos[0].toStdString();
    EXPECT_TRUE(r.avisos.last().contains("incompleto")) << r.avisos.last().toStdString();

    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 2);
    // "1° Crédito": the block's first account is the credit side.
    EXPECT_EQ(d[0].numero, 1);
    EXPECT_EQ(d[0].contaFiscalCredito, "1.1.01"); // found by prefix, the synthetic 1.1.00 passed over
    EXPECT_EQ(d[0].contaFiscalDebito, "2.1.01");
    EXPECT_EQ(d[0].valor, R("1234,56"));
    // Batch "5" is written as three digits plus the entry's year. Block three's blank batch stays
    // empty.
    EXPECT_EQ(d[0].lote, "005/2024");
    EXPECT_EQ(d[0].origem, "PDS");
    EXPECT_EQ(d[0].historicoDebito, 12);
    // The document and the client are joined with one blank.
    EXPECT_EQ(d[0].historicoVariavelDebito, "NF 77 CLIENTE A");
    EXPECT_EQ(d[0].reduzidoCredito, 101);
    EXPECT_EQ(d[0].digitoCredito, DigitoVerificador(101));
    EXPECT_EQ(d[0].reduzidoDebito, 201);
    EXPECT_EQ(d[0].plano, 1);
    EXPECT_TRUE(InvariantesQuebradas(d[0]).isEmpty());
    EXPECT_EQ(d[1].lote, "");
    EXPECT_EQ(d[1].contaFiscalDebito, "3.1.01");
    // The totals must equal a recount that includes batch 005/2024.
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {"005/2024"}));
}

TEST_F(ImportaTextoTest, DebitFirstSwapsTheSides) {
    // Debit-first: the same one-block file now yields 1.1.01 as the debit side.
    const ResultadoImportaTexto r = ImportaLancamentos(
        ambiente(false), arquivo("lct.txt", bloco("", "10/03/2024", "1.1.01", "1,00", "12", "", "X", "2.1.01")));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    const QList<Lancamento> d = e.diario();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].contaFiscalDebito, "1.1.01");
    EXPECT_EQ(d[0].contaFiscalCredito, "2.1.01");
}

TEST_F(ImportaTextoTest, ReimportReplacesTheEarlierEntriesInOneUnit) {
    // The repeated block is written twice, not merged, so the import yields three entries.
    QStringList linhas = bloco("5", "10/03/2024", "1.1.01", "100,00", "12", "", "A", "2.1.01");
    linhas << bloco("5", "10/03/2024", "1.1.01", "100,00", "12", "", "A", "2.1.01"); // the same twice
    linhas << bloco("", "11/03/2024", "3.1.01", "7,50", "30", "", "B", "1.1.02");
    const QString f = arquivo("lct.txt", linhas);
    // It matches the first imported block in date, accounts, value, history and batch, and differs
    // only in having no origin.
    Lancamento alheio; // typed in the entry window: never taken for an import
    alheio.numero = 50;
    alheio.data = QDate(2024, 3, 10);
    alheio.contaFiscalDebito = "2.1.01";
    alheio.contaFiscalCredito = "1.1.01";
    alheio.valor = R("100,00");
    alheio.historicoDebito = 12;
    alheio.lote = "005/2024";
    insereNoDiario(e.empresa, alheio);

    ASSERT_TRUE(ImportaLancamentos(ambiente(), f).ok);
    const QList<Lancamento> antes = e.diario();
    const QStringList totaisAntes = e.tbtot();
    // Four entries: the typed 50 plus the three imported.
    ASSERT_EQ(antes.size(), 4);

    // A failure halfway through the writing leaves everything as it was.
    ProgressoImportaTexto falha;
    int passos = 0;
    // The fifth progress step throws. The import must report the exception's text and roll back,
    // leaving the entry numbers and totals as they were.
    falha.avanca = [&] {
        if (++passos == 5)
            throw std::runtime_error("disco cheio");
    };
    const ResultadoImportaTexto r1 = ImportaLancamentos(ambiente(), f, falha);
    EXPECT_FALSE(r1.ok);
    EXPECT_TRUE(r1.mensagem.contains("disco cheio"));
    EXPECT_EQ(r1.gravados, 0);
    EXPECT_EQ(e.diario().size(), antes.size());
    for (int i = 0; i < antes.size(); ++i)
        EXPECT_EQ(e.diario()[i].numero, antes[i].numero);
    EXPECT_EQ(e.tbtot(), totaisAntes);

    const ResultadoImportaTexto r2 = ImportaLancamentos(ambiente(), f);
    ASSERT_TRUE(r2.ok) << r2.mensagem.toStdString();
    // The three entries from the first run are deleted and written again as 51 to 53, after the
    // typed 50, which keeps its empty origin.
    EXPECT_EQ(r2.excluidos, 3);
    EXPECT_EQ(r2.gravados, 3);
    const QList<Lancamento> depois = e.diario();
    ASSERT_EQ(depois.size(), 4);
    EXPECT_EQ(depois[0].numero, 50); // the typed entry stays
    EXPECT_EQ(depois[0].origem, "");
    EXPECT_EQ(depois[1].numero, 51);
    EXPECT_EQ(depois[3].numero, 53);
    EXPECT_EQ(e.tbtot(), tbtotRecontado(e, {"005/2024"}));
}

TEST_F(ImportaTextoTest, MalformedEntriesFilesAreRefusedNamingTheLineAndWriteNothing) {
    const QStringList bom = bloco("", "10/03/2024", "1.1.01", "1,00", "12", "", "A", "2.1.01");
    struct Caso {
        const char* nome;
        QStringList linhas;
        int linha;
    };
    QStringList longa = bom;
    longa << QString(TamanhoMaximoLinhaTexto + 1, u'x');
    const QList<Caso> casos = {
        {"impossible date", bom + bloco("", "31/02/2024", "1.1.01", "1,00", "12", "", "A", "2.1.01"), 7},
        {"amount not a number", bom + bloco("", "10/03/2024", "1.1.01", "1,0x", "12", "", "A", "2.1.01"), 7},
        {"zero amount", bom + bloco("", "10/03/2024", "1.1.01", "0,00", "12", "", "A", "2.1.01"), 7},
        {"amount cut off", bom + QStringList{QStringLiteral("       10/03/2024 1.1.01 ...")}, 7},
        {"history not a number", bom + bloco("", "10/03/2024", "1.1.01", "1,00", "1X", "", "A", "2.1.01"), 8},
        {"batch above 999", bom + bloco("1000", "10/03/2024", "1.1.01", "1,00", "12", "", "A", "2.1.01"), 7},
        {"negative batch", bom + bloco("-1", "10/03/2024", "1.1.01", "1,00", "12", "", "A", "2.1.01"), 7},
        {"same account twice", bom + bloco("", "10/03/2024", "1.1.01", "1,00", "12", "", "A", "1.1.01"), 7},
        {"line too long", longa, 7},
    };
    for (const Caso& c : casos) {
        const ResultadoImportaTexto r = ImportaLancamentos(ambiente(), arquivo("lct.txt", c.linhas));
        EXPECT_FALSE(r.ok) << c.nome;
        EXPECT_EQ(r.linha, c.linha) << c.nome << ": " << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.startsWith(ErroLancamentos())) << c.nome;
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("Linha %1").arg(c.linha))) << c.nome;
        EXPECT_TRUE(e.diario().isEmpty()) << c.nome;
    }
}

TEST_F(ImportaTextoTest, FilesThatAreNotTextAreRefused) {
    const QString nulo = e.folder.file("nulo.txt");
    static const char bytes[] = "12      UM\r\n45  \0  DOIS\r\n";
    e.folder.write("nulo.txt", QByteArray(bytes, sizeof bytes - 1));
    const ResultadoImportaTexto r = ImportaHistoricos(ambiente(), nulo);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.linha, 2);

    const QString grande = e.folder.file("grande.txt");
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize creates a file one byte over TamanhoMaximoArquivoTexto, which ImportaContas refuses.
    // A file that does not exist is refused as well.
    ASSERT_TRUE(f.resize(TamanhoMaximoArquivoTexto + 1));
    f.close();
    EXPECT_FALSE(ImportaContas(ambiente(), grande).ok);
    EXPECT_FALSE(ImportaLancamentos(ambiente(), e.folder.file("nao-existe.txt")).ok);
    // Still the fixture's two histories: the file with the NUL byte wrote nothing before its
    // refusal.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 2);
}

TEST_F(ImportaTextoTest, AHistoryCodeRepeatedInTheFileIsRefused) {
    const ResultadoImportaTexto r = ImportaHistoricos(
        ambiente(), arquivo("his.txt", {historicoTexto("45", "UM"), "", historicoTexto("045", "OUTRO")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.linha, 3);
    EXPECT_TRUE(r.mensagem.contains("Linha 3: o código 45 já está na linha 1.")) << r.mensagem.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 2);
}

// Blank lines cost nothing to read, and a file with no record is a refusal,
// never a success that wrote nothing.
TEST_F(ImportaTextoTest, AFileWithoutARecordIsRefusedByEveryImport) {
    // 100000 copies of a six-byte pair of blank lines: 600000 bytes and 200000 lines with no
    // record. The empty array is the other case.
    const QByteArray vazias = QByteArray("  \r\n\r\n").repeated(100000);
    for (const QByteArray& conteudo : {QByteArray(), vazias}) {
        e.folder.write("vazio.txt", conteudo);
        const QString f = e.folder.file("vazio.txt");
        for (const ResultadoImportaTexto& r :
             {ImportaHistoricos(ambiente(), f), ImportaContas(ambiente(), f), ImportaLancamentos(ambiente(), f)}) {
            EXPECT_FALSE(r.ok) << conteudo.size();
            EXPECT_TRUE(r.mensagem.contains("nenhum registro")) << r.mensagem.toStdString();
        }
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TbHis").toInt(), 2);
    EXPECT_TRUE(e.diario().isEmpty());
}

TEST_F(ImportaTextoTest, TextIsReadAsWindows1252) {
    const QString f = e.folder.file("his.txt");
    // The byte is read under Windows-1252, where it stands for Á, giving the stored name shown
    // below.
    e.folder.write("his.txt", QByteArray("77      PAGAMENTO DE SAL\xC1RIO\r\n"));
    ASSERT_TRUE(ImportaHistoricos(ambiente(), f).ok);
    EXPECT_EQ(valor("SELECT nom_his FROM TbHis WHERE cod_his = 77").toString(), "PAGAMENTO DE SALÁRIO");
}

} // namespace

// The window's three names: the first typed that names no file is refused,
// with its message; blank names are no file to take in.
TEST(ImportaTextoArquivos, PrimeiroArquivoAusente) {
    testsupport::TempFolder pasta;
    pasta.write("his.txt", "x");
    const QString existe = pasta.file("his.txt"), falta = pasta.file("nada.txt");
    const struct {
        QStringList nomes;
        std::optional<ArquivoTexto> ausente;
        const char* mensagem;
    } casos[] = {
        {{"", " ", ""}, std::nullopt, ""},
        {{" " + existe + " ", existe, existe}, std::nullopt, ""},
        {{falta, falta, falta}, ArquivoTexto::Historicos, "Arquivo de Histórico Padrão não encontrado!"},
        {{existe, falta, falta}, ArquivoTexto::Contas, "Arquivo de Plano de Contas não encontrado!"},
        {{"", pasta.path(), ""}, ArquivoTexto::Contas, "Arquivo de Plano de Contas não encontrado!"},
        {{existe, "", falta}, ArquivoTexto::Lancamentos, "Arquivo de Lançamentos não encontrado!"},
    };
    // Names are trimmed and blank ones skipped. The first one that is not an existing file decides
    // the result, checked in the order histories, accounts, entries. A folder's path counts as not
    // found.
    for (const auto& c : casos) {
        const auto r = ArquivoTextoAusente(c.nomes);
        ASSERT_EQ(r.has_value(), c.ausente.has_value()) << c.nomes.join('|').toStdString();
        if (r) {
            EXPECT_EQ(r->arquivo, *c.ausente);
            EXPECT_EQ(r->mensagem, QString::fromUtf8(c.mensagem));
        }
    }
}

// The closing message: the kinds that wrote rows, then the skipped blocks,
// fifteen at most; nothing to say when nothing was written or skipped.
TEST(ImportaTextoArquivos, ResumoDaImportacao) {
    QStringList muitos;
    for (int i = 1; i <= 17; ++i)
        muitos << QString("Bloco %1").arg(i);
    const struct {
        QList<ArquivoTexto> gravados;
        QStringList avisos;
        QString texto;
    } casos[] = {
        {{}, {}, ""},
        {{ArquivoTexto::Historicos, ArquivoTexto::Lancamentos},
         {},
         "Dados importados com sucesso!\nHistórico Padrão \nLançamentos "},
        {{ArquivoTexto::Contas}, {"Bloco 1"}, "Dados importados com sucesso!\nPlano de Contas \n\nBlocos não importados:\nBloco 1"},
        {{},
         muitos,
         "Dados importados com sucesso!\n\nBlocos não importados:\n" + muitos.mid(0, 15).join('\n') +
             "\n... e mais 2 blocos."},
    };
    // Each kind that wrote rows is listed with a trailing blank. The 17 warnings show the first 15
    // and then "... e mais 2 blocos.", since 17 - 15 = 2. Nothing written and nothing skipped
    // gives empty text.
    for (const auto& c : casos)
        EXPECT_EQ(ResumoImportaTexto(c.gravados, c.avisos), c.texto);
}
