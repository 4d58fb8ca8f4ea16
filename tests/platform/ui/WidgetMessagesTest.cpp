#include "platform/ui/WidgetMessages.h"
#include "platform/ui/TraducaoQt.h"
#include "platform/messages/ScriptedMessages.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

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

// A line break of the system's texts, whichever it is (a lone carriage
// return between two sentences, CR LF, LF), shows as one.
TEST(WidgetMessagesTest, CarriageReturnIsALineBreak) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Arquivo não encontrado\rProcesso Cancelado!", "Arquivo não encontrado\nProcesso Cancelado!"},
        {"Linha 1\r\nLinha 2", "Linha 1\nLinha 2"},
        {"Linha 1\nLinha 2", "Linha 1\nLinha 2"},
        {"Linha 1\r\rLinha 3", "Linha 1\n\nLinha 3"},
    };
    ui::WidgetMessages service;
    for (const auto& c : cases) {
        QString seen;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&seen, &timer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                timer.stop();
                seen = box->text();
                box->accept();
            }
        });
        timer.start();
        service.show(Kind::Information, "", QString::fromUtf8(c.text), Buttons::Ok, Answer::Ok);
        EXPECT_EQ(seen.toStdString(), c.shown);
    }
}

// What a box does to the windows under it, the real box and the tests'
// stand-in alike (as on a screen with a window manager): once it has closed,
// the window that was active is active again, its activation handlers run
// and the focus is back on the field that had it; the child window active in
// its multiple-document area stays the active child and is not activated
// again, so no activation step of the child runs on a box's return.
TEST(WidgetMessagesTest, CaixaFechadaDevolveAAtivacaoSemReativarAFilha) {
    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    auto* filha = new QWidget;
    auto* campo = new QLineEdit(filha);
    QMdiSubWindow* sub = area->addSubWindow(filha);
    principal.resize(600, 400);
    principal.show();
    sub->show();
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    area->setActiveSubWindow(sub);
    campo->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), campo);

    int principalAtivada = 0, filhaAtivada = 0;
    struct Vigia : QObject {
        int& n;
        explicit Vigia(int& contador) : n(contador) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::ActivationChange && static_cast<QWidget*>(o)->isActiveWindow())
                ++n;
            return false;
        }
    } vigia(principalAtivada);
    principal.installEventFilter(&vigia);
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, [&] { ++filhaAtivada; });

    const auto confere = [&](const char* caixa, const std::function<void()>& mostra) {
        SCOPED_TRACE(caixa);
        principalAtivada = filhaAtivada = 0;
        mostra();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &principal);
        EXPECT_GE(principalAtivada, 1);
        EXPECT_EQ(filhaAtivada, 0);
        EXPECT_EQ(area->activeSubWindow(), sub);
        EXPECT_EQ(QApplication::focusWidget(), campo);
    };
    confere("a real box", [] {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !QTest::qWaitForWindowActive(box))
                return;
            timer.stop();
            // Answered as an operator does, once the box holds the activation.
            QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 2000);
            box->accept();
        });
        timer.start();
        ui::WidgetMessages service;
        service.show(Kind::Information, "", "Caixa", Buttons::Ok, Answer::Ok);
    });
    confere("the tests' box", [] {
        msg::ScriptedMessages script;
        msg::information("Caixa");
    });
}

TEST(WidgetMessagesTest, InstalledAsTheService) {
    ui::installWidgetMessages();
    EXPECT_NE(dynamic_cast<ui::WidgetMessages*>(&msg::service()), nullptr);
    msg::install(nullptr);
}

