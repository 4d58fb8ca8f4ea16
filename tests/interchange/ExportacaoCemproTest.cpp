/*
 * Checks the export of a company's chart of accounts, cost centres and journal entries into
 * fixed-width text files. It starts with the helper routines and the reading of the window's
 * fields, then makes full runs over a fixture company. Each layout test reads a produced file back
 * and cuts each field out by its 1-based position and width. It compares the field with a
 * blank-padded expectation built by pad, so a moved or resized field fails at its own line and
 * position. The fixture's SetUp gives company 1 a CNPJ, six accounts, two cost centres, one
 * history and three entries, and exporta runs the export for January 2024.
 */
#include "tests/interchange/CopiaFixture.h"

#include "interchange/ExportacaoCempro.h"
#include "interchange/Intercambio.h"
#include "platform/text/TextFile.h"

#include <QFile>

namespace {

// The field at positions [de, de + largura) counted from 1, as the layout does.
QString campo(const QString& linha, int de, int largura) { return linha.mid(de - 1, largura); }
// Pads with blanks to exactly largura characters; the true argument also cuts longer text, so
// pad("CIRCULANTE", 5) gives "CIRCU" and every expectation has its field's width.
QString pad(const QString& t, int largura) { return t.leftJustified(largura, ' ', true); }

} // namespace

// Each expectation pins one input. DiasDoMes covers a leap February (29 in 2024), a plain one (28
// in 2023), a 30-day month and the out-of-range month 13, which gives 0. DataValida refuses the
// impossible 30/02 and the masked blank date.
TEST(RotinasCempro, GroupsMasksAndKinds) {
    EXPECT_EQ(PrimeiroGrupo("1.1.01"), 1);
    EXPECT_EQ(PrimeiroGrupo("12-3"), 12);
    EXPECT_EQ(PrimeiroGrupo("3"), 3);
    EXPECT_EQ(PrimeiroGrupo("0.1"), 0);
    EXPECT_EQ(PrimeiroGrupo("300.1"), 44);
    EXPECT_EQ(SeparaGrupos("1.1.001-5"), QStringList({"1", "1", "001", "5"}));
    EXPECT_EQ(SeparaGrupos("1. 1"), QStringList({"1", "01"}));
    EXPECT_EQ(TipoConta("1.1.00"), "S");
    EXPECT_EQ(TipoConta("1.1.01"), "A");
    EXPECT_EQ(TipoConta("1.1.X"), "");
    EXPECT_EQ(TrocaTracoPorPonto(" 1.1-5 "), "1.1.5");
    EXPECT_EQ(DiasDoMes(2, 2024), 29);
    EXPECT_EQ(DiasDoMes(2, 2023), 28);
    EXPECT_EQ(DiasDoMes(4, 2023), 30);
    EXPECT_EQ(DiasDoMes(13, 2023), 0);
    EXPECT_TRUE(DataValida("29/02/2024"));
    EXPECT_FALSE(DataValida("30/02/2024"));
    EXPECT_FALSE(DataValida("  /  /    "));
}

// The window's fields, checked in the order the operator is told and read
// once into the request.
TEST(ExportacaoCemproCampos, CamposLidosUmaVez) {
    // In each case, an empty mensagem means the fields are accepted and the request itself is
    // checked; otherwise erro and foco give how the refusal is shown and which control takes the
    // focus.
    const struct {
        QStringList empresas;
        const char *pasta, *inicio, *fim;
        const char* mensagem; // empty: read
        bool erro;
        const char* foco;
    } casos[] = {
        {{}, "", "31/02/2024", "", "Selecione ao menos uma empresa para exportar.", false, ""},
        {{"1"}, "  ", "31/02/2024", "", "Para exportar´é necessário informar um diretório para salvar os arquivos.",
         false, ""},
        {{"1"}, "/tmp", "31/02/2024", "", "Data inicial inválida\r\nTente novamente", true, "Ed_DatIni"},
        {{"1"}, "/tmp", "01/02/2024", "  /  /    ", "Data final inválida\r\nTente novamente", true, "Ed_DatFin"},
        {{"1", "004"}, " /tmp ", "01/02/2024", "29/02/2024", "", false, ""},
    };
    // Each refused case also has a later fault, the impossible start date 31/02/2024. Only the
    // company or folder message appears for the first two cases, so the checks must run in the
    // order the operator is told.
    for (const auto& c : casos) {
        PedidoExportacaoCempro p;
        const auto recusa = LePedidoCempro(c.empresas, c.pasta, c.inicio, c.fim, p);
        EXPECT_EQ(recusa ? recusa->mensagem : QString(), QString::fromUtf8(c.mensagem)) << c.inicio;
        if (recusa) {
            EXPECT_EQ(recusa->erro, c.erro) << c.mensagem;
            EXPECT_EQ(recusa->foco, QString::fromLatin1(c.foco)) << c.mensagem;
            continue;
        }
        // Only the last case gets here. It shows the normalising: the company texts "1" and "004"
        // become 1 and 4, the folder " /tmp " loses its blanks and both dates are read as
        // dd/MM/yyyy.
        EXPECT_EQ(p.empresas, (QList<int>{1, 4}));
        EXPECT_EQ(p.pasta, "/tmp");
        EXPECT_EQ(p.inicio, QDate(2024, 2, 1));
        EXPECT_EQ(p.fim, QDate(2024, 2, 29));
    }
}

