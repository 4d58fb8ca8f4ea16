// The operator and level windows, opened from their menu items: the first
// operator makes a level of limited rights and a second operator of that
// level; that operator, at work, is refused where the level says and the
// override grants once; a second program holding his session keeps him
// from being deleted. And the windows' own refusals.

#include "admin/ui/UniDireito.h"
#include "admin/ui/UniNiv.h"
#include "admin/ui/UniOpr.h"
#include "admin/ui/UniSen.h"

#include "core/Acesso.h"
#include "core/Senhas.h"
#include "core/ui/UniPri.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include "StationProcess.h"
#include "JanelaAdministracao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

class UniOprNivTest : public JanelaAdministracao {
protected:
    QPushButton* botao(QWidget* w, const char* nome) { return w->findChild<QPushButton*>(nome); }
    int linhaDoModulo(TForNiv* w, const char* modulo) {
        for (int r = 0; r < w->Grade->rowCount(); ++r)
            if (w->Grade->item(r, 5)->text() == modulo)
                return r;
        return -1;
    }
    // Level 3: the clients' registry searched only; every other module open.
    void criaNivel3() {
        auto* niv = abre<TForNiv>("NivArq", "TForNiv");
        ASSERT_NE(niv, nullptr);
        botao(niv, "BtNiv1")->click();
        ASSERT_EQ(niv->Modo, u'i');
        niv->Ed_Niv->setText("3");
        const int cli = linhaDoModulo(niv, "CAD_CLI");
        ASSERT_GE(cli, 0);
        for (int c = 1; c <= 3; ++c)
            niv->Grade->item(cli, c)->setText("N");
        botao(niv, "BtNiv5")->click();
        EXPECT_EQ(niv->Modo, u'i'); // ready for the next level
        ASSERT_EQ(mensagens.count(), 0) << mensagens.texts().join("|").toStdString();
        botao(niv, "BtNiv7")->click();
        botao(niv, "BtNiv7")->click();
    }
    void criaOperador(TForOpr* w, const char* nome, const char* senha, const char* nivel) {
        botao(w, "BtOpr1")->click();
        ASSERT_EQ(w->Modo, u'i');
        w->Ed_Nome->setText(nome);
        w->Ed_Departamento->setText("FISCAL");
        w->Ed_Senha->setText(senha);
        w->Ed_Nivel->setText(nivel);
        botao(w, "BtOpr6")->click();
    }
};

