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
#include "platform/ui/MaskEdit.h"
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
    static QString paginaAtual(QWidget* janela) {
        ui::PageControl* p = paginasDe(janela);
        return p->tabText(p->currentIndex()).remove('&');
    }
    // A click into a field past the end of its text.
    static void clicaNoFim(QWidget* campo) { clica(campo, QPoint(campo->width() - 3, campo->height() / 2)); }
    // The ways of leaving the billing page and coming back to it.
    struct Volta {
        const char* como;
        std::function<void(QWidget* janela)> faz;
    };
    static inline const Volta voltas[] = {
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
    // Three budget accounts: the first by code is not the first by name.
    void contasOrcamentarias() {
        for (const auto& [codigo, nome] : {std::pair{2, "MATERIAL"}, {8, "ALUGUEL"}, {5, "ZELADORIA"}})
            sql("INSERT INTO TbCor (cod_cor, nom_cor) VALUES (:P0, :P1)", {codigo, nome});
    }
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
        for (const Movimento& m : movimentos) {
            SCOPED_TRACE(std::string(c.janela) + ", " + m.como);
            QWidget* janela = nullptr;
            ui::CodeEdit* conta = nullptr;
            ASSERT_NO_FATAL_FAILURE(contaDigitadaNaAlteracao(c.janela, janela, conta));
            const int pagina = paginasDe(janela)->currentIndex();
            // From the last page Ctrl+PgDn comes round to the grid page, which
            // the card refuses before any check (TabelaNaoChecaOCampoDaFicha).
            if (std::string(m.como) == "Ctrl+PgDn" && pagina == paginasDe(janela)->count() - 1) {
                fechaTodasCalado();
                continue;
            }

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
            ASSERT_NO_FATAL_FAILURE(contaDigitadaNaAlteracao(c.janela, janela, conta));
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

// The grid page while a card is altered, in every registry with an
// accounting page: "1.1.0" typed into the normal account (a text its check
// would take to the picker), then "Tabela" pressed (or the page key that
// comes round to it). Nothing happens: no picker, no box, the page stays and
// the operator is on the account as he typed it, the caret at its end, so
// the rest of the code he types joins it; Enter resolves it and Page Down
// stores it.
TEST_F(NadaDigitadoSePerdeTest, TabelaNaoChecaOCampoDaFicha) {
    ASSERT_NO_FATAL_FAILURE(lucroReal()); // the accounting pages
    ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01.001", 11, "CAIXA GERAL"}, {"1.1.02.001", 12, "CLIENTES"}}));
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, ccn_ban) VALUES (3, 'BANCO', 341, '1.1.02.001')");
    sql("INSERT INTO TbReD (cod_ReD, nom_ReD, ccn_red) VALUES (4, 'ALUGUEL', '1.1.02.001')");
    sql("INSERT INTO TbCli (cod_cli, nom_cli, ccn_cli) VALUES (7, 'CLIENTE', '1.1.02.001')");
    sql("INSERT INTO TbFor (cod_for, nom_for, ccn_for) VALUES (8, 'FORNECEDOR', '1.1.02.001')");
    const auto pressionaTabela = [](QWidget* j) { clicaAba(paginasDe(j), aba(paginasDe(j), "Tabela")); };
    const auto ctrlPgDn = [](QWidget*) { tecla(Qt::Key_PageDown, Qt::ControlModifier); };
    const struct Caso {
        const char* janela;
        const char* tabela;
        const char* coluna;
        const char* como;
        std::function<void(QWidget* janela)> faz;
    } casos[] = {
        {"TForBan", "TbBan", "ccn_ban", "a press on \"Tabela\"", pressionaTabela},
        {"TForBan", "TbBan", "ccn_ban", "Ctrl+PgDn round to \"Tabela\"", ctrlPgDn},
        {"TForReD", "TbReD", "ccn_red", "a press on \"Tabela\"", pressionaTabela},
        {"TForReD", "TbReD", "ccn_red", "Ctrl+PgDn round to \"Tabela\"", ctrlPgDn},
        {"TForCli", "TbCli", "ccn_cli", "a press on \"Tabela\"", pressionaTabela},
        {"TForFor", "TbFor", "ccn_for", "a press on \"Tabela\"", pressionaTabela},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.janela) + ", " + c.como);
        const QString consulta = QString("SELECT %1 FROM %2").arg(c.coluna, c.tabela);
        QWidget* janela = nullptr;
        ui::CodeEdit* conta = nullptr;
        ASSERT_NO_FATAL_FAILURE(contaDigitadaNaAlteracao(c.janela, janela, conta));
        const int pagina = paginasDe(janela)->currentIndex();

        c.faz(janela);
        EXPECT_EQ(seletor.titulos.join("|").toStdString(), "") << "no picker";
        EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(paginasDe(janela)->currentIndex(), pagina) << "the page turned";
        EXPECT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
        EXPECT_EQ(conta->text().toStdString(), "1.1.0");
        EXPECT_EQ(conta->selectedText().toStdString(), "") << "left as typed, nothing selected";
        EXPECT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a');
        EXPECT_EQ(central(consulta).toStdString(), "1.1.02.001");

        // He goes on typing where he was.
        ASSERT_NO_FATAL_FAILURE(digita("1.001"));
        EXPECT_EQ(conta->text().toStdString(), "1.1.01.001");
        tecla(Qt::Key_Return);
        EXPECT_EQ(conta->code().trimmed().toStdString(), "1.1.01.001");
        tecla(Qt::Key_PageDown);
        EXPECT_EQ(central(consulta).toStdString(), "1.1.01.001") << mensagens.texts().join("|").toStdString();
        EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
        sql(QString("UPDATE %1 SET %2 = '1.1.02.001'").arg(c.tabela, c.coluna));
        mensagens.clear();
        fechaTodasCalado();
    }
}

