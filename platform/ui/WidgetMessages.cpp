#include "platform/ui/WidgetMessages.h"

#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/TraducaoQt.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ui {

namespace {

QMessageBox::Icon iconOf(msg::Kind kind) {
    switch (kind) {
    case msg::Kind::Information:
        return QMessageBox::Information;
    case msg::Kind::Warning:
        return QMessageBox::Warning;
    case msg::Kind::Error:
        return QMessageBox::Critical;
    case msg::Kind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

std::vector<msg::Answer> answersOf(msg::Buttons buttons) {
    switch (buttons) {
    case msg::Buttons::Ok:
        return {msg::Answer::Ok};
    case msg::Buttons::YesNo:
        return {msg::Answer::Yes, msg::Answer::No};
    case msg::Buttons::YesCancel:
        return {msg::Answer::Yes, msg::Answer::Cancel};
    case msg::Buttons::OkCancel:
        return {msg::Answer::Ok, msg::Answer::Cancel};
    case msg::Buttons::YesNoCancel:
        return {msg::Answer::Yes, msg::Answer::No, msg::Answer::Cancel};
    }
    return {msg::Answer::Ok};
}

QString captionOf(msg::Answer a) {
    switch (a) {
    case msg::Answer::Ok:
        return QStringLiteral("OK");
    case msg::Answer::Cancel:
        return QStringLiteral("Cancelar");
    case msg::Answer::Yes:
        return QStringLiteral("Sim");
    case msg::Answer::No:
        return QStringLiteral("Não");
    }
    return {};
}

QMessageBox::ButtonRole roleOf(msg::Answer a) {
    switch (a) {
    case msg::Answer::Ok:
        return QMessageBox::AcceptRole;
    case msg::Answer::Cancel:
        return QMessageBox::RejectRole;
    case msg::Answer::Yes:
        return QMessageBox::YesRole;
    case msg::Answer::No:
        return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

QWidget* parentWindow() {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QString titleOr(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// The windows under a box or dialog stay while it is open: the active
// window and, in a window holding sub-windows, the active one with its
// content refuse to close until the box has closed. The code that opened
// the box runs on when it closes, in the window that opened it.
class OpenersHeld : public QObject {
public:
    OpenersHeld() {
        QWidget* window = QApplication::activeWindow();
        if (!window)
            return;
        hold(window);
        for (QMdiArea* area : window->findChildren<QMdiArea*>())
            if (QMdiSubWindow* sub = area->activeSubWindow()) {
                hold(sub);
                hold(sub->widget());
            }
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close)
            return false;
        e->ignore();
        return true;
    }

private:
    void hold(QWidget* w) {
        if (w)
            w->installEventFilter(this);
    }
};

} // namespace

BoxFocus::BoxFocus() : window_(QApplication::activeWindow()) {}

BoxFocus::~BoxFocus() {
    // Not when the window has gone meanwhile, or another window of its own
    // (a dialog the answer opened) holds the operator now.
    const QWidget* modal = QApplication::activeModalWidget();
    if (window_ && window_->isVisible() && QApplication::activeWindow() != window_ &&
        (!modal || modal == window_))
        QApplication::setActiveWindow(window_);
}

namespace {

// A box of the tests: opening deactivates the window that was active (its
// focus widget sees the focus leave, as it does for a real box; a window
// holding sub-windows remembers which had it), closing gives it back.
class ScriptedBoxFocus : public msg::ScriptedMessages::Stage {
public:
    void opened() override {
        open_.push_back(std::make_unique<BoxFocus>());
        if (QApplication::activeWindow())
            QApplication::setActiveWindow(nullptr);
    }
    void closed() override {
        if (!open_.empty())
            open_.pop_back();
    }

private:
    std::vector<std::unique_ptr<BoxFocus>> open_;
};

} // namespace

void scriptedBoxesTakeTheFocus() {
    static ScriptedBoxFocus stage;
    msg::ScriptedMessages::setStage(&stage);
}

msg::Answer WidgetMessages::show(msg::Kind kind, const QString& title, const QString& text,
                                 msg::Buttons buttons, msg::Answer defaultAnswer) {
    QMessageBox box(parentWindow());
    box.setIcon(iconOf(kind));
    box.setWindowTitle(titleOr(title));
    // The system's texts are plain text with Windows line breaks, or a lone
    // carriage return between two sentences: each is a line break.
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    box.setText(shown);

    const std::vector<msg::Answer> answers = answersOf(buttons);
    std::vector<std::pair<QAbstractButton*, msg::Answer>> made;
    QAbstractButton* escape = nullptr;
    for (msg::Answer a : answers) {
        QPushButton* b = box.addButton(captionOf(a), roleOf(a));
        made.emplace_back(b, a);
        if (a == defaultAnswer)
            box.setDefaultButton(b);
        if (a == msg::Answer::Cancel || (a == msg::Answer::No && !escape))
            escape = b;
    }
    if (answers.size() == 1)
        escape = made.front().first;
    if (escape)
        box.setEscapeButton(escape);
    {
        const OpenersHeld held;
        const BoxFocus focus;
        box.exec();
    }

    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, a] : made)
        if (b == clicked)
            return a;
    // Closed without a button: the escape answer, else the default.
    for (const auto& [b, a] : made)
        if (b == escape)
            return a;
    return defaultAnswer;
}

namespace {

// The dialog's file list with its dates written as the program writes them,
// whatever the machine's locale.
class DatasBrasileiras : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == 3)
            if (const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime quando = arquivos->lastModified(mapToSource(index));
                if (quando.isValid())
                    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// The file dialogs Qt opens by itself (the print dialog's "..." button, the
// print preview's export) get the program's dates as they show.
class DialogosDoQt : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show)
            if (auto* dialogo = qobject_cast<QFileDialog*>(objeto); dialogo && !dialogo->proxyModel())
                dialogo->setProxyModel(new DatasBrasileiras(dialogo));
        return false;
    }
};

// The type column in Portuguese: Qt's pt_BR translation lacks these words.
class TiposEmPortugues : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        const QString sufixo = info.suffix();
        return sufixo.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + sufixo;
    }
};

} // namespace

