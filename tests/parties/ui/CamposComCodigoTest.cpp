// The coded fields of the company, client and supplier cards: a field
// retyped and left in any way (Enter, Tab, a click on another field or on
// another page's tab, Page Down, Ok) and the card saved stores the code the
// field shows, or the field's refusal is shown, the focus stays and nothing
// is written. A picker escaped on a move other than Enter refuses it with
// no word: the field stays as typed.
#include "SeletorFalso.h"
#include "companies/ui/UniEmp.h"
#include "parties/ui/UniCli.h"
#include "parties/ui/UniFor.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/PageControl.h"
#include "tests/companies/ui/JanelaCadastro.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

enum class Saida { Enter, Tab, Clique, Pagina, PageDown, Ok };

const char* nomeDa(Saida s) {
    switch (s) {
    case Saida::Enter: return "Enter";
    case Saida::Tab: return "Tab";
    case Saida::Clique: return "clique";
    case Saida::Pagina: return "outra página";
    case Saida::PageDown: return "Page Down";
    case Saida::Ok: return "Ok";
    }
    return "";
}

// One card: how its window opens, the row it alters and how that row is put
// back before each case.
struct Ficha {
    const char* nome;
    std::function<TCadastroBase*()> cria;
    const char* botaoOk;
    QString pasta;
    const char* tabela;
    const char* chave;
    int codigo;
    const char* restaura; // the row as each case loads it
};

struct Caso {
    int ficha;
    const char* campo;
    const char* digitado;
    const char* outroCampo; // the field clicked to leave
    const char* coluna;
    int gravado;         // the column after the save
    const char* recusa;  // the field's refusal; then the column keeps `gravado`
    // The lookup opens the picker first, and the operator escapes it: on a
    // move other than Enter (Tab is Enter here) that refuses the move in
    // silence, the field as he typed it.
    bool escapado;
};

class CamposComCodigoTest : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        // Position 36: a client's supplier is typed on the card.
        db::Table& emp = TabPadroes->TbEmp;
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(36, true);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        ASSERT_TRUE(RecriaTabEmpresa());
        const auto sistemaSql = [this](const QString& texto) { testsupport::executaSql(sistema(), texto); };
        sistemaSql("INSERT INTO TbEmp (cod_emp, nom_emp, ctd_emp, niv_emp, mat_emp, cfg_emp) "
                   "SELECT 2, 'EMPRESA 2', 4, 0, 0, cfg_emp FROM TbEmp WHERE cod_emp = 1");
        sistemaSql("INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (4, 'CONTADOR QUATRO')");
        sistemaSql("INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (5, 'CONTADOR CINCO')");
        sistemaSql("INSERT INTO TbNiv (num_niv, cod_niv, mod_niv) VALUES (1, 3, 'CAD_EMP')");
        sistemaSql("INSERT INTO TbJur (cod_jur, nom_jur) VALUES (5, 'JUROS CINCO')");
        sistemaSql("INSERT INTO TbJur (cod_jur, nom_jur) VALUES (7, 'JUROS SETE')");
        for (int i = 1; i <= 4; ++i)
            sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (:P0, :P1)", {i, QString("FORNECEDOR %1").arg(i)});
        sql("INSERT INTO TbCli (cod_cli, nom_cli, fan_cli) VALUES (1, 'CLIENTE UM', 'CLIENTE')");
        seletor.instala();
    }

    QVariant coluna(const Ficha& f, const char* nome) {
        return testsupport::valorSql(f.pasta, QString("SELECT %1 FROM %2 WHERE %3 = %4")
                                                  .arg(nome, f.tabela, f.chave)
                                                  .arg(f.codigo));
    }

    SeletorFalso seletor;
};

