// Every window an F-key opens over a card, closed by each of the ways that
// close it (its buttons that close it, Esc, its close box), gives the card
// back on the field the operator left, as he left it. The cards: a new
// client whose "Cadastro" was clicked (its entering proposes today) and
// erased, and a new closing whose period end was clicked and erased. Back
// on the field, it is still empty, and the card's Ok either stores it so
// (the client) or refuses the empty end in words with nothing put back into
// it (the closing): a refusal hands the field, it never enters it again.

#include "tests/app/ComJanelaPrincipal.h"

#include "admin/ui/UniPer.h"
#include "core/ui/CadastroBase.h"
#include "entries/ui/UniEnc.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <functional>

namespace {

class JanelasSobreOCartaoTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        lucroReal();
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"},
                                        {"2.3.01", 231, "LUCROS ACUMULADOS"},
                                        {"2.3.02", 232, "PREJUIZOS ACUMULADOS"}}));
        pri->AtualizaMenus();
    }

public:
    // The questions of Período's Selecionar and Liberar (the other
    // operators' periods too?): No.
    void naoParaOsDemais() { mensagens.expect(msg::Answer::No); }
    static void fechaPelaCaixa(QWidget* janela) {
        QMdiSubWindow* sub = subDe(janela);
        ASSERT_NE(sub, nullptr);
        clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarCloseButton).center());
    }
};

// A way an F-key's window is closed, given the window the key opened.
struct Fecho {
    const char* como;
    std::function<void(JanelasSobreOCartaoTest&, QWidget*)> fecha;
};

// The windows the F-keys open over a card (Backup, F3, closes every other
// window before it runs: it is no window over the card).
struct JanelaDaTecla {
    const char* nome;
    int tecla;
    const char* classe;
    std::vector<Fecho> fechos;
};

// Presses the window's button captioned `texto`.
std::function<void(JanelasSobreOCartaoTest&, QWidget*)> peloBotao(const char* texto) {
    return [texto](JanelasSobreOCartaoTest&, QWidget* j) {
        QPushButton* b = ComJanelaPrincipal::botao(j, QString::fromUtf8(texto));
        ASSERT_NE(b, nullptr) << texto;
        ComJanelaPrincipal::clica(b);
    };
}
const Fecho PorEsc = {"Esc",
                      [](JanelasSobreOCartaoTest&, QWidget*) { ComJanelaPrincipal::tecla(Qt::Key_Escape); }};
const Fecho PelaCaixa = {"its close box", [](JanelasSobreOCartaoTest&, QWidget* j) {
                             JanelasSobreOCartaoTest::fechaPelaCaixa(j);
                         }};

std::vector<JanelaDaTecla> janelasDasTeclas() {
    return {
        {"F2 Empresas", Qt::Key_F2, "TForEmp", {{"its Sair", peloBotao("&Sair")}, PorEsc, PelaCaixa}},
        {"F9 Período",
         Qt::Key_F9,
         "TForPer",
         {{"its Selecionar",
           [](JanelasSobreOCartaoTest& t, QWidget* j) {
               t.naoParaOsDemais();
               auto* per = qobject_cast<TForPer*>(j);
               ASSERT_NE(per, nullptr);
               ComJanelaPrincipal::clica(per->Bt_Mudar);
           }},
          {"its Liberar",
           [](JanelasSobreOCartaoTest& t, QWidget* j) {
               t.naoParaOsDemais();
               auto* per = qobject_cast<TForPer*>(j);
               ASSERT_NE(per, nullptr);
               ComJanelaPrincipal::clica(per->Bt_Liberar);
           }},
          {"its Sair", peloBotao("&Sair")},
          PorEsc,
          PelaCaixa}},
        {"F10 Operadores", Qt::Key_F10, "TForOpr", {{"its Sair", peloBotao("&Sair")}, PorEsc, PelaCaixa}},
        {"F11 Aparência",
         Qt::Key_F11,
         "TForPerso",
         {{"its Ok", peloBotao("&Ok")}, {"its Sair", peloBotao("&Sair")}, PorEsc, PelaCaixa}},
    };
}

// A card with an erased date: the walk leaves the operator on it.
struct Cartao {
    const char* nome;
    const char* classe;
    const char* campo;
    std::function<void(QWidget*)> preenche;
    // After Ok: the field refused in words ("Data inválida!"), or the card
    // stored with the date empty.
    bool okRecusa;
};

