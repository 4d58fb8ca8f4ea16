// The interchange file: a company exported and taken into an empty one
// comes back equal (registries, entries, histories with line breaks and
// accents, amounts with either decimal separator); a file that is truncated
// or malformed anywhere is refused whole, naming the line, and changes
// nothing; an import replaces an earlier one in one write unit and keeps
// the running totals equal to a recount.

#include "interchange/Intercambio.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "entries/Lancamento.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"
#include "tests/support/ConsultaSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using S = ResultadoIntercambio::Situacao;

// Turns an amount written the way a user types it, such as "999.999,99" with dots grouping
// thousands and a comma before the cents, into Money. A text the parser refuses fails the running
// test and names that text.
Money R(const char* texto) {
    Money m;
    EXPECT_TRUE(Money::parseTyped(QString::fromLatin1(texto), m)) << texto;
    return m;
}

// Every table a company folder gets in these tests. empresa() creates each one from the program's
// dictionary entry of the same name.
const char* const TabelasDaEmpresa[] = {"TbPla", "TbPlaG", "TbReD", "TbHis", "TbCen", "TbLct", "TbTot", "TbCtl"};

// Sets up two companies, "001" as origem and "002" as destino, and a "troca" folder where the
// interchange file is written and then read back. The scripted messages answer the import's
// questions. An answer must be queued with expect() before the call that asks, and any question
// nobody queued is recorded as unexpected.
class IntercambioTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QString origem, destino, troca;

    // The context is reset before the company folders are created, so no state from an earlier
    // test reaches them.
    void SetUp() override {
        ReiniciaContexto();
        origem = empresa("001");
        destino = empresa("002");
        troca = pasta.file("troca");
        QDir().mkpath(troca);
    }
    // Every database handle is closed here, before the fixture's members are destroyed, and that
    // includes the temporary folder that holds the tables.
    void TearDown() override {
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    // Creates the folder Tabelas/<codigo> inside the temporary folder, with all eight tables in
    // it, and returns its path. destino gets the same empty tables as origem, so a round trip
    // starts from an empty company.
    QString empresa(const char* codigo) {
        const QString p = pasta.file(QStringLiteral("Tabelas/") + QString::fromLatin1(codigo));
        paths::mkpath(p);
        for (const char* t : TabelasDaEmpresa) {
            db::TableDef def = DicionarioDoPrograma().find(QString::fromLatin1(t))->def;
            def.name = QString::fromLatin1(t);
            db::Database::instance().createTable(p, def);
        }
        return p;
    }

    static int sql(const QString& p, const QString& texto, const QVariantList& v = {}) {
        return testsupport::executaSql(p, texto, v);
    }
    static QVariant valor(const QString& p, const QString& texto, const QVariantList& v = {}) {
        return testsupport::valorSql(p, texto, v);
    }

    // Writes an entry straight into TbLct, so no import or export is involved. The fixed history
    // 3, cost centre "C01", item 12 and managerial account "9.1" match the registries
    // preencheOrigem creates. That is why every entry exported here points at records the file
    // also carries, and why the filters in PeriodoSemLancamentos match all of them.
    void lancamento(const QString& p, qint64 numero, QDate data, const char* val, const QString& deb,
                    const QString& cre, const QString& hvd = {}, const QString& hvc = {},
                    const QString& lote = {}, qint64 enc = 0) {
        Lancamento l;
        l.numero = numero;
        l.data = data;
        l.valor = R(val);
        l.contaFiscalDebito = deb;
        l.contaFiscalCredito = cre;
        l.historicoVariavelDebito = hvd;
        l.historicoVariavelCredito = hvc;
        l.lote = lote;
        l.encerramento = enc;
        // A nonzero enc marks a closing entry, and its batch is always "0", whatever lote was
        // passed.
        if (enc)
            l.lote = QStringLiteral("0");
        l.historicoDebito = 3;
        l.centroCustoCredito = QStringLiteral("C01");
        l.receitaDespesa = 12;
        l.contaGerencialDebito = QStringLiteral("9.1");
        db::Query q;
        q.setDatabaseName(p);
        // The column list and the placeholder names both come from ColunasDoLancamento. For
        // example, columns "NUM_LCT, DAT_LCT" give "VALUES (:NUM_LCT, :DAT_LCT)", and
        // DefineParametros then fills those names from l.
        q.addLine("INSERT INTO TbLct (" + ColunasDoLancamento().join(", ") + ") VALUES (:" +
                  ColunasDoLancamento().join(", :") + ")");
        DefineParametros(q, l);
        q.exec();
    }

    // A company with something in every registry and entries whose
    // histories hold line breaks (CR LF and lone), accents and a long text.
    void preencheOrigem() {
        // Account 1.1.01 fills every travelling column of TbPla and carries accents. The accents
        // are later checked as Windows-1252 bytes in the round-trip test.
        sql(origem, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, VIN_PLA, CVN_PLA, PLAG_PLA, CVM_PLA) "
                    "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)",
            {"1.1.01", 101, QStringLiteral("Caixa Econômica ção"), 1, 2, 77, "9.1", "1.1"});
        // 2.1.01 sets only its code, reduced code and name, so its other columns travel empty.
        sql(origem, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)",
            {"2.1.01", 201, "Fornecedores"});
        sql(origem, "INSERT INTO TbPlaG (CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, VIN_PLA, CVN_PLA, CVM_PLA) "
                    "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6)",
            {"9.1", 91, QStringLiteral("Gerência"), 0, 1, -5, "9"});
        // The negative amount with one decimal place checks the sign and the two decimal places in
        // the file: it must appear there as "-1234,50" or "-1234.50".
        sql(origem, "INSERT INTO TbReD (COD_RED, NOM_RED, VAL_RED, D_C_RED, E_S_RED, HIS_RED, N_O_RED, CCP_RED, "
                    "CCB_RED) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)",
            {12, QStringLiteral("Aluguéis"), -1234.5, "D", "S", 3, "N", "1.1.01", "2.1.01"});
        sql(origem, "INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (:P0, :P1)", {3, QStringLiteral("Pagto. à vista")});
        // A TAB, a line break and a character outside the Basic Multilingual
        // Plane inside a name and inside a history.
        sql(origem, "INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (:P0, :P1)",
            {4, QStringLiteral("Rece\tbi\U0001F600\r\nmento")});
        sql(origem, "INSERT INTO TbCen (COD_CEN, NOM_CEN, CON_CEN, HIS_CEN) VALUES (:P0, :P1, :P2, :P3)",
            {"C01", QStringLiteral("Produção"), "1.1.01", 4});
        // Six entries are written and exactly four travel: 1, 2, 5 and 6. Entry 7 is a closing
        // entry and entry 8 falls in April, outside the March period.
        const QDate d(2024, 3, 15);
        lancamento(origem, 1, d, "10,50", "1.1.01", "2.1.01", QStringLiteral("  Linha um\r\nlinha dois é  \r\n"),
                   QStringLiteral("crédito"));
        lancamento(origem, 2, d, "999.999,99", "1.1.01", {}, {}, {}, QStringLiteral("001/2024"));
        // Every break in front of a piece boundary, plus lone CR and LF.
        QString longo;
        // i % 3 cycles through CR LF, LF and CR, so the 40 runs of nine letters end in 14 CR LF,
        // 13 LF and 13 CR breaks. That gives 360 letters plus "fim", enough to span several
        // 200-character pieces.
        for (int i = 0; i < 40; ++i)
            longo += QStringLiteral("abcdefghi") + (i % 3 == 0 ? QStringLiteral("\r\n") : i % 3 == 1 ? QStringLiteral("\n") : QStringLiteral("\r"));
        lancamento(origem, 5, d.addDays(1), "0,01", {}, "2.1.01", {}, longo + QStringLiteral("fim"));
        lancamento(origem, 6, d.addDays(2), "-3,20", "2.1.01", "1.1.01", QStringLiteral("um\tdois \U0001F600 tr\u00eas\r\nquatro"));
        lancamento(origem, 7, d, "1,00", "1.1.01", "2.1.01", {}, {}, {}, 1);   // a closing: stays home
        lancamento(origem, 8, d.addMonths(1), "1,00", "1.1.01", "2.1.01");     // out of the period
    }

    // Exports March 2024 from origem, which serves as both the company and the central folder. The
    // CNPJ is written with punctuation, yet the file's header carries only its 14 digits.
    PedidoExportacao exportacao(QChar separador = u',') const {
        PedidoExportacao p;
        p.pastaEmpresa = origem;
        p.pastaCentral = origem;
        p.dataInicial = QDate(2024, 3, 1);
        p.dataFinal = QDate(2024, 3, 31);
        p.cnpj = QStringLiteral("12.345.678/0001-90");
        p.pastaDestino = troca;
        p.separadorDecimal = separador;
        return p;
    }
    // The default CNPJ is the exported one's digits, so the import asks nothing about another
    // company. OutroCnpjPerguntaEDesistirNaoMudaNada passes a different one.
    PedidoImportacaoIntercambio importacao(const QString& cnpj = QStringLiteral("12345678000190")) const {
        PedidoImportacaoIntercambio p;
        p.pastaEmpresa = destino;
        p.pastaCentral = destino;
        p.pastaOrigem = troca;
        p.cnpj = cnpj;
        return p;
    }

    QString arquivo() const { return CaminhoArquivoIntercambio(troca); }
    // The file ends with CR LF, so splitting on CR LF leaves an empty last element. That element
    // is removed, and checking that it is empty confirms the final terminator.
    QStringList linhas() const {
        QFile f(arquivo());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList l = encoding::fromWindows1252(f.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.takeLast(), QString());
        return l;
    }
    // The inverse of linhas(): it joins with CR LF, adds the final CR LF and encodes as
    // Windows-1252. A list changed by a test therefore goes back as a well-terminated file.
    void gravaLinhas(const QStringList& l) const {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(encoding::toWindows1252(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // A table's rows, every column, in key order, as text.
    static QStringList tabela(const QString& p, const QString& nome, const QString& colunas, const QString& ordem) {
        // nome may carry a WHERE clause, as lancamentos() passes it. Each row's fields are joined
        // with "|", and a missing value shows as an empty field, as in "2.1.01||".
        db::Query q;
        q.setDatabaseName(p);
        q.addLine("SELECT " + colunas + " FROM " + nome + " ORDER BY " + ordem);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << q.field(i).asString();
            r << c.join(u'|');
        }
        return r;
    }
    // Concatenates the five registry tables, each in key order. Comparing two such lists therefore
    // compares the row order too, not just the contents.
    static QStringList registros(const QString& p) {
        return tabela(p, "TbPla", "CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, VIN_PLA, CVN_PLA, PLAG_PLA, CVM_PLA",
                      "CDE_PLA") +
               tabela(p, "TbPlaG", "CDE_PLA, CDR_PLA, NOM_PLA, TIP_PLA, VIN_PLA, CVN_PLA, CVM_PLA", "CDE_PLA") +
               tabela(p, "TbReD",
                      "COD_RED, NOM_RED, VAL_RED, D_C_RED, E_S_RED, HIS_RED, N_O_RED, CCP_RED, CCN_RED, CCM_RED, "
                      "CCJ_RED, CCD_RED, CCB_RED",
                      "COD_RED") +
               tabela(p, "TbHis", "COD_HIS, NOM_HIS", "COD_HIS") +
               tabela(p, "TbCen", "COD_CEN, NOM_CEN, CON_CEN, HIS_CEN", "COD_CEN");
    }
    // The entries' travelling columns, in number order (numbers left out).
    static QStringList lancamentos(const QString& p, const QString& onde = "ENC_LCT = 0 AND DAT_LCT <= '2024-03-31'") {
        // The default filter picks what the export sends: entries that are not closing entries, up
        // to 31 March. NUM_LCT is left out because the import renumbers the entries. Fields 12 and
        // 13 of each row are HVD_LCT and HVC_LCT.
        return tabela(p, "TbLct WHERE " + onde,
                      "DAT_LCT, RED_LCT, CFD_LCT, CCD_LCT, CHD_LCT, CFC_LCT, CCC_LCT, CHC_LCT, VAL_LCT, LOT_LCT, "
                      "CGD_LCT, CGC_LCT, HVD_LCT, HVC_LCT",
                      "NUM_LCT");
    }
    static qint64 contagem(const QString& p, const char* t) {
        return valor(p, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toLongLong();
    }
    // The histories as they travel: trimmed, every break CR LF, any other
    // control character a blank, a character Windows-1252 lacks a "?".
    static QString normaliza(QString h) {
        // Trimming comes first, so entry 1's "  Linha um\r\nlinha dois é  \r\n" becomes "Linha
        // um\r\nlinha dois é".
        h = h.trimmed();
        // CR LF is collapsed before lone CRs become LF, so a CR LF counts as one break and not
        // two. For example, "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
        h.replace("\r\n", "\n");
        h.replace('\r', '\n');
        h.replace("\n", "\r\n");
        h.replace('\t', ' ');
        // The emoji is a surrogate pair in UTF-16, and replacing the whole literal turns it into a
        // single "?".
        h.replace(QStringLiteral("\U0001F600"), QStringLiteral("?"));
        return h;
    }
    // A name as it travels: breaks and TABs blanks, a character 1252 lacks a "?".
    static QStringList nomesComoViajam(QStringList linhas) {
        for (QString& l : linhas) {
            // Each break character becomes its own blank, so a CR LF inside a name becomes two
            // blanks. For example, "Rece\tbi😀\r\nmento" becomes "Rece bi?  mento".
            l.replace('\r', ' ').replace('\n', ' ').replace('\t', ' ');
            l.replace(QStringLiteral("\U0001F600"), QStringLiteral("?"));
        }
        return linhas;
    }
};

// ---- Pieces of the format ------------------------------------------------------

TEST(IntercambioFormato, HistoricoCortadoEmPedacosDeDuzentos) {
    // A history that is only blanks and breaks gives no pieces at all.
    EXPECT_TRUE(PedacosDoHistorico(CodificaHistorico("  \r\n ")).isEmpty());
    // Exactly 200 characters fit in one piece, and 201 make a piece of 200 plus a piece of 1.
    EXPECT_EQ(PedacosDoHistorico(QString(200, 'x')).size(), 1);
    const QStringList dois = PedacosDoHistorico(QString(201, 'x'));
    ASSERT_EQ(dois.size(), 2);
    EXPECT_EQ(dois[1], "x");
    // A break split by the boundary comes back once the pieces are joined.
    const QString h = QString(198, 'a') + "\r\nb";
    // With 198 letters in front, the encoded break starts at position 198, so only its first two
    // characters fit in the first piece.
    const QStringList p = PedacosDoHistorico(CodificaHistorico(h));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].right(2), "%q");
    EXPECT_EQ(DecodificaHistorico(p.join(QString())), h);
    // A lone CR or LF travels as CR LF and never ends the line.
    EXPECT_EQ(CodificaHistorico("a\rb\nc\r\nd"), "a%q$l%b%q$l%c%q$l%d");
}

