// What the operator typed outlives the card's own rules: a chart card never
// strands him on its grid page, a picker he escapes on a move refuses the
// move instead of emptying the account he had, and a billing address he
// typed is never replaced by the copy of the main one. Each case is his own
// keys and clicks on a window opened as the menu opens it, and ends with
// what the field reads and what the save stores.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"

#include "companies/ui/JanelaPlano.h"
#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

class NadaDigitadoSePerdeTest : public ComSeletorModal {
protected:
    static ui::PageControl* paginasDe(QWidget* janela) { return qobject_cast<TCadastroBase*>(janela)->Pagina; }
    static QString paginaAtual(QWidget* janela) {
        ui::PageControl* p = paginasDe(janela);
        return p->tabText(p->currentIndex()).remove('&');
    }
    static int paginaDoCampo(QWidget* janela, QWidget* campo) {
        ui::PageControl* p = paginasDe(janela);
        for (int i = 0; i < p->count(); ++i)
            if (p->widget(i)->isAncestorOf(campo))
                return i;
        return -1;
    }
    // A click into a field past the end of its text.
    static void clicaNoFim(QWidget* campo) { clica(campo, QPoint(campo->width() - 3, campo->height() / 2)); }
};

// Plano de Contas and Plano Gerencial: a new account's description half
// typed, then each way toward the grid page. The grid page never shows
// while the card is typed (the chart's own card pages still turn, and come
// back on the description); no box is shown; the rest of the description
// goes on where it was, and Page Down stores it with the code typed.
TEST_F(NadaDigitadoSePerdeTest, PlanoNaoDeixaOCartaoNaPaginaDaTabela) {
    for (const char* tabela : {"TbPla", "TbPlaG"})
        for (const auto& [codigo, nome] : {std::pair{"1.0.00.000", "ATIVO"}, {"1.1.00.000", "CIRCULANTE"}})
            sql(QString("INSERT INTO %1 (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, 0, :P1)").arg(tabela),
                {codigo, nome});
    const struct Caminho {
        const char* como;
        std::function<void(NadaDigitadoSePerdeTest&, QWidget* janela)> vai;
        const char* pagina[2]; // the page it leaves him on: chart of accounts, managerial chart
        std::function<void(NadaDigitadoSePerdeTest&, QWidget* janela)> volta; // back to the card, if it turned
    } caminhos[] = {
        {"Ctrl+PgDn", [](auto&, QWidget*) { tecla(Qt::Key_PageDown, Qt::ControlModifier); },
         {"Quorvalindeto Digital", "Ficha"}, [](auto&, QWidget*) { tecla(Qt::Key_PageUp, Qt::ControlModifier); }},
        {"Ctrl+PgUp", [](auto&, QWidget*) { tecla(Qt::Key_PageUp, Qt::ControlModifier); }, {"Ficha", "Ficha"}, {}},
        {"Ctrl+Shift+Tab", [](auto&, QWidget*) { tecla(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); },
         {"Ficha", "Ficha"}, {}},
        {"a press on \"Tabela\"",
         [](auto&, QWidget* j) { clicaAba(paginasDe(j), aba(paginasDe(j), "Tabela")); }, {"Ficha", "Ficha"}, {}},
        {"Ctrl+PgDn, then a press on \"Tabela\" there",
         [](auto&, QWidget* j) {
             tecla(Qt::Key_PageDown, Qt::ControlModifier);
             clicaAba(paginasDe(j), aba(paginasDe(j), "Tabela"));
         },
         {"Quorvalindeto Digital", "Ficha"}, [](auto&, QWidget* j) { clicaAba(paginasDe(j), aba(paginasDe(j), "Ficha")); }},
    };
    int n = 0;
    for (const auto& [classe, tabela, gerencial] :
         {std::tuple{"TForPla", "TbPla", 0}, std::tuple{"TForPlaG", "TbPlaG", 1}})
        for (const Caminho& c : caminhos) {
            SCOPED_TRACE(std::string(classe) + ", " + c.como);
            const QString codigo = QString("1.1.%1.000").arg(++n, 2, 10, QLatin1Char('0'));
            auto* janela = qobject_cast<TJanelaPlano*>(abre(classe));
            ASSERT_NE(janela, nullptr);
            clica(janela->BtIncluir);
            ASSERT_EQ(janela->Modo, u'i') << mensagens.texts().join("|").toStdString();
            ASSERT_NO_FATAL_FAILURE(digita(codigo));
            tecla(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), janela->Ed_Descricao) << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(digita("CONTA"));
            mensagens.clear();

            c.vai(*this, janela);
            EXPECT_EQ(paginaAtual(janela).toStdString(), c.pagina[gerencial]);
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            if (paginaAtual(janela) == "Ficha") {
                EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Descricao) << nomeDoFoco().toStdString();
            } else if (c.volta) {
                c.volta(*this, janela);
                EXPECT_EQ(paginaAtual(janela).toStdString(), "Ficha");
                EXPECT_EQ(QApplication::focusWidget(), janela->Ed_Descricao) << nomeDoFoco().toStdString();
            }
            EXPECT_EQ(janela->Ed_Descricao->text().toStdString(), "CONTA");
            ASSERT_NO_FATAL_FAILURE(digita(" GERAL"));
            tecla(Qt::Key_PageDown);
            EXPECT_EQ(central(QString("SELECT NOM_PLA FROM %1 WHERE CDE_PLA = :P0").arg(tabela), {codigo})
                          .toStdString(),
                      "CONTA GERAL")
                << mensagens.texts().join("|").toStdString();
            mensagens.clear();
            clica(janela->BtSair);
            fechaTodasCalado();
        }
}