TEST_F(JanelasSobreOCartaoTest, CadaFechoDaJanelaDaTeclaVoltaAoCampoComoDeixado) {
    int clientes = 0;
    const Cartao cartoes[] = {
        {"a new client's Cadastro", "TForCli", "Ed_DataCad",
         [&clientes](QWidget* j) {
             if (auto* nome = j->findChild<QLineEdit*>("Ed_Nome"))
                 nome->setText(QStringLiteral("CLIENTE %1").arg(++clientes));
         },
         false},
        {"a new closing's period end", "TForEnc", "Ed_Data2", [](QWidget*) {}, true},
    };
    for (const Cartao& c : cartoes)
        for (const JanelaDaTecla& jt : janelasDasTeclas())
            for (const Fecho& f : jt.fechos) {
                SCOPED_TRACE(std::string(c.nome) + "; " + jt.nome + " closed by " + f.como);
                QPointer<QWidget> janela = abre(c.classe);
                ASSERT_NE(janela.data(), nullptr);
                clica(botao(janela, "&Incluir"));
                c.preenche(janela);
                auto* data = janela->findChild<ui::MaskEdit*>(c.campo);
                ASSERT_NE(data, nullptr);
                clica(data, QPoint(data->width() - 3, data->height() / 2));
                ASSERT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
                ASSERT_FALSE(data->isBlank()) << "its entering proposes a date";
                tecla(Qt::Key_Backspace);
                ASSERT_TRUE(data->isBlank());
                mensagens.clear();

                tecla(jt.tecla);
                QWidget* aberta = filha(jt.classe);
                ASSERT_NE(aberta, nullptr) << jt.nome << " opened nothing";
                ASSERT_EQ(pri->Mdi->activeSubWindow(), subDe(aberta));
                ASSERT_NO_FATAL_FAILURE(f.fecha(*this, aberta));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                ASSERT_EQ(filha(jt.classe), nullptr) << jt.nome << " still open";
                ASSERT_NE(janela.data(), nullptr) << "the card closed";
                EXPECT_TRUE(mensagens.unexpected().isEmpty())
                    << mensagens.unexpected().join("|").toStdString();
                EXPECT_EQ(pri->Mdi->activeSubWindow(), subDe(janela));
                EXPECT_EQ(QApplication::focusWidget(), data) << "back on " << nomeDoFoco().toStdString();
                EXPECT_TRUE(data->isBlank()) << data->text().toStdString();
                EXPECT_FALSE(data->hasSelectedText()) << "nothing entered it again";
                mensagens.clear();

                clica(botao(janela, "&Ok"));
                if (c.okRecusa) {
                    EXPECT_EQ(mensagens.texts().join("|").toStdString(), "Data inválida!");
                    EXPECT_EQ(QApplication::focusWidget(), data) << nomeDoFoco().toStdString();
                    EXPECT_TRUE(data->isBlank())
                        << "Ok's refusal put a date back: " << data->text().toStdString();
                    mensagens.clear();
                    clica(botao(janela, "&Ok")); // a second Ok stores nothing either
                    EXPECT_EQ(mensagens.texts().join("|").toStdString(), "Data inválida!");
                    EXPECT_TRUE(data->isBlank()) << data->text().toStdString();
                    EXPECT_EQ(central("SELECT COUNT(*) FROM TbEnc").toInt(), 0);
                } else {
                    EXPECT_EQ(central("SELECT COUNT(*) FROM TbCli WHERE nom_cli = :P0 AND cad_cli IS NULL",
                                      {QStringLiteral("CLIENTE %1").arg(clientes)})
                                  .toInt(),
                              1)
                        << mensagens.texts().join("|").toStdString();
                }
                fechaTodasCalado();
            }
}

} // namespace

// A save refused for a field hands that field to the operator, as a refusal
// in words does: it never enters it again, so nothing of its entering (the
// date it proposes when empty) goes back into what he erased. The closing's
// period end erased, the operator left on "Conta Prejuízos" (where a wrong
// return once left him), Ok: "Data inválida", back on the end date, still
// empty, and a second Ok refuses it again.
TEST_F(JanelasSobreOCartaoTest, OkRecusadoNaoPoeDataNoCampoApagado) {
    auto* janela = qobject_cast<TForEnc*>(abre("TForEnc"));
    ASSERT_NE(janela, nullptr);
    clica(botao(janela, "&Incluir"));
    // The accounts are the closing's own.
    janela->Ed_ContaLucro->setCode("2.3.01", "2.3.01");
    janela->ContaLucro = "2.3.01";
    janela->Ed_ContaPreju->setCode("2.3.02", "2.3.02");
    janela->ContaPreju = "2.3.02";
    ui::MaskEdit* fim = janela->Ed_Data2;
    QLineEdit* prejuizos = janela->Ed_ContaPreju;
    clica(fim, QPoint(fim->width() - 3, fim->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), fim) << nomeDoFoco().toStdString();
    tecla(Qt::Key_Backspace);
    ASSERT_TRUE(fim->isBlank());
    ui::handTo(prejuizos);
    ASSERT_EQ(QApplication::focusWidget(), prejuizos);
    mensagens.clear();
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez == 1 ? "the first Ok" : "the second Ok");
        clica(botao(janela, "&Ok"));
        EXPECT_EQ(mensagens.texts().size(), 1) << mensagens.texts().join("|").toStdString();
        EXPECT_TRUE(mensagens.lastText().startsWith("Data inválida")) << mensagens.lastText().toStdString();
        mensagens.clear();
        EXPECT_EQ(QApplication::focusWidget(), fim) << nomeDoFoco().toStdString();
        EXPECT_TRUE(fim->isBlank()) << "the refusal put a date back: " << fim->text().toStdString();
    }
    EXPECT_EQ(central("SELECT COUNT(*) FROM TbEnc").toInt(), 0);
}
