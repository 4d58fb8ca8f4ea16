/*
 * Exercises the painting of the MDI background and the toolbar setup, both driven by an operator's
 * appearance settings. Each test builds an AparenciaOperador and wraps it with the temporary
 * folder and an operator name in an AmbienteAparencia. It applies that to a shown window's MDI
 * area or toolbar. It then checks the grabbed viewport pixels, the FundoMdi state left on the
 * area, the toolbar's place and image indexes, or the messages recorded. A recording message
 * service is installed for each test, so warnings are counted instead of shown. The BarraBotoes
 * fixture adds a toolbar, four solid icons and a theme file with its pictures.
 */
#include "core/ui/Aparencia.h"

#include "TestSupport.h"
#include "platform/messages/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Pure colours let a grabbed pixel be compared exactly. The test pictures and every expected fill
// use only these four.
const QRgb Vermelho = qRgb(255, 0, 0);
const QRgb Verde = qRgb(0, 255, 0);
const QRgb Azul = qRgb(0, 0, 255);
const QRgb Preto = qRgb(0, 0, 0);

// Replaces the message service for each test. It records each shown text and returns the default
// answer passed in. Every file or folder choice gets an empty string, so no dialog can block a
// test.
class MensagensGravadas : public msg::MessageService {
public:
    QStringList textos;
    msg::Answer show(msg::Kind, const QString&, const QString& text, msg::Buttons, msg::Answer a) override {
        textos << text;
        return a;
    }
    QString chooseFile(const msg::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

class Aparencia : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    MensagensGravadas mensagens;
    // The service that was installed before SetUp. TearDown puts it back so later tests see the
    // same service.
    msg::MessageService* anterior = nullptr;
    QMainWindow janela;
    // The window owns it once SetUp makes it the central widget.
    QMdiArea* area = new QMdiArea;
    // The area's own background before any appearance is applied. Cases expecting no fill compare
    // pixels with it.
    QColor fundoPadrao;

    void SetUp() override {
        anterior = msg::install(&mensagens);
        janela.setCentralWidget(area);
        // A fixed window size keeps the fixed probe positions used below, such as 50,50 and
        // 150,50, inside the viewport.
        janela.resize(200, 100);
        janela.show();
        fundoPadrao = area->background().color();
    }
    void TearDown() override { msg::install(anterior); }

    AmbienteAparencia ambiente(const AparenciaOperador& op) {
        return AmbienteAparencia{pasta.path(), QStringLiteral("FULANO"), op};
    }
    // Applies the settings, then grabs the viewport as RGB32. This way pixel() returns plain QRgb
    // values comparable with the constants above.
    QImage pinta(const AparenciaOperador& op) {
        AplicaAparencia(area, ambiente(op));
        return area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A 10 x 10 picture, red on its left half and green on its right half.
    QString figura(const QString& nome) {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Verde);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 5; ++x)
                img.setPixel(x, y, Vermelho);
        // The path lies inside the temporary folder. mkpath first creates any subfolder in the
        // name, such as BITMAPS/, so the save has a folder to write into.
        QString caminho = pasta.file(nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        img.save(caminho, "PNG");
        return caminho;
    }
};

// Settings for a solid fill. tpf picks the fill type, csl carries the colour text and esl the
// pattern name; all other fields stay empty.
AparenciaOperador solida(const QString& cor, const QString& estilo = {}) {
    AparenciaOperador op;
    op.tpf = "Cor sólida";
    op.csl = cor;
    op.esl = estilo;
    return op;
}

// Settings for a gradient. cid and cfd hold the start and end colour texts, and esd holds the
// shape name.
AparenciaOperador degrade(const QString& inicio, const QString& fim, const QString& forma) {
    AparenciaOperador op;
    op.tpf = "Degradê";
    op.cid = inicio;
    op.cfd = fim;
    op.esd = forma;
    return op;
}

} // namespace

