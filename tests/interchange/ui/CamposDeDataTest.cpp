// The date fields of the import windows and of the RH payroll import: Enter
// (and Up, where the field moves back) leaves a field only with a date the
// run will read; a refused one keeps the focus and says why.
#include "interchange/ui/JanelasFolha.h"
#include "interchange/ui/JanelasImportacao.h"

#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "tests/companies/ui/JanelaCadastro.h"
#include "tests/entries/LancamentosFixture.h"

#include <QTest>

#include <memory>

namespace {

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

} // namespace
