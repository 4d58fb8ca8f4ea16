#include "platform/ui/TitleFit.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A small dialog with a long title opens wide enough for its title; one
// already wider keeps its width.
TEST(TitleFit, DialogoAbreComOTituloInteiro) {
    ui::fitTitles();
    ui::fitTitles(); // once is enough; twice changes nothing
    struct Caso {
        const char* titulo;
        int largura;
    };
    for (const Caso& c : {Caso{"Aviso de Backup não executado há mais de 3 dias", 120},
                          Caso{"Liberação de Acesso", 120}, Caso{"Curto", 900}}) {
        QDialog dialogo;
        dialogo.setWindowTitle(QString::fromUtf8(c.titulo));
        (new QVBoxLayout(&dialogo))->addWidget(new QLabel("Ok?"));
        dialogo.resize(c.largura, 80);
        dialogo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
        EXPECT_GE(dialogo.width(), qMax(c.largura, ui::titleWidth(dialogo.windowTitle()))) << c.titulo;
        if (c.largura > ui::titleWidth(dialogo.windowTitle())) {
            EXPECT_EQ(dialogo.width(), c.largura) << c.titulo;
        }
    }
}

} // namespace
