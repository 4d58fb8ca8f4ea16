#include "platform/ui/MaskEdit.h"

#include "UiTestKeys.h"
#include "platform/ui/FieldEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

using ui::EditMask;
using ui::MaskEdit;

namespace {

// Types a sequence into the edit; "<BS>", "<DEL>", "<HOME>", "<END>",
// "<LEFT>", "<RIGHT>" and "<PASTE>" stand for those keys.
void type(QWidget* w, const QString& seq) {
    static const QList<QPair<QString, Qt::Key>> keys = {
        {"<BS>", Qt::Key_Backspace}, {"<DEL>", Qt::Key_Delete}, {"<HOME>", Qt::Key_Home},
        {"<END>", Qt::Key_End},      {"<LEFT>", Qt::Key_Left},  {"<RIGHT>", Qt::Key_Right},
    };
    int i = 0;
    while (i < seq.size()) {
        bool special = false;
        for (const auto& [name, key] : keys) {
            if (seq.mid(i, name.size()) == name) {
                QTest::keyClick(w, key);
                i += name.size();
                special = true;
                break;
            }
        }
        if (special)
            continue;
        if (seq.mid(i, 7) == "<PASTE>") {
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            i += 7;
            continue;
        }
        typeChars(w, seq.mid(i, 1));
        ++i;
    }
}

struct TypingCase {
    const char* mask;
    const char* keys;
    const char* editText; // blanks as spaces, literals included
    const char* text;     // the field's Text
    bool blank;
};

TEST(MaskEditTest, TypingIntoTheSystemsMasks) {
    const TypingCase cases[] = {
        // dates
        {"!99/99/9999;1;_", "", "  /  /    ", "  /  /    ", true},
        {"!99/99/9999;1;_", "15032024", "15/03/2024", "15/03/2024", false},
        {"!99/99/9999;1;_", "1a5x0", "15/0 /    ", "15/0 /    ", false}, // letters refused
        {"!99/99/9999;1;_", "15032024<BS><BS>", "15/03/20  ", "15/03/20  ", false},
        {"!99/99/9999;1;_", "1/2/2024", "1 /2 /2024", "1 /2 /2024", false},    // a separator jumps on
        {"!99/99/9999;1;_", "15032024999", "15/03/2024", "15/03/2024", false}, // full: the rest refused
        {"!99/99/9999;1;_", "150<BS><BS><BS>", "  /  /    ", "  /  /    ", true},
        {"!99/99/9999;1;_", "15032024<HOME><DEL>", " 5/03/2024", " 5/03/2024", false},
        {"!99/99/9999;1;_", "15032024<HOME>2", "25/03/2024", "25/03/2024", false}, // overwrite
        {"!99/99/0000;1;_", "01012025", "01/01/2025", "01/01/2025", false},
        {"!00/00/0000;1;_", "3112", "31/12/    ", "31/12/    ", false},
        {"!99/99/9999;0;_", "15032024", "15/03/2024", "15032024", false}, // literals not saved
        {"!99/9999;1;_", "032024", "03/2024", "03/2024", false},          // competence
        // CPF
        {"999999999-99", "", "         -  ", "         -  ", true},
        {"999999999-99", "11144477735", "111444777-35", "111444777-35", false},
        {"!999999999-99;1;_", "111.444.777-35", "111444777-35", "111444777-35", false},
        // CNPJ, numeric and alphanumeric
        {"!99.999.999/9999-99;1;_", "", "  .   .   /    -  ", "  .   .   /    -  ", true},
        {"!99.999.999/9999-99;1;_", "11444777000161", "11.444.777/0001-61", "11.444.777/0001-61", false},
        {"!99.999.999/9999-99;1;_", "12abc", "12.   .   /    -  ", "12.   .   /    -  ", false},
        {"!>aa.aaa.aaa/aaaa-99;1;_", "12abc34501de35", "12.ABC.345/01DE-35", "12.ABC.345/01DE-35", false},
        {"!>aa.aaa.aaa/aaaa-99;1;_", "12abc34501deab", "12.ABC.345/01DE-  ", "12.ABC.345/01DE-  ", false},
        {"!>aa.aaa.aaa/aaaa-99;1;_", "", "  .   .   /    -  ", "  .   .   /    -  ", true},
        // CEP, phone, batch, year, nature of operation
        {"!99999-999;1;_", "", "     -   ", "     -   ", true},
        {"!99999-999;1;_", "01310100", "01310-100", "01310-100", false},
        {"!\\(99\\)9999-9999;1;_", "", "(  )    -    ", "(  )    -    ", true},
        {"!\\(99\\)9999-9999;1;_", "1133334444", "(11)3333-4444", "(11)3333-4444", false},
        {"!\\(99\\)9999-9999;1;_", "(11)3333-4444", "(11)3333-4444", "(11)3333-4444", false},
        {"!999/9999;1;_", "", "   /    ", "   /    ", true},
        {"!999/9999;1;_", "0012024", "001/2024", "001/2024", false},
        {"0000;1;_", "2024", "2024", "2024", false},
        {"0.000;1;_", "5102", "5.102", "5.102", false},
        // account codes with their run-time masks (blank shown as "0")
        {"!9.99.999;1;0", "1", "1.  .   ", "1.  .   ", false},
        {"!9.9.99.999-9;1;_", "12345678", "1.2.34.567-8", "1.2.34.567-8", false},
        // case conversion and the other classes
        {">LLL", "ação", "AÇÃ", "AÇÃ", false},
        {"<ll", "ÁB", "áb", "áb", false},
        {"L<>l", "a1B", "aB", "aB", false},
        {"#99", "-12", "-12", "-12", false},
        {"Cc", "%/", "%/", "%/", false},
        {"\\A99", "12", "A12", "A12", false},
        {"\\A99", "A12", "A12", "A12", false},
    };
    for (const TypingCase& c : cases) {
        MaskEdit e;
        e.setEditMask(QString::fromUtf8(c.mask));
        e.show();
        type(&e, QString::fromUtf8(c.keys));
        const QString where = QString::fromUtf8(c.mask) + " <- " + QString::fromUtf8(c.keys);
        EXPECT_EQ(e.editText(), QString::fromUtf8(c.editText)) << where.toStdString();
        EXPECT_EQ(e.text(), QString::fromUtf8(c.text)) << where.toStdString();
        EXPECT_EQ(e.isBlank(), c.blank) << where.toStdString();
    }
}

TEST(MaskEditTest, BlankCharacterIsOnlyShown) {
    MaskEdit e;
    e.setEditMask("!99/99/9999;1;_");
    EXPECT_EQ(e.QLineEdit::text(), "__/__/____");
    EXPECT_EQ(e.text(), "  /  /    ");
    EXPECT_TRUE(e.text() == "  /  /    "); // the comparison the windows make

    e.setEditMask("!9.99.999;1;0");
    e.setText("1.00.000");
    EXPECT_EQ(e.text(), "1.00.000");
    EXPECT_EQ(e.QLineEdit::text(), "1.00.000");
    QSignalSpy changes(&e, &MaskEdit::changed);
    e.setCursorPosition(2);
    QTest::keyClick(&e, Qt::Key_Delete); // "0" shown either way, but the text changed
    EXPECT_EQ(e.QLineEdit::text(), "1.00.000");
    EXPECT_EQ(e.text(), "1. 0.000");
    EXPECT_EQ(changes.count(), 1);
    e.clear();
    EXPECT_EQ(e.QLineEdit::text(), "0.00.000");
    EXPECT_EQ(e.text(), " .  .   ");
    EXPECT_TRUE(e.isBlank());
}

TEST(MaskEditTest, AssigningText) {
    struct Case {
        const char* mask;
        const char* value;
        const char* editText;
    } cases[] = {
        {"!99/99/9999;1;_", "15/03/2024", "15/03/2024"},
        {"!99/99/9999;1;_", "1/2/2024", " 1/ 2/2024"}, // "!": short fields get leading blanks
        {"99/99/9999;1;_", "1/2/2024", "1 /2 /2024"},  // without it, trailing blanks
        {"!99/99/9999;1;_", "", "  /  /    "},
        {"!99/99/9999;1;_", "ab/cd/2024", "  /  /2024"},
        {"!\\(99\\)9999-9999;1;_", "(  )3333-4444", "(  )3333-4444"}, // how the windows refill it
        {"!\\(99\\)9999-9999;1;_", "(  )12345678", "(  )1234-    "},
        {"!\\(99\\)9999-9999;1;_", "(11)3333-4444", "(11)3333-4444"},
        {"999999999-99", "12345678901", "123456789-  "}, // no "-": the first field takes the rest
        {"999999999-99", "111444777-35", "111444777-35"},
        {"!\\(99\\)9999-9999;1;_", "3333-4444", "(  )    -    "}, // no area code: blank
        {"!99/99/9999;1;_", "123/4/2024", "12/ 4/2024"},
        {"!99.999.999/9999-99;1;_", "11.444.777/0001-61", "11.444.777/0001-61"},
        {"!99/99/9999;0;_", "15032024", "15/03/2024"},
        {"!9.99.999;1;0", "1.00.000", "1.00.000"},
        {">LL", "ab", "AB"},
    };
    for (const Case& c : cases) {
        MaskEdit e;
        e.setEditMask(c.mask);
        e.setText(QString::fromUtf8(c.value));
        EXPECT_EQ(e.editText(), QString::fromUtf8(c.editText)) << c.mask << " = " << c.value;
    }
}

TEST(MaskEditTest, FormatMaskText) {
    EXPECT_EQ(EditMask::formatMaskText("!9999/99/99;0", "20240315"), "2024/03/15");
    EXPECT_EQ(EditMask::formatMaskText("!9999/99/99;0", "20240315").mid(8, 2) +
                  EditMask::formatMaskText("!9999/99/99;0", "20240315").mid(4, 4) +
                  EditMask::formatMaskText("!9999/99/99;0", "20240315").mid(0, 4),
              "15/03/2024");
    EXPECT_EQ(EditMask::formatMaskText("", "abc"), "abc");
}

TEST(MaskEditTest, MaskSetAndRemovedAtRunTime) {
    MaskEdit e;
    e.show();
    e.setText("1.");
    e.setEditMask("!9.99.999;1;0"); // the text is placed into the new mask
    EXPECT_EQ(e.text(), "1.  .   ");
    e.setText("1.00.000");
    e.setSelection(2, 1);
    QTest::keyClicks(&e, "25");
    EXPECT_EQ(e.text(), "1.25.000");

    e.setEditMask(""); // no mask: a plain edit again
    EXPECT_FALSE(e.isMasked());
    EXPECT_EQ(e.text(), "1.25.000");
    e.clear();
    QTest::keyClicks(&e, "abc");
    EXPECT_EQ(e.text(), "abc");

    e.setEditMask("!99/99/9999;1;_");
    e.clear();
    EXPECT_EQ(e.text(), "  /  /    ");
}

TEST(MaskEditTest, SelectionIsBlankedBeforeTyping) {
    MaskEdit e;
    e.setEditMask("!99/99/9999;1;_");
    e.show();
    e.setText("15/03/2024");
    e.selectAll();
    QTest::keyClicks(&e, "0");
    EXPECT_EQ(e.text(), "0 /  /    ");
    e.setText("15/03/2024");
    e.setSelection(3, 2);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), "15/  /2024");
}