// An empty colour text paints blue. Both a colour name and a $-prefixed hex text are read. The
// "Transparente" pattern lets the area's default background show through.
TEST_F(Aparencia, SolidColour) {
    QImage img = pinta(solida(""));
    ASSERT_EQ(img.size(), area->viewport()->size());
    EXPECT_EQ(img.pixel(3, 3), Azul); // empty colour: blue
    EXPECT_EQ(img.pixel(img.width() - 2, img.height() - 2), Azul);

    img = pinta(solida("clRed"));
    EXPECT_EQ(img.pixel(3, 3), Vermelho);
    img = pinta(solida("$0000FF00"));
    EXPECT_EQ(img.pixel(50, 50), Verde);

    img = pinta(solida("clRed", "Transparente"));
    EXPECT_EQ(img.pixel(50, 50), fundoPadrao.rgb());
}

// An unknown pattern name keeps the pattern from the previous call. So the fill state has to
// persist on the area between AplicaAparencia calls.
TEST_F(Aparencia, BrushPatternUnknownTextKeepsThePreviousOne) {
    pinta(solida("clRed", "Cruz"));
    EXPECT_EQ(FundoMdi::de(area)->fundo().estilo, Qt::CrossPattern);
    QImage img = pinta(solida("clRed", "Bolinhas"));
    EXPECT_EQ(FundoMdi::de(area)->fundo().estilo, Qt::CrossPattern);
    // A cross hatch: some pixels in the colour, some on the area's background.
    bool temCor = false, temFundo = false;
    // The scan only needs to find one coloured pixel and one background pixel. It does not pin
    // down the hatch spacing.
    for (int x = 20; x < 40; ++x) {
        temCor |= img.pixel(x, 30) == Vermelho || img.pixel(x, 31) == Vermelho;
        temFundo |= img.pixel(x, 30) == fundoPadrao.rgb();
    }
    EXPECT_TRUE(temCor);
    EXPECT_TRUE(temFundo);
    pinta(solida("clRed", "Sólido"));
    EXPECT_EQ(FundoMdi::de(area)->fundo().estilo, Qt::SolidPattern);
}

TEST_F(Aparencia, GradientEnds) {
    struct Caso {
        AparenciaOperador op;
        QPoint inicio, fim; // in fractions of the area: 0 = first, 1 = last pixel
        QRgb corInicio, corFim;
    };
    // With empty texts the gradient runs blue to black from top to bottom. "Horizontal" runs left
    // to right, and each corner name starts at that corner. "Elipse" and "Quadrado" start in the
    // middle, so every corner shows the end colour.
    const Caso casos[] = {
        {degrade("", "", ""), {0, 0}, {0, 1}, Azul, Preto},
        {degrade("", "", "Vertical"), {1, 0}, {1, 1}, Azul, Preto},
        {degrade("clRed", "clLime", "Horizontal"), {0, 1}, {1, 1}, Vermelho, Verde},
        {degrade("clRed", "clLime", "Superior Direito"), {1, 0}, {0, 1}, Vermelho, Verde},
        {degrade("clRed", "clLime", "Inferior Direito"), {1, 1}, {0, 0}, Vermelho, Verde},
        {degrade("clRed", "clLime", "Inferior Esquerdo"), {0, 1}, {1, 0}, Vermelho, Verde},
        {degrade("clRed", "clLime", "Elipse"), {0, 0}, {1, 1}, Verde, Verde}, // corners take the end colour
        {degrade("clRed", "clLime", "Quadrado"), {1, 0}, {0, 1}, Verde, Verde},
    };
    for (const Caso& c : casos) {
        QImage img = pinta(c.op);
        auto ponto = [&](QPoint p) {
            // Maps a fraction point to a pixel: 0 gives the first row or column and 1 the last. On
            // an image 190 wide, for example, x = 1 gives column 189.
            return img.pixel(p.x() * (img.width() - 1), p.y() * (img.height() - 1));
        };
        EXPECT_EQ(ponto(c.inicio), c.corInicio) << c.op.esd.toStdString();
        EXPECT_EQ(ponto(c.fim), c.corFim) << c.op.esd.toStdString();
    }
    // The centred shapes start in the middle.
    QImage img = pinta(degrade("clRed", "clLime", "Elipse"));
    // The ellipse starts at the centre, so the middle pixel is nearly pure red. The thresholds of
    // 240 and 15 allow a little blending.
    QColor meio = QColor(img.pixel(img.width() / 2, img.height() / 2));
    EXPECT_GT(meio.red(), 240);
    EXPECT_LT(meio.green(), 15);
}

