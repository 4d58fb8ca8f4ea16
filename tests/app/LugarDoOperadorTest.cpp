// The operator's place in a window survives every return: the field he is
// in, however he got there (a key, a click, the program's move for him) and
// whatever its focus policy, comes back as he left it when the window comes
// back, however often and by whatever way (its title, the tool bar, the
// menu, the window opened from it closed). The cards are opened as the menu
// opens them, inside the main window's frame.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/app/SeletorModal.h"

#include "admin/ui/UniPer.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <tuple>

namespace {

class LugarDoOperadorTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(cartaoComVencimentos());
        pri->AtualizaMenus();
        if (QAction* barra = pri->Item("Bot_Con"); !barra->isChecked())
            barra->trigger(); // the tool bar shown
    }

public:
    // Históricos opened over the card (by the menu or its tool-bar button)
    // and closed by its Sair.
    void historicosAbertoEFechado(bool porBotao) {
        if (porBotao)
            pelaBarra("bForHis");
        else
            acao("CadHis");
        auto* his = qobject_cast<TCadastroBase*>(filha("TForHis"));
        ASSERT_NE(his, nullptr);
        ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(his));
        clica(his->BtSair);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_EQ(filha("TForHis"), nullptr);
    }
    void naoParaOsDemais() { mensagens.expect(msg::Answer::No); }
};

// The entry card: the date half typed, Históricos over it and closed (the
// first return), the date finished and Enter to the amount, Históricos over
// the card again, and the card back by its title, the tool bar or the menu:
// the operator is on the amount, what he types goes on there.
TEST_F(LugarDoOperadorTest, VoltaDepoisDeOutraVoltaFicaNoCampoDeixado) {
    const struct Volta {
        const char* como;
        std::function<void(LugarDoOperadorTest&, QWidget*)> volta;
    } voltas[] = {
        {"its title", [](LugarDoOperadorTest& t, QWidget* c) { t.peloTitulo(c); }},
        {"the tool bar", [](LugarDoOperadorTest& t, QWidget*) { t.pelaBarra("bForLan"); }},
        {"the menu", [](LugarDoOperadorTest& t, QWidget*) { t.acao("LanLan"); }},
    };
    for (const bool pelaBarra : {false, true})
        for (const Volta& v : voltas) {
            SCOPED_TRACE(std::string(v.como) + (pelaBarra ? ", Históricos by its button" : ""));
            QWidget* lan = abre("TForLan");
            ASSERT_NE(lan, nullptr);
            clica(botao(lan, "&Incluir"));
            auto* data = lan->findChild<ui::MaskEdit*>("Ed_Data");
            auto* valor = lan->findChild<QLineEdit*>("Ed_Valor");
            ASSERT_TRUE(data && valor);
            ASSERT_EQ(QApplication::focusWidget(), data);
            digita("2912");
            ASSERT_NO_FATAL_FAILURE(historicosAbertoEFechado(pelaBarra));
            if (pri->Mdi->activeSubWindow() != subDe(lan))
                peloTitulo(lan);
            ASSERT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
            digita("2026");
            mensagens.expect(msg::Answer::No); // no due date
            tecla(Qt::Key_Return);
            EXPECT_EQ(mensagens.texts().size(), 1) << mensagens.texts().join("|").toStdString();
            mensagens.clear();
            if (QApplication::focusWidget() != valor)
                tecla(Qt::Key_Return); // past the income/expense item
            ASSERT_EQ(QApplication::focusWidget(), valor) << nomeDoFoco().toStdString();
            digita("12");
            ASSERT_NO_FATAL_FAILURE(historicosAbertoEFechado(pelaBarra));
            v.volta(*this, lan);
            EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(lan));
            EXPECT_EQ(QApplication::focusWidget(), valor) << nomeDoFoco().toStdString();
            digita("3,45");
            EXPECT_EQ(valor->text().toStdString(), "123,45");
            EXPECT_EQ(data->text().toStdString(), "29/12/2026");
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            mensagens.clear();
            fecha(lan);
        }
}