TEST(MaskEditTest, PasteIsFiltered) {
    MaskEdit e;
    e.setEditMask("!99.999.999/9999-99;1;_");
    e.show();
    QApplication::clipboard()->setText("11.444.777/0001-61");
    type(&e, "<PASTE>");
    EXPECT_EQ(e.text(), "11.444.777/0001-61");

    e.clear();
    e.setCursorPosition(0);
    QApplication::clipboard()->setText("ab11444777");
    type(&e, "<PASTE>");
    EXPECT_EQ(e.text(), "11.444.777/    -  ");
}

TEST(MaskEditTest, PlainUpperCaseAndMaximumLength) {
    MaskEdit e;
    e.show();
    e.setCharCase(ui::CharCase::Upper);
    e.setMaxLength(6);
    typeChars(&e, "ação são");
    EXPECT_EQ(e.text(), "AÇÃO S");

    QLineEdit plain;
    plain.show();
    ui::setUpperCase(&plain);
    typeChars(&plain, "joão");
    QApplication::clipboard()->setText(" é");
    QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(plain.text(), "JOÃO É");
}

// A stand-in for the routine library's numeric filter: digits always, one
// decimal comma (a point typed becomes the comma), nothing else.
QChar numeric(const QString& text, QChar key) {
    if (key.isDigit())
        return key;
    if ((key == ',' || key == '.') && !text.contains(','))
        return ',';
    return QChar();
}