// As with the brush pattern, an unknown shape name keeps the shape from the previous call.
TEST_F(Aparencia, GradientShapeUnknownTextKeepsThePreviousOne) {
    pinta(degrade("", "", "Horizontal"));
    pinta(degrade("", "", "Diagonal"));
    EXPECT_EQ(FundoMdi::de(area)->fundo().forma, FormaDegrade::Horizontal);
}

TEST_F(Aparencia, PicturePlacements) {
    QString arquivo = figura("fundo.png");
    struct Caso {
        QString placement;
        QPoint ponto;
        QRgb cor; // 0: the area's own background
    };
    // The picture is 10 x 10, red on the left half and green on the right. With an empty placement
    // or "Lado a Lado" it repeats: x 12 and x 52 fall on red and x 17 on green. "Ampliado"
    // stretches one copy across the area. "Nenhum" draws one copy at the top left with bare
    // background beyond it. "Centralizado" leaves both the corner and 50,50 bare.
    const Caso casos[] = {
        {"", {12, 2}, Vermelho},
        {"Lado a Lado", {17, 2}, Verde},
        {"Lado a Lado", {52, 55}, Vermelho},
        {"Ampliado", {40, 50}, Vermelho},
        {"Ampliado", {150, 50}, Verde},
        {"Nenhum", {2, 2}, Vermelho},
        {"Nenhum", {7, 2}, Verde},
        {"Nenhum", {50, 50}, 0},
        {"Centralizado", {50, 50}, 0},
        {"Centralizado", {2, 2}, 0},
    };
    for (const Caso& c : casos) {
        AparenciaOperador op;
        op.tpf = "Imagem";
        op.ima = arquivo;
        op.eim = c.placement;
        QImage img = pinta(op);
        // A zero colour in a case stands for the area's default background, which is only known
        // after SetUp.
        QRgb esperado = c.cor ? c.cor : fundoPadrao.rgb();
        EXPECT_EQ(img.pixel(c.ponto), esperado) << c.placement.toStdString() << " " << c.ponto.x();
    }
    AparenciaOperador op;
    op.tpf = "Imagem";
    op.ima = arquivo;
    op.eim = "Centralizado";
    QImage img = pinta(op);
    // This is the top-left corner of the centred picture. Integer division rounds down on odd
    // sizes, and the probes at +2 and +7 sit well inside each half, so a one-pixel shift does not
    // matter.
    QPoint centro((img.width() - 10) / 2, (img.height() - 10) / 2);
    EXPECT_EQ(img.pixel(centro + QPoint(2, 5)), Vermelho);
    EXPECT_EQ(img.pixel(centro + QPoint(7, 5)), Verde);
    // A readable picture in any placement raises no message.
    EXPECT_TRUE(mensagens.textos.isEmpty());
}

// A missing file resets the fill to none without a message. A file that exists but cannot be read
// also resets it, but shows exactly one message. In both cases the earlier red fill must not
// remain.
TEST_F(Aparencia, MissingOrBadPictureLeavesNoFill) {
    pinta(solida("clRed"));
    AparenciaOperador op;
    op.tpf = "Imagem";
    op.ima = pasta.file("nao-existe.png");
    QImage img = pinta(op);
    EXPECT_EQ(FundoMdi::de(area)->fundo().tipo, TipoFundo::Nenhum);
    EXPECT_EQ(img.pixel(50, 50), fundoPadrao.rgb());
    EXPECT_TRUE(mensagens.textos.isEmpty());

    pasta.write("ruim.png", "not a picture");
    op.ima = pasta.file("ruim.png");
    pinta(op);
    EXPECT_EQ(FundoMdi::de(area)->fundo().tipo, TipoFundo::Nenhum);
    EXPECT_EQ(mensagens.textos.size(), 1);
}

// "Nenhum" clears an earlier fill. With no operator row, the call shows the not-found message and
// leaves the earlier brush fill untouched.
TEST_F(Aparencia, OtherTypesAndMissingOperator) {
    pinta(solida("clRed"));
    AparenciaOperador op;
    op.tpf = "Nenhum";
    EXPECT_EQ(pinta(op).pixel(50, 50), fundoPadrao.rgb());

    pinta(solida("clRed"));
    AmbienteAparencia semOperador{pasta.path(), "FULANO", std::nullopt};
    AplicaAparencia(area, semOperador);
    ASSERT_EQ(mensagens.textos.size(), 1);
    EXPECT_EQ(mensagens.textos[0], "Operador não encontrado:FULANO\r\nProcesso cancelado.");
    EXPECT_EQ(FundoMdi::de(area)->fundo().tipo, TipoFundo::Pincel); // left as it was
}

