/*
 * Tests the shared routines: version text, accent removal, digit filtering, line-break removal and
 * folder slashes, document layouts, journal captions read from an INI file, running a process and
 * waiting for it, and archiving through an external archiver. The archive tests swap that archiver
 * with compactador::definePrograma and restore the default afterwards. Globals set by a test, such
 * as the application version or the program path, are put back before it ends.
 */
#include "core/Rotinas.h"

#include "TestSupport.h"
#include "core/Inicio.h"
#include "platform/archive/Compactador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Converts to std::string so gtest prints mismatches as text.
std::string s(const QString& q) {
    return q.toStdString();
}

TEST(Rotinas, VersionText) {
    const struct {
        int maior, menor, release;
        const char* texto;
    } casos[] = {
        {1, 2, 3, "1.23"}, {2, 10, 5, "2.05"}, {1, 0, 12, "1.02"}, {3, 12, 905, "3.205"}, {0, 0, 0, "0.00"}};
    for (const auto& c : casos)
        EXPECT_EQ(s(VersaoDoPrograma(c.maior, c.menor, c.release)), c.texto);

    // The application version is global, so it is saved and restored around the no-argument call.
    const QString antes = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("4.1.7");
    EXPECT_EQ(s(VersaoDoPrograma()), "4.17");
    QCoreApplication::setApplicationVersion(antes);
}

TEST(Rotinas, Accents) {
    // Besides the accented letters, "&" becomes "e".
    EXPECT_EQ(s(RemoveAcentos("Ação & Cia")), "Acao e Cia");
    EXPECT_EQ(s(RemoveAcentos("ÀÁÂÃ Ç ÈÉÊ ÌÍ ÒÓÔÕ ÙÚÛ àáâã ç èéê ìí òóôõ ùúû")),
              "AAAA C EEE II OOOO UUU aaaa c eee ii oooo uuu");
    // Letters outside the replacement table are kept as they are.
    EXPECT_EQ(s(RemoveAcentos("Ü ü Î î Ë ë Ï ï ñ")), "Ü ü Î î Ë ë Ï ï ñ")
        << "the letters outside the table stay";
}

TEST(Rotinas, DigitsBreaksAndFolders) {
    EXPECT_EQ(s(SomenteDigitos("12.345.678/0001-90")), "12345678000190");
    EXPECT_EQ(s(SoNumeros("(11) 3333-4444 ramal 5")), "11333344445");
    EXPECT_EQ(s(SomenteDigitos("")), "");
    // Each \r and each \n becomes a space, so "\r\n" becomes two spaces.
    EXPECT_EQ(s(RemoveQuebras("linha 1\r\nlinha 2\nfim\r")), "linha 1  linha 2 fim ");
    EXPECT_EQ(s(IncluiBarraFinal("C:\\DADOS")), "C:\\DADOS\\");
    EXPECT_EQ(s(IncluiBarraFinal("C:\\DADOS\\")), "C:\\DADOS\\");
    // The backslash is added only when it is missing, and an empty path becomes a lone backslash.
    EXPECT_EQ(s(IncluiBarraFinal("")), "\\");
}