std::unique_ptr<QFileDialog> CriaDialogoArquivo(const msg::FileRequest& request, QWidget* parent) {
    InstalaTraducaoQt();
    QString start = request.folder;
    if (!request.fileName.isEmpty())
        start = start.isEmpty() ? request.fileName : QDir(start).filePath(request.fileName);
    auto dialogo = std::make_unique<QFileDialog>(parent, request.title, start, request.filter);
    dialogo->setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    static TiposEmPortugues tipos; // keeps no state: one serves every dialog
    dialogo->setIconProvider(&tipos);
    dialogo->setProxyModel(new DatasBrasileiras(dialogo.get()));
    dialogo->setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialogo->setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialogo->setLabelText(QFileDialog::FileType, QStringLiteral("Tipo de arquivo:"));
    dialogo->setLabelText(QFileDialog::Accept, request.save ? QStringLiteral("Salvar") : QStringLiteral("Abrir"));
    dialogo->setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (!request.selectedFilter.isEmpty())
        dialogo->selectNameFilter(request.selectedFilter);
    if (!request.defaultSuffix.isEmpty())
        dialogo->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialogo->selectFile(request.fileName);
    return dialogo;
}

QString WidgetMessages::chooseFile(const msg::FileRequest& request) {
    std::unique_ptr<QFileDialog> dialogo = CriaDialogoArquivo(request, parentWindow());
    const QPointer<QFileDialog> aberto = dialogo.get();
    const OpenersHeld held;
    const BoxFocus focus;
    const int resposta = dialogo->exec();
    if (!aberto) { // gone with the window it was parented to
        (void)dialogo.release();
        return {};
    }
    if (resposta != QDialog::Accepted || dialogo->selectedFiles().isEmpty())
        return {};
    return dialogo->selectedFiles().constFirst();
}

QString WidgetMessages::chooseFolder(const QString& title, const QString& folder) {
    const OpenersHeld held;
    const BoxFocus focus;
    return QFileDialog::getExistingDirectory(parentWindow(), title, folder);
}

void installWidgetMessages() {
    static WidgetMessages service;
    msg::install(&service);
    InstalaDatasDosDialogosDoQt();
}

void InstalaDatasDosDialogosDoQt() {
    QCoreApplication* app = QCoreApplication::instance();
    const char* marca = "contab_datas_dialogos";
    if (!app || app->property(marca).toBool())
        return;
    app->setProperty(marca, true);
    app->installEventFilter(new DialogosDoQt(app));
}

} // namespace ui
