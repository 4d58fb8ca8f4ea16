// The registry frame itself, on a bare window without tables: the keys of
// the card's fields reach the window's field rules from every card page.
#include "core/ui/CadastroBase.h"
#include "core/ui/IconeDaJanela.h"

#include "tests/core/SistemaDeTeste.h"

#include "platform/ui/DB3DGrid.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A frame with one field on "Ficha" and one on a page of its own; it keeps
// the fields whose keys reached its rules.
class JanelaDeTeclas : public TCadastroBase {
public:
    JanelaDeTeclas() : TCadastroBase(definicao()) {
        NaFicha = new QLineEdit(Ficha);
        NaFicha->setObjectName("NaFicha");
        (new QVBoxLayout(Ficha))->addWidget(NaFicha);
        Outra = new QWidget;
        Outra->setObjectName("Outra");
        NaOutra = new QLineEdit(Outra);
        NaOutra->setObjectName("NaOutra");
        (new QVBoxLayout(Outra))->addWidget(NaOutra);
        Pagina->addTab(Outra, "Outra");
        Inicia();
    }
    QLineEdit* NaFicha;
    QWidget* Outra;
    QLineEdit* NaOutra;
    QStringList vistos;

protected:
    void LoadGets() override {}
    void LimpaGets() override {}
    void HabilitaCampos(bool, bool) override {}
    bool ValidaFicha() override { return false; }
    void GravaCampos(db::Table&) override {}
    QWidget* CampoInclusao() override { return NaFicha; }
    QWidget* CampoAlteracao() override { return NaFicha; }
    bool TeclaDoCampo(QKeyEvent* e, QWidget* campo) override {
        if (e->key() != Qt::Key_F9)
            return false;
        vistos << campo->objectName();
        return true;
    }

private:
    static Definicao definicao() {
        Definicao d;
        d.nomeJanela = "ForTeclas";
        d.registro = "ForTeclas";
        d.prefixoBotoes = "BtTec";
        return d;
    }
};

class CadastroBaseTest : public SistemaDeTeste {
protected:
    void TearDown() override {
        delete janela;
        SistemaDeTeste::TearDown();
    }
    QPointer<JanelaDeTeclas> janela;
};

TEST_F(CadastroBaseTest, TeclasDosCamposDeTodasAsPaginasDaFicha) {
    janela = new JanelaDeTeclas;
    janela->show();
    QApplication::setActiveWindow(janela);
    QCoreApplication::processEvents();
    const auto tecla = [&](QWidget* pagina, QWidget* campo) {
        janela->Pagina->setCurrentWidget(pagina);
        campo->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(campo, Qt::Key_F9);
    };
    tecla(janela->Ficha, janela->NaFicha);
    tecla(janela->Outra, janela->NaOutra);
    tecla(janela->Tabela, janela->DBGrid1);
    EXPECT_EQ(janela->vistos.join(","), "NaFicha,NaOutra") << "the grid page has no field rules";
    EXPECT_EQ(janela->PaginaDoCampo(janela->NaOutra), janela->Outra);
    EXPECT_EQ(janela->PaginaDoCampo(janela->DBGrid1), nullptr);
}

// The operator's theme gives a window its icon by the window's name; with
// the theme's icons off, or no picture for the name, the window keeps its own.
TEST_F(CadastroBaseTest, IconeDaJanelaPeloTemaDoOperador) {
    janela = new JanelaDeTeclas;
    QDir(pasta.path()).mkpath("Bitmaps");
    QImage verde(8, 8, QImage::Format_RGB32);
    verde.fill(Qt::green);
    ASSERT_TRUE(verde.save(pasta.file("Bitmaps/teclas.png"), "PNG"));
    QFile tema(pasta.file("Tema.tat"));
    ASSERT_TRUE(tema.open(QIODevice::WriteOnly));
    tema.write("[Icones]\r\nForTeclas=teclas.png\r\nForOutra=falta.png\r\n");
    tema.close();
    const auto ambiente = [&](const char* cit) {
        AparenciaOperador op;
        op.tem = pasta.file("Tema.tat");
        op.cit = cit;
        return AmbienteAparencia{pasta.path(), "ZUVARU", op};
    };
    const auto cor = [&] { return janela->windowIcon().pixmap(8).toImage().pixel(2, 2); };

    AplicaIconeDaJanela(janela, ambiente("N"));
    EXPECT_TRUE(janela->windowIcon().isNull() || cor() != QColor(Qt::green).rgb());
    AplicaIconeDaJanela(janela, ambiente("S"));
    EXPECT_EQ(cor(), QColor(Qt::green).rgb());
    janela->setObjectName("ForOutra"); // named in the theme, file missing: unchanged
    AplicaIconeDaJanela(janela, ambiente("S"));
    EXPECT_EQ(cor(), QColor(Qt::green).rgb());
    AplicaIconeDaJanela(janela, AmbienteAparencia{pasta.path(), "ZUVARU", std::nullopt});
    EXPECT_TRUE(mensagens.texts().isEmpty()) << "no operator row: no icon and no message";
}

} // namespace