TEST_F(UniOprNivTest, PrimeiroOperadorCriaNivelEOperadorQueERecusadoELiberadoUmaVez) {
    criaNivel3();
    auto niv = AbreTabelaSistema("TbNiv");
    EXPECT_TRUE(NivelPermite(*niv, 3, "CAD_CLI", Pesquisa));
    EXPECT_FALSE(NivelPermite(*niv, 3, "CAD_CLI", Inclusao));
    EXPECT_TRUE(NivelPermite(*niv, 3, "CAD_HIS", Inclusao));

    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "ForOpr");
    EXPECT_EQ(w->windowTitle(), "Cadastro de Operadores");
    for (const char* b : {"BtOpr1", "BtOpr2", "BtOpr3", "BtOpr4", "BtOpr5", "BtOpr6", "BtOpr7", "BtOpr8"})
        EXPECT_NE(botao(w, b), nullptr) << b;
    EXPECT_EQ(botao(w, "BtOpr5")->text(), "&Trocar");
    // "&Trocar" opens the operator switch and stays down until it closes.
    botao(w, "BtOpr5")->click();
    QWidget* troca = pri->Filha("TForSen");
    ASSERT_NE(troca, nullptr);
    EXPECT_TRUE(botao(w, "BtOpr5")->isChecked());
    botao(troca, "BtSen2")->click();
    EXPECT_FALSE(botao(w, "BtOpr5")->isChecked());
    criaOperador(w, "BIA", "B2", "4");
    EXPECT_EQ(mensagens.lastText(), "Nível não cadastrado!");
    w->Ed_Nivel->setText("3");
    botao(w, "BtOpr6")->click();
    ASSERT_EQ(opr(2, "nom_opr").toString(), "BIA") << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(opr(2, "niv_opr").toInt(), 3);
    EXPECT_EQ(opr(2, "lan_opr").toString(), "N");
    EXPECT_EQ(w->Modo, u'i');
    botao(w, "BtOpr8")->click();
    EXPECT_EQ(w->Modo, u'x');

    // BIA logs in on a second copy of the program: refused where the level says.
    {
        testsupport::StationProcess outra("operador_station",
                                          {DiretorioRaiz, "BIA", "B2", "4:CAD_CLI", "1:CAD_CLI", "1:CAD_HIS"});
        ASSERT_EQ(outra.readLine(), "logado");
        EXPECT_EQ(outra.readLine(), "permitido");
        EXPECT_EQ(outra.readLine(), "negado");
        EXPECT_EQ(outra.readLine(), "permitido");
        // Meanwhile her registry row here cannot be deleted.
        ASSERT_TRUE(w->tabela().locate("cod_opr", {2}));
        mensagens.clear();
        botao(w, "BtOpr3")->click();
        EXPECT_EQ(mensagens.lastText(), "Operador em uso. Exclusão impossível!");
        outra.writeLine("fim");
        EXPECT_EQ(outra.readLine(), "fim");
        outra.process.waitForFinished();
    }

    // BIA at work here: refused where the level says; the override grants once.
    DefineOperador(2, "BIA", opr(2, "sen_opr").toString(), 3);
    int pedidos = 0;
    bool concede = true;
    DefineLiberacaoAcesso([&](int, const QString&) {
        ++pedidos;
        const bool r = concede;
        concede = false;
        return r;
    });
    EXPECT_TRUE(VerificaAcesso(Pesquisa, "CAD_CLI"));
    EXPECT_TRUE(VerificaAcesso(Inclusao, "CAD_HIS"));
    EXPECT_EQ(pedidos, 0);
    EXPECT_TRUE(VerificaAcesso(Inclusao, "CAD_CLI")); // granted by the supervisor
    EXPECT_FALSE(VerificaAcesso(Inclusao, "CAD_CLI")); // asked again, refused
    EXPECT_EQ(pedidos, 2);

    // The override window itself: ZUVARU grants BIA's refused inclusion.
    TForDireito::DefineUsuarioEstacao("ZUVARU");
    TForDireito direito;
    direito.Operacao = Inclusao;
    direito.Modulo = "CAD_CLI";
    direito.show();
    EXPECT_EQ(direito.Ed_Nome->currentText(), "ZUVARU");
    direito.Ed_senha->setText("ZUVARU");
    direito.BtSen1->click();
    EXPECT_TRUE(direito.Liberado);
    TForDireito::DefineUsuarioEstacao(QString());
}

// The save checks the card in order and stops at the first refusal, with
// its message and the focus on the field to mend: the level left blank, the
// name, the password, a birth date that is no date, a level not registered.
TEST_F(UniOprNivTest, GravarConfereAFichaEmOrdem) {
    // No phrase of the day when the main window first shows.
    ASSERT_EQ(1, testsupport::executaSql(PastaSistema(), "UPDATE TbOpr SET frs_opr = 'N'"));
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    botao(w, "BtOpr1")->click();
    ASSERT_EQ(w->Modo, u'i');
    const struct Caso {
        const char* nivel;
        const char* nome;
        const char* senha;
        const char* nascimento;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"", "", "", "31/02/2024", "Campo Obrigatório!", "Ed_Nivel"},
        {"9", "", "B2", "31/02/2024", "Dados incompletos!", "Ed_Nome"},
        {"9", "BIA", "", "31/02/2024", "Dados incompletos!", "Ed_Nome"},
        {"9", "BIA", "B2", "31/02/2024", "Data inválida!", "Ed_Nascimento"},
        {"9", "BIA", "B2", "", "Nível não cadastrado!", "Ed_Nivel"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        w->Ed_Nivel->setText(c.nivel);
        w->Ed_Nome->setText(c.nome);
        w->Ed_Senha->setText(c.senha);
        w->Ed_Nascimento->setText(c.nascimento);
        w->Ed_Departamento->setFocus();
        mensagens.clear();
        botao(w, "BtOpr6")->click();
        EXPECT_EQ(mensagens.texts().join("|").toStdString(), c.mensagem);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.foco);
        EXPECT_FALSE(opr(2, "nom_opr").isValid());
    }
}