// A client's and a bank's normal account, 1.1.02.001: "1.1.0" typed over
// it, then a move that leaves the field; its check opens the picker, and
// the operator escapes it. The move is refused: the page stays, he is on
// the account with what he typed, selected, and nothing is stored. A new
// account typed over it and resolved by Enter is what Page Down stores.
// Enter itself keeps the field's own rule: the escaped picker empties the
// account, in his sight.
TEST_F(NadaDigitadoSePerdeTest, SeletorEscapadoRecusaOMovimento) {
    ASSERT_NO_FATAL_FAILURE(lucroReal()); // the accounting pages
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01.001", 11, "CAIXA GERAL"}, {"1.1.02.001", 12, "CLIENTES"}}));
    sql("INSERT INTO TbCli (cod_cli, nom_cli, ccn_cli) VALUES (7, 'CLIENTE', '1.1.02.001')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, ccn_ban) VALUES (3, 'BANCO', 341, '1.1.02.001')");
    const struct Cartao {
        const char* janela;
        const char* tabela;
        const char* coluna;
    } cartoes[] = {{"TForCli", "TbCli", "ccn_cli"}, {"TForBan", "TbBan", "ccn_ban"}};
    const struct Movimento {
        const char* como;
        std::function<void(QWidget* janela, QWidget* conta)> faz;
    } movimentos[] = {
        {"another page's tab",
         [](QWidget* j, QWidget* conta) {
             const int aqui = paginaDoCampo(j, conta);
             clicaAba(paginasDe(j), aqui == 1 ? 2 : 1);
         }},
        {"Ctrl+PgDn", [](QWidget*, QWidget*) { tecla(Qt::Key_PageDown, Qt::ControlModifier); }},
        {"Ctrl+PgUp", [](QWidget*, QWidget*) { tecla(Qt::Key_PageUp, Qt::ControlModifier); }},
        {"a click into the history", [](QWidget* j, QWidget*) { clicaNoFim(j->findChild<QLineEdit*>("Ed_HistoricoNormal")); }},
        {"Ok", [](QWidget* j, QWidget*) { clica(botao(j, "&Ok")); }},
        {"Page Down", [](QWidget*, QWidget*) { tecla(Qt::Key_PageDown); }},
    };
    for (const Cartao& c : cartoes) {
        const QString consulta = QString("SELECT %1 FROM %2").arg(c.coluna, c.tabela);
        const auto alterando = [&](QWidget*& janela, ui::CodeEdit*& conta) {
            janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            clica(botao(janela, "&Alterar"));
            ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a') << mensagens.texts().join("|").toStdString();
            conta = janela->findChild<ui::CodeEdit*>("Ed_ContaNormal");
            ASSERT_NE(conta, nullptr);
            clicaAba(paginasDe(janela), paginaDoCampo(janela, conta));
            ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
            ASSERT_NO_FATAL_FAILURE(digita("1.1.0"));
            ASSERT_EQ(conta->text().toStdString(), "1.1.0");
            mensagens.clear();
            seletor.titulos.clear();
        };
        for (const Movimento& m : movimentos) {
            SCOPED_TRACE(std::string(c.janela) + ", " + m.como);
            QWidget* janela = nullptr;
            ui::CodeEdit* conta = nullptr;
            ASSERT_NO_FATAL_FAILURE(alterando(janela, conta));
            const int pagina = paginasDe(janela)->currentIndex();

            m.faz(janela, conta);
            EXPECT_EQ(seletor.titulos.size(), 1) << seletor.titulos.join("|").toStdString();
            EXPECT_EQ(seletor.semOFoco, 0) << "the picker had the keys";
            EXPECT_EQ(paginasDe(janela)->currentIndex(), pagina) << "the page turned";
            EXPECT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
            EXPECT_EQ(conta->text().toStdString(), "1.1.0");
            EXPECT_EQ(conta->selectedText().toStdString(), "1.1.0") << "handed back selected";
            EXPECT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a') << "the card went on";
            EXPECT_EQ(central(consulta).toStdString(), "1.1.02.001");
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();

            // Another account typed over it and resolved by Enter is stored.
            ASSERT_NO_FATAL_FAILURE(digita("1.1.01.001"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(conta->code().trimmed().toStdString(), "1.1.01.001");
            tecla(Qt::Key_PageDown);
            EXPECT_EQ(central(consulta).toStdString(), "1.1.01.001") << mensagens.texts().join("|").toStdString();
            sql(QString("UPDATE %1 SET %2 = '1.1.02.001'").arg(c.tabela, c.coluna));
            mensagens.clear();
            fechaTodasCalado();
        }
        {
            SCOPED_TRACE(std::string(c.janela) + ", Enter");
            QWidget* janela = nullptr;
            ui::CodeEdit* conta = nullptr;
            ASSERT_NO_FATAL_FAILURE(alterando(janela, conta));
            tecla(Qt::Key_Return);
            EXPECT_EQ(seletor.titulos.size(), 1);
            EXPECT_TRUE(conta->text().isEmpty()) << conta->text().toStdString();
            EXPECT_NE(QApplication::focusWidget(), conta) << "Enter moved on";
            tecla(Qt::Key_PageDown);
            EXPECT_EQ(central(consulta).toStdString(), "") << "stored as he saw it";
            sql(QString("UPDATE %1 SET %2 = '1.1.02.001'").arg(c.tabela, c.coluna));
            mensagens.clear();
            fechaTodasCalado();
        }
    }
}

// A new client with the main street "RUA A": the billing page shows the
// copy; the operator types "RUA B" over it, and the billing street stays
// his through each way of leaving the page and coming back, and Ok stores
// it. Billing fields he has not typed into still follow the main address.
TEST_F(NadaDigitadoSePerdeTest, CobrancaDigitadaNaoEhSubstituidaPelaCopia) {
    const struct Volta {
        const char* como;
        std::function<void(QWidget* janela)> faz;
    } voltas[] = {
        {"Ctrl+PgUp and Ctrl+PgDn",
         [](QWidget*) {
             tecla(Qt::Key_PageUp, Qt::ControlModifier);
             tecla(Qt::Key_PageDown, Qt::ControlModifier);
         }},
        {"\"Ficha\" and \"Endereço Cobrança\" pressed",
         [](QWidget* j) {
             clicaAba(paginasDe(j), aba(paginasDe(j), "Ficha"));
             clicaAba(paginasDe(j), aba(paginasDe(j), "Endereço Cobrança"));
         }},
    };
    int n = 0;
    for (const Volta& v : voltas) {
        SCOPED_TRACE(v.como);
        const QString nome = QString("CLIENTE %1").arg(++n);
        QWidget* janela = abre("TForCli");
        ASSERT_NE(janela, nullptr);
        clica(botao(janela, "&Incluir"));
        ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'i');
        auto* nomeCampo = janela->findChild<QLineEdit*>("Ed_Nome");
        auto* rua = janela->findChild<QLineEdit*>("Ed_end");
        auto* bairro = janela->findChild<QLineEdit*>("Ed_Bairro");
        auto* cobranca = janela->findChild<QLineEdit*>("Ed_Enc");
        auto* bairroCobranca = janela->findChild<QLineEdit*>("Ed_Baic");
        ASSERT_TRUE(nomeCampo && rua && bairro && cobranca && bairroCobranca);
        ui::enterField(nomeCampo);
        ASSERT_NO_FATAL_FAILURE(digita(nome));
        ui::enterField(rua);
        ASSERT_NO_FATAL_FAILURE(digita("RUA A"));
        ui::enterField(bairro);
        ASSERT_NO_FATAL_FAILURE(digita("CENTRO"));

        clicaAba(paginasDe(janela), aba(paginasDe(janela), "Endereço Cobrança"));
        ASSERT_EQ(QApplication::focusWidget(), cobranca) << nomeDoFoco().toStdString();
        EXPECT_EQ(cobranca->text().toStdString(), "RUA A") << "the copy of the main address";
        EXPECT_EQ(bairroCobranca->text().toStdString(), "CENTRO");
        clicaNoFim(cobranca);
        tecla(Qt::Key_Backspace);
        ASSERT_NO_FATAL_FAILURE(digita("B"));
        ASSERT_EQ(cobranca->text().toStdString(), "RUA B");
        // The main district changed meanwhile: the billing one, untouched, follows it.
        clicaAba(paginasDe(janela), aba(paginasDe(janela), "Ficha"));
        ui::enterField(bairro);
        ASSERT_NO_FATAL_FAILURE(digita(" NOVO"));
        clicaAba(paginasDe(janela), aba(paginasDe(janela), "Endereço Cobrança"));
        mensagens.clear();

        v.faz(janela);
        EXPECT_EQ(paginaAtual(janela).toStdString(), "Endereço Cobrança");
        EXPECT_EQ(cobranca->text().toStdString(), "RUA B");
        EXPECT_EQ(bairroCobranca->text().toStdString(), "CENTRO NOVO");
        clica(botao(janela, "&Ok"));
        EXPECT_EQ(central("SELECT enc_cli FROM TbCli WHERE nom_cli = :P0", {nome}).toStdString(), "RUA B")
            << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(central("SELECT end_cli FROM TbCli WHERE nom_cli = :P0", {nome}).toStdString(), "RUA A");
        mensagens.clear();
        fechaTodasCalado();
    }
}

} // namespace