TEST(IntercambioFormato, ValoresComQualquerSeparador) {
    // Written without thousands grouping, always with two decimals and with the separator asked
    // for: 1.234,5 becomes "1234,50".
    EXPECT_EQ(FormataValorArquivo(R("1.234,5"), u','), "1234,50");
    EXPECT_EQ(FormataValorArquivo(R("-0,01"), u'.'), "-0.01");
    // Either separator is read as the decimal one. A text with both, as in "1.234,56", is refused,
    // and so are an exponent, a doubled sign and an empty text. An accepted amount is checked in
    // display form, with grouping and a comma.
    const struct {
        const char* texto;
        bool aceito;
        const char* valor;
    } casos[] = {{"1234,56", true, "1.234,56"}, {"1234.56", true, "1.234,56"}, {"-3.2", true, "-3,20"},
                 {"7", true, "7,00"},          {"1.234,56", false, ""},       {"12,3x", false, ""},
                 {"", false, ""},              {"1e5", false, ""},            {"--1", false, ""}};
    for (const auto& c : casos) {
        Money m;
        EXPECT_EQ(LeValorArquivo(c.texto, m), c.aceito) << c.texto;
        if (c.aceito)
            EXPECT_EQ(m.format(), c.valor) << c.texto;
    }
}

TEST(IntercambioFormato, SeparadorVemDaConfiguracao) {
    // Before the file is written, its absence gives ','. A value other than "." gives ',' as well,
    // as the ";" case shows.
    testsupport::TempFolder p;
    const QString ini = p.file("Contab.ini");
    EXPECT_EQ(SeparadorDecimalArquivos(ini), u',');
    p.write("Contab.ini", "[CONFIG]\r\nSEPARADOR_DECIMAL=.\r\n");
    EXPECT_EQ(SeparadorDecimalArquivos(ini), u'.');
    p.write("Contab.ini", "[CONFIG]\r\nSEPARADOR_DECIMAL=;\r\n");
    EXPECT_EQ(SeparadorDecimalArquivos(ini), u',');
}

