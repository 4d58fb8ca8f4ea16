/*
 * Tests how ConfiguraImpressora fills a printer object, either from the station file
 * Impressoras.ini in the program folder or from the operator's row, which it reads through a
 * callback. It also covers the model-code table, spool-file naming, the mapping of a port to a
 * destination, and cutting long texts. Fixture builds the sources: the folder, the program name
 * "Contab", operator code 7, and a reader that counts its calls. objetoDaBiblioteca pre-fills the
 * object so a test can see which fields a call leaves as they were. ESTACAO=S selects the station
 * file and skips the reader; any other value reads the operator row once.
 */
#include "core/Impressora.h"

#include "TestSupport.h"
#include "core/Contexto.h"
#include "core/Inicio.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A printer object as the library hands it over: fields already holding
// values of its own, so that untouched fields can be told apart.
ImpressoraTexto objetoDaBiblioteca() {
    // Value-initialised first, then given values none of the tests expect, such as modelo 99,
    // which is outside the 0–28 codes, and "antes" for the port and address.
    ImpressoraTexto p{};
    p.modelo = 99;
    p.verificaEstado = true;
    p.spool = true;
    DefinePortaImpressora(&p, "antes");
    DefineEnderecoImpressora(&p, "antes");
    std::strcpy(p.arquivoSpool, "/antigo.tmp");
    return p;
}

struct Fixture {
    testsupport::TempFolder pasta;
    // Starts as an engaged, empty row; tests replace it, or reset it so that the reader returns
    // nothing.
    std::optional<ImpressoraOperador> operador = ImpressoraOperador{};
    // Counts the reader's calls, so a test can tell whether the operator row was consulted.
    int leituras = 0;

    FontesImpressora fontes() {
        FontesImpressora f;
        f.pastaPrograma = pasta.path();
        f.nomePrograma = "Contab";
        f.codigoOperador = 7;
        // Captures this, so the Fixture must outlive the FontesImpressora it returns. The row is
        // read at call time, not when fontes() builds the sources.
        f.operador = [this] {
            ++leituras;
            return operador;
        };
        return f;
    }
    // Every line is prefixed with the [CONFIGURACOES] header and uses CRLF endings; a test that
    // never calls this leaves the folder without the file.
    void estacao(const QByteArray& linhas) { pasta.write("Impressoras.ini", "[CONFIGURACOES]\r\n" + linhas); }
};

} // namespace

TEST(Impressora, ModelListIsTheWindowsListWithItsCodes) {
    // Code for each list position. For example, position 3 gives 1, position 16 ("Genérico
    // (Somente Texto)") gives 28, position 22 gives 24 and position 23 ("Padrão IBM") gives 0.
    const int codigos[29] = {22, 23, 7,  1,  19, 17, 18, 2,  15, 16, 21, 5,  4, 8, 6,
                             20, 28, 13, 14, 27, 25, 26, 24, 0,  3,  12, 11, 9, 10};
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(CodigoModeloPorPosicao(i), codigos[i]) << i;
        EXPECT_EQ(CodigoModeloPorNome(QString::fromUtf8(ModelosImpressora[size_t(i)].nome)), codigos[i]) << i;
    }
    EXPECT_STREQ(ModelosImpressora[16].nome, "Genérico (Somente Texto)");
    EXPECT_STREQ(ModelosImpressora[23].nome, "Padrão IBM");
    // Positions outside 0–28 give 28, the same code as the generic text-only entry; names that are
    // not found also give 28.
    EXPECT_EQ(CodigoModeloPorPosicao(-1), 28);
    EXPECT_EQ(CodigoModeloPorPosicao(29), 28);
    EXPECT_EQ(CodigoModeloPorPosicao(40), 28);
    EXPECT_EQ(CodigoModeloPorNome("HP LASER JET 1200"), 24);
    EXPECT_EQ(CodigoModeloPorNome("deskjet 500"), 28); // names compare exactly
    EXPECT_EQ(CodigoModeloPorNome("DeskJet 500 "), 28);
    EXPECT_EQ(CodigoModeloPorNome(""), 28);
}