// The budget account of a client and of a supplier, empty: on a new card,
// or erased on an altered one. Enter there looks the empty text up as any
// other: the picker "Seleciona Conta Orçamentária" opens on the first name
// (ALUGUEL, not the first code); a row chosen fills the name and the code,
// Esc leaves the field empty and the code 0; then "Concluir a gravação?":
// Yes saves, No puts him back on the field. Ok stores what the field holds.
TEST_F(NadaDigitadoSePerdeTest, ContaOrcamentariaVaziaComEnterAbreOSeletor) {
    contasOrcamentarias();
    const struct Cartao {
        const char* janela;
        const char* tabela;
        const char* chave;
        const char* coluna;
    } cartoes[] = {{"TForCli", "TbCli", "cod_cli", "cor_cli"}, {"TForFor", "TbFor", "cod_for", "cor_for"}};
    const struct Caso {
        const char* como;
        bool apagada; // altered, the stored account erased; else a new card
        bool escolhe; // the picker's row taken; else Esc
        msg::Answer resposta; // to "Concluir a gravação?"
        const char* le;       // once answered: a new card saved is cleared for the next
        int grava;
    } casos[] = {
        {"new card, a row chosen, Yes", false, true, msg::Answer::Yes, "", 8},
        {"new card, Esc, No, then Ok", false, false, msg::Answer::No, "", 0},
        {"erased, a row chosen, Yes", true, true, msg::Answer::Yes, "ALUGUEL", 8},
        {"erased, Esc, No, then Ok", true, false, msg::Answer::No, "", 0},
    };
    int n = 0;
    for (const Cartao& k : cartoes)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(k.janela) + ", " + c.como);
            const int codigo = 100 + ++n;
            sql(QString("DELETE FROM %1").arg(k.tabela));
            if (c.apagada)
                sql(QString("INSERT INTO %1 (%2, nom_%3, %4) VALUES (:P0, 'ALTERADO', 5)")
                        .arg(k.tabela, k.chave, QString(k.chave).mid(4), k.coluna),
                    {codigo});
            auto* janela = qobject_cast<TCadastroBase*>(abre(k.janela));
            ASSERT_NE(janela, nullptr);
            clica(c.apagada ? janela->BtAlterar : janela->BtIncluir);
            ASSERT_TRUE(janela->Editando()) << mensagens.texts().join("|").toStdString();
            auto* nome = janela->findChild<QLineEdit*>("Ed_Nome");
            auto* orcamento = janela->findChild<ui::CodeEdit*>("Ed_ContaOrc");
            ASSERT_TRUE(nome && orcamento);
            if (!c.apagada) {
                ui::enterField(nome);
                ASSERT_NO_FATAL_FAILURE(digita(QString("NOVO %1").arg(codigo)));
            }
            clicaAba(paginasDe(janela), aba(paginasDe(janela), "Controle Orçamentário"));
            ASSERT_EQ(QApplication::focusWidget(), orcamento) << nomeDoFoco().toStdString();
            if (c.apagada) {
                ASSERT_EQ(orcamento->text().toStdString(), "ZELADORIA");
                tecla(Qt::Key_Backspace); // enters it, the code shown selected, and erases it
                ASSERT_EQ(orcamento->text().toStdString(), "");
            }
            mensagens.clear();
            seletor.titulos.clear();
            seletor.abertoEm.clear();
            seletor.linhaAtual = c.escolhe;
            mensagens.expect(c.resposta);

            tecla(Qt::Key_Return);
            seletor.linhaAtual = false;
            EXPECT_EQ(seletor.titulos.join("|").toStdString(), "Seleciona Conta Orçamentária");
            EXPECT_EQ(seletor.abertoEm.join("|").toStdString(), "8") << "on the first name";
            EXPECT_EQ(seletor.semOFoco, 0);
            EXPECT_EQ(mensagens.texts().join("|").toStdString(), "Concluir a gravação?");
            const QString consulta = QString("SELECT %1 FROM %2 WHERE %3 <> 0").arg(k.coluna, k.tabela, k.chave);
            EXPECT_EQ(orcamento->text().toStdString(), c.le);
            if (c.resposta == msg::Answer::No) {
                EXPECT_EQ(QApplication::focusWidget(), orcamento) << nomeDoFoco().toStdString();
                EXPECT_EQ(orcamento->code().toStdString(), "");
                mensagens.clear();
                clica(janela->BtOk);
                EXPECT_EQ(seletor.titulos.size(), 1) << seletor.titulos.join("|").toStdString();
            }
            EXPECT_EQ(valor(consulta).toInt(), c.grava) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM %1").arg(k.tabela)).toInt(), 1);
            mensagens.clear();
            fechaTodasCalado();
        }
}