class ExportacaoCempro : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        // The punctuated CNPJ is set so that the files can be checked for it as digits only,
        // "12345678000190", at the end of group, account, cost-centre and entry lines.
        emp.field("cgc_emp").setString("12.345.678/0001-90");
        ASSERT_TRUE(emp.post());
        const QString e = pastaEmpresa(1);
        sql(e, "DELETE FROM TbPla");
        conta("1", 1, "ATIVO");
        conta("1.1", 2, "CIRCULANTE");
        // A code ending in a zero group; the chart file marks it "T" at position 123, while 1.1
        // and 1.1.01 get "F".
        conta("1.1.00", 5, "SINTETICA");
        conta("1.1.01", 3, "CAIXA");
        conta("2", 40, "PASSIVO");
        conta("2.1", 41, "FORNECEDORES");
        // Only 1.1.01 gets TIP_PLA 1. In the chart file it carries "C" at position 124, while 1.1
        // carries "D".
        sql(e, "UPDATE TbPla SET TIP_PLA = 1 WHERE CDE_PLA = '1.1.01'");
        // Both cost centres become lines of block 07. ChartFileMatchesTheLayout expects code 12
        // for '0012' and code 2 for 'A12'.
        sql(e, "INSERT INTO TbCen (COD_CEN, NOM_CEN) VALUES ('0012', 'DOZE')");
        sql(e, "INSERT INTO TbCen (COD_CEN, NOM_CEN) VALUES ('A12', 'LETRA')");
        sql(e, "DELETE FROM TbHis");
        // The blanks around PAGO are not in the export: the entry line's history starts "PAGO
        // LINHA UM".
        sql(e, "INSERT INTO TbHis (COD_HIS, NOM_HIS) VALUES (7, ' PAGO ')");
        // The journal table must have its structure before the rows below can be inserted.
        ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", e, DiretorioRaiz));
        // Entry 1 has a CR LF inside its variable history; in the entries file it comes out as two
        // blanks, "LINHA UM  LINHA DOIS".
        sql(e,
            "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, LOT_LCT, CFD_LCT, CFC_LCT, CGD_LCT, CCD_LCT, CHC_LCT, "
            "HVC_LCT, HVD_LCT) VALUES (1, :P0, 1234.5, '003/2008', '1.1.01', '2.1', 'G1', '0012', 7, :P1, 'DEB')",
            {QDate(2024, 1, 10), "LINHA UM\r\nLINHA DOIS"});
        sql(e, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CGD_LCT, HVC_LCT) "
               "VALUES (2, :P0, 0.5, '1.1.01', 'GERENCIAL-LONGA', 'SO TEXTO')",
            {QDate(2024, 1, 20)});
        // Dated February, outside the January period of exporta, so the entries file has two
        // lines, not three.
        sql(e, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT) VALUES (3, :P0, 9, '1.1.01')",
            {QDate(2024, 2, 1)});
    }
    // Company 9 has no folder and is passed over without failing the run. The separator defaults
    // to a comma, so amounts come out as "1234,50".
    ResultadoExportacao exporta(QChar separador = ',') {
        PedidoExportacaoCempro p;
        p.empresas = {1, 9}; // 9 has no folder: passed over
        p.pasta = pasta.file("saida");
        p.inicio = QDate(2024, 1, 1);
        p.fim = QDate(2024, 1, 31);
        p.separadorDecimal = separador;
        return ExportaContabMilenium(p);
    }
    // The produced file is read from the export's own subfolder; a missing file fails the
    // expectation and gives an empty list.
    QStringList linhas(const ResultadoExportacao& r, const char* arquivo) {
        bool ok = false;
        const QStringList l = textfile::readLines(r.pastaExportacao + "/" + arquivo, &ok);
        EXPECT_TRUE(ok) << arquivo;
        return l;
    }
};