TEST(Impressora, NoStationFileUsesTheOperatorsRow) {
    Fixture f;
    // An empty address comes out as "LPT1", a spool flag of "N" turns spool off, and "S" in the
    // last field turns status checking on.
    f.operador = ImpressoraOperador{"Lazer Jet 1200", "LPT2", "", "N", "S"};
    ImpressoraTexto p = objetoDaBiblioteca();
    ASSERT_TRUE(ConfiguraImpressora(p, f.fontes()));
    EXPECT_EQ(f.leituras, 1);
    EXPECT_EQ(p.modelo, 24);
    EXPECT_STREQ(p.porta, "LPT2");
    EXPECT_STREQ(p.endereco, "LPT1");
    EXPECT_FALSE(p.spool);
    EXPECT_STREQ(p.arquivoSpool, "/antigo.tmp"); // spool off leaves the file alone
    EXPECT_TRUE(p.verificaEstado);
}

// A blank PORTA becomes "LPT1", and IMPRESSORA=16 is read as a list position, giving code 28. With
// spool on, the file is Temp/<program>/QV<operator code in three digits>.tmp, so code 7 gives
// QV007, and its folder is created.
TEST(Impressora, StationSettingsWinWhenEstacaoIsS) {
    Fixture f;
    f.estacao("ESTACAO=S\r\nPORTA=\r\nENDERECO=impressora1\r\nSPOOL=S\r\nESTADO=N\r\nIMPRESSORA=16\r\n");
    f.operador = ImpressoraOperador{"Rima", "LPT3", "LPT3", "N", "S"};
    ImpressoraTexto p = objetoDaBiblioteca();
    ASSERT_TRUE(ConfiguraImpressora(p, f.fontes()));
    EXPECT_EQ(f.leituras, 0); // the operator's row is not read
    EXPECT_EQ(p.modelo, 28);
    EXPECT_STREQ(p.porta, "LPT1");
    EXPECT_STREQ(p.endereco, "impressora1");
    EXPECT_TRUE(p.spool);
    EXPECT_FALSE(p.verificaEstado);
    QString esperado = f.pasta.path() + "/Temp/Contab/QV007.tmp";
    EXPECT_EQ(QString::fromUtf8(p.arquivoSpool), esperado);
    EXPECT_TRUE(QFileInfo(f.pasta.path() + "/Temp/Contab").isDir());
}

TEST(Impressora, StationModelPositionAndFlags) {
    struct Caso {
        QByteArray linhas;
        int16_t modelo;
        bool spool;
        bool estado;
    };
    // Traced: position 0 gives 22, 28 gives 10, and 40, -1, "x" or a missing key give 28. Only an
    // uppercase "S" sets a flag, so SPOOL=s leaves spool off.
    const Caso casos[] = {
        {"ESTACAO=S\r\nIMPRESSORA=0\r\n", 22, false, false},
        {"ESTACAO=S\r\nIMPRESSORA=28\r\nSPOOL=S\r\n", 10, true, false},
        {"ESTACAO=S\r\nIMPRESSORA=40\r\nESTADO=S\r\n", 28, false, true},
        {"ESTACAO=S\r\nIMPRESSORA=-1\r\nSPOOL=s\r\n", 28, false, false},
        {"ESTACAO=S\r\nIMPRESSORA=x\r\n", 28, false, false},
        {"ESTACAO=S\r\n", 28, false, false},
    };
    for (const Caso& c : casos) {
        Fixture f;
        f.estacao(c.linhas);
        ImpressoraTexto p = objetoDaBiblioteca();
        ASSERT_TRUE(ConfiguraImpressora(p, f.fontes())) << c.linhas.constData();
        EXPECT_EQ(p.modelo, c.modelo) << c.linhas.constData();
        EXPECT_EQ(p.spool, c.spool) << c.linhas.constData();
        EXPECT_EQ(p.verificaEstado, c.estado) << c.linhas.constData();
        EXPECT_STREQ(p.porta, "LPT1");
        EXPECT_STREQ(p.endereco, "LPT1");
    }
}

