// A window out of sight takes no window keys. A new card typed (an account
// of the chart, a cost centre, an entry whose date asks for due dates) is
// minimised in each way the operator minimises it and made the active child
// again by a click on its minimised bar; then Page Down, Enter, Insert,
// Delete or a button's letter: nothing is saved, asked, moved or closed in
// the window the operator cannot see (no box, no record, no field changed,
// the card still being typed). Restored, the card is on the field he left,
// as typed, and a Page Down then stores it once.

#include "tests/app/ComJanelaPrincipal.h"
#include "tests/companies/PlanoPadrao.h"

#include "core/ui/CadastroBase.h"
#include "entries/ui/UniLan.h"
#include "platform/ui/CodeField.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>

#include <functional>

namespace {

class JanelaForaDeVistaTest : public ComJanelaPrincipal {
protected:
    void SetUp() override {
        ComJanelaPrincipal::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(cartaoComVencimentos()); // the entry's date asks for due dates
        PlanoPadrao([&](const QString& c, int r, const QString& n) {
            sql("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:P0, :P1, :P2)", {c, r, n});
        });
        pri->AtualizaMenus();
        if (QAction* barra = pri->Item("Bot_Con"); !barra->isChecked())
            barra->trigger(); // the tool bar shown
    }

public:
    // The entry's date asks for due dates: none.
    void semVencimento() { mensagens.expect(msg::Answer::No); }
    // The texts of the card's fields.
    static std::string textos(QWidget* janela) {
        QStringList t;
        for (QLineEdit* e : janela->findChildren<QLineEdit*>())
            t << e->objectName() + "=" + e->displayText();
        return t.join(" ").toStdString();
    }
    static bool editando(QWidget* janela) {
        if (auto* c = qobject_cast<TCadastroBase*>(janela))
            return c->Editando();
        if (auto* l = qobject_cast<TForLan*>(janela))
            return l->Modo == u'i';
        return false;
    }
};

// A card and the walk that types it, leaving the operator on `campo`.
struct Cartao {
    const char* nome;
    const char* classe;
    // Types the new card (Incluir pressed); returns the field he is in.
    std::function<QLineEdit*(JanelaForaDeVistaTest&, QWidget*)> digita;
    // The records its saves have stored.
    std::function<int(JanelaForaDeVistaTest&)> gravados;
    // Page Down in sight stores it (the entry's save asks for its due dates
    // first, which this table does not answer).
    bool pageDownGrava = true;
};

// The ways the operator puts the card out of sight and makes it the active
// child again, still minimised.
struct ForaDeVista {
    const char* como;
    std::function<void(JanelaForaDeVistaTest&, QWidget*)> faz;
};

// A key pressed at the card out of sight.
struct Tecla {
    const char* nome;
    int tecla;
    Qt::KeyboardModifiers mods;
};

TEST_F(JanelaForaDeVistaTest, CartaoMinimizadoNaoTomaTeclasDaJanela) {
    const Cartao cartoes[] = {
        {"a new account of the chart", "TForPla",
         [](JanelaForaDeVistaTest&, QWidget* j) -> QLineEdit* {
             digita("1.1.03.000");
             tecla(Qt::Key_Return);
             digita("NOVA CONTA");
             return j->findChild<QLineEdit*>("Ed_Descricao");
         },
         [](JanelaForaDeVistaTest& t) { return t.central("SELECT COUNT(*) FROM TbPla").toInt(); }},
        {"a new cost centre", "TForCent",
         [](JanelaForaDeVistaTest&, QWidget* j) -> QLineEdit* {
             digita("C1");
             tecla(Qt::Key_Return);
             digita("CENTRO UM");
             tecla(Qt::Key_Return);
             digita("15032024"); // over the date its entering proposes
             auto* descricao = j->findChild<QLineEdit*>("Ed_Desc");
             clica(descricao, QPoint(descricao->width() - 3, descricao->height() / 2));
             return descricao;
         },
         [](JanelaForaDeVistaTest& t) { return t.central("SELECT COUNT(*) FROM TbCen").toInt(); }},
        {"a new entry, its amount typed", "TForLan",
         [](JanelaForaDeVistaTest& t, QWidget* j) -> QLineEdit* {
             auto* lan = qobject_cast<TForLan*>(j);
             digita("15032024");
             t.semVencimento();
             tecla(Qt::Key_Return);
             if (QApplication::focusWidget() != lan->Ed_Valor)
                 tecla(Qt::Key_Return); // past the income/expense item
             digita("10");
             tecla(Qt::Key_Return);
             digita("101");
             tecla(Qt::Key_Return);
             tecla(Qt::Key_Return); // past the debit cost centre
             digita("201");
             return lan->Credito[0].CF;
         },
         [](JanelaForaDeVistaTest& t) { return t.daEmpresa("SELECT COUNT(*) FROM TbLct").toInt(); }, false},
    };
    const ForaDeVista formas[] = {
        {"its minimise button, its bar clicked",
         [](JanelaForaDeVistaTest& t, QWidget* j) {
             QMdiSubWindow* sub = subDe(j);
             clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarMinButton).center());
             peloTitulo(j);
             (void)t;
         }},
        {"Janelas > Minimizar (F6), its bar clicked",
         [](JanelaForaDeVistaTest&, QWidget* j) {
             tecla(Qt::Key_F6);
             peloTitulo(j);
         }},
        {"Históricos over it, F6, Esc closes Históricos, its bar clicked",
         [](JanelaForaDeVistaTest& t, QWidget* j) {
             t.pelaBarra("bForHis");
             ASSERT_NE(t.filha("TForHis"), nullptr);
             tecla(Qt::Key_F6);
             tecla(Qt::Key_Escape);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             QApplication::processEvents();
             ASSERT_EQ(t.filha("TForHis"), nullptr) << "Esc closed no window";
             peloTitulo(j);
         }},
    };
    const Tecla teclas[] = {
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier}, {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Insert", Qt::Key_Insert, Qt::NoModifier},      {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Alt+O (Ok)", Qt::Key_O, Qt::AltModifier},      {"Alt+I (Incluir)", Qt::Key_I, Qt::AltModifier},
    };
    for (const Cartao& c : cartoes)
        for (const ForaDeVista& f : formas)
            for (const Tecla& k : teclas) {
                SCOPED_TRACE(std::string(c.nome) + "; " + f.como + "; " + k.nome);
                QPointer<QWidget> janela = abre(c.classe);
                ASSERT_NE(janela.data(), nullptr);
                clica(botao(janela, "&Incluir"));
                ASSERT_TRUE(editando(janela));
                QLineEdit* campo = c.digita(*this, janela);
                ASSERT_NE(campo, nullptr);
                ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
                const QString texto = campo->text();
                const int antes = c.gravados(*this);
                mensagens.clear();

                ASSERT_NO_FATAL_FAILURE(f.faz(*this, janela));
                QMdiSubWindow* sub = subDe(janela);
                ASSERT_NE(sub, nullptr);
                ASSERT_TRUE(sub->isMinimized());
                ASSERT_EQ(pri->Mdi->activeSubWindow(), sub);
                const std::string vistos = textos(janela);

                tecla(k.tecla, k.mods);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                ASSERT_NE(janela.data(), nullptr) << "the card closed out of sight";
                EXPECT_TRUE(mensagens.texts().isEmpty())
                    << "asked out of sight: " << mensagens.texts().join("|").toStdString();
                EXPECT_EQ(c.gravados(*this), antes) << "stored out of sight";
                EXPECT_TRUE(editando(janela)) << "the card is no longer being typed";
                EXPECT_EQ(textos(janela), vistos) << "a field changed out of sight";
                EXPECT_TRUE(sub->isMinimized());
                mensagens.clear();

                clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarNormalButton).center());
                ASSERT_FALSE(sub->isMinimized());
                EXPECT_EQ(QApplication::focusWidget(), campo) << "back on " << nomeDoFoco().toStdString();
                EXPECT_EQ(campo->text().toStdString(), texto.toStdString());
                if (c.pageDownGrava && QApplication::focusWidget() == campo) {
                    tecla(Qt::Key_PageDown);
                    EXPECT_EQ(c.gravados(*this), antes + 1)
                        << "Page Down in sight: " << mensagens.texts().join("|").toStdString();
                }
                fechaTodasCalado();
                if (c.pageDownGrava) { // the next run types the same card again
                    sql("DELETE FROM TbPla WHERE CDE_PLA = '1.1.03.000'");
                    sql("DELETE FROM TbCen WHERE cod_cen = 'C1'");
                }
            }
}

} // namespace
