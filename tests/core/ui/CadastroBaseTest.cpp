// The registry frame itself, on a bare window without tables: the keys of
// the card's fields reach the window's field rules from every card page.
#include "core/ui/CadastroBase.h"

#include "tests/core/SistemaDeTeste.h"

#include "platform/ui/DB3DGrid.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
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

} // namespace
