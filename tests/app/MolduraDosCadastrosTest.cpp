// The registry windows' frame, as the menu opens them: a system menu and a
// minimise box, never a maximise. The title bar draws no maximise button
// (nor does a double click on it maximise, which Qt allows only with the
// button), the window menu has no "Maximizar", and nothing else leaves it
// maximised: not the area maximising the child it activates, not a
// position saved maximised by an earlier version. Windows of another frame
// keep their maximise.

#include "tests/app/ComJanelaPrincipal.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/PositionSaver.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

namespace {

class MolduraDosCadastrosTest : public ComJanelaPrincipal {
protected:
    static QMdiSubWindow* subDe(QWidget* janela) {
        return janela ? qobject_cast<QMdiSubWindow*>(janela->parentWidget()) : nullptr;
    }
    // The texts of the window menu's items the operator sees.
    static QStringList itensDoMenu(QMdiSubWindow* sub) {
        QStringList itens;
        for (QAction* a : sub->systemMenu()->actions())
            if (a->isVisible() && !a->isSeparator())
                itens << a->text().remove('&');
        return itens;
    }
};

TEST_F(MolduraDosCadastrosTest, CadastrosNaoMaximizam) {
    const char* cadastros[] = {"TForEmp", "TForHis", "TForCtd", "TForCent", "TForBan", "TForReD", "TForPla",
                               "TForPlaG", "TForOpr", "TForNiv", "TForLan", "TForLot", "TForEnc", "TForCli",
                               "TForFor"};
    for (const char* classe : cadastros) {
        SCOPED_TRACE(classe);
        QWidget* janela = abre(classe);
        QMdiSubWindow* sub = subDe(janela);
        ASSERT_NE(sub, nullptr) << mensagens.texts().join("|").toStdString();
        const Qt::WindowFlags flags = sub->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        const QStringList itens = itensDoMenu(sub);
        EXPECT_FALSE(itens.filter("Maxim", Qt::CaseInsensitive).size()) << itens.join("|").toStdString();
        EXPECT_TRUE(itens.filter("Minim", Qt::CaseInsensitive).size()) << itens.join("|").toStdString();
        sub->showMaximized(); // as the area does to the child it activates after a maximised one
        QApplication::processEvents();
        EXPECT_FALSE(sub->isMaximized()) << "left maximised";
        fecha(janela);
    }
    // Another frame keeps its maximise.
    QWidget* periodo = abre("TForPer");
    QMdiSubWindow* sub = subDe(periodo);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    sub->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
    fecha(periodo);
}

// A registry window closed maximised by an earlier version reopens as a
// normal window, at the place and size it kept.
TEST_F(MolduraDosCadastrosTest, PosicaoGuardadaMaximizadaAbreNormal) {
    IniFile(ui::programIniPath())
        .writeStrings("ForHis", {{"Left", "15"}, {"Top", "25"}, {"Width", "520"}, {"Height", "330"}, {"State", "2"}});
    QWidget* janela = abre("TForHis");
    QMdiSubWindow* sub = subDe(janela);
    ASSERT_NE(sub, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->size(), QSize(520, 330));
    fecha(janela);
}

} // namespace
