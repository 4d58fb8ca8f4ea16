// A click into a field the operator was handed (an escaped picker on a move,
// and the return to it from another window) places the caret, and the keys
// he types next join the text where he clicked: the first key no longer
// replaces the whole field. Each case is his own keys and clicks on a
// client's accounting page, in the window the menu opens, and the one that
// completes an account ends with what Page Down stores.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"

#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class CliqueNoCampoEntregueTest : public ComSeletorModal {};

// "1.1.0" typed over a client's account (1.1.02.001), then a move its
// check refuses: the picker opens on what was typed, and the operator
// escapes it; he is handed the account back, "1.1.0" selected (once more
// after another window and back by its title). Then a click: past the end
// of the text, or between two of its characters. The caret stands where he
// clicked, nothing is selected, and what he types joins the text there.
// Completed at its end as "1.1.01.001", the account is what Page Down
// stores.
TEST_F(CliqueNoCampoEntregueTest, TeclasJuntamOndeOCliqueDeixouOCursor) {
    ASSERT_NO_FATAL_FAILURE(lucroReal()); // the accounting page
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01.001", 11, "CAIXA GERAL"}, {"1.1.02.001", 12, "CLIENTES"}}));
    sql("INSERT INTO TbCli (cod_cli, nom_cli, ccn_cli) VALUES (7, 'CLIENTE', '1.1.02.001')");
    const struct Entrega {
        const char* como;
        std::function<void(CliqueNoCampoEntregueTest&, QWidget* janela, QWidget* conta)> faz;
    } entregas[] = {
        {"a page's tab, the picker escaped",
         [](auto&, QWidget* j, QWidget* conta) {
             const int aqui = paginaDoCampo(j, conta);
             clicaAba(paginasDe(j), aqui == 1 ? 2 : 1);
         }},
        {"Ctrl+PgDn, the picker escaped", [](auto&, QWidget*, QWidget*) { tecla(Qt::Key_PageDown, Qt::ControlModifier); }},
        {"Page Down, the picker escaped", [](auto&, QWidget*, QWidget*) { tecla(Qt::Key_PageDown); }},
        {"Page Down, the picker escaped, Históricos and back by the title",
         [this](auto&, QWidget* j, QWidget*) {
             tecla(Qt::Key_PageDown);
             ASSERT_NO_FATAL_FAILURE(acao("CadHis"));
             ASSERT_NE(filha("TForHis"), nullptr);
             ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(filha("TForHis")));
             peloTitulo(j);
             ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(j));
         }},
    };
    const struct Clique {
        const char* onde;
        int antes; // characters of "1.1.0" left of the click; -1: past the end
    } cliques[] = {{"past the end", -1}, {"after \"1.1\"", 3}};
    for (const Entrega& e : entregas)
        for (const Clique& c : cliques) {
            SCOPED_TRACE(std::string(e.como) + ", a click " + c.onde);
            QWidget* janela = nullptr;
            ui::CodeEdit* conta = nullptr;
            ASSERT_NO_FATAL_FAILURE(contaDigitadaNaAlteracao("TForCli", janela, conta));

            ASSERT_NO_FATAL_FAILURE(e.faz(*this, janela, conta));
            ASSERT_EQ(seletor.titulos.size(), 1) << seletor.titulos.join("|").toStdString();
            ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
            ASSERT_EQ(conta->selectedText().toStdString(), "1.1.0") << "handed back selected";
            ASSERT_TRUE(ui::isHanded(conta));

            const QString texto = conta->text();
            const int x = c.antes < 0 ? conta->width() - 3
                                      : 4 + QFontMetrics(conta->font()).horizontalAdvance(texto.left(c.antes));
            clica(conta, QPoint(x, conta->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
            EXPECT_FALSE(conta->hasSelectedText()) << conta->selectedText().toStdString();
            const int cursor = conta->cursorPosition();
            if (c.antes < 0)
                EXPECT_EQ(cursor, texto.size());
            else
                EXPECT_TRUE(cursor > 0 && cursor < texto.size()) << cursor;
            const QString digitado = c.antes < 0 ? "1.001" : "9";
            ASSERT_NO_FATAL_FAILURE(digita(digitado));
            EXPECT_EQ(conta->text().toStdString(), (texto.left(cursor) + digitado + texto.mid(cursor)).toStdString())
                << "the caret was at " << cursor;
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();

            if (c.antes < 0) {
                seletor.titulos.clear();
                tecla(Qt::Key_PageDown);
                EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
                EXPECT_EQ(central("SELECT ccn_cli FROM TbCli").toStdString(), "1.1.01.001")
                    << mensagens.texts().join("|").toStdString();
                sql("UPDATE TbCli SET ccn_cli = '1.1.02.001'");
            }
            mensagens.clear();
            fechaTodasCalado();
        }
}

} // namespace