// The special-characters box lives in the station file whichever store is in
// force; no file or no key: accents reduced to plain letters.
TEST(Impressora, SpecialCharactersComeFromTheStationFile) {
    // CARACTER is read from the station file even when ESTACAO is not S.
    const struct {
        QByteArray linhas;
        bool especiais;
    } casos[] = {{"ESTACAO=S\r\nCARACTER=S\r\n", true},
                 {"ESTACAO=N\r\nCARACTER=S\r\n", true},
                 {"ESTACAO=S\r\nCARACTER=N\r\n", false},
                 {"ESTACAO=N\r\n", false},
                 {{}, false}};
    for (const auto& c : casos) {
        Fixture f;
        if (!c.linhas.isEmpty())
            f.estacao(c.linhas);
        ImpressoraTexto p = objetoDaBiblioteca();
        // Set to the opposite of the expected value, so a pass shows the field was written rather
        // than left alone.
        p.caracteresEspeciais = !c.especiais;
        ASSERT_TRUE(ConfiguraImpressora(p, f.fontes())) << c.linhas.constData();
        EXPECT_EQ(p.caracteresEspeciais, c.especiais) << c.linhas.constData();
    }
}

TEST(Impressora, EstacaoOtherThanSUsesTheOperator) {
    // ESTACAO=N, a missing key and a lowercase "s" all fall back to the operator row.
    for (QByteArray linhas : {QByteArray("ESTACAO=N\r\nIMPRESSORA=3\r\n"), QByteArray("PORTA=LPT2\r\n"),
                              QByteArray("ESTACAO=s\r\n")}) {
        Fixture f;
        f.estacao(linhas);
        // "DeskJet 500" is the name at position 3, giving code 1. An empty status flag leaves
        // status checking off.
        f.operador = ImpressoraOperador{"DeskJet 500", "COM1", "fila", "S", ""};
        ImpressoraTexto p = objetoDaBiblioteca();
        ASSERT_TRUE(ConfiguraImpressora(p, f.fontes()));
        EXPECT_EQ(f.leituras, 1);
        EXPECT_EQ(p.modelo, 1);
        EXPECT_STREQ(p.porta, "COM1");
        EXPECT_STREQ(p.endereco, "fila");
        EXPECT_TRUE(p.spool);
        EXPECT_FALSE(p.verificaEstado);
    }
}

TEST(Impressora, MissingOperatorRowAnswersFalseAndLeavesTheObject) {
    Fixture f;
    // With the reader returning an empty optional, the call answers false and every field keeps
    // its library value.
    f.operador.reset();
    ImpressoraTexto p = objetoDaBiblioteca();
    EXPECT_FALSE(ConfiguraImpressora(p, f.fontes()));
    EXPECT_EQ(p.modelo, 99);
    EXPECT_STREQ(p.porta, "antes");
    EXPECT_TRUE(p.spool);

    FontesImpressora semLeitor = f.fontes();
    // A null reader also answers false.
    semLeitor.operador = nullptr;
    EXPECT_FALSE(ConfiguraImpressora(p, semLeitor));
}

TEST(Impressora, SpoolFileFolderIsFoundWithoutRegardToCase) {
    testsupport::TempFolder pasta;
    // The existing "TEMP/contab" folder is reused for "Contab" despite the different case. For
    // "Outro" the folder is created with the name as given, and code 123 fills all three digits.
    QDir(pasta.path()).mkpath("TEMP/contab");
    EXPECT_EQ(NomeArquivoSpool(pasta.path(), "Contab", 12), pasta.path() + "/TEMP/contab/QV012.tmp");
    EXPECT_EQ(NomeArquivoSpool(pasta.path(), "Outro", 123), pasta.path() + "/TEMP/Outro/QV123.tmp");
    EXPECT_TRUE(QFileInfo(pasta.path() + "/TEMP/Outro").isDir());
}

TEST(Impressora, LongTextsAreCutAtACharacterBoundary) {
    ImpressoraTexto p{};
    std::string longo(300, 'a');
    // The cut drops the whole two-byte character, leaving 254 'a' bytes.
    longo[254] = '\xC3'; // "é" would straddle the end of the field
    longo[255] = '\xA9';
    DefinePortaImpressora(&p, longo.c_str());
    EXPECT_EQ(std::strlen(p.porta), 254u);
    DefineEnderecoImpressora(&p, nullptr);
    EXPECT_STREQ(p.endereco, "");
}

