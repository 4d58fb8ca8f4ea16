// Every window the main window opens fits a 1280×800 screen: its frame lies
// inside the MDI area, and a window taller than the area scrolls inside
// itself so that its last field is still reached by the keyboard. Inside
// the scroll its keys and its saved position work as before.

#include "tests/app/ComJanelaPrincipal.h"

#include "app/Programa.h"
#include "core/ui/CadastroBase.h"
#include "core/ui/UniPri.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/PositionSaver.h"
#include "platform/ui/ScrollInside.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// The window of the saved-position test; the table leaves it out, so that
// no other test writes its section of the program's INI meanwhile.
const char* const JanelaDaPosicao = "TForBan";

// The windows the main window opens outside its area: the backup window is
// modal, the calculator a window of its own.
const QStringList ForaDaArea = {"TForBac", "TForCalc"};

class JanelasCabemTest : public ComJanelaPrincipal {
protected:
    QRect area() const { return QRect(QPoint(0, 0), pri->Mdi->viewport()->size()); }
    static QMdiSubWindow* moldura(QWidget* janela) { return qobject_cast<QMdiSubWindow*>(janela->parentWidget()); }

    // The field the keyboard reaches last: the lowest, then rightmost, of
    // the visible, enabled widgets that take the focus by Tab.
    static QWidget* ultimoCampo(QWidget* janela) {
        QWidget* ultimo = nullptr;
        QPoint fundo(-1, -1);
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(janela) || !w->isEnabled() ||
                w->focusProxy())
                continue;
            const QPoint p = w->mapTo(janela, QPoint(w->width(), w->height()));
            if (p.y() > fundo.y() || (p.y() == fundo.y() && p.x() > fundo.x())) {
                fundo = p;
                ultimo = w;
            }
        }
        return ultimo;
    }

    // Opens the window of the class and checks that it fits and that its
    // last field comes into view when it takes the focus.
    QWidget* abreEVerifica(const QString& classe) {
        QWidget* janela = pri->AbreFilha(classe);
        QApplication::processEvents();
        EXPECT_NE(janela, nullptr) << "did not open";
        if (!janela || !moldura(janela))
            return nullptr;
        QMdiSubWindow* sub = moldura(janela);
        EXPECT_TRUE(area().contains(sub->geometry()))
            << "frame " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height() << " in "
            << area().width() << "x" << area().height();
        QScrollArea* rolagem = ui::insideScroll(janela);
        EXPECT_NE(rolagem, nullptr);
        // A frame with room to spare does not scroll.
        if (rolagem && sub->height() < area().height()) {
            EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible());
        }
        if (rolagem && sub->width() < area().width()) {
            EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
        }
        QWidget* campo = ultimoCampo(janela);
        if (rolagem && campo) {
            campo->setFocus();
            QApplication::processEvents();
            const QRect visivel(QPoint(0, 0), rolagem->viewport()->size());
            const QRect r(campo->mapTo(rolagem->viewport(), QPoint(0, 0)), campo->size());
            // All of it when it fits the view; else a part of it.
            const bool cabe = r.width() <= visivel.width() && r.height() <= visivel.height();
            EXPECT_TRUE(cabe ? visivel.contains(r) : visivel.intersects(r))
                << campo->objectName().toStdString() << " at " << r.x() << "," << r.y() << " not in "
                << visivel.width() << "x" << visivel.height();
        }
        return janela;
    }
    void fecha(QWidget* janela) {
        if (QMdiSubWindow* sub = janela ? moldura(janela) : nullptr)
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

};