// A field that is no tab stop (the history's code while including, a
// client's second activity) is returned to like any other: half typed,
// another window over the card and back, and it goes on as typed; the
// history's Enter moves on, and the history is stored with the code and the
// name typed.
TEST_F(LugarDoOperadorTest, CampoSemParadaDeTabEVoltado) {
    const struct Volta {
        const char* como;
        std::function<void(LugarDoOperadorTest&, QWidget*)> volta;
    } voltas[] = {
        {"another child opened and closed by its Sair",
         [](LugarDoOperadorTest& t, QWidget*) {
             t.acao("CadCen");
             auto* cen = qobject_cast<TCadastroBase*>(t.filha("TForCent"));
             ASSERT_NE(cen, nullptr);
             t.clica(cen->BtSair);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
         }},
        {"its title after another child",
         [](LugarDoOperadorTest& t, QWidget* c) {
             t.acao("CadCen");
             t.peloTitulo(c);
         }},
        {"twice",
         [](LugarDoOperadorTest& t, QWidget* c) {
             for (int i = 0; i < 2; ++i) {
                 t.acao("CadCen");
                 t.peloTitulo(c);
             }
         }},
    };
    int rodada = 0;
    for (const Volta& v : voltas) {
        SCOPED_TRACE(v.como);
        ++rodada;
        QWidget* his = abre("TForHis");
        ASSERT_NE(his, nullptr);
        clica(botao(his, "&Incluir"));
        auto* codigo = his->findChild<QLineEdit*>("Ed_codigo");
        auto* nome = his->findChild<QLineEdit*>("Ed_Nome");
        ASSERT_TRUE(codigo && nome);
        ASSERT_EQ(QApplication::focusWidget(), codigo);
        digita("1");
        ASSERT_NO_FATAL_FAILURE(v.volta(*this, his));
        EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(his));
        EXPECT_EQ(QApplication::focusWidget(), codigo) << nomeDoFoco().toStdString();
        digita(QByteArray::number(rodada + 4).constData());
        EXPECT_EQ(codigo->text(), QString::number(10 + rodada + 4));
        tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
        digita("ALUGUEL");
        tecla(Qt::Key_Return);
        EXPECT_EQ(testsupport::valorSql(
                      DiretorioCentral,
                      QString("SELECT nom_his FROM TbHis WHERE cod_his = %1").arg(10 + rodada + 4))
                      .toString()
                      .toStdString(),
                  "ALUGUEL");
        EXPECT_EQ(testsupport::valorSql(DiretorioCentral, "SELECT COUNT(*) FROM TbHis").toInt(), rodada);
        mensagens.clear();
        fecha(his);
        fechaTodas();

        // A client's second activity, clicked into and half typed.
        QWidget* cli = abre("TForCli");
        ASSERT_NE(cli, nullptr);
        clica(botao(cli, "&Incluir"));
        auto* paginas = cli->findChild<ui::PageControl*>();
        auto* atividade = cli->findChild<QLineEdit*>("Ed_CAE2");
        ASSERT_TRUE(paginas && atividade);
        ASSERT_EQ(atividade->focusPolicy(), Qt::ClickFocus);
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->widget(i)->isAncestorOf(atividade)) {
                QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {},
                                  paginas->tabBar()->tabRect(i).center());
                QApplication::processEvents();
            }
        clica(atividade);
        ASSERT_EQ(QApplication::focusWidget(), atividade) << nomeDoFoco().toStdString();
        digita("12");
        ASSERT_NO_FATAL_FAILURE(v.volta(*this, cli));
        EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(cli));
        EXPECT_EQ(QApplication::focusWidget(), atividade) << nomeDoFoco().toStdString();
        digita("3");
        EXPECT_EQ(atividade->text().toStdString(), "123");
        fechaTodasCalado();
    }
}

} // namespace

namespace {

// Three children open (the first minimised), the entry card the last one,
// a window opened from the card and closed by its Sair, by Esc or by itself
// after its choice: the card the operator came from is active again, on the
// field he left, and what he types goes on there.
TEST_F(LugarDoOperadorTest, JanelaFechadaDevolveOCartaoDeOndeVeio) {
    const struct Fecho {
        const char* como;
        std::function<void(LugarDoOperadorTest&, TForPer*)> fecha;
    } fechos[] = {
        {"its Sair", [](LugarDoOperadorTest& t, TForPer* per) { t.clica(per->Bt_Sair); }},
        {"Esc", [](LugarDoOperadorTest&, TForPer*) { tecla(Qt::Key_Escape); }},
        {"itself after its choice",
         [](LugarDoOperadorTest& t, TForPer* per) {
             t.naoParaOsDemais(); // the period for this operator only
             t.clica(per->Bt_Mudar);
         }},
    };
    for (const Fecho& f : fechos) {
        SCOPED_TRACE(f.como);
        QWidget* his = abre("TForHis");
        ASSERT_NE(his, nullptr);
        subDe(his)->showMinimized();
        QApplication::processEvents();
        ASSERT_NE(abre("TForReD"), nullptr);
        QWidget* lan = abre("TForLan");
        ASSERT_NE(lan, nullptr);
        clica(botao(lan, "&Incluir"));
        auto* valor = lan->findChild<QLineEdit*>("Ed_Valor");
        ASSERT_NE(valor, nullptr);
        ui::enterField(valor);
        digita("12");
        tecla(Qt::Key_F9);
        auto* per = qobject_cast<TForPer*>(filha("TForPer"));
        ASSERT_NE(per, nullptr);
        ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(per));
        f.fecha(*this, per);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_EQ(filha("TForPer"), nullptr);
        EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(lan));
        EXPECT_EQ(QApplication::focusWidget(), valor) << nomeDoFoco().toStdString();
        digita("3,45");
        EXPECT_EQ(valor->text().toStdString(), "123,45");
        fechaTodasCalado();
    }
}

} // namespace