namespace {

// Adds a toolbar of four buttons and a separator, plus four solid icons in button order. As the
// tests below check, theme keys such as ForLan correspond to buttons such as bForLan.
class BarraBotoes : public Aparencia {
protected:
    QToolBar* barra = nullptr;
    QList<QIcon> imagens;

    void SetUp() override {
        Aparencia::SetUp();
        barra = new QToolBar(&janela);
        barra->setObjectName("BarraBotoes");
        janela.addToolBar(Qt::TopToolBarArea, barra);
        for (const char* nome : {"bForLan", "bForLot", "Separador1", "bForPla", "bForEmp"}) {
            QAction* a = QString(nome).startsWith("Sep") ? barra->addSeparator() : barra->addAction(nome);
            a->setObjectName(nome);
        }
        for (QRgb cor : {Vermelho, Verde, Azul, Preto}) {
            QPixmap p(32, 32);
            p.fill(QColor(cor));
            imagens << QIcon(p);
        }
        // Theme: icons for the main window and two buttons; one names a missing file.
        figura("BITMAPS/lan.png");
        figura("BITMAPS/pla.png");
        figura("BITMAPS/pri.png");
        // The theme file sets up several cases. ForPla names PLA.PNG in capitals while the file is
        // pla.png. ForPri is not a button. ForCli names a missing file, and ForEmp names a path
        // leading out of the pictures folder.
        pasta.write("Tema.tat",
                    "[Geral]\r\nabertura=x.wav\r\n[Icones]\r\nForLan=lan.png\r\nForPla=PLA.PNG\r\n"
                    "ForPri=pri.png\r\nForCli=falta.png\r\nForEmp=..\\Tema.tat\r\n");
    }
    QAction* item(const char* nome) { return barra->findChild<QAction*>(nome); }
    // Returns the button's ImageIndex property. It gives -1 when the property is absent, as on the
    // separator, and -2 when no action has that name.
    int indice(const char* nome) {
        for (QAction* a : barra->actions())
            if (a->objectName() == nome)
                return a->property("ImageIndex").isValid() ? a->property("ImageIndex").toInt() : -1;
        return -2;
    }
    // Points the settings at the theme file. The cit text switches theme icons on: "S" turns them
    // on, while "N" or an empty text leaves them off.
    AparenciaOperador comTema(const QString& cit) {
        AparenciaOperador op;
        op.tem = pasta.file("Tema.tat");
        op.cit = cit;
        return op;
    }
};

} // namespace

// Each case applies bot on top of the previous case. B, L and R move the bar, and empty or a space
// puts it at the top. N hides it at the top, and an unknown text such as X keeps the current place
// and shows the bar. Side bars get width 80, top and bottom bars a maximum height of 44. The icon
// list stays at four.
TEST_F(BarraBotoes, PositionByBotOpr) {
    struct Caso {
        QString bot;
        Qt::ToolBarArea lugar;
        bool visivel;
    };
    const Caso casos[] = {
        {"B", Qt::BottomToolBarArea, true}, {"", Qt::TopToolBarArea, true},
        {"L", Qt::LeftToolBarArea, true},   {"X", Qt::LeftToolBarArea, true}, // stays where it was
        {"R", Qt::RightToolBarArea, true},  {" ", Qt::TopToolBarArea, true},
        {"N", Qt::TopToolBarArea, false},   {"X", Qt::TopToolBarArea, true},
    };
    for (const Caso& c : casos) {
        AparenciaOperador op;
        op.bot = c.bot;
        MontaBarraBotoes(barra, imagens, ambiente(op));
        EXPECT_EQ(janela.toolBarArea(barra), c.lugar) << "'" << c.bot.toStdString() << "'";
        EXPECT_EQ(!barra->isHidden(), c.visivel) << "'" << c.bot.toStdString() << "'";
        if (c.bot == "L" || c.bot == "R") {
            EXPECT_EQ(barra->width(), 80);
        }
        if (c.bot == "B" || c.bot == "" || c.bot == "N") {
            EXPECT_EQ(barra->maximumHeight(), 44);
        }
    }
    EXPECT_EQ(imagens.size(), 4);
}