TEST(Rotinas, DocumentLayouts) {
    const struct {
        const char* digitos;
        int tipo;
        const char* texto;
    } casos[] = {
        {"12345678000190", 1, "12.345.678/0001-90"},
        {"123", 1, "12.3./-"},
        {"0011234", 2, "001/1234"},
        {"01310100", 3, "01310-100"},
        {"1133334444", 4, "(11)33334444"},
        {"33334444", 4, "33334444"},
        {"333344445", 4, "33334444"},
        {"11333344442122223333", 4, "(11)33334444 / (21)22223333"},
        {"333344445555666677", 4, "33334444 / 55556666"},
        {"2009-12-31", 5, "31/12/2009"},
        {"12345678901", 6, "123456789-01"},
        {"12345678901", 7, "123.456.789-01"},
        {"12345678901", 8, "123456789-01"},
        {"31122009", 9, "31/12/2009"},
        {"31122009", 0, "31122009"},
        {"", 9, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(s(FormataDocumento(c.digitos, c.tipo)), c.texto) << c.digitos << " " << c.tipo;
}

TEST(Rotinas, CustomJournalCaptions) {
    testsupport::TempFolder pasta;
    // The value has padding spaces and a non-ASCII byte, and it must come back trimmed as the
    // accented caption below.
    pasta.write("contab.ini", "[CONFIG]\r\nDP1_name=  Di\xE1rio Geral  \r\n");
    const QString ini = pasta.file("contab.ini");
    EXPECT_EQ(s(NomeModeloDiario("DP1", "Diario Personalizado #1", ini)), "Diário Geral");
    // A missing key or a missing file falls back to the given default caption.
    EXPECT_EQ(s(NomeModeloDiario("DP2", "Diario Personalizado #2", ini)), "Diario Personalizado #2");
    EXPECT_EQ(s(NomeModeloDiario("DP1", "Diario Personalizado #1", pasta.file("nenhum.ini"))),
              "Diario Personalizado #1");

    // Without a file named, the running program's own INI file.
    DefinePrograma(pasta.file("contab"));
    EXPECT_EQ(s(NomeModeloDiario("DP1", "Diario Personalizado #1")), "Diário Geral");
    DefinePrograma({});
    EXPECT_EQ(s(NomeModeloDiario("DP1", "Diario Personalizado #1")), "Diario Personalizado #1");
}

TEST(Rotinas, RunAndWaitAnswersTheExitCodeAndNeverZeroForAFailure) {
    EXPECT_EQ(ExecutaEEspera("/usr/bin/true", {}), 0);
    EXPECT_EQ(ExecutaEEspera("/usr/bin/false", {}), 1);
    // A program that cannot start answers -1, and so does one that is not waited for within the
    // given limit.
    EXPECT_EQ(ExecutaEEspera("/nao/existe", {}), -1);
    EXPECT_EQ(ExecutaEEspera("/usr/bin/sleep", {"10"}, 1, std::chrono::milliseconds(100)), -1);
}

TEST(Rotinas, ArchiveRoundTripAndFailures) {
    testsupport::TempFolder pasta;
    pasta.write("Tabelas/TBLCT.DB", "lancamentos");
    pasta.write("Tabelas/TbEmp.db", "empresas");
    pasta.write("Tabelas/outro.txt", "fica");
    const QString arquivo = pasta.file("Bkp07-03.mbk");
    // The mask "*.db" takes TBLCT.DB as well as TbEmp.db, but not outro.txt.
    EXPECT_TRUE(CompactaArquivos(pasta.file("Tabelas") + "/*.db", arquivo));
    EXPECT_TRUE(DescompactaArquivos(arquivo, pasta.file("volta"), "*.DB -r-"));
    EXPECT_EQ(pasta.read("volta/TBLCT.DB"), "lancamentos");
    EXPECT_EQ(pasta.read("volta/TbEmp.db"), "empresas");
    EXPECT_FALSE(QFile::exists(pasta.file("volta/outro.txt")));

    // Archiving fails when no file matches, and extracting fails when the file is not an archive.
    EXPECT_FALSE(CompactaArquivos(pasta.file("Tabelas/nada.db"), pasta.file("b.mbk")));
    pasta.write("ruim.mbk", "isto não é um arquivo 7z");
    EXPECT_FALSE(DescompactaArquivos(pasta.file("ruim.mbk"), pasta.file("volta")));
    // An output switch in the file mask is refused and the call fails.
    EXPECT_FALSE(DescompactaArquivos(arquivo, pasta.file("volta"), "-o/tmp"))
        << "no switch redirects the output";
}

TEST(Rotinas, ArchiveRoutinesSucceedOnlyWhenTheArchiverAnswersZero) {
    testsupport::TempFolder pasta;
    pasta.write("dados.db", "x");
    pasta.write("copia.mbk", "y");
    // Each fake archiver exits with the given code, and both routines must succeed only for code
    // 0.
    const int codigos[] = {0, 1, 2, 7, 255};
    for (int codigo : codigos) {
        const QString programa = pasta.file(QString("arquivador%1").arg(codigo));
        pasta.write(QString("arquivador%1").arg(codigo),
                    QString("#!/bin/sh\nexit %1\n").arg(codigo).toUtf8());
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        compactador::definePrograma(programa);
        EXPECT_EQ(CompactaArquivos(pasta.file("dados.db"), pasta.file("copia.mbk")), codigo == 0) << codigo;
        EXPECT_EQ(DescompactaArquivos(pasta.file("copia.mbk"), pasta.file("volta"), "*.db"), codigo == 0)
            << codigo;
    }
    // Restores the default archiver for later tests.
    compactador::definePrograma({});
}

} // namespace