TEST(IntercambioFormato, LargurasDosRegistros) {
    // Each record type's tag with its line width, in the order of the layouts. The 207 of LC and
    // the 260 of RD are the widths the malformed-line cases quote.
    QStringList larguras;
    for (const LeiauteIntercambio& l : LeiautesIntercambio())
        larguras << l.tag + QString::number(l.largura());
    EXPECT_EQ(larguras, (QStringList{"PF154", "PG124", "RD260", "HP52", "CC83", "LC207"}));
}

// ---- Round trip ------------------------------------------------------------------

TEST_F(IntercambioTest, IdaEVoltaComOsDoisSeparadores) {
    // The loop runs once per separator. Each pass ends by emptying destino, so the second pass
    // also imports into an empty company.
    preencheOrigem();
    for (const QChar separador : {u',', u'.'}) {
        SCOPED_TRACE(QString(separador).toStdString());
        const ResultadoIntercambio e = ExportaIntercambio(exportacao(separador));
        ASSERT_TRUE(e.concluido()) << e.mensagem.toStdString();
        EXPECT_EQ(e.lancamentos, 4);
        // 2 fiscal accounts, 1 managerial account, 1 item, 2 histories and 1 cost centre make 7
        // registries.
        EXPECT_EQ(e.cadastros, 7);

        // The bytes: Windows-1252, CR LF, the header with the CNPJ's digits.
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The header is the initial and final dates as dd/MM/yyyy followed by the CNPJ's digits.
        // The next line is the PF record of 1.1.01.
        EXPECT_TRUE(bytes.startsWith("01/03/202431/03/202412345678000190\r\nPF1.1.01"));
        // ô, ç and ã as the Windows-1252 bytes F4, E7 and E3.
        EXPECT_TRUE(bytes.contains("Caixa Econ\xf4mica \xe7\xe3o"));
        // Equal counts mean every LF in the file belongs to a CR LF.
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
        // The amount 999.999,99 is written without grouping, with the separator of this pass.
        EXPECT_TRUE(bytes.contains(separador == u',' ? "999999,99" : "999999.99"));
        EXPECT_TRUE(bytes.contains(separador == u',' ? "-1234,50" : "-1234.50"));
        // Once the export ends, no temporary file is left next to the interchange file.
        EXPECT_FALSE(QFileInfo::exists(arquivo() + ".tmp"));

        const ResultadoIntercambio i = ImportaIntercambio(importacao());
        ASSERT_TRUE(i.concluido()) << i.mensagem.toStdString();
        EXPECT_EQ(i.lancamentos, 4);
        EXPECT_EQ(registros(destino), nomesComoViajam(registros(origem)));
        // Builds the expected rows: the origin's travelling entries, with both variable histories
        // put in the form they travel in.
        QStringList esperado = lancamentos(origem);
        for (QString& linha : esperado) {
            QStringList c = linha.split(u'|');
            c[12] = normaliza(c[12]);
            c[13] = normaliza(c[13]);
            linha = c.join(u'|');
        }
        // "1 = 1" takes every destination row, since everything in destino came from this import.
        EXPECT_EQ(lancamentos(destino, "1 = 1"), esperado);
        EXPECT_EQ(valor(destino, "SELECT COUNT(*) FROM TbLct WHERE ORL_LCT = 'TXT'").toInt(), 4);
        // Origin entry 5 is third in number order, and the import numbers the entries from 1. The
        // long history is therefore on entry 3, and its end must survive the piece boundaries.
        EXPECT_TRUE(valor(destino, "SELECT HVC_LCT FROM TbLct WHERE NUM_LCT = 3").toString().endsWith("abcdefghi\r\nfim"));

        // The second import replaces the first (asked), registries untouched.
        mensagens.expect(msg::Answer::Yes);
        // The queued Yes answers the question about the earlier import. Its 4 entries are removed
        // and 4 new ones are written.
        const ResultadoIntercambio de_novo = ImportaIntercambio(importacao());
        ASSERT_TRUE(de_novo.concluido()) << de_novo.mensagem.toStdString();
        EXPECT_EQ(de_novo.excluidos, 4);
        EXPECT_EQ(contagem(destino, "TbLct"), 4);
        // Numbering continues after the removed entries (1 to 4) instead of reusing them, so the
        // lowest number is 5.
        EXPECT_EQ(valor(destino, "SELECT MIN(NUM_LCT) FROM TbLct").toInt(), 5);
        EXPECT_EQ(registros(destino), nomesComoViajam(registros(origem)));
        // Empties destino, totals included, so the next separator's pass again imports into an
        // empty company.
        sql(destino, "DELETE FROM TbLct");
        sql(destino, "DELETE FROM TbTot");
        for (const char* t : {"TbPla", "TbPlaG", "TbReD", "TbHis", "TbCen"})
            sql(destino, QStringLiteral("DELETE FROM ") + t);
    }
    // Each pass asks exactly the one question that was queued for it.
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

// An account the file adds gets its reduced code's check digit; one whose
// reduced code another account already holds (in the chart, or earlier in
// the file) refuses the file at its line, and nothing is written.
TEST_F(IntercambioTest, ReduzidoDeOutraContaRecusaEDigitoCalculado) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    // original[1] is the first record after the header, the PF line of 1.1.01 with reduced code
    // 101.
    const QStringList original = linhas();
    ASSERT_TRUE(original[1].startsWith("PF1.1.01"));

    sql(destino, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('3.1.01', 101, 'OUTRA')");
    const ResultadoIntercambio r = ImportaIntercambio(importacao());
    EXPECT_EQ(r.situacao, S::Recusado);
    EXPECT_EQ(r.linha, 2);
    EXPECT_TRUE(r.mensagem.contains("o código reduzido 101 da conta 1.1.01 já é da conta 3.1.01")) << r.mensagem.toStdString();
    EXPECT_EQ(contagem(destino, "TbPla"), 1);
    EXPECT_EQ(contagem(destino, "TbLct"), 0);

    // Twice in the file: the second holder is refused.
    sql(destino, "DELETE FROM TbPla");
    QStringList dobrado = original;
    QString copia = original[1];
    copia.replace(2, 6, "1.1.09");
    dobrado.insert(2, copia);
    gravaLinhas(dobrado);
    const ResultadoIntercambio d = ImportaIntercambio(importacao());
    EXPECT_EQ(d.situacao, S::Recusado);
    EXPECT_EQ(d.linha, 3);
    EXPECT_EQ(contagem(destino, "TbPla"), 0);

    gravaLinhas(original);
    ASSERT_TRUE(ImportaIntercambio(importacao()).concluido());
    // Accounts added from the file get the check digit of their reduced code.
    EXPECT_EQ(valor(destino, "SELECT DIG_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toInt(), DigitoVerificador(101));
    EXPECT_EQ(valor(destino, "SELECT DIG_PLA FROM TbPla WHERE CDE_PLA = '2.1.01'").toInt(), DigitoVerificador(201));
}

TEST_F(IntercambioTest, NumeracaoTotaisECadastrosExistentes) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    // The destination already numbers up to 9 (a counter-entry's link) and
    // has account 1.1.01 under another name.
    lancamento(destino, 7, QDate(2024, 1, 2), "5,00", "2.1.01", {});
    // The link to entry 9 makes 9 the highest number in use, so the four imported entries take 10
    // to 13.
    sql(destino, "UPDATE TbLct SET VIN_LCT = 9 WHERE NUM_LCT = 7");
    sql(destino, "INSERT INTO TbPla (CDE_PLA, NOM_PLA) VALUES ('1.1.01', 'NOME LOCAL')");
    // Adds the hand-written entry's 5,00 debit to the company totals, so the stored totals match a
    // recount before the import.
    MovimentoTotais m;
    m.soma({}, R("5,00"), Money());
    m.aplica(destino);

    const ResultadoIntercambio i = ImportaIntercambio(importacao());
    ASSERT_TRUE(i.concluido()) << i.mensagem.toStdString();
    EXPECT_EQ(tabela(destino, "TbLct", "NUM_LCT", "NUM_LCT"), (QStringList{"7", "10", "11", "12", "13"}));
    EXPECT_EQ(valor(destino, "SELECT NOM_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toString(), "NOME LOCAL");
    // 1.1.01 keeps its local name and only 2.1.01 is added, which gives two accounts.
    EXPECT_EQ(contagem(destino, "TbPla"), 2);
    // The totals equal a recount: the company row and the batch row.
    const TotaisDaLinha empresa = LeTotais(destino, {});
    // Entry 2 has no credit account and entry 5 no debit account, which is why they appear on one
    // side only.
    EXPECT_EQ(empresa.debito.format(), "1.000.012,29");  // 5,00 + 10,50 + 999.999,99 - 3,20
    EXPECT_EQ(empresa.credito.format(), "7,31");          // 10,50 + 0,01 - 3,20
    // The batch row for "001/2024" counts only entry 2.
    EXPECT_EQ(LeTotais(destino, "001/2024").debito.format(), "999.999,99");
}

// An account the file adds to the fiscal chart takes the natures its card
// would propose: IND_PLA from its nearest group that names one, else by its
// first level, and MAD_PLA the card's first item. An account already there
// keeps its own.
TEST_F(IntercambioTest, ContasNovasRecebemANaturezaProposta) {
    preencheOrigem();
    sql(origem, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)", {"3.1.01", 301, "Despesas"});
    sql(origem, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)", {"5.1.01", 501, "Custos"});
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    // 3.0.00 names nature 6, so the new 3.1.01 takes 6 from it. 5.1.01 has no such group and takes
    // 4 by its first level, and 1.1.01 takes 1 by its own. 2.1.01 is already there and stays
    // empty.
    sql(destino, "INSERT INTO TbPla (CDE_PLA, NOM_PLA, IND_PLA) VALUES ('3.0.00', 'RESULTADO', 6)");
    sql(destino, "INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('2.1.01', 201, 'SEM NATUREZA')");
    const ResultadoIntercambio i = ImportaIntercambio(importacao());
    ASSERT_TRUE(i.concluido()) << i.mensagem.toStdString();
    EXPECT_EQ(tabela(destino, "TbPla", "CDE_PLA, IND_PLA, MAD_PLA", "CDE_PLA"),
              (QStringList{"1.1.01|1|1", "2.1.01||", "3.0.00|6|", "3.1.01|6|1", "5.1.01|4|1"}));
}

// Registries go to the central company's folder, entries to the company's,
// in one write unit over both.
TEST_F(IntercambioTest, CadastrosNaCentralLancamentosNaEmpresa) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    PedidoImportacaoIntercambio p = importacao();
    // The entries go to the new company 004, while the central folder, and so the registries, stay
    // in destino.
    p.pastaEmpresa = empresa("004");
    const ResultadoIntercambio r = ImportaIntercambio(p);
    ASSERT_TRUE(r.concluido()) << r.mensagem.toStdString();
    EXPECT_EQ(registros(destino), nomesComoViajam(registros(origem)));
    EXPECT_EQ(contagem(p.pastaEmpresa, "TbLct"), 4);
    // Neither folder gets the other's kind of record.
    EXPECT_EQ(contagem(p.pastaEmpresa, "TbPla") + contagem(destino, "TbLct"), 0);
}

TEST_F(IntercambioTest, OutroCnpjPerguntaEDesistirNaoMudaNada) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    // A different CNPJ makes the import ask. Cancel ends it as Desistiu, and nothing is written.
    mensagens.expect(msg::Answer::Cancel);
    EXPECT_EQ(ImportaIntercambio(importacao("99999999000199")).situacao, S::Desistiu);
    EXPECT_TRUE(mensagens.lastText().startsWith("O arquivo que está sendo importado foi gerado por uma empresa"));
    EXPECT_EQ(contagem(destino, "TbLct") + contagem(destino, "TbPla"), 0);
}

// ---- Export checks --------------------------------------------------------------

TEST_F(IntercambioTest, ValorQueNaoCabeNoCampoEhApontadoSemGerarArquivo) {
    preencheOrigem();
    // VIN_PLA takes one position in the PF record, and 12 needs two.
    sql(origem, "UPDATE TbPla SET VIN_PLA = 12 WHERE CDE_PLA = '2.1.01'");
    const ResultadoIntercambio e = ExportaIntercambio(exportacao());
    EXPECT_EQ(e.situacao, S::Recusado);
    EXPECT_TRUE(e.mensagem.contains("2.1.01: vin_pla = 12 não cabe em 1 posição")) << e.mensagem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(arquivo()));
}

TEST_F(IntercambioTest, PeriodoSemLancamentosECancelamento) {
    preencheOrigem();
    PedidoExportacao p = exportacao();
    // A period with no entries gives a message, and no file is written.
    p.dataInicial = QDate(2020, 1, 1);
    p.dataFinal = QDate(2020, 1, 31);
    EXPECT_EQ(ExportaIntercambio(p).mensagem, "Não há lançamentos no período informado!");
    EXPECT_FALSE(QFileInfo::exists(arquivo()));

    // Filters: only the entry with history 3 on a side and item 12... all have them; a cost centre none has.
    p = exportacao();
    // No entry has cost centre XYZ, so nothing is left to export.
    p.filtros.centros = {"XYZ"};
    EXPECT_EQ(ExportaIntercambio(p).situacao, S::Recusado);
    // A filter keeps an entry whose value is any one of its list, and lancamento() gives every
    // entry C01, history 3 and item 12. All four still travel.
    p.filtros.centros = {"C01", "XYZ"};
    p.filtros.historicos = {3};
    p.filtros.receitas = {12, 13};
    EXPECT_EQ(ExportaIntercambio(p).lancamentos, 4);

    // A cancelled export leaves the earlier file as it was; a cancelled import nothing.
    const QByteArray antes = pasta.read("troca/Contab_Vispo.txt");
    // 400 extra entries give the export more work before it sees the cancellation.
    for (int i = 0; i < 400; ++i)
        lancamento(origem, 100 + i, QDate(2024, 3, 20), "1,00", "1.1.01", "2.1.01", "h");
    AcompanhamentoIntercambio cancela;
    // Cancelled from the start, the export leaves the earlier file byte for byte.
    cancela.cancelado = [] { return true; };
    EXPECT_EQ(ExportaIntercambio(exportacao(), cancela).situacao, S::Cancelado);
    EXPECT_EQ(pasta.read("troca/Contab_Vispo.txt"), antes);
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    // The import is cancelled before it writes anything.
    EXPECT_EQ(ImportaIntercambio(importacao(), cancela).situacao, S::Cancelado);
    // Cancelled while writing, once the whole file has been checked.
    bool escrevendo = false;
    cancela.cancelado = [&] { return escrevendo; };
    // Cancels only once progress has reached 50. escrevendo being true afterwards shows the import
    // got that far, and the counts below show its writes were all undone.
    cancela.progresso = [&](int p) { escrevendo = escrevendo || p >= 50; };
    EXPECT_EQ(ImportaIntercambio(importacao(), cancela).situacao, S::Cancelado);
    EXPECT_TRUE(escrevendo);
    EXPECT_EQ(contagem(destino, "TbLct") + contagem(destino, "TbPla") + contagem(destino, "TbTot"), 0);
}

// ---- Untrusted files ------------------------------------------------------------

TEST_F(IntercambioTest, ArquivoTruncadoRecusadoInteiro) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    const QByteArray inteiro = pasta.read("troca/Contab_Vispo.txt");
    const QStringList l = linhas();
    // The position just after the CR LF that precedes the first LC line, so cutting there leaves
    // the header and the registries only.
    const qsizetype fimDosCadastros = inteiro.indexOf("\r\nLC") + 2;
    const struct {
        const char* caso;
        QByteArray bytes;
        const char* motivo;
    } casos[] = {
        {"no meio da última linha", inteiro.left(inteiro.size() - 5), "não termina com CR LF"},
        {"no meio de um lançamento", inteiro.left(inteiro.lastIndexOf("\r\nLC") + 60), "não termina com CR LF"},
        {"depois dos cadastros", inteiro.left(fimDosCadastros), "termina sem lançamentos"},
        {"sem o CR LF final", inteiro.left(inteiro.size() - 2), "não termina com CR LF"},
    };
    // The import must refuse each truncation, name a line in its message that equals r.linha, and
    // add nothing to destino.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        pasta.write("troca/Contab_Vispo.txt", c.bytes);
        const ResultadoIntercambio r = ImportaIntercambio(importacao());
        EXPECT_EQ(r.situacao, S::Recusado);
        EXPECT_TRUE(r.mensagem.contains(c.motivo)) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("linha %1").arg(r.linha))) << r.mensagem.toStdString();
        EXPECT_EQ(contagem(destino, "TbLct") + contagem(destino, "TbPla") + contagem(destino, "TbHis"), 0);
    }
    EXPECT_GT(l.size(), 10);
}

