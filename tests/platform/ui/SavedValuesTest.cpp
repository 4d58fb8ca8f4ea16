/*
 * Tests that window geometry and field values saved to ini files come back on the next opening,
 * and that a few small controls behave as expected. PositionSaver writes a window's place and size
 * under a section named after its object name when the window closes, or when save() is called,
 * and puts them back when it is shown or when restore() is called. This holds for top-level
 * windows and for MDI children. ComponentSave keeps field values in a file named after the form.
 * MCheckBox, WebLabel and AlignEdit are checked on their own.
 */
#include "platform/ini/IniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PositionSaver.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(SavedValuesTest, PositionOfATopLevelWindowAndOfAnMdiChild) {
    testsupport::TempFolder tmp;
    const QString ini = tmp.file("contab.ini");
    {
        QWidget w;
        w.setObjectName("ForLocaliza");
        new ui::PositionSaver(&w, ini);
        w.show();
        // The geometry is set after show() so it is the last one the window has, and close() is
        // what must write it to the file.
        w.setGeometry(40, 50, 300, 200);
        w.close();
    }
    // The section and key are read here in lower case and below in mixed case, and both find the
    // values, so the lookup does not depend on case.
    IniFile file(ini);
    EXPECT_EQ(file.readInteger("forlocaliza", "width"), 300);
    EXPECT_EQ(file.readInteger("ForLocaliza", "Height"), 200);
    {
        QWidget w;
        w.setObjectName("ForLocaliza");
        // A fresh window with the same object name reads the same section, so it opens at 300x200
        // without any geometry being set.
        new ui::PositionSaver(&w, ini);
        w.show();
        EXPECT_EQ(w.size(), QSize(300, 200));
    }

    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* child = new QWidget;
    child->setObjectName("ForHis");
    // The saver is attached to the child before it is wrapped in a sub-window, yet the values read
    // back are those of the sub-window: Left 10 and Width 330.
    auto* saver = new ui::PositionSaver(child, ini);
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->show();
    sub->setGeometry(10, 20, 330, 220);
    saver->save();
    const IniFile salvo(ini); // an opening reads the file as it was then: open it again
    EXPECT_EQ(salvo.readInteger("ForHis", "Left"), 10);
    EXPECT_EQ(salvo.readInteger("ForHis", "Width"), 330);
    // Moving the sub-window away first means the check below can only pass if restore() really
    // applied the stored rectangle. restore() returns true when it finds that rectangle.
    sub->setGeometry(0, 0, 100, 100);
    EXPECT_TRUE(saver->restore());
    EXPECT_EQ(sub->geometry(), QRect(10, 20, 330, 220));
}

// A child closed while minimised or maximised keeps the place and size it
// had as a normal window, never the minimised title bar's nor the whole
// area's: opened again it is as the operator last saw it open.
TEST(SavedValuesTest, ChildClosedMinimisedOrMaximisedKeepsItsNormalPlace) {
    testsupport::TempFolder tmp;
    const QString ini = tmp.file("contab.ini");
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Both passes write the same "ForHis" section, so the normal geometry must be stored again on
    // each close for the same numbers to pass twice.
    for (const bool minimiza : {true, false}) {
        SCOPED_TRACE(minimiza ? "minimised" : "maximised");
        {
            auto* child = new QWidget;
            child->setObjectName("ForHis");
            new ui::PositionSaver(child, ini);
            QMdiSubWindow* sub = area.addSubWindow(child);
            sub->show();
            sub->setGeometry(10, 20, 330, 220);
            if (minimiza)
                sub->showMinimized();
            else
                sub->showMaximized();
            // Events are processed here so the minimise or maximise has taken effect before
            // close().
            QApplication::processEvents();
            sub->close();
            // Deleting the sub-window also deletes the child and the saver it owns, so each pass
            // starts from nothing.
            delete sub;
        }
        const IniFile salvo(ini);
        EXPECT_EQ(salvo.readInteger("ForHis", "Left"), 10);
        EXPECT_EQ(salvo.readInteger("ForHis", "Top"), 20);
        EXPECT_EQ(salvo.readInteger("ForHis", "Width"), 330);
        EXPECT_EQ(salvo.readInteger("ForHis", "Height"), 220);
    }
}

// A form with one control of each kind ComponentSave handles, each found by its object name. The
// second check box has Tag 7 so it can be listed as one to ignore.
struct Interchange {
    QWidget w;
    QLineEdit* pasta = new QLineEdit(&w);
    ui::MaskEdit* data = new ui::MaskEdit(&w);
    QLineEdit* senha = new QLineEdit(&w);
    QCheckBox* lanc = new QCheckBox(&w);
    QCheckBox* ignorada = new QCheckBox(&w);
    QButtonGroup* tipo = new QButtonGroup(&w);
    QRadioButton* r0 = new QRadioButton(&w);
    QRadioButton* r1 = new QRadioButton(&w);
    Interchange() {
        w.setObjectName("ForIntercambio");
        pasta->setObjectName("Ed_Pasta");
        data->setObjectName("Ed_Data");
        data->setEditMask("!99/99/9999;1;_");
        senha->setObjectName("Ed_Senha");
        senha->setEchoMode(QLineEdit::Password);
        lanc->setObjectName("Cb_Lancamentos");
        ignorada->setObjectName("Cb_Ignorada");
        ignorada->setProperty("Tag", 7);
        tipo->setObjectName("Rg_Tipo");
        tipo->addButton(r0);
        tipo->addButton(r1);
    }
};