TEST(Impressora, PortsMapToDevicesOrQueues) {
    using T = DestinoImpressora::Tipo;
    struct Caso {
        QString porta;
        bool temUsb;
        T tipo;
        QString dispositivo;
        QStringList argumentos;
    };
    // LPTn maps to /dev/lp(n-1), or to /dev/usb/lp(n-1) when the probe accepts it, and COMn maps
    // to /dev/ttyS(n-1); case and a trailing colon are ignored. A /dev path stays a device, and
    // another absolute path, trimmed, is a file. Other plain names, including LPT0, become a queue
    // passed to lp -d. Names starting with '-', or holding '/' or backslashes, and empty names
    // give Nenhum.
    const Caso casos[] = {
        {"LPT1", true, T::Dispositivo, "/dev/usb/lp0", {}},
        {"LPT1", false, T::Dispositivo, "/dev/lp0", {}},
        {"lpt2:", false, T::Dispositivo, "/dev/lp1", {}},
        {"LPT3", true, T::Dispositivo, "/dev/usb/lp2", {}},
        {"COM1", false, T::Dispositivo, "/dev/ttyS0", {}},
        {"com4:", false, T::Dispositivo, "/dev/ttyS3", {}},
        {"/dev/usb/lp1", false, T::Dispositivo, "/dev/usb/lp1", {}},
        {" /home/op/saida.prn ", false, T::Arquivo, "/home/op/saida.prn", {}},
        {"Laser_Sala2", false, T::Fila, "", {"-d", "Laser_Sala2"}},
        {"LPT0", false, T::Fila, "", {"-d", "LPT0"}},
        {"-o foo", false, T::Nenhum, "", {}},
        {"-x", false, T::Nenhum, "", {}},
        {"fila;rm", false, T::Fila, "", {"-d", "fila;rm"}}, // an argument, never a shell text
        {"a/b", false, T::Nenhum, "", {}},
        {"\\\\server\\fila", false, T::Nenhum, "", {}},
        {"", false, T::Nenhum, "", {}},
    };
    for (const Caso& c : casos) {
        // The lambda answers whether a device file exists: true only for /dev/usb/ paths, and only
        // when the case has USB present.
        DestinoImpressora d =
            DestinoDaPorta(c.porta, [&](const QString& f) { return c.temUsb && f.startsWith("/dev/usb/"); });
        EXPECT_EQ(d.tipo, c.tipo) << c.porta.toStdString();
        EXPECT_EQ(d.dispositivo, c.dispositivo) << c.porta.toStdString();
        EXPECT_EQ(d.argumentos, c.argumentos) << c.porta.toStdString();
        // The program is set only for queues.
        EXPECT_EQ(d.programa, c.tipo == T::Fila ? "/usr/bin/lp" : "") << c.porta.toStdString();
    }
}

TEST(Impressora, TheLibrarysCallbackUsesTheRunningProgramsFolderAndName) {
    testsupport::TempFolder pasta;
    pasta.write("Impressoras.ini", "[CONFIGURACOES]\r\nESTACAO=S\r\nSPOOL=S\r\nIMPRESSORA=3\r\n");
    // Sets global state: with no sources given, the pointer overload uses the running program's
    // folder and name and the global CodigoOperador. Both globals are restored at the end; the
    // EXPECTs before that do not abort the test.
    DefinePrograma(pasta.file("Contab"));
    const auto antes = CodigoOperador;
    CodigoOperador = 7;
    ImpressoraTexto p = objetoDaBiblioteca();
    EXPECT_TRUE(ConfiguraImpressora(&p));
    EXPECT_EQ(p.modelo, 1);
    EXPECT_EQ(QDir::cleanPath(QString::fromUtf8(p.arquivoSpool)), pasta.path() + "/Temp/Contab/QV007.tmp");
    CodigoOperador = antes;
    DefinePrograma({});
}