TEST_F(IntercambioTest, EntradasMalFormadasNomeiamALinhaENaoGravamNada) {
    preencheOrigem();
    ASSERT_TRUE(ExportaIntercambio(exportacao()).concluido());
    const QStringList boas = linhas();
    // The index of the first line of each record type in the exported file.
    const int lc = int(boas.indexOf(QRegularExpression("^LC.*")));
    const int rd = int(boas.indexOf(QRegularExpression("^RD.*")));
    const int hp = int(boas.indexOf(QRegularExpression("^HP.*")));
    ASSERT_GT(lc, 0);
    // Overwrites text starting at 1-based column pos. The replacement keeps its length, so the
    // line keeps its width unless the case means to change it. For example, the value field is the
    // 15 columns from 125 onward.
    const auto poe = [](QString s, int pos, const QString& por) { return s.replace(pos - 1, por.size(), por); };
    const struct {
        const char* caso;
        int linha; // index in the file; -1: a line added at the end
        std::function<QString(const QString&)> muda;
        const char* motivo;
    } casos[] = {
        {"linha truncada", lc, [](const QString& s) { return s.left(150); }, "com 150 caracteres, em vez de 207"},
        {"largura a mais", rd, [](const QString& s) { return s + "X"; }, "com 261 caracteres, em vez de 260"},
        {"valor não numérico", lc, [&](const QString& s) { return poe(s, 125, "12,3x          "); }, "valor inválido"},
        {"data impossível", lc, [&](const QString& s) { return poe(s, 3, "31/02/2024"); }, "data inválida"},
        {"fora do período", lc, [&](const QString& s) { return poe(s, 3, "01/04/2024"); }, "fora do período"},
        {"código não numérico", rd, [&](const QString& s) { return poe(s, 3, "12a       "); }, "número inválido"},
        {"linha longa demais", lc, [](const QString&) { return QString(5000, 'L'); }, "longa demais"},
        {"tipo desconhecido", hp, [](const QString& s) { return "ZZ" + s.mid(2); }, "desconhecido"},
        {"fora de ordem", -1, [&](const QString&) { return boas[hp]; }, "fora de ordem"},
        {"histórico solto", 1, [](const QString&) { return QStringLiteral("VDxyz"); }, "sem lançamento"},
        {"lote inválido", lc, [&](const QString& s) { return poe(s, 140, "1234/20 "); }, "lote inválido"},
        {"CR no meio", lc, [&](const QString& s) { return poe(s, 50, "\r"); }, "caractere de controle"},
        {"cabeçalho curto", 0, [](const QString& s) { return s.left(20); }, "cabeçalho com 20 caracteres"},
        {"contas iguais", lc, [&](const QString& s) { return poe(s, 74, s.mid(22, 30)); }, "contas fiscais iguais"},
        {"conta fora do plano", lc, [&](const QString& s) { return poe(s, 23, QString("8.8.88").leftJustified(30)); },
         "não está no plano fiscal nem no arquivo"},
        {"conta gerencial fora do plano", lc,
         [&](const QString& s) { return poe(s, 148, QString("8.8").leftJustified(30)); }, "plano gerencial"},
        {"item grande demais", lc, [&](const QString& s) { return poe(s, 13, "9999999999"); }, "código inválido"},
        {"item negativo", rd, [&](const QString& s) { return poe(s, 3, "-5        "); }, "código inválido"},
        {"valor zero", lc, [&](const QString& s) { return poe(s, 125, "0,00           "); }, "valor zero"},
        {"marca UTF-8", 0, [](const QString& s) { return encoding::fromWindows1252("\xEF\xBB\xBF") + s; },
         "marca de ordem de bytes do UTF-8"},
    };
    // Each case changes one line of a good file, or appends one, and the import must refuse it at
    // that line with nothing written.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList l = boas;
        // Line numbers start at 1, so the expected number is the index plus 1, and an appended
        // line is one past the last.
        const int indice = c.linha < 0 ? int(l.size()) : c.linha;
        if (c.linha < 0)
            l << c.muda(QString());
        else
            l[indice] = c.muda(l[indice]);
        gravaLinhas(l);
        const ResultadoIntercambio r = ImportaIntercambio(importacao());
        EXPECT_EQ(r.situacao, S::Recusado);
        EXPECT_EQ(r.linha, indice + 1) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("linha %1: ").arg(indice + 1))) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.motivo))) << r.mensagem.toStdString();
        EXPECT_EQ(contagem(destino, "TbLct") + contagem(destino, "TbPla") + contagem(destino, "TbReD"), 0);
    }
    // Dates of the header that do not convert.
    QStringList l = boas;
    // An impossible start date in the header gives the period message, with no line number in it.
    l[0] = "31/02/202431/03/2024" + l[0].mid(20);
    gravaLinhas(l);
    EXPECT_EQ(ImportaIntercambio(importacao()).mensagem,
              "Erro nas datas de indicação do período do arquivo de importação!");
    pasta.write("troca/Contab_Vispo.txt", {});
    const ResultadoIntercambio vazio = ImportaIntercambio(importacao());
    EXPECT_EQ(vazio.situacao, S::Recusado);
    EXPECT_EQ(vazio.linha, 1);
    EXPECT_TRUE(vazio.mensagem.contains("linha 1: o arquivo está vazio")) << vazio.mensagem.toStdString();
    {
        // A file one byte over the limit is refused for its size.
        QFile grande(arquivo());
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        ASSERT_TRUE(grande.resize(LimiteArquivoIntercambio + 1));
    }
    EXPECT_TRUE(ImportaIntercambio(importacao()).mensagem.startsWith("Arquivo de importação grande demais"));
    // With no file, the message names the folder it was looked for in.
    QFile::remove(arquivo());
    EXPECT_EQ(ImportaIntercambio(importacao()).mensagem, "Arquivo de importação não encontrado em: " + troca);
    EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
}

} // namespace

