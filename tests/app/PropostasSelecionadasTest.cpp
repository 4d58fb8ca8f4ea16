// A value a field proposes as the operator enters it is selected whole, so
// what is typed replaces it: the trade name proposed from the name's first
// word, in the supplier and client cards alike.

#include "tests/app/ComJanelaPrincipal.h"

#include "core/ui/CadastroBase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class PropostasSelecionadasTest : public ComJanelaPrincipal {};

TEST_F(PropostasSelecionadasTest, NomeFantasiaPropostoEDigitadoPorCima) {
    const struct Caso {
        const char* janela;
        const char* digitado; // typed on entering "Nome fantasia"; empty: nothing
        const char* fica;
    } casos[] = {
        {"TForFor", "BURITI", "BURITI"}, {"TForFor", "MERCADO", "MERCADO"}, {"TForFor", "", "BURITI"},
        {"TForCli", "BURITI", "BURITI"}, {"TForCli", "MERCADO", "MERCADO"}, {"TForCli", "", "BURITI"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " '" + c.digitado + "'");
        mensagens.clear();
        auto* janela = qobject_cast<TCadastroBase*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        janela->BtIncluir->click();
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        auto* nome = janela->findChild<QLineEdit*>("Ed_Nome");
        auto* fantasia = janela->findChild<QLineEdit*>("Ed_Fan");
        ASSERT_TRUE(nome && fantasia);
        nome->setFocus();
        QTest::keyClicks(nome, "BURITI COMERCIO LTDA");
        QTest::keyClick(nome, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), fantasia);
        EXPECT_EQ(fantasia->selectedText(), "BURITI") << "the proposal selected";
        QTest::keyClicks(fantasia, c.digitado);
        EXPECT_EQ(fantasia->text(), c.fica);
        janela->BtSair->click();
        fecha(janela);
    }
}

} // namespace
