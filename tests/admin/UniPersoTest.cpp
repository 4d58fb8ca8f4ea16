// The appearance window, opened from its menu item: the defaults of an
// operator with no settings, a background saved and painted on the desktop,
// a theme with its picture and icons (the tool bar's image list untouched),
// and the company's logo, which needs the right to alter companies and
// never keeps the operator's settings from being saved.

#include "admin/ui/Personalizacao.h"
#include "admin/ui/UniPerso.h"

#include "core/Acesso.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"

#include "JanelaAdministracao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

class UniPersoTest : public JanelaAdministracao {
protected:
    QString bitmaps;

    void SetUp() override {
        JanelaAdministracao::SetUp();
        bitmaps = pasta.file("Programa/Bitmaps");
        QDir().mkpath(bitmaps);
    }
    TForPerso* abre() { return JanelaAdministracao::abre<TForPerso>("LogCon", "TForPerso"); }
    QString opr(const char* campo) { return JanelaAdministracao::opr(1, campo).toString(); }
    QString imagem(const char* nome, const QColor& cor) {
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(cor);
        const QString caminho = bitmaps + "/" + nome;
        EXPECT_TRUE(i.save(caminho, "BMP"));
        return caminho;
    }
};

TEST_F(UniPersoTest, PadroesEFundoGravadoEPintado) {
    TForPerso* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Aparência");
    EXPECT_EQ(w->Estilo_Papel->checkedId(), 0);
    EXPECT_EQ(w->Cor(w->Cor_Solida), QColor(Qt::blue));
    EXPECT_EQ(w->Cor(w->Cor_Inicio_Degrade), QColor(Qt::blue));
    EXPECT_EQ(w->Cor(w->Cor_Fim_Degrade), QColor(Qt::black));
    EXPECT_EQ(w->Estilo_Solido->currentText(), "Sólido");
    EXPECT_EQ(w->Estilo_Degrade->currentText(), "Vertical");
    EXPECT_EQ(w->Estilo_Imagem->currentText(), "Lado a Lado");
    EXPECT_FALSE(w->Cb_Tema->isChecked());

    // No theme files: ticking the theme box unticks it at once.
    w->Cb_Tema->click();
    EXPECT_FALSE(w->Cb_Tema->isChecked());

    w->Estilo_Papel->button(1)->click();
    w->DefineCor(w->Cor_Solida, Qt::red);
    w->Estilo_Solido->setCurrentText("Cruz");
    EXPECT_EQ(w->FiPreview->fundo.tipo, TipoFundo::Pincel);
    EXPECT_EQ(w->FiPreview->fundo.estilo, Qt::CrossPattern);
    w->Button2->click();
    EXPECT_EQ(opr("tpf_opr"), "Cor sólida");
    EXPECT_EQ(opr("csl_opr"), ColorToStr(0x0000FF));
    EXPECT_EQ(opr("esl_opr"), "Cruz");
    EXPECT_TRUE(opr("tem_opr").isEmpty());
    const Fundo desktop = FundoMdi::de(pri->Mdi)->fundo();
    EXPECT_EQ(desktop.tipo, TipoFundo::Pincel);
    EXPECT_EQ(desktop.cor, QColor(Qt::red));
    EXPECT_EQ(pri->Filha("TForPerso"), nullptr);
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
}