// With theme icons off, the buttons take the standard icons in order and the separator is skipped.
// So bForPla gets index 2, the blue icon.
TEST_F(BarraBotoes, StandardImagesInButtonOrder) {
    MontaBarraBotoes(barra, imagens, ambiente(comTema("N")));
    EXPECT_EQ(imagens.size(), 4);
    EXPECT_EQ(indice("bForLan"), 0);
    EXPECT_EQ(indice("bForLot"), 1);
    EXPECT_EQ(indice("Separador1"), -1);
    EXPECT_EQ(indice("bForPla"), 2);
    EXPECT_EQ(indice("bForEmp"), 3);
    EXPECT_EQ(item("bForPla")->icon().pixmap(32).toImage().pixel(5, 5), Azul);
}

// Each accepted theme picture is appended after the four standard icons, and its button points at
// it: bForLan gets 4 and bForPla gets 5. Buttons with no accepted entry keep their standard index.
TEST_F(BarraBotoes, ThemeIconsAreAppended) {
    MontaBarraBotoes(barra, imagens, ambiente(comTema("S")));
    ASSERT_EQ(imagens.size(), 6); // two buttons named in the theme with existing files
    EXPECT_EQ(indice("bForLan"), 4);
    EXPECT_EQ(indice("bForLot"), 1);
    EXPECT_EQ(indice("bForPla"), 5);
    EXPECT_EQ(indice("bForEmp"), 3); // its theme value leaves the Bitmaps folder: refused
    EXPECT_EQ(item("bForLan")->icon().pixmap(10).toImage().pixel(1, 1), Vermelho);

    // Missing theme file: the standard images.
    QList<QIcon> outras = imagens.mid(0, 4);
    AparenciaOperador op = comTema("S");
    op.tem = pasta.file("SemTema.tat");
    MontaBarraBotoes(barra, outras, ambiente(op));
    EXPECT_EQ(outras.size(), 4);
    EXPECT_EQ(indice("bForLan"), 0);
}

// A path comes back only when icons are on, the theme file exists, the key is listed and its
// picture exists. Otherwise the result is empty and silent. The one exception is a missing
// operator row, which shows the not-found message.
TEST_F(BarraBotoes, IconeDoOperador) {
    EXPECT_EQ(QFileInfo(IconeDoOperador("ForPri", ambiente(comTema("S")))).canonicalFilePath(),
              QFileInfo(pasta.file("BITMAPS/pri.png")).canonicalFilePath());
    EXPECT_EQ(IconeDoOperador("ForCli", ambiente(comTema("S"))), ""); // file missing
    EXPECT_EQ(IconeDoOperador("ForLot", ambiente(comTema("S"))), ""); // not in the theme
    EXPECT_EQ(IconeDoOperador("ForPri", ambiente(comTema("N"))), "");
    EXPECT_EQ(IconeDoOperador("ForPri", ambiente(comTema(""))), "");
    AparenciaOperador semArquivo = comTema("S");
    semArquivo.tem = pasta.file("SemTema.tat");
    EXPECT_EQ(IconeDoOperador("ForPri", ambiente(semArquivo)), "");
    EXPECT_TRUE(mensagens.textos.isEmpty());

    EXPECT_EQ(IconeDoOperador("ForPri", AmbienteAparencia{pasta.path(), "FULANO", std::nullopt}), "");
    EXPECT_EQ(mensagens.textos, QStringList{"Operador não encontrado:FULANO\r\nProcesso cancelado."});
}

// The application icon is set from the theme only when its icons are on. It is cleared before and
// after so other tests start without one.
TEST_F(BarraBotoes, ApplicationIconFromTheTheme) {
    QApplication::setWindowIcon(QIcon());
    AparenciaOperador op = comTema("N");
    AplicaAparencia(area, ambiente(op));
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    op.cit = "S";
    AplicaAparencia(area, ambiente(op));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QApplication::setWindowIcon(QIcon());
}
