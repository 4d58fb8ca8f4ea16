#pragma once

// The main window shown over company 1, as the tests that open windows the
// way the menu does need it: the interface's services wired, the first
// activation's work (the phrase of the day, a modal window read from the
// operator's row) skipped, the boxes of the start cleared. Tear-down puts
// back the services, the cursor hook and the access override a test set.

#include "tests/companies/ui/JanelaCadastro.h"

#include "app/Programa.h"
#include "core/Acesso.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniLocaliza.h"
#include "platform/ui/MaskEdit.h"
#include "core/ui/UniPri.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

class ComJanelaPrincipal : public JanelaCadastro {
protected:
    void SetUp() override {
        JanelaCadastro::SetUp();
        if (HasFatalFailure())
            return;
        pri = std::make_unique<TForPri>();
        LigaServicosDaInterface();
        PrimeiraAtivacao = false;
        pri->resize(1280, 800);
        pri->show();
        pri->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        mensagens.clear();
    }
    void TearDown() override {
        pri.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bibliotecas::Servicos() = bibliotecas::ServicosPadrao();
        InstalaGanchoCursor({});
        DefineLiberacaoAcesso({});
        JanelaCadastro::TearDown();
    }

    // The entry card shows its due dates (and asks for them after the date),
    // over a chart of two accounts.
    void cartaoComVencimentos() {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.locate("cod_emp", {1}));
        ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
        cfg.defineMarcado(86, true);
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cfg_emp").setString(cfg.codifica());
        ASSERT_TRUE(emp.post());
        ASSERT_NO_FATAL_FAILURE(contas({{"1.1.01", 101, "CAIXA"}, {"2.1.01", 201, "FORNECEDORES"}}));
    }
    // Every child closed, frame and all.
    void fechaTodas() {
        for (QMdiSubWindow* s : pri->Mdi->subWindowList())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Every child closed, whatever boxes it shows on the way; none kept.
    void fechaTodasCalado() {
        mensagens.clear();
        fechaTodas();
        mensagens.clear();
    }

    // Opens `classe` as the menu does and makes it the active child.
    QWidget* abre(const QString& classe) {
        QWidget* janela = pri->AbreFilha(classe);
        QApplication::processEvents();
        EXPECT_NE(janela, nullptr) << classe.toStdString();
        if (janela)
            janela->activateWindow();
        return janela;
    }
    // Where the focus is, for a failure's message: the named widget holding
    // it and the class of the one that has it.
    static QString nomeDoFoco() {
        QWidget* w = QApplication::focusWidget();
        const QString classe = w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nada");
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return (w ? w->objectName() : QStringLiteral("?")) + " (" + classe + ")";
    }
    // The focus into `campo`, the page holding it shown first.
    static void mostraPaginaEFoca(QWidget* janela, QWidget* campo) {
        if (auto* paginas = janela->findChild<ui::PageControl*>())
            for (int i = 0; i < paginas->count(); ++i)
                if (paginas->widget(i)->isAncestorOf(campo))
                    paginas->setCurrentIndex(i);
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo) << nomeDoFoco().toStdString();
    }
    // The card's pages of a registry window, and the page holding `campo`
    // (-1 when none does).
    static ui::PageControl* paginasDe(QWidget* janela) { return qobject_cast<TCadastroBase*>(janela)->Pagina; }
    static int paginaDoCampo(QWidget* janela, QWidget* campo) {
        ui::PageControl* p = paginasDe(janela);
        for (int i = 0; i < p->count(); ++i)
            if (p->widget(i)->isAncestorOf(campo))
                return i;
        return -1;
    }
    // Closes a child opened by abre, frame and all.
    void fecha(QWidget* janela) {
        if (auto* sub = janela ? qobject_cast<QMdiSubWindow*>(janela->parentWidget()) : nullptr)
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

public:
    // ---- The operator's hands, as the keyboard and the mouse give them -------------

    // A key to whatever holds the focus (the active window when nothing does).
    static void tecla(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo)
            alvo = QApplication::activeWindow();
        if (alvo)
            QTest::keyClick(alvo, Qt::Key(k), mods);
        QApplication::processEvents();
    }
    // Characters, each to whatever holds the focus when it is typed.
    static void digita(const QString& texto) {
        for (const QChar c : texto) {
            QWidget* alvo = QApplication::focusWidget();
            ASSERT_NE(alvo, nullptr) << "no focus for \"" << texto.toStdString() << "\"";
            QTest::keyClicks(alvo, QString(c));
            QApplication::processEvents();
        }
    }
    // A press and a release at `ponto` (the middle when none), the pointer
    // brought over the spot first (a title's buttons light up under it
    // before they take a press).
    static void clica(QWidget* w, std::optional<QPoint> ponto = std::nullopt) {
        ASSERT_NE(w, nullptr);
        const QPoint p = ponto.value_or(w->rect().center());
        QTest::mouseMove(w, p + QPoint(1, 1));
        QTest::mouseMove(w, p);
        QTest::mousePress(w, Qt::LeftButton, {}, p);
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    // A value read from the central folder, or from the company's folder, as text.
    QString central(const QString& consulta, const QVariantList& valores = {}) {
        return valor(consulta, valores).toString();
    }
    QString daEmpresa(const QString& consulta, const QVariantList& valores = {}) {
        return testsupport::valorSql(DiretorioEmpresa, consulta, valores).toString();
    }
    // The window's button with the caption `texto` ("&Ok").
    static QPushButton* botao(QWidget* janela, const QString& texto) {
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }
    static QMdiSubWindow* subDe(QWidget* janela) {
        return janela ? qobject_cast<QMdiSubWindow*>(janela->parentWidget()) : nullptr;
    }
    // The open child of class `classe`, or none.
    QWidget* filha(const char* classe) const {
        for (QMdiSubWindow* s : pri->Mdi->subWindowList())
            if (s->widget() && s->widget()->inherits(classe))
                return s->widget();
        return nullptr;
    }
    // A menu item triggered (its shortcut, say).
    void acao(const char* nome) {
        auto* a = pri->findChild<QAction*>(nome);
        ASSERT_NE(a, nullptr) << nome;
        a->trigger();
        QApplication::processEvents();
    }
    // A button of the main window's tool bar clicked.
    void pelaBarra(const char* nome) {
        auto* b = pri->findChild<QToolButton*>(nome);
        ASSERT_NE(b, nullptr) << nome;
        clica(b);
    }
    // Where a sub-window draws a part of its title bar, as QMdiSubWindow
    // lays it out.
    static QRect parteDoTitulo(QMdiSubWindow* sub, QStyle::SubControl parte) {
        QStyleOptionTitleBar o;
        o.initFrom(sub);
        o.subControls = QStyle::SC_All;
        o.titleBarFlags = sub->windowFlags();
        o.titleBarState = sub->windowState();
        o.text = sub->windowTitle();
        o.icon = sub->windowIcon();
        QStyle* estilo = sub->style();
        const bool borda = !estilo->styleHint(QStyle::SH_TitleBar_NoBorder, &o, sub);
        const int b = borda ? 4 : 0;
        int altura = estilo->pixelMetric(QStyle::PM_TitleBarHeight, &o, sub);
        if (borda)
            altura += sub->isMinimized() ? 8 : 4;
        altura -= sub->isMinimized() ? 2 * b : b;
        o.rect = QRect(b, b, sub->width() - 2 * b, altura);
        return estilo->subControlRect(QStyle::CC_TitleBar, &o, parte, sub);
    }
    // A click on the window's title.
    static void peloTitulo(QWidget* janela) {
        QMdiSubWindow* sub = subDe(janela);
        ASSERT_NE(sub, nullptr);
        clica(sub, parteDoTitulo(sub, QStyle::SC_TitleBarLabel).center());
    }
    static void clicaAba(ui::PageControl* paginas, int indice) {
        QTabBar* abas = paginas->tabBar();
        clica(abas, abas->tabRect(indice).center());
    }
    // The page titled `titulo` (its letter mark left out).
    static int aba(ui::PageControl* paginas, const QString& titulo) {
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->tabText(i).remove('&') == titulo)
                return i;
        ADD_FAILURE() << "no page " << titulo.toStdString();
        return 0;
    }

    // Localizar pressed on `janela`, its dialog answered with `texto` once it
    // is open and holds the activation, as the operator types into it; then
    // the window manager gives the main window the activation back (the
    // offscreen platform may leave none active), so its activation steps run
    // as on a real display. False when no dialog came.
    bool localizaPeloBotao(QWidget* janela, const QString& texto) {
        bool digitou = false;
        QTimer vigia; // answers the dialog once it is open; gone with this call
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* dialogo = qobject_cast<TForLocaliza*>(QApplication::activeModalWidget());
            if (!dialogo || digitou || !QTest::qWaitForWindowActive(dialogo))
                return;
            digitou = true;
            QTest::keyClicks(dialogo->Edit, texto);
            QTest::keyClick(dialogo->Edit, Qt::Key_Return);
        });
        vigia.start();
        clica(botao(janela, "Locali&zar"));
        vigia.stop();
        if (!QApplication::activeWindow())
            pri->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(pri.get()));
        QApplication::processEvents();
        return digitou;
    }

protected:
    std::unique_ptr<TForPri> pri;
};
