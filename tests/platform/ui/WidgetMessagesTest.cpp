#include "platform/ui/WidgetMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using msg::Answer;
using msg::Buttons;
using msg::Kind;

namespace {

struct Seen {
    QString title, text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

struct Case {
    Kind kind;
    Buttons buttons;
    Answer def;
    const char* press;
    Answer expected;
    QStringList captions;
    QMessageBox::Icon icon;
};

TEST(WidgetMessagesTest, BoxesSpeakPortuguese) {
    QGuiApplication::setApplicationDisplayName("Quorvalindeto");
    const Case cases[] = {
        {Kind::Information, Buttons::Ok, Answer::Ok, "OK", Answer::Ok, {"OK"}, QMessageBox::Information},
        {Kind::Error, Buttons::Ok, Answer::Ok, "", Answer::Ok, {"OK"}, QMessageBox::Critical},
        {Kind::Warning, Buttons::YesNo, Answer::No, "Sim", Answer::Yes, {"Não", "Sim"}, QMessageBox::Warning},
        {Kind::Question,
         Buttons::YesNo,
         Answer::Yes,
         "Não",
         Answer::No,
         {"Não", "Sim"},
         QMessageBox::Question},
        {Kind::Question, Buttons::YesNo, Answer::Yes, "", Answer::No, {"Não", "Sim"}, QMessageBox::Question},
        {Kind::Warning,
         Buttons::YesCancel,
         Answer::Yes,
         "",
         Answer::Cancel,
         {"Cancelar", "Sim"},
         QMessageBox::Warning},
        {Kind::Warning,
         Buttons::OkCancel,
         Answer::Ok,
         "OK",
         Answer::Ok,
         {"Cancelar", "OK"},
         QMessageBox::Warning},
        {Kind::Question,
         Buttons::YesNoCancel,
         Answer::No,
         "Cancelar",
         Answer::Cancel,
         {"Cancelar", "Não", "Sim"},
         QMessageBox::Question},
    };
    auto defaultCaption = [](Answer a) {
        return a == Answer::Ok ? "OK" : a == Answer::Yes ? "Sim" : a == Answer::No ? "Não" : "Cancelar";
    };
    ui::WidgetMessages service;
    for (const Case& c : cases) {
        // Watch the box from a timer while it runs modally.
        Seen seen;
        auto timer = new QTimer;
        timer->setInterval(5);
        const QString press = QString::fromUtf8(c.press);
        QObject::connect(timer, &QTimer::timeout, [&seen, press, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            seen.buttons.sort();
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text();
            if (press.isEmpty()) {
                box->reject(); // Esc or the close box
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press)
                    b->click();
        });
        timer->start();
        const Answer a = service.show(c.kind, "", "Linha 1\r\nLinha <2>", c.buttons, c.def);
        delete timer;
        EXPECT_EQ(a, c.expected) << c.press;
        EXPECT_EQ(seen.title, "Quorvalindeto");
        EXPECT_EQ(seen.text, "Linha 1\nLinha <2>");
        EXPECT_EQ(seen.buttons, c.captions);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.defaultButton, QString::fromUtf8(defaultCaption(c.def)));
    }
}

TEST(WidgetMessagesTest, InstalledAsTheService) {
    ui::installWidgetMessages();
    EXPECT_NE(dynamic_cast<ui::WidgetMessages*>(&msg::service()), nullptr);
    msg::install(nullptr);
}

} // namespace
