// A coded field showing the name of the account it holds never takes keys
// into that name, however the operator came back to it. On the accounting
// page of a registry (a client's, a supplier's, a bank's, an income or
// expense item's), Alterar, the page turned to by its tab and "1.1.01.002"
// typed whole; the page turned away and back (its check shows the
// account's name) and whatever other return; then "2.1.01.001": the first
// key enters the field, the code shown and replaced, and Page Down stores
// 2.1.01.001 with no picker (was "2  BANCO MOVIMENTO2.1.01.001", which the
// save's lookup found nowhere). A click into the field after the return
// shows the code selected; a second click places the caret where he
// clicked, and the keys join the code there.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"

#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include <functional>

namespace {

class NomeDaContaNaVoltaTest : public ComSeletorModal {};

TEST_F(NomeDaContaNaVoltaTest, PrimeiraTeclaEntraNoCampo) {
    ASSERT_NO_FATAL_FAILURE(lucroReal()); // the registries show their accounting page
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01.001", 1, "CAIXA"},
                                    {"1.1.01.002", 2, "BANCO MOVIMENTO"},
                                    {"2.1.01.001", 3, "FORNECEDORES"}}));
    sql("INSERT INTO TbCli (cod_cli, nom_cli) VALUES (7, 'CLIENTE')");
    sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (8, 'FORNECEDOR')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, tip_ban) VALUES (1, 'BANCO UM', 1, 'C')");
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, d_c_ReD, e_s_ReD) VALUES (1, 'ALUGUEL', 'D', 'S')");
    const struct Campo {
        const char* como;
        const char* classe;
        const char* tabela;
        const char* coluna;
    } campos[] = {
        {"a client's account", "TForCli", "TbCli", "ccn_cli"},
        {"a supplier's account", "TForFor", "TbFor", "ccn_for"},
        {"a bank's account", "TForBan", "TbBan", "ccn_ban"},
        {"an income or expense item's account", "TForReD", "TbReD", "ccn_red"},
    };
    // The page turned away by the page keys and back: to the next page, or
    // to the one before where the account's page is the last.
    const auto vira = [](QWidget* j) {
        ui::PageControl* paginas = paginasDe(j);
        const bool ultima = paginas->currentIndex() == paginas->count() - 1;
        tecla(ultima ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::ControlModifier);
        tecla(ultima ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
    };
    const struct Volta {
        const char* como;
        std::function<void(NomeDaContaNaVoltaTest&, QWidget* janela, QWidget* conta)> faz;
    } voltas[] = {
        {"the page keys there and back", [&](auto&, QWidget* j, QWidget*) { vira(j); }},
        {"another page's tab, its own tab",
         [](auto&, QWidget* j, QWidget* conta) {
             const int aqui = paginaDoCampo(j, conta);
             clicaAba(paginasDe(j), aqui == 1 ? 2 : 1);
             clicaAba(paginasDe(j), aqui);
         }},
        {"a page and back, Históricos and back by the card's title",
         [&](NomeDaContaNaVoltaTest& t, QWidget* j, QWidget*) {
             vira(j);
             ASSERT_NO_FATAL_FAILURE(t.acao("CadHis"));
             ASSERT_NE(t.filha("TForHis"), nullptr);
             peloTitulo(j);
         }},
        {"a page and back, minimised and restored",
         [&](auto&, QWidget* j, QWidget*) {
             vira(j);
             QMdiSubWindow* sub = subDe(j);
             clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarMinButton).center());
             ASSERT_TRUE(sub->isMinimized());
             clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
             ASSERT_FALSE(sub->isMinimized());
         }},
        {"a page and back, F9's Período closed by Esc",
         [&](NomeDaContaNaVoltaTest& t, QWidget* j, QWidget*) {
             vira(j);
             tecla(Qt::Key_F9);
             ASSERT_NE(t.filha("TForPer"), nullptr);
             tecla(Qt::Key_Escape);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
         }},
        {"a page and back, another program and back",
         [&, principal = pri.get()](auto&, QWidget* j, QWidget*) {
             vira(j);
             QApplication::setActiveWindow(nullptr);
             QApplication::processEvents();
             QApplication::setActiveWindow(principal);
             QApplication::processEvents();
         }},
    };
    for (const Campo& c : campos)
        for (const Volta& v : voltas)
            for (const bool clique : {false, true}) {
                SCOPED_TRACE(std::string(c.como) + ", " + v.como + (clique ? ", two clicks" : ""));
                sql(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(c.tabela, c.coluna));
                QWidget* janela = abre(c.classe);
                ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
                clica(botao(janela, "&Alterar"));
                ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a')
                    << mensagens.texts().join("|").toStdString();
                auto* conta = janela->findChild<ui::CodeEdit*>("Ed_ContaNormal");
                ASSERT_NE(conta, nullptr);
                clicaAba(paginasDe(janela), paginaDoCampo(janela, conta));
                ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita("1.1.01.002"));

                ASSERT_NO_FATAL_FAILURE(v.faz(*this, janela, conta));
                ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(janela));
                ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
                EXPECT_EQ(conta->code().toStdString(), "1.1.01.002");
                EXPECT_EQ(conta->text().toStdString(), "2  BANCO MOVIMENTO") << "its check ran as the page turned";
                EXPECT_FALSE(conta->hasSelectedText()) << "a return selects nothing";

                QString digitado = QStringLiteral("2.1.01.001");
                if (clique) {
                    const QPoint fim(conta->width() - 3, conta->height() / 2);
                    clica(conta, fim);
                    EXPECT_EQ(conta->text().toStdString(), "1.1.01.002");
                    EXPECT_EQ(conta->selectedText().toStdString(), "1.1.01.002") << "its code shown, selected";
                    clica(conta, fim);
                    EXPECT_FALSE(conta->hasSelectedText()) << conta->selectedText().toStdString();
                    EXPECT_EQ(conta->cursorPosition(), conta->text().size());
                    tecla(Qt::Key_Backspace);
                    digitado = QStringLiteral("1");
                }
                ASSERT_NO_FATAL_FAILURE(digita(digitado));
                const std::string quer = clique ? "1.1.01.001" : "2.1.01.001";
                EXPECT_EQ(conta->text().toStdString(), quer);
                tecla(Qt::Key_PageDown);
                EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
                EXPECT_EQ(central(QStringLiteral("SELECT %1 FROM %2").arg(c.coluna, c.tabela)).toStdString(), quer)
                    << mensagens.texts().join("|").toStdString();
                EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
                seletor.titulos.clear();
                fechaTodasCalado();
            }
}

} // namespace
