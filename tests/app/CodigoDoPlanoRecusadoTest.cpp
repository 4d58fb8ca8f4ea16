// The charts' structural code refused as the card is left by a press on one
// of its window's page tabs, in the window opened as the menu opens it (in
// its frame inside the main window): one "Código inválido!" (none for the
// grid page's tab, which the card refuses itself while it is typed), the
// card page shown, the focus back on the code, and the card goes on: a
// valid code is then accepted and saved.

#include "tests/app/ComJanelaPrincipal.h"

#include "companies/ui/JanelaPlano.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/PlanoPadrao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

class CodigoDoPlanoRecusadoTest : public ComJanelaPrincipal {
protected:
    static void clicaNaAba(ui::PageControl* paginas, const QString& legenda) {
        QTabBar* abas = paginas->tabBar();
        int indice = -1;
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == legenda)
                indice = i;
        ASSERT_GE(indice, 0) << legenda.toStdString();
        const QPoint ponto = abas->tabRect(indice).center();
        QTest::mousePress(abas, Qt::LeftButton, {}, ponto);
        QTest::mouseRelease(abas, Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
    }
};

TEST_F(CodigoDoPlanoRecusadoTest, AbaClicadaComCodigoNaoAceito) {
    for (const char* tabela : {"TbPla", "TbPlaG"})
        PlanoPadrao([&](const QString& c, int r, const QString& n) {
            sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)").arg(tabela), {c, r, n});
        });
    const struct Caso {
        const char* janela;
        const char* tabela;
        const char* digitado; // typed into the new account's code, no Enter
        const char* aba;      // the tab pressed
        const char* mensagem; // what it says: the code's refusal, or nothing for a page the card refuses
        const char* aceito;   // the code then accepted and saved
    } casos[] = {
        {"TForPla", "TbPla", "1.1.01", "Tabela", "", "1.1.01.006"},
        {"TForPla", "TbPla", "", "Tabela", "", "1.1.01.006"},
        {"TForPla", "TbPla", "1.1.01", "Manad", "Código inválido!", "1.1.01.006"},
        {"TForPla", "TbPla", "", "Manad", "Código inválido!", "1.1.01.006"},
        {"TForPlaG", "TbPlaG", "1.1.01", "Tabela", "", "1.1.01.006"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + " '" + c.digitado + "' " + c.aba);
        sql(QString("DELETE FROM %1 WHERE CDE_PLA = '1.1.01.006'").arg(c.tabela));
        auto* janela = qobject_cast<TJanelaPlano*>(abre(c.janela));
        ASSERT_NE(janela, nullptr);
        QTest::mouseClick(janela->BtIncluir, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
        ASSERT_EQ(QApplication::focusWidget(), janela->Ed_Estrutural);
        QTest::keyClicks(janela->Ed_Estrutural, c.digitado);
        mensagens.clear();
        ASSERT_NO_FATAL_FAILURE(clicaNaAba(janela->Pagina, c.aba));
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.mensagem);
        EXPECT_EQ(janela->Pagina->currentWidget(), janela->Ficha);
        EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Estrutural);
        EXPECT_EQ(janela->Modo, u'i');

        // The card goes on: the code typed (or typed now) and accepted by
        // Enter, the account saved.
        mensagens.clear();
        if (janela->Ed_Estrutural->text().trimmed().isEmpty())
            QTest::keyClicks(janela->Ed_Estrutural, "1.1.01");
        EXPECT_EQ(janela->Ed_Estrutural->text(), c.aceito);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(janela->CodigoAceito, c.aceito) << mensagens.texts().join("|").toStdString();
        if (janela->Ed_Reduzido->isEnabled())
            janela->Ed_Reduzido->setText("7");
        janela->Ed_Descricao->setText("NOVA CONTA");
        QTest::mouseClick(janela->BtOk, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(valor(QString("SELECT NOM_PLA FROM %1 WHERE CDE_PLA = :P0").arg(c.tabela), {c.aceito}).toString(),
                  "NOVA CONTA")
            << mensagens.texts().join("|").toStdString();
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        QTest::mouseClick(janela->BtSair, Qt::LeftButton);
        fecha(janela);
    }
}

} // namespace