// Retyped, left, saved: the column holds what the field shows.
TEST_F(CamposComCodigoTest, OQueOCampoMostraEOQueSeGrava) {
    const Ficha fichas[] = {
        {"empresa", [] { return new TForEmp; }, "BtEmp6", sistema(), "TbEmp", "cod_emp", 2,
         "UPDATE TbEmp SET ctd_emp = 4, niv_emp = 0, mat_emp = 0, ass_opr = 0 WHERE cod_emp = 2"},
        {"cliente", [] { return new TForCli; }, "BtCli5", DiretorioCentral, "TbCli", "cod_cli", 1,
         "UPDATE TbCli SET jur_cli = 5, for_cli = 3, ven_cli = 0, ass_opr = 0 WHERE cod_cli = 1"},
        {"fornecedor", [] { return new TForFor; }, "BtFor5", DiretorioCentral, "TbFor", "cod_for", 1,
         "UPDATE TbFor SET exp_for = 2, fab_for = 0, ass_opr = 0 WHERE cod_for = 1"},
    };
    const Caso casos[] = {
        {0, "Ed_Contabilista", "5", "Ed_Rep", "ctd_emp", 5, nullptr, false},
        {0, "Ed_Contabilista", "", "Ed_Rep", "ctd_emp", 0, nullptr, false},
        {0, "Ed_Nivel", "3", "Ed_AliqISSQN", "niv_emp", 3, nullptr, false},
        {0, "Ed_Nivel", "9", "Ed_AliqISSQN", "niv_emp", 0, "Nivel não encontrado!", false},
        {0, "Ed_Matriz", "1", "Ed_AliqISSQN", "mat_emp", 1, nullptr, false},
        {0, "Ed_Matriz", "2", "Ed_AliqISSQN", "mat_emp", 0,
         "Não é possível informar a própria empresa como sua matriz!", false},
        {1, "Ed_Jur", "7", "Ed_Fan", "jur_cli", 7, nullptr, false},
        {1, "Ed_Jur", "99", "Ed_Fan", "jur_cli", 5, "Tabela de juros não encontrada!", true},
        {1, "Ed_Fornecedor", "", "Ed_Fan", "for_cli", 0, nullptr, false},
        {1, "Ed_Fornecedor", "4", "Ed_Fan", "for_cli", 4, nullptr, false},
        {2, "Ed_CodExp", "3", "Ed_Fan", "exp_for", 3, nullptr, false},
        {2, "Ed_CodExp", "nada disso", "Ed_Fan", "exp_for", 2, "Fornecedor inválido!", true},
        {2, "Ed_CodFab", "2", "Ed_Fan", "fab_for", 2, nullptr, false},
    };
    for (int qual = 0; qual < 3; ++qual) {
        const Ficha& f = fichas[qual];
        QPointer<TCadastroBase> janela = f.cria();
        janela->show();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela)) << f.nome;
        ASSERT_TRUE(janela->TabelasAbertas) << f.nome << mensagens.texts().join("|").toStdString();
        auto* ok = janela->findChild<QPushButton*>(f.botaoOk);
        ASSERT_NE(ok, nullptr) << f.nome;
        for (const Caso& c : casos) {
            if (c.ficha != qual)
                continue;
            for (Saida saida : {Saida::Enter, Saida::Tab, Saida::Clique, Saida::Pagina, Saida::PageDown, Saida::Ok}) {
                const std::string onde =
                    std::string(f.nome) + " " + c.campo + " \"" + c.digitado + "\" " + nomeDa(saida);
                testsupport::executaSql(f.pasta, f.restaura);
                const int antes = coluna(f, c.coluna).toInt();
                janela->tabela().refresh();
                ASSERT_TRUE(janela->tabela().locate(f.chave, {f.codigo})) << onde;
                janela->BtAlterar->click();
                ASSERT_EQ(janela->Modo, u'a') << onde << mensagens.texts().join("|").toStdString();
                mensagens.clear();
                auto* campo = janela->findChild<QLineEdit*>(c.campo);
                auto* outro = janela->findChild<QLineEdit*>(c.outroCampo);
                ASSERT_NE(campo, nullptr) << onde;
                ASSERT_NE(outro, nullptr) << onde;
                // To the field's page, then into the field as the operator would.
                for (QWidget* w = campo->parentWidget(); w; w = w->parentWidget())
                    if (janela->Pagina->indexOf(w) >= 0)
                        janela->Pagina->setCurrentWidget(w);
                QCoreApplication::processEvents();
                QTest::mouseClick(campo, Qt::LeftButton);
                ASSERT_EQ(QApplication::focusWidget(), campo) << onde;
                campo->selectAll();
                QTest::keyClick(campo, Qt::Key_Backspace);
                QTest::keyClicks(campo, c.digitado);
                switch (saida) {
                case Saida::Enter: QTest::keyClick(campo, Qt::Key_Return); break;
                case Saida::Tab: QTest::keyClick(campo, Qt::Key_Tab); break;
                case Saida::Clique: QTest::mouseClick(outro, Qt::LeftButton); break;
                case Saida::Pagina: {
                    // A click on the tab of another card page.
                    QTabBar* abas = janela->Pagina->tabBar();
                    int alvo = -1;
                    for (int i = 0; i < abas->count() && alvo < 0; ++i)
                        if (i != janela->Pagina->currentIndex() && abas->isTabVisible(i) &&
                            janela->Pagina->widget(i) != janela->Tabela)
                            alvo = i;
                    ASSERT_GE(alvo, 0) << onde;
                    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(alvo).center());
                    break;
                }
                case Saida::PageDown: QTest::keyClick(campo, Qt::Key_PageDown); break;
                case Saida::Ok: ok->click(); break;
                }
                QCoreApplication::processEvents();
                if (c.escapado && saida != Saida::Enter && saida != Saida::Tab) {
                    EXPECT_TRUE(mensagens.texts().isEmpty()) << onde << " " << mensagens.texts().join("|").toStdString();
                    EXPECT_EQ(campo->text().toStdString(), c.digitado) << onde;
                    EXPECT_EQ(QApplication::focusWidget(), campo) << onde;
                } else if (c.recusa) {
                    EXPECT_TRUE(mensagens.texts().contains(QString::fromUtf8(c.recusa)))
                        << onde << " " << mensagens.texts().join("|").toStdString();
                    EXPECT_EQ(QApplication::focusWidget(), campo) << onde;
                }
                if (janela->Modo == u'a')
                    ok->click();
                QCoreApplication::processEvents();
                EXPECT_EQ(coluna(f, c.coluna).toInt(), c.recusa ? antes : c.gravado)
                    << onde << " " << mensagens.texts().join("|").toStdString();
                if (c.recusa) {
                    EXPECT_EQ(janela->Modo, u'a') << onde << " " << mensagens.texts().join("|").toStdString();
                } else {
                    EXPECT_NE(janela->Modo, u'a') << onde << " " << mensagens.texts().join("|").toStdString();
                }
                if (janela->Modo == u'a')
                    janela->BtSair->click();
                QCoreApplication::processEvents();
            }
        }
        janela->close();
        delete janela;
    }
}