TEST(MaskEditTest, NumericKeyFilter) {
    struct Case {
        const char* start;
        bool selectAll;
        const char* keys;
        const char* result;
    } cases[] = {
        {"", false, "12a3", "123"},
        {"", false, "1.5,7", "1,57"},
        {"123", true, "4", "4"}, // a selected text is emptied first
        {"123", false, "4", "1234"},
    };
    for (const Case& c : cases) {
        QLineEdit e;
        e.show();
        ui::setKeyFilter(&e, numeric, true);
        e.setText(c.start);
        if (c.selectAll)
            e.selectAll();
        else
            e.end(false);
        QTest::keyClicks(&e, c.keys);
        EXPECT_EQ(e.text(), c.result) << c.keys;
        QTest::keyClick(&e, Qt::Key_Backspace); // control keys pass
        EXPECT_EQ(e.text(), QString(c.result).chopped(1));
    }
}

// A filter that weighs the insertion point sees the text a selection leaves.
TEST(MaskEditTest, PositionedKeyFilterSeesTheInsertionPoint) {
    QLineEdit e;
    e.show();
    QString seen;
    int where = -1;
    ui::setKeyFilter(&e, [&](const QString& text, int cursor, QChar key) {
        seen = text;
        where = cursor;
        return key;
    });
    e.setText("12,34");
    e.setCursorPosition(1);
    QTest::keyClicks(&e, "9");
    EXPECT_EQ(seen, "12,34");
    EXPECT_EQ(where, 1);
    e.setSelection(4, 2);
    QTest::keyClicks(&e, "5");
    EXPECT_EQ(seen, "192,");
    EXPECT_EQ(where, 4);
    EXPECT_EQ(e.text(), "192,5");
}