TEST_F(UniPersoTest, TemaComPapelEIconesSemCrescerAListaDaBarra) {
    const QString propria = imagem("propria.bmp", Qt::green);
    imagem("fundo.bmp", Qt::yellow);
    imagem("cli.bmp", Qt::cyan);
    {
        QFile tema(bitmaps + "/Verao.tat");
        ASSERT_TRUE(tema.open(QIODevice::WriteOnly));
        tema.write("[Geral]\r\npapel=fundo.bmp\r\n[Icones]\r\nForCli=cli.bmp\r\n");
    }
    auto t = AbreTabelaSistema("TbOpr");
    t->locate("cod_opr", {1});
    t->edit();
    t->field("tpf_opr").setString("Imagem");
    t->field("ima_opr").setString(propria);
    t->field("tem_opr").setString(bitmaps + "/Sumiu.tat"); // a theme no longer there
    t->post();
    t.reset();

    TForPerso* w = abre();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Cb_Tema->isChecked());
    EXPECT_FALSE(w->Cb_Icones->isChecked());
    ASSERT_EQ(w->Fl_Temas->count(), 1);
    const qsizetype imagens = pri->Imagens_Botoes.size();

    w->Cb_Tema->click();
    EXPECT_TRUE(w->Cb_Tema->isChecked());
    w->Fl_Temas->setCurrentRow(0);
    emit w->Fl_Temas->itemClicked(w->Fl_Temas->item(0));
    EXPECT_EQ(w->Arquivo_Imagem->text(), QFileInfo(bitmaps + "/fundo.bmp").absoluteFilePath());
    EXPECT_EQ(w->Estilo_Imagem->currentText(), "Ampliado");
    EXPECT_EQ(w->Estilo_Papel->checkedId(), 3);
    EXPECT_TRUE(w->Cb_Papel->isChecked() && w->Cb_Icones->isChecked() && w->Cb_Sons->isChecked());
    EXPECT_EQ(w->FiPreview->fundo.tipo, TipoFundo::Imagem);
    EXPECT_FALSE(w->BotoesPreview[0]->icon().isNull());
    for (int vez = 0; vez < 3; ++vez)
        w->AtualizaIcones();
    EXPECT_EQ(pri->Imagens_Botoes.size(), imagens);

    // Without the theme's picture the operator's own comes back.
    w->Cb_Papel->click();
    EXPECT_EQ(w->Arquivo_Imagem->text(), propria);
    w->Cb_Papel->click();
    w->Button4->click(); // applies and stays open
    EXPECT_EQ(opr("tem_opr"), QFileInfo(bitmaps + "/Verao.tat").absoluteFilePath());
    EXPECT_EQ(opr("cpt_opr"), "S");
    EXPECT_EQ(opr("cit_opr"), "S");
    EXPECT_EQ(opr("ima_opr"), QFileInfo(bitmaps + "/fundo.bmp").absoluteFilePath());
    EXPECT_NE(pri->Filha("TForPerso"), nullptr);
    EXPECT_EQ(FundoMdi::de(pri->Mdi)->fundo().tipo, TipoFundo::Imagem);
}

// The logo needs the right to alter companies; without it the operator's
// settings are saved all the same and the operator is told.
TEST_F(UniPersoTest, LogoSemDireitoNaoImpedeAsConfiguracoes) {
    const QString logo = imagem("logo.bmp", Qt::magenta);
    NivelOperador = 3;
    DefineLiberacaoAcesso([](int, const QString&) { return false; });
    TForPerso* w = abre();
    ASSERT_NE(w, nullptr);
    w->Ed_Logo->setText(logo);
    EXPECT_FALSE(w->Logo->pixmap().isNull());
    w->Estilo_Papel->button(2)->click();
    w->Button4->click();
    EXPECT_EQ(opr("tpf_opr"), "Degradê");
    EXPECT_EQ(mensagens.lastText(),
              "O logotipo não foi gravado: acesso não permitido ao cadastro de empresas.\r\n"
              "As demais configurações foram gravadas.");
    EXPECT_TRUE(TabPadroes->TbEmp.lookup("cod_emp", {1}, "imag_emp").isNull());

    // With the right the logo reaches the working company's row.
    NivelOperador = 0;
    mensagens.clear();
    w->Button4->click();
    EXPECT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
    auto emp = AbreTabelaSistema("TbEmp");
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(emp->lookup("cod_emp", {1}, "imag_emp").toByteArray(), f.readAll());

    // Nothing of the operator's written either: the message does not say it was.
    NivelOperador = 3;
    w->Ed_Logo->setText(imagem("outro.bmp", Qt::cyan));
    CodigoOperador = 99; // no such row
    mensagens.clear();
    w->Button4->click();
    EXPECT_EQ(mensagens.lastText(),
              "O logotipo não foi gravado: acesso não permitido ao cadastro de empresas.\r\n"
              "As demais configurações também não foram gravadas.");
}

