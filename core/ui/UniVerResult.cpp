/*
 * Shows the lines the integrity check wrote to its result file, in a modal dialog with a read-only
 * memo that never wraps. The file is read only once, the first time the dialog is shown: showEvent
 * calls FormActivate, and carregado_ stops later shows from reading it again. "&Sair" accepts the
 * dialog. "&Limpar" deletes the file and empties the memo.
 */
#include "core/ui/UniVerResult.h"

#include "core/Inicio.h"
#include "platform/text/TextFile.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TForVerResult::TForVerResult(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName("ForVerResult");
    setWindowTitle(QString::fromUtf8("Resultado da Verificação"));
    setModal(true);
    // Closing the dialog does not delete it, so whoever created it still owns the object after
    // exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Color95Button1 = new QPushButton("&Sair", this);
    Color95Button1->setObjectName("Color95Button1");
    Color95Button2 = new QPushButton("&Limpar", this);
    Color95Button2->setObjectName("Color95Button2");
    connect(Color95Button1, &QPushButton::clicked, this, &TForVerResult::Color95Button1Click);
    connect(Color95Button2, &QPushButton::clicked, this, &TForVerResult::Color95Button2Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Color95Button1);
    botoes->addWidget(Color95Button2);
    layout->addLayout(botoes);
    resize(600, 400);
    // Centres the 600×400 dialog in the primary screen's free area by moving it the offset between
    // the two centres. Without a primary screen the dialog stays where it was placed.
    if (QScreen* tela = QApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TForVerResult::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog shown again keeps the text it loaded the first time. The file is not read again, so
    // lines written later appear only in a new dialog.
    if (!carregado_) {
        carregado_ = true;
        FormActivate();
    }
}

void TForVerResult::FormActivate() {
    // A missing or unreadable file leaves the memo empty.
    bool ok = false;
    const QStringList linhas = textfile::readLines(ArquivoResultadoIntegridade(), &ok);
    Memo1->clear();
    if (ok)
        for (const QString& linha : linhas)
            Memo1->appendPlainText(linha);
}

void TForVerResult::Color95Button1Click() {
    accept();
}

void TForVerResult::Color95Button2Click() {
    // The memo is cleared by hand because FormActivate does not run again on this dialog. A later
    // dialog finds no file and shows an empty memo.
    QFile::remove(ArquivoResultadoIntegridade());
    Memo1->clear();
}
