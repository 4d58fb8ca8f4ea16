// The keyboard always has somewhere to go: a child window that becomes the
// active one has its focus on a field or its grid (never a page's tabs or a
// frame), and from every field Tab (and Enter where the field moves on)
// reaches the next one; a focused push button is pressed by Enter and Space.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"
#include "core/ui/FabricaJanelas.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class FocoDasJanelasTest : public ComJanelaPrincipal {
protected:
    // The focus is on something of `janela` that takes typed keys: a field
    // or a grid, not a page's tabs, a frame or a button.
    static bool prontaParaTeclas(QWidget* janela) {
        QWidget* f = QApplication::focusWidget();
        return f && janela->isAncestorOf(f) && ui::takesKeys(f) && !qobject_cast<QAbstractButton*>(f);
    }
    static QAbstractButton* botaoSair(QWidget* janela) {
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela))
            return cadastro->BtSair;
        return janela->findChild<QAbstractButton*>("Color95Button2"); // the text-file import's
    }
};

// One child window closed by its Sair: the child that becomes active takes
// the keys on the field or grid it had, whatever page its activation shows.
TEST_F(FocoDasJanelasTest, FecharUmaFilhaDeixaAOutraProntaParaTeclas) {
    const struct Caso {
        const char* primeira;
        const char* campo; // the field the first window was left on; none: as it opened
        bool naFicha;      // a registry left browsing on its card
        const char* segunda;
    } casos[] = {
        {"TForHis", nullptr, false, "TForBan"},
        {"TForHis", nullptr, true, "TForBan"},
        {"TForImpArq", "Ed_Pla", false, "TForHis"},
        {"TForBan", nullptr, false, "TForImpArq"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.primeira) + " " + (c.campo ? c.campo : "") + (c.naFicha ? " ficha" : ""));
        QWidget* primeira = abre(c.primeira);
        ASSERT_NE(primeira, nullptr);
        QWidget* campo = c.campo ? primeira->findChild<QWidget*>(c.campo) : nullptr;
        if (campo) {
            ui::enterField(campo);
            QApplication::processEvents();
        }
        if (c.naFicha) {
            auto* cadastro = qobject_cast<TCadastroBase*>(primeira);
            ASSERT_NE(cadastro, nullptr);
            cadastro->Pagina->setCurrentWidget(cadastro->Ficha);
            QApplication::processEvents();
        }
        QWidget* segunda = abre(c.segunda);
        ASSERT_NE(segunda, nullptr);
        QAbstractButton* sair = botaoSair(segunda);
        ASSERT_NE(sair, nullptr);
        QTest::mouseClick(sair, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
        EXPECT_EQ(pri->Mdi->activeSubWindow() ? pri->Mdi->activeSubWindow()->widget() : nullptr, primeira);
        EXPECT_TRUE(prontaParaTeclas(primeira)) << "focus on " << nomeDoFoco().toStdString();
        if (campo)
            EXPECT_EQ(QApplication::focusWidget(), campo) << "focus on " << nomeDoFoco().toStdString();
        fecha(primeira);
    }
}