TEST_F(ExportacaoCempro, ChartFileMatchesTheLayout) {
    const ResultadoExportacao r = exporta();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.pastaExportacao.endsWith("/saida/Exportação ContabMilenium"));
    const QStringList l = linhas(r, ArquivoPlanoCempro);
    // Two groups (from 1.1 and 2.1), four accounts, two cost centres.
    ASSERT_EQ(l.size(), 2 + 4 + 2);
    const QString cnpj = "12345678000190";
    struct Caso {
        int linha, de, largura;
        QString esperado;
    };
    // Group lines take the code of the group's second level from 1.1 and 2.1 and the name of the
    // account that forms the group. Account lines hold the full code at 3 and the reduced code at
    // 53; the reduced code is blank for the synthetic 1.1.00.
    const QList<Caso> casos{
        {0, 1, 2, "01"}, {0, 3, 5, pad("1", 5)}, {0, 8, 10, pad("9", 10)}, {0, 18, 10, pad("9", 10)},
        {0, 28, 80, pad("", 80)}, {0, 108, 50, pad("CIRCULANTE", 50)}, {0, 158, 200, pad("", 200)},
        {0, 358, 50, pad("", 50)}, {0, 408, 14, cnpj},
        {1, 3, 5, pad("2", 5)}, {1, 108, 50, pad("FORNECEDORES", 50)},
        // The last group decides: 1.1 is analytic, 1.1.00 synthetic.
        {2, 1, 2, "02"}, {2, 3, 50, pad("1.1", 50)}, {2, 53, 10, pad("2", 10)}, {2, 123, 1, "F"}, {2, 124, 1, "D"},
        {3, 3, 50, pad("1.1.00", 50)}, {3, 53, 10, pad("", 10)}, {3, 123, 1, "T"},
        {4, 3, 50, pad("1.1.01", 50)}, {4, 53, 10, pad("3", 10)}, {4, 63, 50, pad("CAIXA", 50)},
        {4, 113, 10, pad("", 10)}, {4, 123, 1, "F"}, {4, 124, 1, "C"}, {4, 125, 220, pad("", 220)},
        {4, 345, 14, cnpj},
        {5, 3, 50, pad("2.1", 50)}, {5, 53, 10, pad("41", 10)},
        {6, 1, 2, "07"}, {6, 3, 5, pad("12", 5)}, {6, 8, 50, pad("DOZE", 50)}, {6, 58, 14, cnpj},
        {7, 3, 5, pad("2", 5)}, {7, 8, 50, pad("LETRA", 50)},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campo(l[c.linha], c.de, c.largura), c.esperado) << "linha " << c.linha << " posição " << c.de;
    // The lengths fix where each record ends. A group line ends with the 14-character CNPJ at
    // 408..421. An account line ends at 358, since 345 + 14 - 1 = 358. A cost-centre line ends at
    // 71, since 58 + 14 - 1 = 71.
    EXPECT_EQ(l[0].size(), 421);
    EXPECT_EQ(l[2].size(), 358);
    EXPECT_EQ(l[6].size(), 71);
}

