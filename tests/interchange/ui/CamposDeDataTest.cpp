// The date fields of the import windows and of the RH payroll import: Enter
// (and Up, where the field moves back) leaves a field only with a date the
// run will read; a refused one keeps the focus and says why.
#include "interchange/ui/JanelasFolha.h"
#include "interchange/ui/JanelasImportacao.h"

#include "core/ui/UniPri.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// A message box as a real one behaves toward the focus: the box takes it
// from the window while it is open and gives it back when it closes.
class CaixaQueTomaOFoco : public msg::MessageService {
public:
    explicit CaixaQueTomaOFoco(msg::ScriptedMessages& script) : script_(script) {
        anterior_ = msg::install(this);
    }
    ~CaixaQueTomaOFoco() override { msg::install(anterior_); }
    msg::Answer show(msg::Kind kind, const QString& title, const QString& text, msg::Buttons buttons,
                     msg::Answer defaultAnswer) override {
        QWidget* janela = QApplication::activeWindow();
        QWidget caixa;
        new QLineEdit(&caixa);
        caixa.show();
        caixa.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&caixa));
        const msg::Answer resposta = script_.show(kind, title, text, buttons, defaultAnswer);
        caixa.hide();
        if (janela) {
            janela->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
        }
        return resposta;
    }
    QString chooseFile(const msg::FileRequest& r) override { return script_.chooseFile(r); }
    QString chooseFolder(const QString& t, const QString& f) override { return script_.chooseFolder(t, f); }

private:
    msg::ScriptedMessages& script_;
    msg::MessageService* anterior_ = nullptr;
};

class CamposDeDataTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        RegistraJanelasImportacao();
        RegistraJanelasFolha();
        for (const char* t : {"TbLct", "TbTot", "TbCtl"})
            if (!db::Database::instance().exists(DiretorioEmpresa, QString::fromLatin1(t)))
                entriestest::criaTabela(DiretorioEmpresa, QString::fromLatin1(t), QString::fromLatin1(t));
        pri = std::make_unique<TForPri>();
        pri->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        pri->AtualizaMenus();
    }
    void TearDown() override {
        pri.reset();
        for (const char* c : {"TForImpLiv", "TForImpDarf", "TForImpFolha"})
            RemoveJanela(c);
        JanelaCadastro::TearDown();
    }
    std::unique_ptr<TForPri> pri;
};

TEST_F(CamposDeDataTest, EnterAndUpLeaveADateFieldOnlyWithADate) {
    const struct Caso {
        const char* item;
        const char* janela;
        const char* campo;
        const char* texto;
        Qt::Key tecla;
        bool fica;
    } casos[] = {
        {"FisSer", "TForImpLiv", "Ed_Data1", "31/02/2024", Qt::Key_Return, true},
        {"FisSer", "TForImpLiv", "Ed_Data1", "29/02/2024", Qt::Key_Return, false},
        {"FisSer", "TForImpLiv", "Ed_Data1", "", Qt::Key_Tab, true},
        {"FisSer", "TForImpLiv", "Ed_Data2", "01/13/2024", Qt::Key_Return, true},
        {"FisSer", "TForImpLiv", "Ed_Data2", "", Qt::Key_Up, true},
        {"FisSer", "TForImpLiv", "Ed_Data2", "01/03/2024", Qt::Key_Up, false},
        {"FisSer", "TForImpLiv", "Ed_DataCt", "99/99/2024", Qt::Key_Return, true},
        {"FisSer", "TForImpLiv", "Ed_DataCt", "", Qt::Key_Return, false},
        // A two-digit year is no date for the run: Enter does not take it either.
        {"DarfSer", "TForImpDarf", "Ed_Data1", "01/02/24", Qt::Key_Return, true},
        {"FolhaSer", "TForImpFolha", "Ed_Data", "31/02/2024", Qt::Key_Return, true},
        {"FolhaSer", "TForImpFolha", "Ed_Data", "", Qt::Key_Return, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " " + c.campo + " '" + c.texto + "' " + std::to_string(c.tecla));
        pri->Item(c.item)->trigger();
        QCoreApplication::processEvents();
        QWidget* janela = pri->Filha(c.janela);
        ASSERT_NE(janela, nullptr);
        auto* campo = janela->findChild<ui::MaskEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        campo->setFocus();
        campo->setText(c.texto);
        mensagens.clear();
        QTest::keyClick(campo, c.tecla);
        EXPECT_EQ(campo->hasFocus(), c.fica);
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.fica ? "Data inválida!" : "");
        EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString();
        campo->clear(); // no question about a default date on the way out
        delete janela->parentWidget();
        QCoreApplication::processEvents();
    }
}

// The LF import's default date: Enter on a date that does not read says so
// once, asks nothing and keeps the date to be corrected; leaving it with a
// date, by Enter or by a click, asks whether rows due before it stay out,
// and No empties it.
TEST_F(CamposDeDataTest, DataPadraoDoLFUmaMensagemDeCadaVez) {
    const QString pergunta = "Se este campo estiver preenchido, todos os lançamentos com\r\n"
                             "data de vencimento inferior a esta data não serão importados.\r\n"
                             "Deseja preencher este campo?";
    const struct Caso {
        const char* texto;
        bool clique; // left by a click on the batch field, else by Enter
        std::optional<msg::Answer> resposta;
        bool perguntou;
        const char* fica; // what the field keeps
        bool foco;        // the focus stays on the field
    } casos[] = {
        {"31/02/2024", false, {}, false, "31/02/2024", true},
        {"31/02/2024", true, {}, false, "31/02/2024", true},
        {"31/01/2024", false, msg::Answer::No, true, "  /  /    ", false},
        {"31/01/2024", false, msg::Answer::Yes, true, "31/01/2024", false},
        {"31/01/2024", true, msg::Answer::No, true, "  /  /    ", false},
        {"", false, {}, false, "  /  /    ", false},
    };
    CaixaQueTomaOFoco caixa(mensagens);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + (c.clique ? " click" : " Enter"));
        pri->Item("FisSer")->trigger();
        QCoreApplication::processEvents();
        QWidget* janela = pri->Filha("TForImpLiv");
        ASSERT_NE(janela, nullptr);
        auto* data = janela->findChild<ui::MaskEdit*>("Ed_DataCt");
        auto* lote = janela->findChild<ui::MaskEdit*>("Ed_LoteCt");
        ASSERT_TRUE(data && lote);
        data->setFocus();
        data->setText(c.texto);
        mensagens.clear();
        if (c.resposta)
            mensagens.expect(*c.resposta);
        if (c.clique)
            QTest::mouseClick(lote, Qt::LeftButton);
        else
            QTest::keyClick(data, Qt::Key_Return);
        QCoreApplication::processEvents();
        const QStringList esperadas = c.perguntou ? QStringList{pergunta}
                                      : c.foco    ? QStringList{"Data inválida!"}
                                                  : QStringList{};
        EXPECT_EQ(mensagens.texts(), esperadas);
        EXPECT_EQ(data->text(), c.fica);
        EXPECT_EQ(data->hasFocus(), c.foco);
        EXPECT_EQ(mensagens.pendingAnswers(), 0);
        data->clear(); // no question on the way out
        delete janela->parentWidget();
        QCoreApplication::processEvents();
    }
}

} // namespace