// A browsing registry window the operator clicks into (its frame's title)
// takes Insert at once: Insert starts a card.
TEST_F(FocoDasJanelasTest, CadastroClicadoAceitaInsert) {
    for (const bool naFicha : {false, true}) {
        SCOPED_TRACE(naFicha ? "ficha" : "tabela");
        auto* cadastro = qobject_cast<TCadastroBase*>(abre("TForHis"));
        ASSERT_NE(cadastro, nullptr);
        if (naFicha) {
            cadastro->Pagina->setCurrentWidget(cadastro->Ficha);
            QApplication::processEvents();
        }
        QWidget* outra = abre("TForBan");
        ASSERT_NE(outra, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(cadastro->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QPoint titulo(sub->width() / 2, sub->contentsRect().top() + 4);
        QTest::mousePress(sub, Qt::LeftButton, {}, titulo);
        QTest::mouseRelease(sub, Qt::LeftButton, {}, titulo);
        QTest::qWait(20);
        ASSERT_EQ(pri->Mdi->activeSubWindow(), sub);
        EXPECT_TRUE(prontaParaTeclas(cadastro)) << "focus on " << nomeDoFoco().toStdString();
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : pri.get();
        QTest::keyClick(alvo, Qt::Key_Insert);
        EXPECT_EQ(cadastro->Modo, u'i') << "focus on " << nomeDoFoco().toStdString();
        cadastro->BtSair->click();
        fecha(outra);
        fecha(cadastro);
    }
}

// A deletion the operator answers "Não" leaves the registry browsing with
// the keys on its grid, whatever the card did before (one begun by Insert
// and left by Sair): Insert starts a card at once.
TEST_F(FocoDasJanelasTest, NaoAExclusaoDeixaAGradeComAsTeclas) {
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'COMPRAS')");
    sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (12, 'PAGAMENTO')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban) VALUES (34, 'BANCO')");
    sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES ('1.1.01.001', 1, 'CAIXA')");
    for (const char* nome : {"TForCent", "TForHis", "TForBan", "TForPla"}) {
        SCOPED_TRACE(nome);
        auto* cadastro = qobject_cast<TCadastroBase*>(abre(nome));
        ASSERT_NE(cadastro, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), cadastro->DBGrid1) << nomeDoFoco().toStdString();
        QTest::keyClick(cadastro->DBGrid1, Qt::Key_Insert);
        ASSERT_EQ(cadastro->Modo, u'i') << mensagens.texts().join("|").toStdString();
        QTest::mouseClick(cadastro->BtSair, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(cadastro->Modo, u'i');
        mensagens.expect(msg::Answer::No);
        QTest::mouseClick(cadastro->BtExcluir, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(mensagens.pendingAnswers(), 0) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(cadastro->Pagina->currentWidget(), cadastro->Tabela);
        EXPECT_TRUE(prontaParaTeclas(cadastro)) << "focus on " << nomeDoFoco().toStdString();
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : pri.get();
        QTest::keyClick(alvo, Qt::Key_Insert);
        EXPECT_EQ(cadastro->Modo, u'i') << "focus on " << nomeDoFoco().toStdString();
        mensagens.clear();
        cadastro->BtSair->click();
        fecha(cadastro);
    }
}

// The backup window's Tab walk, on both its pages, goes through its fields
// in the order they stand and stops at the page's first button (Tab presses
// it, as Enter does): never on the page tabs, also after the box a press
// brings up.
TEST_F(FocoDasJanelasTest, BackupTabNuncaNasAbas) {
    std::unique_ptr<QWidget> janela(CriaJanela("TForBac")); // modal in the program: shown here on its own
    ASSERT_NE(janela, nullptr);
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    auto* paginas = janela->findChild<ui::PageControl*>("Pagina");
    ASSERT_NE(paginas, nullptr);
    janela->findChild<QLineEdit*>("SaveEdit")->setText(QDir(pasta.path()).filePath("Teste.mbk"));
    janela->findChild<QLineEdit*>("OpenEdit")->setText(QDir(pasta.path()).filePath("Falta.mbk"));
    const struct Caso {
        int pagina;
        const char* primeiro;
        QStringList paradas; // where each Tab leaves the focus
    } casos[] = {
        {0, "SaveEdit", {"Ed_Titulo", "Lb_Conteudo", "Bt_Gerar", "Bt_Gerar", "Bt_Gerar"}},
        {1, "OpenEdit", {"Bt_Restaurar", "Bt_Restaurar", "Bt_Restaurar"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.primeiro);
        paginas->setCurrentIndex(c.pagina);
        QWidget* primeiro = janela->findChild<QWidget*>(c.primeiro);
        ASSERT_NE(primeiro, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela.get(), primeiro));
        QStringList paradas;
        for (int i = 0; i < c.paradas.size(); ++i) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : janela.get(), Qt::Key_Tab);
            QApplication::processEvents();
            foco = QApplication::focusWidget();
            paradas << (foco ? foco->objectName() : QStringLiteral("nada"));
            EXPECT_TRUE(prontaParaTeclas(janela.get()) || qobject_cast<QAbstractButton*>(foco))
                << "focus on " << nomeDoFoco().toStdString();
        }
        EXPECT_EQ(paradas.join(" ").toStdString(), c.paradas.join(" ").toStdString());
        mensagens.clear();
    }
}