TEST(SavedValuesTest, FieldValuesKeptBetweenRunsButNeverAPassword) {
    testsupport::TempFolder tmp;
    {
        Interchange a;
        ui::ComponentSave save(&a.w, tmp.path());
        a.pasta->setText("C:\\Exporta");
        a.data->setText("15/03/2024");
        a.senha->setText("SEGREDO");
        a.lanc->setChecked(true);
        a.ignorada->setChecked(true);
        a.r1->setChecked(true);
        // The values go to a file named after the form's object name inside the given folder, as
        // iniPath() shows.
        save.SalvaValores();
        EXPECT_EQ(save.iniPath(), tmp.file("ForIntercambio.ini"));
    }
    // The raw file is searched for both the password and the password field's name: neither may
    // appear in it.
    const QString stored = QString::fromLatin1(tmp.read("ForIntercambio.ini"));
    EXPECT_FALSE(stored.contains("SEGREDO"));
    EXPECT_FALSE(stored.contains("Ed_Senha"));

    Interchange b;
    ui::ComponentSave save(&b.w, tmp.path());
    // The ignore list matches the Tag as the text "7". It is set before RestauraValores(), so that
    // box stays unchecked although it was saved checked.
    save.tagCheckBoxaIgnorar = {"7"};
    save.RestauraValores();
    EXPECT_EQ(b.pasta->text(), "C:\\Exporta");
    EXPECT_EQ(b.data->text(), "15/03/2024");
    EXPECT_EQ(b.senha->text(), "");
    EXPECT_TRUE(b.lanc->isChecked());
    EXPECT_FALSE(b.ignorada->isChecked()); // its tag is listed
    EXPECT_TRUE(b.r1->isChecked());

    // Without the file the form keeps its own values.
    Interchange c;
    // A path with no ini file behind it leaves every field as the form set it.
    ui::ComponentSave none(&c.w, tmp.file("elsewhere"));
    c.pasta->setText("form");
    none.RestauraValores();
    EXPECT_EQ(c.pasta->text(), "form");
}

TEST(SavedValuesTest, AutoSaveRestoresOnActivationOverTypedChanges) {
    testsupport::TempFolder tmp;
    Interchange a;
    ui::ComponentSave save(&a.w, tmp.path());
    // With autoSalvar on, closing saves the fields and activating the window restores them. The
    // text typed while it was hidden is therefore replaced by the saved text.
    save.autoSalvar = true;
    a.w.show();
    a.pasta->setText("saved");
    a.w.close(); // saved on close
    a.pasta->setText("typed since");
    a.w.show();
    a.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a.w));
    EXPECT_EQ(a.pasta->text(), "saved");
}

TEST(SavedValuesTest, SmallControls) {
    ui::MCheckBox box;
    QSignalSpy clicks(&box, &ui::MCheckBox::clicked);
    // The box is fixed at 13x13, and its image changes on each click and returns to the unchecked
    // image. Each of the two clicks emits one signal.
    EXPECT_EQ(box.size(), QSize(13, 13));
    const QImage off = box.pixmap().toImage();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.isChecked());
    EXPECT_NE(box.pixmap().toImage(), off);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.pixmap().toImage(), off);
    EXPECT_EQ(clicks.count(), 2);

    QList<QUrl> opened;
    // The static opener is replaced so that a click records the URL instead of opening it. It is
    // cleared again afterwards.
    ui::WebLabel::setOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    ui::WebLabel web;
    web.setEndereco("old.example");
    web.setText("www.example.com.br");
    QTest::mouseClick(&web, Qt::LeftButton);
    ui::WebLabel::setOpener(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("http://www.example.com.br"));
    EXPECT_EQ(web.endereco(), "www.example.com.br");
    EXPECT_TRUE(web.font().bold() && web.font().underline());

    ui::AlignEdit amount;
    amount.setAlignment(Qt::AlignRight);
    amount.resize(60, 24);
    amount.show();
    // Forty nines cannot fit in 60 pixels, so typing stops at the box's edge. Once
    // setRolarTexto(true) is set, the text may scroll and more digits are taken.
    QTest::keyClicks(&amount, QString(40, '9'));
    EXPECT_LT(amount.text().size(), 40); // no scrolling: what does not fit is refused
    EXPECT_TRUE(amount.fits(amount.text()));
    EXPECT_EQ(amount.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    amount.setRolarTexto(true);
    QTest::keyClicks(&amount, "999");
    EXPECT_TRUE(amount.text().endsWith("999"));
}

TEST(SavedValuesTest, AlignEditWithALoadedValueWiderThanTheBox) {
    ui::AlignEdit edit;
    edit.setAlignment(Qt::AlignRight);
    edit.resize(60, 24);
    edit.show();
    edit.setFocus();
    const QString largo(40, '8');
    // setText() takes a value wider than the box, since the width limit applies to typing.
    edit.setText(largo); // a stored value, longer than the box shows
    EXPECT_FALSE(edit.fits(largo));
    QSignalSpy enter(&edit, &QLineEdit::returnPressed);
    QSignalSpy fim(&edit, &QLineEdit::editingFinished);

    // Return still emits both returnPressed and editingFinished while the text is too wide.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(fim.count(), 1);

    // Typing may not widen it further; erasing is allowed and Enter still works.
    edit.end(false);
    // With the caret at the end, a typed digit is refused because the text already does not fit.
    // Backspace is still accepted.
    QTest::keyClicks(&edit, "1");
    EXPECT_EQ(edit.text(), largo);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), largo.left(39));
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(enter.count(), 2);
    EXPECT_EQ(fim.count(), 2);

    // A value that fits behaves as before: typing stops at the box's edge.
    edit.setText("1");
    // After a short value is set, typing is limited to what fits again.
    QTest::keyClicks(&edit, QString(40, '9'));
    EXPECT_TRUE(edit.fits(edit.text()));
    EXPECT_LT(edit.text().size(), 40);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 3);
}

} // namespace
