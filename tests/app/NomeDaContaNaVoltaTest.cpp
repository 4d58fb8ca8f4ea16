// A coded field showing the name of the code it holds never takes keys
// into that name, however the operator came back to it. On the accounting
// page of a registry (a client's, a supplier's, a bank's, an income or
// expense item's), Alterar, the page turned to by its tab and "1.1.01.002"
// typed whole; the page turned away and back (its check shows the
// account's name) and whatever other return; then "2.1.01.001": the first
// key enters the field, the code shown and replaced, and Page Down stores
// 2.1.01.001 with no picker (was "2  BANCO MOVIMENTO2.1.01.001", which the
// save's lookup found nowhere). The same for the company's accountant,
// whose window shows the code on entering. A click into the field after
// the return shows the code selected; a second click places the caret
// where he clicked, and the keys join the code there.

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
    testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (4, 'CONTADOR QUATRO'), "
                                       "(5, 'CONTADOR CINCO')");
    const struct Campo {
        const char* como;
        const char* classe;
        const char* campo;
        const char* primeiro; // typed first
        const char* nome;     // what its check shows for it
        const char* segundo;  // typed after the return
        const char* noFim;    // typed after a Backspace at the end of the first
        const char* corrigido;
        bool doSistema; // stored in the system's folder, else the company's
        const char* le;
        const char* apaga;
    } campos[] = {
        {"a client's account", "TForCli", "Ed_ContaNormal", "1.1.01.002", "2  BANCO MOVIMENTO", "2.1.01.001", "1",
         "1.1.01.001", false, "SELECT ccn_cli FROM TbCli", "UPDATE TbCli SET ccn_cli = NULL"},
        {"a supplier's account", "TForFor", "Ed_ContaNormal", "1.1.01.002", "2  BANCO MOVIMENTO", "2.1.01.001", "1",
         "1.1.01.001", false, "SELECT ccn_for FROM TbFor", "UPDATE TbFor SET ccn_for = NULL"},
        {"a bank's account", "TForBan", "Ed_ContaNormal", "1.1.01.002", "2  BANCO MOVIMENTO", "2.1.01.001", "1",
         "1.1.01.001", false, "SELECT ccn_ban FROM TbBan", "UPDATE TbBan SET ccn_ban = NULL"},
        {"an income or expense item's account", "TForReD", "Ed_ContaNormal", "1.1.01.002", "2  BANCO MOVIMENTO",
         "2.1.01.001", "1", "1.1.01.001", false, "SELECT ccn_red FROM TbReD", "UPDATE TbReD SET ccn_red = NULL"},
        {"the company's accountant", "TForEmp", "Ed_Contabilista", "4", "CONTADOR QUATRO", "5", "5", "5", true,
         "SELECT ctd_emp FROM TbEmp WHERE cod_emp = 1", "UPDATE TbEmp SET ctd_emp = 0 WHERE cod_emp = 1"},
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
                const QString pasta = c.doSistema ? sistema() : DiretorioCentral;
                testsupport::executaSql(pasta, c.apaga);
                QWidget* janela = abre(c.classe);
                ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
                clica(botao(janela, "&Alterar"));
                ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a')
                    << mensagens.texts().join("|").toStdString();
                auto* conta = janela->findChild<ui::CodeEdit*>(c.campo);
                ASSERT_NE(conta, nullptr);
                clicaAba(paginasDe(janela), paginaDoCampo(janela, conta));
                if (QApplication::focusWidget() != conta) // not the page's first field: a click enters it
                    clica(conta);
                ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
                ASSERT_NO_FATAL_FAILURE(digita(c.primeiro));

                ASSERT_NO_FATAL_FAILURE(v.faz(*this, janela, conta));
                ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(janela));
                ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
                EXPECT_EQ(conta->code().toStdString(), c.primeiro);
                EXPECT_EQ(conta->text().toStdString(), c.nome) << "its check ran as the page turned";
                EXPECT_FALSE(conta->hasSelectedText()) << "a return selects nothing";

                QString digitado = QString::fromLatin1(c.segundo);
                if (clique) {
                    const QPoint fim(conta->width() - 3, conta->height() / 2);
                    clica(conta, fim);
                    EXPECT_EQ(conta->text().toStdString(), c.primeiro);
                    EXPECT_EQ(conta->selectedText().toStdString(), c.primeiro) << "its code shown, selected";
                    clica(conta, fim);
                    EXPECT_FALSE(conta->hasSelectedText()) << conta->selectedText().toStdString();
                    EXPECT_EQ(conta->cursorPosition(), conta->text().size());
                    tecla(Qt::Key_Backspace);
                    digitado = QString::fromLatin1(c.noFim);
                }
                ASSERT_NO_FATAL_FAILURE(digita(digitado));
                const std::string quer = clique ? c.corrigido : c.segundo;
                EXPECT_EQ(conta->text().toStdString(), quer);
                tecla(Qt::Key_PageDown);
                EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
                EXPECT_EQ(testsupport::valorSql(pasta, c.le).toString().toStdString(), quer) << mensagens.texts().join("|").toStdString();
                EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
                seletor.titulos.clear();
                fechaTodasCalado();
            }
}

} // namespace
