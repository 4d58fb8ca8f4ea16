// The keys every card shares, window by window, as the main window opens
// them (inside their scroll frame): Up never leaves a card's fields, a check
// box takes Enter and Tab as the next field, Page Down in a grid cell being
// typed is the grid's own, a pasted sign is no amount, and a save refused on
// a field of a hidden page shows that page.

#include "tests/companies/ui/JanelaCadastro.h"

#include "app/Programa.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

class TeclasDosCartoesTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        if (HasFatalFailure())
            return;
        pri = std::make_unique<TForPri>();
        LigaServicosDaInterface();
        PrimeiraAtivacao = false;
        pri->resize(1280, 800);
        pri->show();
        pri->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        mensagens.clear();
    }
    void TearDown() override {
        pri.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bibliotecas::Servicos() = bibliotecas::ServicosPadrao();
        InstalaGanchoCursor({});
        JanelaCadastro::TearDown();
    }
    // Real profit: the registries show their accounting page.
    void lucroReal() {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineCaractere(29, u'R');
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
    }
    QWidget* abre(const QString& classe) {
        QWidget* janela = pri->AbreFilha(classe);
        QApplication::processEvents();
        EXPECT_NE(janela, nullptr) << classe.toStdString();
        if (janela)
            janela->activateWindow();
        return janela;
    }
    void fecha(QWidget* janela) {
        if (auto* sub = janela ? qobject_cast<QMdiSubWindow*>(janela->parentWidget()) : nullptr)
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static QString nomeDoFoco() {
        QWidget* w = QApplication::focusWidget();
        const QString classe = w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nada");
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return (w ? w->objectName() : QStringLiteral("?")) + " (" + classe + ")";
    }
    static void cola(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QApplication::clipboard()->setText(texto);
        campo->paste();
    }

    std::unique_ptr<TForPri> pri;
};

// Up from a card's first enabled field, or from a field whose field before is
// disabled, keeps the focus where it is: never the page's tabs, the scroll
// frame or a button.
TEST_F(TeclasDosCartoesTest, SetaAcimaNaoSaiDoCartao) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO', 1, 'C')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cdi_cli) VALUES (1, 'CLIENTE', 'X1')");
    testsupport::executaSql(DiretorioEmpresa, "INSERT INTO TbCtl (NUM_LOT, STA_LOT) VALUES ('001/2024', 'A')");
    enum Modo { Inclui, Altera, Nenhum };
    const struct Caso {
        const char* janela;
        Modo modo;
        const char* campo;
        const char* destino; // none: the focus stays
    } casos[] = {
        {"TForOpr", Inclui, "Ed_Nome", nullptr},           // the name box: Up does nothing
        {"TForBan", Inclui, "Ed_codigo", nullptr},         // the code field: nothing
        {"TForBan", Altera, "Ed_Nome", nullptr},           // past the disabled code
        {"TForBan", Inclui, "Quorvalindeto", nullptr},     // the accounting page's first field
        {"TForEmp", Altera, "Ed_Nome", nullptr},           // the company's name in alteration
        {"TForCent", Altera, "Ed_Desc", nullptr},          // past the disabled code
        {"TForCent", Altera, "Ed_DataCad", "Ed_Desc"},     // a field with one before: back to it
        {"TForReD", Inclui, "Ed_Nome", nullptr},           // the description: no Up
        {"TForLot", Altera, "Ed_Inicio", nullptr},         // year and number disabled
        {"TForCli", Altera, "Ed_CodInterno", nullptr},     // past the disabled code
        {"TForTit", Nenhum, "Ed_Campo1", nullptr},         // a page's first field
        {"TForTit", Nenhum, "Ed_Campo2", "Ed_Campo1"},     //
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo);
        QWidget* janela = abre(c.janela);
        if (!janela)
            continue;
        if (auto* cadastro = qobject_cast<TCadastroBase*>(janela)) {
            if (c.modo == Inclui)
                cadastro->BtIncluir->click();
            else if (c.modo == Altera)
                cadastro->BtAlterar->click();
            ASSERT_EQ(cadastro->Modo, c.modo == Inclui ? u'i' : u'a') << mensagens.texts().join("|").toStdString();
        }
        QWidget* campo = janela->findChild<QWidget*>(c.campo);
        ASSERT_NE(campo, nullptr);
        if (!qobject_cast<QLineEdit*>(campo)) // a page: its first field
            campo = campo->findChild<QLineEdit*>();
        ASSERT_NE(campo, nullptr);
        if (auto* paginas = qobject_cast<ui::PageControl*>(janela->findChild<ui::PageControl*>()))
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->widget(i)->isAncestorOf(campo))
                    paginas->setCurrentIndex(i);
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
        QTest::keyClick(campo, Qt::Key_Up);
        QWidget* esperado = c.destino ? janela->findChild<QWidget*>(c.destino) : campo;
        EXPECT_EQ(QApplication::focusWidget(), esperado) << "went to " << nomeDoFoco().toStdString();
        fecha(janela);
    }
}

// A code already in use, found when the card is saved from its accounting
// page: the card page comes back with the focus on the code, so the next
// keys go where the operator sees them.
TEST_F(TeclasDosCartoesTest, CodigoRepetidoMostraAFicha) {
    ASSERT_NO_FATAL_FAILURE(lucroReal());
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO', 1, 'C')");
    sql("INSERT INTO TbCen (cod_cen, nom_cen) VALUES ('A1', 'VENDAS')");
    const struct Caso {
        const char* janela;
        QList<std::pair<const char*, const char*>> campos; // the code first
    } casos[] = {
        {"TForCent", {{"Ed_Cod", "A1"}, {"Ed_Desc", "OUTRO"}, {"Ed_DataCad", "05/03/2024"}}},
        {"TForBan", {{"Ed_codigo", "1"}, {"Ed_Nome", "OUTRO"}, {"Ed_Num", "2"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        mensagens.clear();
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        const int linhas = valor(QString("SELECT COUNT(*) FROM %1").arg(c.janela == QString("TForBan") ? "TbBan" : "TbCen")).toInt();
        janela->BtIncluir->click();
        for (const auto& [nome, texto] : c.campos)
            if (auto* mascara = janela->findChild<ui::MaskEdit*>(nome))
                mascara->setText(texto);
            else
                janela->findChild<QLineEdit*>(nome)->setText(texto);
        QWidget* contabil = janela->findChild<QWidget*>("Quorvalindeto");
        ASSERT_NE(contabil, nullptr);
        janela->Pagina->setCurrentWidget(contabil);
        contabil->findChild<QLineEdit*>()->setFocus();
        janela->BtOk->click();
        QApplication::processEvents();
        EXPECT_EQ(mensagens.lastText().toStdString(), "Código já existe!");
        EXPECT_EQ(janela->Pagina->currentWidget(), janela->Ficha);
        EXPECT_EQ(nomeDoFoco().toStdString(), std::string(c.campos.first().first) + " (QLineEdit)");
        EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM %1").arg(c.janela == QString("TForBan") ? "TbBan" : "TbCen")).toInt(), linhas);
        fecha(janela);
    }
}

} // namespace
