// The rights override window: who may grant, the password against the stored
// hash, the preselected name, and the way the access check reaches it.

#include "admin/ui/UniDireito.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Senhas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/WidgetMessages.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class UniDireitoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;

    QString sistema() const { return pasta.path() + "/Tabelas"; }

    void SetUp() override {
        senhas::usaCustoMinimo(true);
        QDir(pasta.path()).mkpath("Tabelas");
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbMod", "TbNiv", "TbOpr"})
            db::Database::instance().createTable(sistema(), dic.find(nome)->def);
        operador(1, "SUPERVISOR", "CHEFE", 0);
        const QString hashJoao = operador(2, "JOAO", "JOAO1", 3);
        operador(3, "MARIA", "M", 5);
        operador(4, "JOAO", "OUTRA", 5); // a second operator of the same name
        testsupport::gravaNivel(1, 3, "CAD_PLA", "NNNS");
        testsupport::gravaNivel(2, 5, "CAD_PLA", "SSNS");
        testsupport::gravaModulo("CAD_PLA");

        DefineOperador(2, "JOAO", hashJoao, 3);
        TForDireito::DefineUsuarioEstacao("ninguem");
    }

    void TearDown() override {
        DefineLiberacaoAcesso({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    QString operador(int codigo, const char* nome, const char* senha, int niv) {
        return testsupport::gravaOperador(codigo, nome, senha, niv);
    }

    std::unique_ptr<TForDireito> abre(int operacao, const QString& modulo) {
        auto w = std::make_unique<TForDireito>();
        w->Operacao = operacao;
        w->Modulo = modulo;
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }

    // Chooses the name, types the password as the operator would, presses Ok.
    void tenta(TForDireito& w, const QString& nome, const QString& senha) {
        w.Ed_Nome->setCurrentIndex(w.Ed_Nome->findText(nome));
        w.Ed_senha->setFocus();
        w.Ed_senha->clear();
        QTest::keyClicks(w.Ed_senha, senha);
        w.BtSen1->click();
    }
};

TEST_F(UniDireitoTest, NivelZeroLiberaQualquerOperacaoMesmoSemLinhasDoModulo) {
    for (int op = 1; op <= 4; ++op) {
        auto w = abre(op, "MODULO_SEM_NIVEIS");
        tenta(*w, "SUPERVISOR", "chefe"); // typed in small letters, turned into capitals
        EXPECT_TRUE(w->Liberado);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(UniDireitoTest, NaPosicaoDaOperacaoNaoLiberaEAJanelaContinua) {
    auto w = abre(Exclusao, "CAD_PLA");
    tenta(*w, "MARIA", "M"); // level 5: "SSNS"
    EXPECT_FALSE(w->Liberado);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(mensagens.lastText(), "Acesso não permitido para este nível de senha!");

    // Another try in the same window: Inclusão is granted.
    w->Operacao = Inclusao;
    tenta(*w, "MARIA", "M");
    EXPECT_TRUE(w->Liberado);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UniDireitoTest, SenhaErradaOuOProprioOperadorNaoLiberam) {
    auto w = abre(Inclusao, "CAD_PLA");
    tenta(*w, "MARIA", "ERRADA");
    EXPECT_EQ(mensagens.lastText(), "Senha Inválida!");
    EXPECT_TRUE(w->Ed_senha->text().isEmpty());
    EXPECT_FALSE(w->Liberado);

    // The operator at work, with his own right password: his level refused it.
    tenta(*w, "JOAO", "JOAO1");
    EXPECT_EQ(mensagens.lastText(), "Acesso não permitido para este nível de senha!");
    EXPECT_FALSE(w->Liberado);
    EXPECT_TRUE(w->isVisible());

    // The other JOAO's password finds the other row, whose level grants.
    tenta(*w, "JOAO", "OUTRA");
    EXPECT_TRUE(w->Liberado);
}

// Who grants what: the granting operator's level against the module's row
// and the operation's position.
TEST_F(UniDireitoTest, TabelaDeLiberacao) {
    const struct {
        const char* nome;
        const char* senha;
        int operacao;
        const char* modulo;
        bool liberado;
    } casos[] = {
        {"SUPERVISOR", "CHEFE", Exclusao, "CAD_PLA", true},    // level 0
        {"SUPERVISOR", "CHEFE", Inclusao, "SEM_LINHAS", true}, // level 0, no row at all
        {"MARIA", "M", Inclusao, "CAD_PLA", true},             // level 5 "SSNS"
        {"MARIA", "M", Alteracao, "CAD_PLA", true},
        {"MARIA", "M", Exclusao, "CAD_PLA", false},
        {"MARIA", "M", Pesquisa, "CAD_PLA", true},
        {"MARIA", "M", Pesquisa, "SEM_LINHAS", false},         // no row of the module
        {"JOAO", "JOAO1", Pesquisa, "CAD_PLA", true},          // level 3 "NNNS"
        {"JOAO", "JOAO1", Inclusao, "CAD_PLA", false},
        {"JOAO", "OUTRA", Exclusao, "CAD_PLA", false},         // the other JOAO, level 5
    };
    for (const auto& c : casos) {
        auto w = abre(c.operacao, c.modulo);
        tenta(*w, c.nome, c.senha);
        EXPECT_EQ(w->Liberado, c.liberado) << c.nome << " " << c.operacao << " " << c.modulo;
    }
}

// As at the login: the third wrong password closes the window, not granted.
TEST_F(UniDireitoTest, TerceiraSenhaErradaFechaSemLiberar) {
    auto w = abre(Inclusao, "CAD_PLA");
    tenta(*w, "SUPERVISOR", "ERRADA");
    tenta(*w, "SUPERVISOR", "ERRADA");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Tentativas(), 2);
    tenta(*w, "SUPERVISOR", "ERRADA");
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Liberado);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(mensagens.count(), 3);
}

TEST_F(UniDireitoTest, NomeDaEstacaoPreSeleciona) {
    TForDireito::DefineUsuarioEstacao("maria");
    auto w = abre(Inclusao, "CAD_PLA");
    EXPECT_EQ(w->Ed_Nome->count(), 4);
    EXPECT_EQ(w->Ed_Nome->currentText(), "MARIA");
    EXPECT_FALSE(w->Ed_Nome->isEditable());

    TForDireito::DefineUsuarioEstacao("estranho");
    auto x = abre(Inclusao, "CAD_PLA");
    EXPECT_EQ(x->Ed_Nome->currentIndex(), 0);
    EXPECT_EQ(x->Ed_Nome->currentText(), "SUPERVISOR");
}

TEST_F(UniDireitoTest, CaixaDeSenhaOitoMaiusculasMostradasComoAsteriscos) {
    auto w = abre(Inclusao, "CAD_PLA");
    w->Ed_senha->setFocus();
    QTest::keyClicks(w->Ed_senha, "chefe1234x");
    EXPECT_EQ(w->Ed_senha->text(), "CHEFE123");
    EXPECT_EQ(w->Ed_senha->displayText(), "********");
}

TEST_F(UniDireitoTest, ASenhaDigitadaFicaQuandoAMensagemSeFecha) {
    // The program's own message boxes: the refusal's box takes the focus
    // from the password box and gives it back when it closes.
    ui::WidgetMessages caixas;
    msg::MessageService* anterior = msg::install(&caixas);
    QStringList vistas;
    std::function<void()> fecha = [&] {
        if (auto* caixa = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            caixa && !qobject_cast<TForDireito*>(caixa)) {
            vistas << caixa->findChild<QLabel*>("qt_msgbox_label")->text();
            caixa->done(0);
            return;
        }
        QTimer::singleShot(10, fecha);
    };
    auto w = abre(Exclusao, "CAD_PLA");
    ASSERT_TRUE(w->Ed_senha->text().isEmpty());
    QTimer::singleShot(10, fecha);
    tenta(*w, "MARIA", "M"); // level 5 may not delete
    msg::install(anterior);
    // The window manager gives the window back its activation (the offscreen
    // platform leaves that to the test).
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();

    EXPECT_EQ(vistas, QStringList{"Acesso não permitido para este nível de senha!"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Ed_senha->hasFocus());
    EXPECT_EQ(w->Ed_senha->text(), "M");
    EXPECT_EQ(w->Ed_Nome->currentText(), "MARIA");
}

TEST_F(UniDireitoTest, CancelaEEscFechamSemLiberar) {
    auto w = abre(Inclusao, "CAD_PLA");
    w->BtSen2->click();
    EXPECT_FALSE(w->Liberado);
    EXPECT_EQ(w->result(), QDialog::Rejected);

    auto x = abre(Inclusao, "CAD_PLA");
    x->Ed_senha->setFocus();
    QTest::keyClick(x->Ed_senha, Qt::Key_Escape);
    EXPECT_FALSE(x->isVisible());
    EXPECT_FALSE(x->Liberado);
}

TEST_F(UniDireitoTest, TeclasDaSenha) {
    auto w = abre(Inclusao, "CAD_PLA");
    w->Ed_Nome->setCurrentIndex(w->Ed_Nome->findText("SUPERVISOR"));
    w->Ed_senha->setFocus();
    QTest::keyClicks(w->Ed_senha, "CHEFE");
    QTest::keyClick(w->Ed_senha, Qt::Key_Up);
    EXPECT_TRUE(w->Ed_Nome->hasFocus());
    QTest::keyClick(w->Ed_Nome, Qt::Key_Return);
    EXPECT_TRUE(w->Ed_senha->hasFocus());
    EXPECT_TRUE(w->Ed_senha->text().isEmpty()); // entering the box empties it
    QTest::keyClicks(w->Ed_senha, "CHEFE");
    QTest::keyClick(w->Ed_senha, Qt::Key_Return);
    EXPECT_TRUE(w->Liberado);
}

TEST_F(UniDireitoTest, AVerificacaoDeAcessoOfereceAJanela) {
    InstalaLiberacaoAcesso();
    NivelOperador = 3;
    auto responde = [this](const char* nome, const char* senha) {
        QTimer::singleShot(0, [this, nome, senha] {
            auto* w = qobject_cast<TForDireito*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Modulo, "CAD_PLA");
            EXPECT_EQ(w->Operacao, Inclusao);
            tenta(*w, nome, senha);
            if (w->isVisible())
                w->BtSen2->click();
        });
    };
    responde("SUPERVISOR", "CHEFE");
    EXPECT_TRUE(VerificaAcesso(Inclusao, "CAD_PLA"));
    responde("MARIA", "ERRADA");
    EXPECT_FALSE(VerificaAcesso(Inclusao, "CAD_PLA"));
    EXPECT_EQ(mensagens.lastText(), "Senha Inválida!");
}

} // namespace