// Page Down in the rights grid does nothing: the level is saved by Ok, by
// Enter on the last Pesquisa or by Page Down in the level box.
TEST_F(UniOprNivTest, PageDownNaGradeDeDireitosNaoGrava) {
    // No phrase of the day when the main window first shows.
    ASSERT_EQ(1, testsupport::executaSql(PastaSistema(), "UPDATE TbOpr SET frs_opr = 'N'"));
    pri->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
    auto* niv = abre<TForNiv>("NivArq", "TForNiv");
    ASSERT_NE(niv, nullptr);
    botao(niv, "BtNiv1")->click();
    ASSERT_EQ(niv->Modo, u'i');
    niv->Ed_Niv->setText("5");
    QTest::keyClick(niv->Ed_Niv, Qt::Key_Return);
    ASSERT_TRUE(niv->Grade->hasFocus());
    const int coluna = niv->Grade->currentColumn();
    for (int c : {0, coluna}) { // the module column and a rights column
        niv->Grade->setCurrentCell(0, c);
        QTest::keyClick(niv->Grade, Qt::Key_PageDown);
        EXPECT_EQ(niv->Modo, u'i');
        EXPECT_EQ(niv->Grade->currentRow(), 0);
    }
    EXPECT_FALSE(AbreTabelaSistema("TbNiv")->locate("cod_niv", {5}));
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    niv->Ed_Niv->setFocus();
    QTest::keyClick(niv->Ed_Niv, Qt::Key_PageDown);
    EXPECT_TRUE(AbreTabelaSistema("TbNiv")->locate("cod_niv", {5}));
}

// BIA logged in on a second program: the registry refuses to delete her;
// once that program ends, the deletion goes through.
TEST_F(UniOprNivTest, OperadorLogadoEmOutroProgramaNaoEExcluido) {
    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    criaOperador(w, "BIA", "B2", "0");
    ASSERT_EQ(opr(2, "nom_opr").toString(), "BIA") << mensagens.texts().join("|").toStdString();
    botao(w, "BtOpr8")->click();

    testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "2"});
    ASSERT_EQ(estacao.readLine(), "tomada");
    ASSERT_TRUE(w->tabela().locate("cod_opr", {2}));
    mensagens.clear();
    botao(w, "BtOpr3")->click();
    EXPECT_EQ(mensagens.lastText(), "Operador em uso. Exclusão impossível!");
    EXPECT_EQ(w->Modo, u'x');
    EXPECT_TRUE(opr(2, "nom_opr").isValid());
    estacao.writeLine("fim");
    EXPECT_EQ(estacao.readLine(), "fim");
    estacao.process.waitForFinished();

    mensagens.clear();
    mensagens.expect(msg::Answer::Yes); // "Deseja realmente excluir o operador?"
    mensagens.expect(msg::Answer::Yes); // "Atenção: O operador é de nível 0. Confirma?"
    ASSERT_TRUE(w->tabela().locate("cod_opr", {2}));
    botao(w, "BtOpr3")->click();
    EXPECT_EQ(mensagens.texts(), (QStringList{"Deseja realmente excluir o operador?",
                                              "Atenção: O operador é de nível 0. Confirma?"}));
    EXPECT_FALSE(opr(2, "nom_opr").isValid());

    // Now ZUVARU is the last level-0 operator: no deletion, no other level.
    mensagens.clear();
    ASSERT_TRUE(w->tabela().locate("cod_opr", {1}));
    botao(w, "BtOpr3")->click();
    EXPECT_EQ(mensagens.lastText(), "Este é o único operador de nível 0. Operação impossível!");
    EXPECT_TRUE(opr(1, "nom_opr").isValid());
}