// Entered by a click at a point inside its text, a field showing a held code
// shows it selected (handed by its page, the first key shows it so): one
// digit typed replaces the code, and the card saves the digit's record
// (supplier 2, never 12; history 5, never 45).
TEST_F(CamposComCodigoTest, CliqueNoCampoSubstituiOCodigo) {
    sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (12, 'FORNECEDOR 12')");
    for (int c : {2, 5, 7, 45, 72})
        sql("INSERT INTO TbCor (cod_cor, nom_cor) VALUES (:P0, :P1)", {c, QString("ORCAMENTO %1").arg(c)});
    for (int c : {4, 5, 45})
        sql("INSERT INTO TbHis (cod_his, nom_his) VALUES (:P0, :P1)", {c, QString("HISTORICO %1").arg(c)});
    struct Caso {
        const char* janela;
        std::function<TCadastroBase*()> cria;
        const char* tabela;
        const char* chave;
        const char* campo;
        const char* coluna;
        int antes;
        const char* digitado;
    };
    const auto cliente = [] { return new TForCli; };
    const auto fornecedor = [] { return new TForFor; };
    const Caso casos[] = {
        {"cliente", cliente, "TbCli", "cod_cli", "Ed_Fornecedor", "for_cli", 1, "2"},
        {"cliente", cliente, "TbCli", "cod_cli", "Ed_ContaOrc", "cor_cli", 7, "2"},
        {"cliente", cliente, "TbCli", "cod_cli", "Ed_HistoricoNormal", "hpn_cli", 4, "5"},
        {"fornecedor", fornecedor, "TbFor", "cod_for", "Ed_ContaOrc", "cor_for", 7, "2"},
        {"fornecedor", fornecedor, "TbFor", "cod_for", "Ed_HistoricoNormal", "hpn_for", 4, "5"},
    };
    for (const Caso& c : casos) {
        const std::string onde = std::string(c.janela) + " " + c.campo;
        SCOPED_TRACE(onde);
        sql(QString("UPDATE %1 SET %2 = %3, ass_opr = 0 WHERE %4 = 1")
                .arg(c.tabela, c.coluna)
                .arg(c.antes)
                .arg(c.chave));
        QPointer<TCadastroBase> janela = c.cria();
        janela->show();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
        ASSERT_TRUE(janela->TabelasAbertas) << mensagens.texts().join("|").toStdString();
        ASSERT_TRUE(janela->tabela().locate(c.chave, {1}));
        janela->BtAlterar->click();
        ASSERT_EQ(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        auto* campo = janela->findChild<ui::CodeEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        ASSERT_EQ(campo->code(), QString::number(c.antes));
        janela->Pagina->setCurrentWidget(janela->PaginaDoCampo(campo));
        QCoreApplication::processEvents();
        ASSERT_TRUE(campo->isVisible());
        // The page's first field, handed to the operator as the page
        // shows: the click places the caret and his first key enters it.
        const bool entregue = campo->hasFocus();
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(6, campo->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), campo);
        if (!entregue)
            EXPECT_EQ(campo->selectedText(), QString::number(c.antes));
        QTest::keyClicks(campo, c.digitado);
        EXPECT_EQ(campo->text(), QString(c.digitado));
        janela->BtOk->click();
        QCoreApplication::processEvents();
        EXPECT_NE(janela->Modo, u'a') << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(
            valor(QString("SELECT %1 FROM %2 WHERE %3 = 1").arg(c.coluna, c.tabela, c.chave)).toString(),
            QString(c.digitado));
        if (janela->Modo == u'a')
            janela->BtSair->click();
        janela->close();
        delete janela;
    }
}

} // namespace