// Any other way of leaving an erased budget account (a page turned, Ok,
// Page Down) opens no picker and asks nothing: the account is none, and
// Ok or Page Down store it so.
TEST_F(NadaDigitadoSePerdeTest, ContaOrcamentariaApagadaSemEnterNaoAbreOSeletor) {
    contasOrcamentarias();
    sql("INSERT INTO TbCli (cod_cli, nom_cli, cor_cli) VALUES (7, 'CLIENTE', 5)");
    sql("INSERT INTO TbFor (cod_for, nom_for, cor_for) VALUES (8, 'FORNECEDOR', 5)");
    const struct Cartao {
        const char* janela;
        const char* tabela;
        const char* coluna;
    } cartoes[] = {{"TForCli", "TbCli", "cor_cli"}, {"TForFor", "TbFor", "cor_for"}};
    const struct Movimento {
        const char* como;
        std::function<void(TCadastroBase* janela)> faz;
        bool grava;
    } movimentos[] = {
        {"Ctrl+PgUp", [](TCadastroBase*) { tecla(Qt::Key_PageUp, Qt::ControlModifier); }, false},
        {"a press on \"Ficha\"", [](TCadastroBase* j) { clicaAba(j->Pagina, aba(j->Pagina, "Ficha")); }, false},
        {"Ok", [](TCadastroBase* j) { clica(j->BtOk); }, true},
        {"Page Down", [](TCadastroBase*) { tecla(Qt::Key_PageDown); }, true},
    };
    for (const Cartao& k : cartoes)
        for (const Movimento& m : movimentos) {
            SCOPED_TRACE(std::string(k.janela) + ", " + m.como);
            const QString consulta = QString("SELECT %1 FROM %2").arg(k.coluna, k.tabela);
            auto* janela = qobject_cast<TCadastroBase*>(abre(k.janela));
            ASSERT_NE(janela, nullptr);
            clica(janela->BtAlterar);
            ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
            auto* orcamento = janela->findChild<ui::CodeEdit*>("Ed_ContaOrc");
            ASSERT_NE(orcamento, nullptr);
            clicaAba(janela->Pagina, aba(janela->Pagina, "Controle Orçamentário"));
            ASSERT_EQ(QApplication::focusWidget(), orcamento) << nomeDoFoco().toStdString();
            tecla(Qt::Key_Backspace);
            ASSERT_EQ(orcamento->text().toStdString(), "");
            mensagens.clear();
            seletor.titulos.clear();

            m.faz(janela);
            EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(orcamento->text().toStdString(), "");
            if (m.grava) {
                EXPECT_EQ(valor(consulta).toInt(), 0);
            } else {
                EXPECT_NE(janela->Pagina->currentWidget(), janela->PaginaDoCampo(orcamento)) << "the page turned";
                clica(janela->BtOk);
                EXPECT_TRUE(seletor.titulos.isEmpty()) << seletor.titulos.join("|").toStdString();
                EXPECT_EQ(valor(consulta).toInt(), 0) << mensagens.texts().join("|").toStdString();
            }
            sql(QString("UPDATE %1 SET %2 = 5").arg(k.tabela, k.coluna));
            mensagens.clear();
            fechaTodasCalado();
        }
}

