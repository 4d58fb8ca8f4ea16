// The files a theme names: one rule for pictures, icons and sounds (a file
// of the program's "Bitmaps" folder, or nothing), and the sound an event
// plays by the operator's settings.

#include "core/Tema.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Every file a theme names (picture, icon, sound) passes one rule: a file of
// the program's "Bitmaps" folder, or nothing.
TEST(ArquivoDoTema, SoArquivosDaPastaBitmaps) {
    testsupport::TempFolder pasta;
    pasta.write("Bitmaps/fundo.bmp", "x");
    pasta.write("Bitmaps/sons/abre.wav", "x");
    pasta.write("fora.txt", "segredo");
    ASSERT_TRUE(QFile::link(pasta.file("fora.txt"), pasta.file("Bitmaps/atalho.bmp")));
    const QString programa = pasta.path();
    struct Caso {
        const char* valor;
        bool aceito;
    };
    const Caso casos[] = {
        {"fundo.bmp", true},
        {"sons\\abre.wav", true},
        {"", false},
        {"falta.bmp", false},
        {"\\etc\\hostname", false},
        {"C:\\etc\\hostname", false},
        {"/etc/hostname", false},
        {"..\\fora.txt", false},
        {"sons\\..\\..\\fora.txt", false},
        {"atalho.bmp", false}, // a link out of the folder
    };
    for (const Caso& c : casos) {
        const QString arquivo = ArquivoDoTema(QString::fromLatin1(c.valor), programa);
        EXPECT_EQ(!arquivo.isEmpty(), c.aceito) << c.valor << " -> " << arquivo.toStdString();
        if (c.aceito)
            EXPECT_TRUE(QFileInfo(arquivo).canonicalFilePath().startsWith(QFileInfo(pasta.file("Bitmaps")).canonicalFilePath()));
    }
}

TEST(SomDoTema, SoComOsSonsLigadosEUmTemaQueExiste) {
    testsupport::TempFolder pasta;
    pasta.write("prog/Bitmaps/abre.wav", "RIFF");
    pasta.write("fora.wav", "RIFF");
    pasta.write("Tema.ini", "[Geral]\r\nabertura=ABRE.WAV\r\nsaida=..\\..\\fora.wav\r\n");
    const QString programa = pasta.file("prog");
    const QString tema = pasta.file("Tema.ini");
    struct Caso {
        const char* cst;
        QString tema;
        const char* evento;
        bool toca;
    } casos[] = {
        {"S", tema, "abertura", true},  {"N", tema, "abertura", false},
        {"", tema, "abertura", false},  {"S", "", "abertura", false},
        {"S", pasta.file("falta.ini"), "abertura", false},
        {"S", tema, "saida", false}, // a file outside the folder
        {"S", tema, "outro", false},
    };
    for (const Caso& c : casos) {
        const QString som = SomDoTema(c.cst, c.tema, c.evento, programa);
        EXPECT_EQ(!som.isEmpty(), c.toca) << c.cst << " " << c.tema.toStdString() << " " << c.evento;
        if (c.toca)
            EXPECT_EQ(QFileInfo(som).fileName().toLower(), "abre.wav");
    }
}

} // namespace
