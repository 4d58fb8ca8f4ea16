// A small registry-like window built only from the platform pieces: a
// vetoable page control (record grid page and card page), a masked date, the
// key hook with the window's conventions, buttons that stay pressed.
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include "GridTestSupport.h"
#include "UiTestKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ForDemo : public QWidget {
public:
    QString Modo = "x";
    db::Table& tabela;
    ui::PageControl* Pagina = new ui::PageControl;
    ui::MaskEdit* Ed_Data = new ui::MaskEdit;
    QLineEdit* Ed_Nome = new QLineEdit;
    QPushButton* BtIncluir = new QPushButton("&Incluir");
    QPushButton* BtSair = new QPushButton("&Sair");
    ui::TDB3DGrid* Grade = new ui::TDB3DGrid;

    explicit ForDemo(db::Table& t) : tabela(t) {
        setObjectName("ForDemo");
        Ed_Data->setObjectName("Ed_Data");
        Ed_Nome->setObjectName("Ed_Nome");
        auto* card = new QWidget;
        auto* cl = new QVBoxLayout(card);
        cl->addWidget(Ed_Data);
        cl->addWidget(Ed_Nome);
        Grade->setObjectName("Grade");
        Grade->setTable(&tabela);
        Grade->setReadOnly(true);
        connect(Grade, &ui::TDB3DGrid::Incluir, this, [this] { incluir(); });
        Pagina->addTab(Grade, "Tabela");
        Pagina->addTab(card, "Ficha");
        // The card cannot be left while a record is being edited.
        Pagina->setVeto([this](int, int) { return Modo != "i" && Modo != "a"; });
        ui::setUpperCase(Ed_Nome);
        auto* l = new QHBoxLayout(this);
        l->addWidget(Pagina);
        l->addWidget(BtIncluir);
        l->addWidget(BtSair);
        connect(BtIncluir, &QPushButton::clicked, this, [this] { incluir(); });
        connect(BtSair, &QPushButton::clicked, this, [this] { sair(); });

        ui::WindowKeys keys;
        keys.exitButton = BtSair;
        keys.enterMovesOn = true;
        keys.upMovesBack = true;
        keys.save = [this] { gravar(); };
        keys.fieldKeys = [this](QKeyEvent* e, QWidget* r) {
            // Enter on the date: the empty mask or a whole date moves on.
            if (r == Ed_Data && e->key() == Qt::Key_Return)
                return !(Ed_Data->text() == "  /  /    " || !Ed_Data->text().contains(' '));
            return false;
        };
        ui::KeyHook::instance().bindToWindow(this, keys.handler());
    }

    void incluir() {
        ui::pressionar(BtIncluir, true);
        Modo = "i";
        Pagina->setCurrentIndex(1);
        Ed_Data->setEditMask("!99/99/9999;1;_");
        Ed_Data->clear();
        Ed_Nome->clear();
        Ed_Data->setFocus();
    }
    void gravar() {
        if (Modo != "i")
            return;
        tabela.append();
        tabela.field("cod").setInteger(tabela.recordCount() + 1);
        tabela.field("nome").setString(Ed_Data->text() + "|" + Ed_Nome->text());
        tabela.post();
        Ed_Data->clear();
        Ed_Nome->clear();
        Ed_Data->setFocus();
    }
    void sair() {
        if (Modo != "i" && Modo != "a") {
            close();
            return;
        }
        Modo = "x";
        Pagina->setCurrentIndex(0);
        ui::pressionar(BtIncluir, false);
        Grade->gridModel()->reload();
        Grade->setFocus();
    }
};

void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

class DemoWindowTest : public gridtest::GridTest {};

TEST_F(DemoWindowTest, GridMaskedEditAndVetoablePageWorkTogether) {
    make(0, {"ANA"});
    ForDemo w(table);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.Grade->model()->rowCount(), 1);

    // Insert on the grid asks for a new record.
    w.Grade->setFocus();
    QTest::keyClick(w.Grade, Qt::Key_Insert);
    EXPECT_TRUE(ui::pressionado(w.BtIncluir));
    EXPECT_EQ(w.Pagina->currentIndex(), 1);

    // The grid page is refused while inserting.
    QTabBar* bar = w.Pagina->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(w.Pagina->currentIndex(), 1);

    // A half-typed date keeps the focus; a full one moves on with Tab (as Enter).
    QTest::keyClicks(w.Ed_Data, "1503");
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Ed_Data);
    QTest::keyClicks(w.Ed_Data, "2024");
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Ed_Nome);
    typeChars(w.Ed_Nome, "são paulo");
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.Ed_Data);
    press(Qt::Key_PageDown);
    ASSERT_TRUE(table.locate("cod", {2}));
    EXPECT_EQ(table.field("nome").asString().toStdString(), "15/03/2024|SÃO PAULO");
    EXPECT_EQ(w.Ed_Data->text(), "  /  /    ");

    // Esc leaves the insertion (forced page change), a second Esc closes.
    press(Qt::Key_Escape);
    EXPECT_EQ(w.Modo, "x");
    EXPECT_EQ(w.Pagina->currentIndex(), 0);
    EXPECT_FALSE(ui::pressionado(w.BtIncluir));
    EXPECT_EQ(w.Grade->model()->rowCount(), 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(w.Pagina->currentIndex(), 1); // allowed in browse
    press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(ui::KeyHook::instance().handlerSlot().isSet());
}

} // namespace