// A level-1 operator: Incluir and Excluir disabled, another row (even of
// the same name) not altered, his own level not changed; his own row
// altered, and the working context follows.
TEST_F(UniOprNivTest, OperadorDeOutroNivelSoAlteraASiMesmo) {
    criaNivel3();
    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    criaOperador(w, "BIA", "B2", "3");
    criaOperador(w, "BIA", "OUTRA", "3");
    ASSERT_EQ(opr(3, "nom_opr").toString(), "BIA") << mensagens.texts().join("|").toStdString();
    botao(w, "BtOpr8")->click();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TabPadroes->TbOpr.isOpen()); // the system's table outlives the window

    DefineOperador(2, "BIA", opr(2, "sen_opr").toString(), 3);
    w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(botao(w, "BtOpr1")->isEnabled());
    EXPECT_FALSE(botao(w, "BtOpr3")->isEnabled());

    mensagens.clear();
    ASSERT_TRUE(w->tabela().locate("cod_opr", {3}));
    botao(w, "BtOpr2")->click();
    EXPECT_EQ(mensagens.lastText(), "Acesso não autorizado!");
    EXPECT_NE(w->Modo, u'a');

    ASSERT_TRUE(w->tabela().locate("cod_opr", {2}));
    botao(w, "BtOpr2")->click();
    ASSERT_EQ(w->Modo, u'a') << mensagens.texts().join("|").toStdString();
    EXPECT_TRUE(w->Ed_Nivel->isReadOnly());
    EXPECT_TRUE(w->Ed_Senha->text().isEmpty());
    w->Ed_Nivel->setText("0");
    w->Ed_Senha->setText("NOVA");
    mensagens.clear();
    botao(w, "BtOpr6")->click();
    EXPECT_EQ(mensagens.lastText(), "O operador não pode alterar o próprio nível!");
    EXPECT_EQ(opr(2, "niv_opr").toInt(), 3);

    w->Ed_Nivel->setText("3");
    w->Ed_Nome->setText("BEATRIZ");
    mensagens.clear();
    botao(w, "BtOpr6")->click();
    EXPECT_NE(w->Modo, u'a') << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(opr(2, "nom_opr").toString(), "BEATRIZ");
    EXPECT_TRUE(senhas::confere("NOVA", opr(2, "sen_opr").toString()));
    EXPECT_EQ(NomeOperador, "BEATRIZ");
    EXPECT_EQ(SenhaOperador, opr(2, "sen_opr").toString());
    EXPECT_EQ(opr(3, "nom_opr").toString(), "BIA");
}

// An operator of another level switches to a level-0 operator through the
// registry's "&Trocar": back in the registry, Incluir and Excluir are his
// to use at once, and greyed again after switching back.
TEST_F(UniOprNivTest, TrocaDeOperadorAtualizaOsBotoes) {
    criaNivel3();
    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    criaOperador(w, "BIA", "B2", "3");
    ASSERT_EQ(opr(2, "nom_opr").toString(), "BIA") << mensagens.texts().join("|").toStdString();
    botao(w, "BtOpr8")->click();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        auto t = AbreTabelaSistema("TbOpr");
        ASSERT_TRUE(t->locate("cod_opr", {1}));
        ASSERT_EQ(t->edit(), db::EditResult::Granted);
        t->field("sen_opr").setString(senhas::gera("Z1"));
        ASSERT_TRUE(t->post());
    }
    DefineOperador(2, "BIA", opr(2, "sen_opr").toString(), 3);
    w = abre<TForOpr>("OpeArq", "TForOpr");
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(botao(w, "BtOpr1")->isEnabled());
    struct Caso {
        const char* nome;
        const char* senha;
        bool botoes; // Incluir and Excluir enabled after the switch
    };
    for (const Caso& c : {Caso{"ZUVARU", "Z1", true}, Caso{"BIA", "B2", false}}) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        botao(w, "BtOpr5")->click(); // "&Trocar"
        QCoreApplication::processEvents();
        auto* troca = qobject_cast<TForSen*>(pri->Filha("TForSen"));
        ASSERT_NE(troca, nullptr);
        troca->FormActivate(); // as its activation on screen does
        troca->Ed_Nome->setCurrentIndex(troca->Ed_Nome->findText(c.nome));
        ASSERT_EQ(troca->Ed_Nome->currentText(), c.nome) << mensagens.texts().join("|").toStdString();
        troca->Ed_senha->setText(c.senha);
        troca->BtSen1->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Back in the registry, the front child window again.
        pri->Mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        ASSERT_EQ(NomeOperador, c.nome) << mensagens.texts().join("|").toStdString();
        EXPECT_EQ(pri->Filha("TForSen"), nullptr);
        EXPECT_EQ(botao(w, "BtOpr1")->isEnabled(), c.botoes);
        EXPECT_EQ(botao(w, "BtOpr3")->isEnabled(), c.botoes);
    }
}