// The window's period dates, read once: blanks are refused with their
// message, a text that is no date without one.
TEST(IntercambioCampos, DatasDoPeriodoLidasUmaVez) {
    const struct {
        const char* texto;
        QDate data;
        const char* mensagem;
    } casos[] = {
        {"01/03/2024", QDate(2024, 3, 1), ""},
        {"29/02/2024", QDate(2024, 2, 29), ""},
        {"31/02/2024", {}, ""},
        {"01/03/20  ", {}, "Não pode haver espaços numa data!"},
        {"  /  /    ", {}, "Não pode haver espaços numa data!"},
        {"", {}, ""},
    };
    // lida() is true exactly when a valid date came out. "31/02/2024" and the empty text give no
    // date and no message, while blanks inside the field give their message.
    for (const auto& c : casos) {
        const DataDoCampoIntercambio lida = LeDataIntercambio(QString::fromLatin1(c.texto));
        EXPECT_EQ(lida.data, c.data) << c.texto;
        EXPECT_EQ(lida.lida(), c.data.isValid()) << c.texto;
        EXPECT_EQ(lida.mensagem, QString::fromUtf8(c.mensagem)) << c.texto;
    }
}

// Only an existing folder counts. Blank text and a path that names a file are refused.
TEST(IntercambioCampos, PastaDoArquivoPrecisaExistir) {
    testsupport::TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Destino"));
    dir.write("Destino/x.txt", "x");
    EXPECT_TRUE(PastaIntercambioExiste(dir.file("Destino")));
    // The name is matched in any letter case, and blanks around it are ignored.
    EXPECT_TRUE(PastaIntercambioExiste("  " + dir.file("DESTINO") + "  ")); // any letter case, blanks around
    EXPECT_FALSE(PastaIntercambioExiste(dir.file("Outra")));
    EXPECT_FALSE(PastaIntercambioExiste("   "));
    EXPECT_FALSE(PastaIntercambioExiste(dir.file("Destino/x.txt")));
}