// A proposed date is replaced whole, whether the field is reached by key or
// by a click in the middle of it, and the caret then moved by Home or End:
// typing over a part of it would make another date unseen ("2/1/25" over
// "14/12/2026" gave "24/12/2526"), and typed past its end it was lost.
TEST(MaskEditTest, AProposedDateIsReplacedWhole) {
    const struct {
        bool mouse;
        const char* keys; // after the field got the focus
        const char* text;
    } cases[] = {
        {false, "02/01/2025", "02/01/2025"},      {true, "02/01/2025", "02/01/2025"},
        {true, "<HOME>02012025", "02/01/2025"},   {true, "<END>02012025", "02/01/2025"},
        {false, "<END>02012025", "02/01/2025"},   {true, "<HOME>2", "2 /  /    "},
        {false, "<END><LEFT><LEFT>5", "5 /  /    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mouse ? "mouse " : "key ") + c.keys);
        QWidget w;
        auto* antes = new QLineEdit(&w);
        auto* data = new MaskEdit(&w);
        data->setGeometry(0, 40, 120, 24);
        data->setEditMask("!99/99/9999;1;_");
        data->propose("14/12/2026");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        antes->setFocus();
        if (c.mouse) {
            QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(5, 12));
        } else {
            ui::enterField(data); // as a window's Enter handler moves it
        }
        QApplication::processEvents();
        ASSERT_TRUE(data->hasFocus());
        EXPECT_EQ(data->selectedText(), "14/12/2026");
        type(data, c.keys);
        EXPECT_EQ(data->text(), c.text);

        // Once typed over, a click places the caret as usual.
        ui::enterField(antes);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(5, 12));
        QApplication::processEvents();
        EXPECT_FALSE(data->hasSelectedText());
    }
}

// A click past what is typed puts the caret where typing goes on: on the
// first blank position after the last typed one (the first position of a
// blank field), so the digits typed after a click are never lost past the
// mask's end or typed one slot late. A click inside the typed text stays
// where it was made, to correct a digit.
TEST(MaskEditTest, AClickPastTheTypedTextTypesOnWhereTypingEnds) {
    struct Caso {
        const char* antes;   // the field's text before the click
        double onde;         // where the click lands, as a share of the width
        const char* teclas;  // typed after the click
        const char* depois;  // the field's text
    };
    const Caso casos[] = {
        {"", 0.9, "11222333000181", "11.222.333/0001-81"},
        {"", 0.03, "11222333000181", "11.222.333/0001-81"},
        {"", 0.5, "11222333000181", "11.222.333/0001-81"},
        {"11.222", 0.9, "333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", 0.0, "9", "91.222.333/0001-81"},
    };
    for (const Caso& c : casos) {
        QWidget w;
        auto* antes = new QLineEdit(&w);
        auto* cnpj = new MaskEdit(&w);
        cnpj->setGeometry(0, 40, 400, 24);
        cnpj->setEditMask("!99.999.999/9999-99;1;_");
        cnpj->setText(c.antes);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        antes->setFocus();
        QTest::mouseClick(cnpj, Qt::LeftButton, {}, QPoint(int(400 * c.onde), 12));
        QApplication::processEvents();
        ASSERT_TRUE(cnpj->hasFocus());
        type(cnpj, c.teclas);
        EXPECT_EQ(cnpj->text(), c.depois) << c.antes << " @" << c.onde;
    }
}

} // namespace

namespace {

TEST(MaskEditTest, ContextMenuAndUndoKeepTheMask) {
    MaskEdit e;
    e.setEditMask("!99/99/9999;1;_");
    e.show();
    QTest::keyClicks(&e, "1503");
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier); // undo would shift positions
    EXPECT_EQ(e.text(), "15/03/    ");

    QApplication::clipboard()->setText("x2024y"); // Paste is offered only with text to paste
    std::unique_ptr<QMenu> menu(e.createMaskedContextMenu());
    QAction* paste = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->objectName() == "edit-paste")
            paste = a;
        if (a->objectName() == "edit-undo") {
            EXPECT_FALSE(a->isVisible());
        }
    }
    ASSERT_NE(paste, nullptr);
    e.setCursorPosition(6);
    paste->trigger();
    EXPECT_EQ(e.text(), "15/03/2024");
}

} // namespace