// A new client with the main street "RUA A": the billing page shows the
// copy; the operator types "RUA B" over it, and the billing street stays
// his through each way of leaving the page and coming back, and Ok stores
// it. Billing fields he has not typed into still follow the main address.
TEST_F(NadaDigitadoSePerdeTest, CobrancaDigitadaNaoEhSubstituidaPelaCopia) {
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

// A new client, main address "RUA A", number "10", C.E.P. 01001-000: the
// billing page shows the copy. The operator erases the billing number (or
// the billing C.E.P.), turns to "Ficha", changes the main district, and
// comes back; then each way of leaving the page and coming back. The field
// he erased stays empty, he is on it, no box; the fields he left alone
// follow the main address; Ok stores the erased field empty.
TEST_F(NadaDigitadoSePerdeTest, CobrancaApagadaNaoVoltaComACopia) {
    const struct Campo {
        const char* nome;
        const char* coluna;
    } campos[] = {{"Ed_Nuc", "Nuc_cli"}, {"Ed_CepC", "cec_cli"}};
    int n = 0;
    for (const Campo& campo : campos)
        for (const Volta& v : voltas) {
            SCOPED_TRACE(std::string(campo.nome) + ", " + v.como);
            const QString nome = QString("CLIENTE %1").arg(++n);
            QWidget* janela = abre("TForCli");
            ASSERT_NE(janela, nullptr);
            clica(botao(janela, "&Incluir"));
            ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'i');
            const auto le = [janela](const char* n) { return janela->findChild<QLineEdit*>(n); };
            QLineEdit* apagado = le(campo.nome);
            ASSERT_TRUE(apagado);
            for (const auto& [principal, texto] : {std::pair{"Ed_Nome", nome}, {"Ed_end", QString("RUA A")},
                                                   {"Ed_Num", QString("10")}, {"Ed_Cep", QString("01001000")},
                                                   {"Ed_Bairro", QString("CENTRO")}}) {
                ASSERT_TRUE(le(principal)) << principal;
                ui::enterField(le(principal));
                ASSERT_NO_FATAL_FAILURE(digita(texto));
            }
            clicaAba(paginasDe(janela), aba(paginasDe(janela), "Endereço Cobrança"));
            EXPECT_EQ(le("Ed_Nuc")->text().toStdString(), "10") << "the copy of the main address";
            EXPECT_EQ(le("Ed_CepC")->text().toStdString(), "01001-000");
            clicaNoFim(apagado);
            ASSERT_EQ(QApplication::focusWidget(), apagado) << nomeDoFoco().toStdString();
            for (int i = 0; i < 12; ++i)
                tecla(Qt::Key_Backspace);
            ASSERT_TRUE(static_cast<ui::MaskEdit*>(apagado)->isBlank()) << apagado->text().toStdString();
            clicaAba(paginasDe(janela), aba(paginasDe(janela), "Ficha"));
            ui::enterField(le("Ed_Bairro"));
            ASSERT_NO_FATAL_FAILURE(digita(" NOVO"));
            clicaAba(paginasDe(janela), aba(paginasDe(janela), "Endereço Cobrança"));
            EXPECT_TRUE(static_cast<ui::MaskEdit*>(apagado)->isBlank()) << apagado->text().toStdString();
            mensagens.clear();

            v.faz(janela);
            EXPECT_EQ(paginaAtual(janela).toStdString(), "Endereço Cobrança");
            EXPECT_TRUE(static_cast<ui::MaskEdit*>(apagado)->isBlank()) << apagado->text().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), apagado) << nomeDoFoco().toStdString();
            EXPECT_EQ(le("Ed_Baic")->text().toStdString(), "CENTRO NOVO") << "untouched, it follows";
            EXPECT_EQ(le("Ed_Enc")->text().toStdString(), "RUA A");
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            clica(botao(janela, "&Ok"));
            const auto gravado = [&](const char* coluna) {
                return central(QString("SELECT %1 FROM TbCli WHERE nom_cli = :P0").arg(coluna), {nome}).toStdString();
            };
            EXPECT_EQ(gravado("cod_cli") != "", true) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(gravado(campo.coluna), "") << "stored as erased";
            EXPECT_EQ(gravado("bac_cli"), "CENTRO NOVO");
            EXPECT_EQ(gravado("enc_cli"), "RUA A");
            mensagens.clear();
            fechaTodasCalado();
        }
}

} // namespace