TEST(PersonalizacaoTest, LogoRecusadoOuSemEmpresa) {
    EXPECT_EQ(GravaLogo("/nao/existe", 0, "x", true), ResultadoLogo::SemEmpresa);
    EXPECT_EQ(GravaLogo("/nao/existe", 1, "x", false), ResultadoLogo::SemDireito);
    QString erro;
    EXPECT_EQ(GravaLogo("/nao/existe", 1, "x", true, &erro), ResultadoLogo::Falhou);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_TRUE(AvisoLogo(ResultadoLogo::Gravado, {}).isEmpty());
}

// The theme's wallpaper names a file of the program's "Bitmaps" folder or nothing.
TEST_F(UniPersoTest, PapelDoTemaSoDaPastaBitmaps) {
    const QString fundo = imagem("fundo.bmp", Qt::yellow);
    const struct {
        const char* papel;
        bool aceito;
    } casos[] = {{"fundo.bmp", true}, {"\\etc\\hostname", false}, {"C:\\etc\\hostname", false}, {"/etc/hostname", false}};
    for (const auto& c : casos) {
        QFile tema(bitmaps + "/Tema.tat");
        ASSERT_TRUE(tema.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tema.write(QByteArray("[Geral]\r\npapel=") + c.papel + "\r\n");
        tema.close();
        const QString papel = PapelDoTema(bitmaps + "/Tema.tat");
        if (c.aceito)
            EXPECT_EQ(QFileInfo(papel).canonicalFilePath(), QFileInfo(fundo).canonicalFilePath()) << c.papel;
        else
            EXPECT_TRUE(papel.isEmpty()) << c.papel << " -> " << papel.toStdString();
    }
}

// The themes page as the row sets it: the theme in use only when its file
// exists and is listed, the three flags only with it.
TEST(PersonalizacaoTest, EstadoDosTemas) {
    testsupport::TempFolder pasta;
    pasta.write("Bitmaps/Azul.tat", "[Geral]\r\n");
    pasta.write("Bitmaps/Verde.tat", "[Geral]\r\n");
    pasta.write("Outra/Verde.tat", "[Geral]\r\n");
    const QString bitmaps = pasta.file("Bitmaps");
    const QStringList temas = TemasDisponiveis(bitmaps);
    ASSERT_EQ(temas, (QStringList{"Azul.tat", "Verde.tat"}));
    const auto aparencia = [](const QString& tem, const char* cit, const char* cst) {
        AparenciaOperador a;
        a.tem = tem;
        a.cit = cit;
        a.cst = cst;
        return a;
    };
    const struct {
        AparenciaOperador a;
        const char* cpt;
        int linha;
        bool usa, papel, icones, sons;
    } casos[] = {
        {aparencia(bitmaps + "/Verde.tat", "S", "N"), "S", 1, true, true, true, false},
        {aparencia(bitmaps + "/Azul.tat", "N", "S"), "N", 0, true, false, false, true},
        {aparencia(pasta.file("Outra/Verde.tat"), "S", "S"), "S", -1, false, false, false, false}, // not listed
        {aparencia(bitmaps + "/Falta.tat", "S", "S"), "S", -1, false, false, false, false},        // no file
        {aparencia("", "S", "S"), "S", -1, false, false, false, false},
    };
    for (const auto& c : casos) {
        const EstadoTemas e = EstadoDosTemas(c.a, c.cpt, temas, bitmaps);
        const std::string nome = c.a.tem.toStdString();
        EXPECT_EQ(e.linha, c.linha) << nome;
        EXPECT_EQ(e.usaTema, c.usa) << nome;
        EXPECT_EQ(e.papel, c.papel) << nome;
        EXPECT_EQ(e.icones, c.icones) << nome;
        EXPECT_EQ(e.sons, c.sons) << nome;
    }
}

} // namespace