// The fields the keyboard used to stop at: Tab (and Enter where the field
// moves on) reaches another field of the window; a focused "..." or "Ok"
// is pressed by Enter.
TEST_F(FocoDasJanelasTest, TecladoNaoParaEmNenhumCampo) {
    enum Tecla { Tab, Enter };
    const struct Caso {
        const char* janela;
        const char* campo;
        Tecla tecla;
        const char* destino; // none: any other field of the window
        bool pressiona;      // the field is a button Enter presses
    } casos[] = {
        {"TForCtd", "Ed_Fone", Tab, "Ed_Uf", false},            // no Enter of its own
        {"TForBac", "SaveEdit", Tab, nullptr, false},           // Enter checks the name only
        {"TForBac", "Ed_Titulo", Tab, nullptr, false},          // Enter does nothing
        {"TForImpArq", "Ed_Hist", Tab, "Ed_Pla", false},        // the first file
        {"TForImpComerc", "Ed_LoteCt", Tab, nullptr, false},    // the empty batch
        {"TForTit", "Cb_Filtro", Tab, nullptr, false},          // the filter fields' list
        {"TForTit", "Cb_Filtro", Enter, nullptr, false},        //
        {"TForTrava", "Cb_Trava", Tab, nullptr, false},         // the check box
        {"TForCopia", "DB3DGrid1", Tab, nullptr, false},        // the destination's grid
        {"TForCopia", "DB3DGrid1", Enter, nullptr, false},      //
        {"TForCopia", "Cb_Fiscal", Tab, nullptr, false},        // a chart box whose Enter does nothing
        {"TForImpFolha", "OpenButton2", Enter, nullptr, true},  // "..."
        {"TForImpFolVispo", "OpenButton2", Enter, nullptr, true},
        {"TForExpDataCemproCont", "BtCaminho", Enter, nullptr, true},
        {"TForImp", "BtImp1", Enter, nullptr, true},            // the printer window's "Ok"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo + (c.tecla == Tab ? " Tab" : " Enter"));
        QWidget* janela = nullptr;
        std::unique_ptr<QWidget> solta; // a window the program opens modal, shown here on its own
        if (QString(c.janela) == "TForBac") {
            solta.reset(CriaJanela(c.janela));
            janela = solta.get();
            ASSERT_NE(janela, nullptr);
            janela->show();
            janela->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
        } else {
            janela = abre(c.janela);
        }
        ASSERT_NE(janela, nullptr);
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela)) {
            cadastro->BtIncluir->click();
            ASSERT_EQ(cadastro->Modo, u'i') << mensagens.texts().join("|").toStdString();
        }
        QWidget* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        if (auto* nome = qobject_cast<QLineEdit*>(campo); nome && QString(c.campo) == "SaveEdit")
            nome->setText(QDir(pasta.path()).filePath("Teste.mbk"));
        ASSERT_NO_FATAL_FAILURE(mostraPaginaEFoca(janela, campo));
        int pressionado = 0;
        if (auto* botao = qobject_cast<QAbstractButton*>(campo)) {
            QObject::connect(botao, &QAbstractButton::clicked, [&pressionado] { ++pressionado; });
            mensagens.expectFile({});
            mensagens.expectFolder({});
        }
        const QPointer<QWidget> viva = janela;
        QTest::keyClick(campo, c.tecla == Tab ? Qt::Key_Tab : Qt::Key_Return);
        QApplication::processEvents();
        if (c.pressiona) {
            EXPECT_EQ(pressionado, 1);
        } else {
            EXPECT_EQ(pressionado, 0);
            QWidget* foco = QApplication::focusWidget();
            EXPECT_NE(foco, campo) << "stayed on " << nomeDoFoco().toStdString();
            EXPECT_TRUE(foco && janela->isAncestorOf(foco) && ui::takesKeys(foco)) << nomeDoFoco().toStdString();
            if (c.destino)
                EXPECT_EQ(foco ? foco->objectName() : QString(), c.destino) << nomeDoFoco().toStdString();
        }
        mensagens.clear();
        if (viva && !solta)
            fecha(viva);
    }
}

} // namespace

namespace {

// The working company saved with another regime: the window waits, disabled,
// while the company's tables are built again; then its grid has the keys,
// as after any other save.
TEST_F(FocoDasJanelasTest, EmpresaComOutroRegimeDeixaAGradeComAsTeclas) {
    auto* empresa = qobject_cast<TCadastroBase*>(abre("TForEmp"));
    ASSERT_NE(empresa, nullptr);
    ASSERT_TRUE(empresa->tabela().locate("cod_emp", {1}));
    clica(empresa->BtAlterar);
    ASSERT_EQ(empresa->Modo, u'a') << mensagens.texts().join("|").toStdString();
    auto* lucro = empresa->findChild<QComboBox*>("Cb_TipoLucro");
    ASSERT_NE(lucro, nullptr);
    lucro->setCurrentIndex(lucro->currentIndex() == 0 ? 1 : 0);
    clica(empresa->BtOk);
    ASSERT_NE(empresa->Modo, u'a') << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(prontaParaTeclas(empresa)) << "focus on " << nomeDoFoco().toStdString();
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : pri.get();
    QTest::keyClick(alvo, Qt::Key_Insert);
    EXPECT_EQ(empresa->Modo, u'i') << "focus on " << nomeDoFoco().toStdString();
    empresa->BtSair->click();
    fecha(empresa);
}

} // namespace