// The file dialog is Qt's own and speaks Portuguese whatever the machine's
// language: its labels, Qt's words in its list (through Qt's pt_BR
// translation) and its dates; it opens on the request's filter entry and
// adds the request's suffix.
TEST(WidgetMessagesTest, FileDialogSpeaksPortugueseAndOpensOnTheChosenFilter) {
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir("Sub"));
    QFile arquivo(pasta.filePath("Bkp01-02.mbk"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    msg::FileRequest r;
    r.title = "Backup de Dados";
    r.folder = pasta.path();
    r.fileName = "Bkp13-12.mbk";
    r.filter = "Arquivos de Backup Antigo (*.bck);;Arquivos de Backup (*.mbk)";
    r.selectedFilter = "Arquivos de Backup (*.mbk)";
    r.defaultSuffix = "mbk";
    r.save = true;
    const auto dialogo = ui::CriaDialogoArquivo(r);
    EXPECT_TRUE(dialogo->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialogo->selectedNameFilter(), r.selectedFilter);
    EXPECT_EQ(dialogo->defaultSuffix(), "mbk");
    EXPECT_EQ(dialogo->labelText(QFileDialog::Accept), "Salvar");
    EXPECT_EQ(dialogo->labelText(QFileDialog::Reject), "Cancelar");
    EXPECT_EQ(dialogo->labelText(QFileDialog::LookIn), "Examinar:");
    EXPECT_EQ(dialogo->labelText(QFileDialog::FileName), "Nome do arquivo:");

    dialogo->show();
    auto* lista = dialogo->proxyModel();
    ASSERT_NE(lista, nullptr);
    auto* arquivos = qobject_cast<QFileSystemModel*>(lista->sourceModel());
    ASSERT_NE(arquivos, nullptr);
    const QModelIndex pastaNoModelo = arquivos->index(pasta.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return arquivos->rowCount(pastaNoModelo) == 2; }, 5000));
    EXPECT_EQ(lista->headerData(0, Qt::Horizontal).toString(), "Nome");
    const QModelIndex sub = lista->mapFromSource(arquivos->index(pasta.filePath("Sub")));
    ASSERT_TRUE(sub.isValid());
    EXPECT_EQ(sub.siblingAtColumn(2).data().toString(), "Pasta");
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")
                    .match(sub.siblingAtColumn(3).data().toString())
                    .hasMatch())
        << sub.siblingAtColumn(3).data().toString().toStdString();
    dialogo->reject();
}

// Under LANG=C.UTF-8 (a machine in English, or none) the program's default
// locale is still pt_BR, and the file dialogs Qt opens by itself (the print
// dialog's "..." button) show file types and dates in Portuguese as the
// program's own do. Run in a process of its own, started with that language.
TEST(DialogosDoQt, PortuguesSobLangC) {
    if (!qEnvironmentVariableIsSet("CONTAB_LANG_C")) {
        QProcess filho;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANGUAGE"})
            ambiente.remove(v);
        ambiente.insert("LANG", "C.UTF-8");
        ambiente.insert("CONTAB_LANG_C", "1");
        filho.setProcessEnvironment(ambiente);
        filho.setProcessChannelMode(QProcess::MergedChannels);
        filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DialogosDoQt.PortuguesSobLangC"});
        ASSERT_TRUE(filho.waitForFinished(60000));
        const QByteArray saida = filho.readAll();
        EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.toStdString();
        return;
    }
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "the child runs under LANG=C.UTF-8";
    ui::InstalaTraducaoQt();
    ui::InstalaDatasDosDialogosDoQt();
    EXPECT_EQ(QLocale().name(), "pt_BR");

    QTemporaryDir pasta;
    QFile livro(pasta.filePath("Diario.pdf"));
    ASSERT_TRUE(livro.open(QIODevice::WriteOnly));
    livro.write("%PDF-1.4\n");
    livro.close();
    // As the print dialog makes it: a plain Qt file dialog, none of the program's.
    QFileDialog dialogo(nullptr, "Imprimir em arquivo", pasta.path());
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.show();
    auto* lista = dialogo.proxyModel();
    ASSERT_NE(lista, nullptr);
    auto* arquivos = qobject_cast<QFileSystemModel*>(lista->sourceModel());
    ASSERT_NE(arquivos, nullptr);
    const QModelIndex pastaNoModelo = arquivos->index(pasta.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return arquivos->rowCount(pastaNoModelo) == 1; }, 5000));
    const QModelIndex pdf = lista->mapFromSource(arquivos->index(pasta.filePath("Diario.pdf")));
    ASSERT_TRUE(pdf.isValid());
    EXPECT_EQ(pdf.siblingAtColumn(2).data().toString(), "Documento PDF");
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")
                    .match(pdf.siblingAtColumn(3).data().toString())
                    .hasMatch())
        << pdf.siblingAtColumn(3).data().toString().toStdString();
    dialogo.reject();
}

} // namespace