namespace {

// A page turned by its tab or by Ctrl+PgDn hands the focus to the first
// field of the accounting page, which shows the stored account by its code
// and name: a code typed at once replaces it (the first key enters the
// field, as a click does), and Ok stores the account typed.
TEST_F(LugarDoOperadorTest, CodigoDigitadoLogoAposVirarAPagina) {
    lucroReal(); // the banks' accounting page
    sql("INSERT INTO TbCli (cod_cli, nom_cli, ccn_cli) VALUES (7, 'CLIENTE', '1.1.01')");
    sql("INSERT INTO TbBan (cod_ban, nom_ban, num_ban, ccn_ban) VALUES (3, 'BANCO', 341, '1.1.01')");
    const struct Cartao {
        const char* janela;
        const char* consulta;
    } cartoes[] = {
        {"TForCli", "SELECT ccn_cli FROM TbCli WHERE cod_cli = 7"},
        {"TForBan", "SELECT ccn_ban FROM TbBan WHERE cod_ban = 3"},
    };
    for (const bool porTecla : {false, true})
        for (const Cartao& c : cartoes) {
            SCOPED_TRACE(std::string(c.janela) + (porTecla ? ", Ctrl+PgDn" : ", its tab"));
            QWidget* janela = abre(c.janela);
            ASSERT_NE(janela, nullptr) << mensagens.texts().join("|").toStdString();
            clica(botao(janela, "&Alterar"));
            ASSERT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'a')
                << mensagens.texts().join("|").toStdString();
            auto* paginas = janela->findChild<ui::PageControl*>();
            auto* conta = janela->findChild<ui::CodeEdit*>("Ed_ContaNormal");
            ASSERT_TRUE(paginas && conta);
            EXPECT_NE(conta->text(), "1.1.01") << "the account shown by its name";
            int contabil = -1;
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->widget(i)->isAncestorOf(conta))
                    contabil = i;
            ASSERT_GT(contabil, 0);
            QTabBar* abas = paginas->tabBar();
            if (porTecla) {
                int antes = contabil - 1;
                while (antes > 0 && !abas->isTabVisible(antes))
                    --antes;
                QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(antes).center());
                QApplication::processEvents();
                ASSERT_EQ(paginas->currentIndex(), antes);
                tecla(Qt::Key_PageDown, Qt::ControlModifier);
            } else {
                QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(contabil).center());
                QApplication::processEvents();
            }
            ASSERT_EQ(paginas->currentIndex(), contabil);
            ASSERT_EQ(QApplication::focusWidget(), conta) << nomeDoFoco().toStdString();
            digita("2.1.01");
            EXPECT_EQ(conta->text().toStdString(), "2.1.01");
            clica(botao(janela, "&Ok"));
            EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
            EXPECT_EQ(testsupport::valorSql(DiretorioCentral, c.consulta).toString().toStdString(), "2.1.01");
            sql("UPDATE TbCli SET ccn_cli = '1.1.01'");
            sql("UPDATE TbBan SET ccn_ban = '1.1.01'");
            mensagens.clear();
            fecha(janela);
        }
}

} // namespace

namespace {

// A supplier saved by the Enter that ends the card ("Concluir a gravação?",
// Yes; the budget account's picker, opened by Enter on the empty field,
// escaped): the card is cleared for the next one and the operator is on its
// internal code, where the next supplier is typed; the next Enter there asks
// nothing.
TEST_F(LugarDoOperadorTest, FornecedorGravadoPeloEnterVoltaAoCodigoInterno) {
    SeletorModal seletor;
    seletor.instala();
    QWidget* janela = abre("TForFor");
    ASSERT_NE(janela, nullptr);
    clica(botao(janela, "&Incluir"));
    auto* interno = janela->findChild<QLineEdit*>("Ed_CodInterno");
    auto* nome = janela->findChild<QLineEdit*>("Ed_Nome");
    auto* orcamento = janela->findChild<QLineEdit*>("Ed_ContaOrc");
    ASSERT_TRUE(interno && nome && orcamento);
    ui::enterField(nome);
    digita("PRIMEIRO");
    ui::enterField(orcamento);
    mensagens.expect(msg::Answer::Yes);
    tecla(Qt::Key_Return);
    EXPECT_EQ(seletor.titulos, QStringList{"Seleciona Conta Orçamentária"});
    EXPECT_EQ(mensagens.texts(), QStringList{"Concluir a gravação?"});
    mensagens.clear();
    EXPECT_EQ(testsupport::valorSql(DiretorioCentral, "SELECT nom_for FROM TbFor").toString(), "PRIMEIRO");
    EXPECT_EQ(qobject_cast<TCadastroBase*>(janela)->Modo, u'i');
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), interno) << nomeDoFoco().toStdString();
    digita("F2");
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), nome) << nomeDoFoco().toStdString();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(interno->text(), "F2");
    mensagens.clear();
    fecha(janela);
}

} // namespace