// Levels: a level with operators is not deleted; the others go whole; the
// window needs no company; only level 0 opens it.
TEST_F(UniOprNivTest, NiveisSemEmpresaEExclusao) {
    LimpaEmpresaDeTrabalho();
    criaNivel3();
    auto* w = abre<TForOpr>("OpeArq", "TForOpr");
    criaOperador(w, "BIA", "B2", "3");
    botao(w, "BtOpr8")->click();

    auto* niv = abre<TForNiv>("NivArq", "TForNiv");
    ASSERT_NE(niv, nullptr);
    botao(niv, "BtNiv1")->click();
    niv->Ed_Niv->setText("5");
    botao(niv, "BtNiv5")->click();
    niv->Ed_Niv->setText("5");
    mensagens.clear();
    botao(niv, "BtNiv5")->click();
    EXPECT_EQ(mensagens.lastText(), "Nível já cadastrado!");
    niv->Ed_Niv->setText("0");
    botao(niv, "BtNiv5")->click();
    EXPECT_EQ(mensagens.lastText(), "Nível inválido!");
    botao(niv, "BtNiv7")->click();
    ASSERT_EQ(niv->Modo, u'x');

    // The grid shows one row per level.
    EXPECT_EQ(niv->tabela().recordCount(), 2);
    ASSERT_TRUE(niv->tabela().locate("cod_niv", {3}));
    mensagens.clear();
    botao(niv, "BtNiv3")->click();
    EXPECT_EQ(mensagens.lastText(), "Este nível está vinculado ao operador BIA.\r\nExclusão impossível!");

    ASSERT_TRUE(niv->tabela().locate("cod_niv", {5}));
    mensagens.expect(msg::Answer::Yes);
    botao(niv, "BtNiv3")->click();
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir este nível de senha?");
    EXPECT_EQ(niv->tabela().recordCount(), 1);
    auto t = AbreTabelaSistema("TbNiv");
    EXPECT_FALSE(t->locate("cod_niv", {5}));

    // Alteration: the grid shows the stored rights and saves them back.
    ASSERT_TRUE(niv->tabela().locate("cod_niv", {3}));
    botao(niv, "BtNiv2")->click();
    ASSERT_EQ(niv->Modo, u'a');
    const int cli = linhaDoModulo(niv, "CAD_CLI");
    EXPECT_EQ(niv->Grade->item(cli, 1)->text(), "N");
    EXPECT_EQ(niv->Grade->item(cli, 4)->text(), "S");
    niv->Grade->item(cli, 1)->setText("S");
    niv->Grade->item(cli, 4)->setText("N"); // an inclusion right brings the search right
    botao(niv, "BtNiv5")->click();
    EXPECT_EQ(niv->Modo, u'x');
    auto acesso = AbreTabelaSistema("TbNiv");
    EXPECT_TRUE(NivelPermite(*acesso, 3, "CAD_CLI", Inclusao));
    EXPECT_TRUE(NivelPermite(*acesso, 3, "CAD_CLI", Pesquisa));
    EXPECT_FALSE(NivelPermite(*acesso, 3, "CAD_CLI", Alteracao));

    // Another level: the menu item refuses.
    NivelOperador = 3;
    mensagens.clear();
    pri->Item("NivArq")->trigger();
    EXPECT_EQ(mensagens.lastText(), "Cadastro de níveis só pode ser acessado por operadores de nível zero!");
}

} // namespace