TEST_F(ExportacaoCempro, EntriesFileMatchesTheLayoutAndReportsCutCodes) {
    const ResultadoExportacao r = exporta();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const QStringList l = linhas(r, ArquivoLancamentosCempro);
    // Entry 3 is dated 2024-02-01, after the period's end of 2024-01-31, so it is left out.
    ASSERT_EQ(l.size(), 2); // the February entry is outside the period
    struct Caso {
        int linha, de, largura;
        QString esperado;
    };
    // The value 1234.5 is written with two decimals and the comma as "1234,50". Positions 367 and
    // 407 hold the reduced codes of the credit account 2.1 (41) and the debit account 1.1.01 (3).
    // Entry 2 has no credit account, so positions 367..396 are all blank.
    const QList<Caso> casos{
        {0, 1, 2, "04"}, {0, 3, 6, pad("", 6)}, {0, 9, 8, "20240110"}, {0, 17, 5, pad("3", 5)},
        {0, 22, 15, pad("", 15)}, {0, 37, 17, pad("1234,50", 17)}, {0, 54, 2, "  "}, {0, 56, 1, "T"},
        {0, 67, 150, pad("PAGO LINHA UM  LINHA DOIS", 150)}, {0, 217, 150, pad("DEB", 150)},
        {0, 367, 10, pad("41", 10)}, {0, 377, 10, pad("", 10)}, {0, 387, 10, pad("", 10)},
        {0, 407, 10, pad("3", 10)}, {0, 417, 10, pad("G1", 10)}, {0, 427, 10, pad("0012", 10)},
        {0, 437, 1184, pad("", 1184)}, {0, 1621, 14, "12345678000190"},
        {1, 17, 5, pad("", 5)}, {1, 37, 17, pad("0,50", 17)}, {1, 67, 150, pad("SO TEXTO", 150)},
        {1, 367, 30, pad("", 30)}, {1, 417, 10, "GERENCIAL-"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campo(l[c.linha], c.de, c.largura), c.esperado) << "linha " << c.linha << " posição " << c.de;
    // 1621 + 14 - 1 = 1634: the CNPJ closes the entry line.
    EXPECT_EQ(l[0].size(), 1634);
    // Only the cut management code of entry 2 gives a warning. The warning names the file, the
    // line and the full code, so the operator can find the entry.
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].contains("CWLanc.exp, linha 2")) << r.avisos[0].toStdString();
    EXPECT_TRUE(r.avisos[0].contains("GERENCIAL-LONGA"));
}

TEST_F(ExportacaoCempro, AmountsTakeTheConfiguredSeparator) {
    const ResultadoExportacao r = exporta('.');
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(campo(linhas(r, ArquivoLancamentosCempro)[0], 37, 17), pad("1234.50", 17));
    // The default comes from the program's ini file, read again on each call: a comma before the
    // file is written, a point once [CONFIG] holds SEPARADOR_DECIMAL=.
    EXPECT_EQ(SeparadorDecimalArquivos(), QChar(','));
    QFile ini(ArquivoIniPrograma());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CONFIG]\r\nSEPARADOR_DECIMAL=.\r\n");
    ini.close();
    EXPECT_EQ(SeparadorDecimalArquivos(), QChar('.'));
}

TEST_F(ExportacaoCempro, FailedRunLeavesEarlierFilesAsTheyWere) {
    ResultadoExportacao r = exporta();
    ASSERT_TRUE(r.ok);
    // Keeps the bytes of the chart file from the good run; they are empty if that file is missing.
    const QByteArray antes = QFile(r.pastaExportacao + "/" + ArquivoPlanoCempro).exists()
                                 ? [&] {
                                       QFile f(r.pastaExportacao + "/" + ArquivoPlanoCempro);
                                       f.open(QIODevice::ReadOnly);
                                       return f.readAll();
                                   }()
                                 : QByteArray();
    // An account whose last group is not a number: TipoConta gives "" for such a code, and the
    // chart block cannot be built.
    conta("3.X", 50, "SEM NUMERO"); // cannot be classified: block 02 fails
    r = exporta();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro.startsWith("Não foi possível gerar o Bloco 2!\r\n")) << r.erro.toStdString();
    QFile f(r.pastaExportacao + "/" + ArquivoPlanoCempro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The chart file is byte for byte what the good run wrote, so a failed run writes nothing into
    // the files already there.
    EXPECT_EQ(f.readAll(), antes);
    // Only the good run's two files, the chart and the entries, are in the folder; the failed run
    // leaves no other file behind.
    EXPECT_EQ(QDir(r.pastaExportacao).entryList(QDir::Files).size(), 2);
}