namespace {

// The interchange window puts back the values kept at its last close when
// it opens; what the operator types since stays through another window and
// back (by its title or a click in its body), so Ok runs what he sees.
TEST_F(LugarDoOperadorTest, ValoresGuardadosNaoVoltamSobreODigitado) {
    const auto campos = [](QWidget* j) {
        return std::tuple{j->findChild<ui::MaskEdit*>("Ed_Data1"), j->findChild<ui::MaskEdit*>("Ed_Data2"),
                          j->findChild<QLineEdit*>("Ed_Local"), j->findChild<QRadioButton*>("Rg_Tipo_0"),
                          j->findChild<QRadioButton*>("Rg_Tipo_1")};
    };
    {
        QWidget* janela = abre("TForExpImp");
        ASSERT_NE(janela, nullptr);
        auto [data1, data2, local, exportar, importar] = campos(janela);
        ASSERT_TRUE(data1 && data2 && local && exportar && importar);
        data1->setText("01/01/2023");
        data2->setText("31/01/2023");
        local->setText("/antigo");
        importar->setChecked(true);
        fecha(janela); // kept as it closes
    }
    for (const bool peloTitulo : {true, false}) {
        SCOPED_TRACE(peloTitulo ? "its title" : "its body");
        QWidget* janela = abre("TForExpImp");
        ASSERT_NE(janela, nullptr);
        auto [data1, data2, local, exportar, importar] = campos(janela);
        EXPECT_EQ(local->text(), "/antigo") << "put back as it opens";
        EXPECT_TRUE(importar->isChecked());
        ui::enterField(data1);
        data1->selectAll();
        digita("01032024");
        ui::enterField(data2);
        data2->selectAll();
        digita("31032024");
        clica(exportar);
        ui::enterField(local);
        local->selectAll();
        digita("/novo");
        acao("CadHis");
        ASSERT_NE(filha("TForHis"), nullptr);
        if (peloTitulo)
            this->peloTitulo(janela);
        else
            clica(janela);
        EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(janela));
        EXPECT_EQ(data1->text().toStdString(), "01/03/2024");
        EXPECT_EQ(data2->text().toStdString(), "31/03/2024");
        EXPECT_EQ(local->text().toStdString(), "/novo");
        EXPECT_TRUE(exportar->isChecked());
        mensagens.clear();
        fechaTodas();
        // What the last close kept comes back at the next opening.
        QWidget* outra = abre("TForExpImp");
        ASSERT_NE(outra, nullptr);
        EXPECT_EQ(std::get<2>(campos(outra))->text().toStdString(), "/novo");
        fecha(outra);
        QWidget* restaura = abre("TForExpImp");
        std::get<2>(campos(restaura))->setText("/antigo");
        std::get<4>(campos(restaura))->setChecked(true);
        fecha(restaura);
        mensagens.clear();
    }
}

} // namespace

namespace {

// The entry card refuses every page change while including: Ctrl+PgDn and a
// press on "Tabela" turn no page, so they are no move at all. The date half
// typed is not left, so not checked (no message); the operator stays on it
// as he left it, and the digits he types next go on with it.
TEST_F(LugarDoOperadorTest, PaginaRecusadaNaoDeixaADataMeioDigitada) {
    QWidget* lan = abre("TForLan");
    ASSERT_NE(lan, nullptr);
    clica(botao(lan, "&Incluir"));
    auto* data = lan->findChild<ui::MaskEdit*>("Ed_Data");
    auto* paginas = lan->findChild<ui::PageControl*>();
    ASSERT_TRUE(data && paginas);
    ASSERT_EQ(QApplication::focusWidget(), data);
    data->selectAll();
    digita("1203");
    const int ficha = paginas->currentIndex();
    mensagens.clear();
    tecla(Qt::Key_PageDown, Qt::ControlModifier);
    QTabBar* abas = paginas->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(0).center());
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.texts().isEmpty()) << mensagens.texts().join("|").toStdString();
    EXPECT_EQ(paginas->currentIndex(), ficha);
    EXPECT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
    EXPECT_FALSE(data->hasSelectedText());
    digita("2024");
    EXPECT_EQ(data->text().toStdString(), "12/03/2024");
    mensagens.clear();
    fecha(lan);
    mensagens.clear();
}

} // namespace
