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

// The theme's icon: only with the icons on and a theme file that exists,
// under the same rule as every file a theme names.
TEST(IconeDoTema, SoComOsIconesLigadosEUmTemaQueExiste) {
    testsupport::TempFolder pasta;
    pasta.write("prog/Bitmaps/cli.ico", "x");
    pasta.write("Tema.tat", "[Icones]\r\nForCli=cli.ico\r\nForFor=..\\fora.ico\r\nForEmp=falta.ico\r\n");
    const QString programa = pasta.file("prog");
    const QString tema = pasta.file("Tema.tat");
    const struct {
        const char* cit;
        QString tema;
        const char* nome;
        bool achado;
    } casos[] = {
        {"S", tema, "ForCli", true},   {"N", tema, "ForCli", false},  {"", tema, "ForCli", false},
        {"S", tema, "ForFor", false},  {"S", tema, "ForEmp", false},  {"S", tema, "ForOpr", false},
        {"S", "", "ForCli", false},    {"S", pasta.file("Outro.tat"), "ForCli", false},
    };
    for (const auto& c : casos) {
        const QString icone = IconeDoTema(c.nome, c.cit, c.tema, programa);
        EXPECT_EQ(!icone.isEmpty(), c.achado) << c.cit << " " << c.tema.toStdString() << " " << c.nome;
        if (c.achado)
            EXPECT_EQ(QFileInfo(icone).fileName(), "cli.ico");
    }
}

// The settings' texts read into values: an empty text is the first choice, a
// text not in the list none (the setting stays as it was).
TEST(ConfiguracoesDoFundo, TextosLidosEmValores) {
    EXPECT_EQ(EstiloDoPincel(""), Qt::SolidPattern);
    EXPECT_EQ(EstiloDoPincel("Transparente"), Qt::NoBrush);
    EXPECT_EQ(EstiloDoPincel("Cruz Diagonal"), Qt::DiagCrossPattern);
    EXPECT_EQ(EstiloDoPincel("cruz"), std::nullopt);
    EXPECT_EQ(FormaDoDegrade(""), FormaDegrade::Vertical);
    EXPECT_EQ(FormaDoDegrade("Inferior Direito"), FormaDegrade::InferiorDireito);
    EXPECT_EQ(FormaDoDegrade("Diagonal"), std::nullopt);
    EXPECT_EQ(PosicaoDaImagem(""), PosicaoImagem::LadoALado);
    EXPECT_EQ(PosicaoDaImagem("Centralizado"), PosicaoImagem::Centralizado);
    EXPECT_EQ(PosicaoDaImagem("Lado-a-Lado"), std::nullopt);

    const struct {
        const char* bot;
        LugarBarra lugar;
    } barras[] = {{"", LugarBarra::Topo},       {"  ", LugarBarra::Topo},     {"B", LugarBarra::Base},
                  {" L ", LugarBarra::Esquerda}, {"R", LugarBarra::Direita}, {"N", LugarBarra::Oculta},
                  {"b", LugarBarra::Inalterado}, {"X", LugarBarra::Inalterado}};
    for (const auto& c : barras)
        EXPECT_EQ(LugarDaBarra(c.bot), c.lugar) << c.bot;
}

} // namespace