// At 1280×800 and on a smaller screen, where the tallest windows scroll.
TEST_F(JanelasCabemTest, TodaJanelaCabeEAlcancaSeuUltimoCampo) {
    const QStringList classes = JanelasRegistradas();
    ASSERT_GT(classes.size(), 30);
    int rolam = 0;
    for (const QSize tela : {QSize(1280, 800), QSize(1024, 600)}) {
        SCOPED_TRACE(testing::Message() << tela.width() << "x" << tela.height());
        pri->resize(tela);
        QApplication::processEvents();
        for (const QString& classe : classes) {
            if (classe == QLatin1String(JanelaDaPosicao) || ForaDaArea.contains(classe))
                continue;
            SCOPED_TRACE(classe.toStdString());
            QWidget* janela = abreEVerifica(classe);
            if (janela && ui::insideScroll(janela)->verticalScrollBar()->isVisible())
                ++rolam;
            fecha(janela);
            EXPECT_TRUE(pri->Mdi->subWindowList().isEmpty());
        }
    }
    EXPECT_GT(rolam, 0) << "the smaller screen makes some window scroll";
}

// Enter moves on through a registry card inside the scroll, as it did before.
TEST_F(JanelasCabemTest, EnterAvancaNoCartao) {
    QWidget* janela = pri->AbreFilha("TForCent");
    ASSERT_NE(janela, nullptr);
    QApplication::processEvents();
    auto* cadastro = qobject_cast<TCadastroBase*>(janela);
    ASSERT_NE(cadastro, nullptr);
    cadastro->BtIncluir->click();
    QApplication::processEvents();
    QWidget* antes = QApplication::focusWidget();
    ASSERT_NE(antes, nullptr);
    ASSERT_TRUE(janela->isAncestorOf(antes)) << "the card has the focus";
    QTest::keyClicks(antes, "77");
    QTest::keyClick(antes, Qt::Key_Return);
    QWidget* depois = QApplication::focusWidget();
    EXPECT_NE(depois, antes) << antes->objectName().toStdString();
    ASSERT_NE(depois, nullptr);
    EXPECT_EQ(depois->objectName(), "Ed_Desc");
    fecha(janela);
}

// A saved position comes back as it was; one beyond the area comes back
// inside it.
TEST_F(JanelasCabemTest, PosicaoGuardadaVolta) {
    const QString secao = QString::fromLatin1(JanelaDaPosicao).mid(1);
    IniFile ini(ui::programIniPath());
    const auto grava = [&](int x, int y, int w, int h) {
        ini.writeInteger(secao, "Left", x);
        ini.writeInteger(secao, "Top", y);
        ini.writeInteger(secao, "Width", w);
        ini.writeInteger(secao, "Height", h);
        ini.writeInteger(secao, "State", 0);
    };
    grava(40, 30, 600, 400);
    QWidget* janela = abreEVerifica(JanelaDaPosicao);
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(moldura(janela)->geometry(), QRect(40, 30, 600, 400));
    moldura(janela)->setGeometry(50, 60, 620, 410);
    fecha(janela);
    EXPECT_EQ(IniFile(ui::programIniPath()).readInteger(secao, "Left"), 50) << "saved when closed";

    grava(area().width() - 100, 20, 700, 5000);
    janela = abreEVerifica(JanelaDaPosicao);
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(moldura(janela)->height(), area().height());
    EXPECT_EQ(moldura(janela)->width(), 700);
    fecha(janela);
}

} // namespace

namespace {

// Janelas → Cascata and Ordenar (side by side) keep every child within the
// area, the widest card (Clientes) too, and every child's buttons and close
// box in sight.
TEST_F(JanelasCabemTest, CascataEOrdenarCabemNaArea) {
    for (const char* classe : {"TForHis", "TForCli", "TForCent", "TForLan"})
        ASSERT_NE(pri->AbreFilha(classe), nullptr) << classe;
    QApplication::processEvents();
    for (const char* acao : {"Cascata1", "Ordenar1", "Cascata1"}) {
        SCOPED_TRACE(acao);
        QAction* a = pri->findChild<QAction*>(acao);
        ASSERT_NE(a, nullptr);
        a->trigger();
        QApplication::processEvents();
        for (QMdiSubWindow* sub : pri->Mdi->subWindowList())
            EXPECT_TRUE(area().contains(sub->geometry()))
                << sub->windowTitle().toStdString() << " at " << sub->x() << "," << sub->y() << " " << sub->width()
                << "x" << sub->height() << " in " << area().width() << "x" << area().height();
    }
}

} // namespace
