/*
 * Builds the name-and-password panel on a given window. The widgets and layout belong to that
 * window, and the panel object is the window's child, so it lives as long as the window. The panel
 * filters the password box's focus events to empty the box when it is entered from another
 * control. Keys go through the shared key hook bound to the window.
 */
#include "admin/ui/PainelSenha.h"
#include "platform/ui/FieldEntry.h"

#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PainelSenha::PainelSenha(QWidget* janela, const QString& textoSair)
    : QObject(janela), Ed_Nome(new QComboBox(janela)), Ed_senha(new QLineEdit(janela)),
      BtSen1(new QPushButton(QStringLiteral("&Ok"), janela)), BtSen2(new QPushButton(textoSair, janela)) {
    auto* nome = new QLabel(QStringLiteral("Nome"), janela);
    Ed_Nome->setObjectName(QStringLiteral("Ed_Nome"));
    Ed_Nome->setEditable(false);
    nome->setBuddy(Ed_Nome);

    auto* senha = new QLabel(QStringLiteral("Senha"), janela);
    Ed_senha->setObjectName(QStringLiteral("Ed_senha"));
    Ed_senha->setMaxLength(8);
    Ed_senha->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*", whatever the style's own mask is.
    Ed_senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui::setUpperCase(Ed_senha);
    senha->setBuddy(Ed_senha);
    Ed_senha->installEventFilter(this);

    BtSen1->setObjectName(QStringLiteral("BtSen1"));
    BtSen2->setObjectName(QStringLiteral("BtSen2"));
    // With auto-default off, no button takes Enter by itself; the key hook decides what Enter
    // does.
    for (QPushButton* b : {BtSen1, BtSen2})
        b->setAutoDefault(false);

    auto* campos = new QGridLayout;
    campos->addWidget(nome, 0, 0);
    campos->addWidget(Ed_Nome, 0, 1);
    campos->addWidget(senha, 1, 0);
    campos->addWidget(Ed_senha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtSen1);
    botoes->addWidget(BtSen2);
    auto* layout = new QVBoxLayout(janela);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    ui::WindowKeys teclas;
    teclas.exitButton = BtSen2;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* alvo) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (alvo == Ed_Nome && enter) {
            // The move goes through ui::enterField with a tab or backtab reason; the filter checks
            // that entry with ui::isEntering before emptying the box.
            ui::enterField(Ed_senha, Qt::TabFocusReason);
            return true;
        }
        if (alvo == Ed_senha) {
            if (enter || e->key() == Qt::Key_PageDown) {
                BtSen1->click();
                return true;
            }
            if (e->key() == Qt::Key_Up) {
                ui::enterField(Ed_Nome, Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(janela, teclas.handler());
}

bool PainelSenha::eventFilter(QObject* objeto, QEvent* evento) {
    // Only a focus-in that ui::isEntering reports as an entry clears the box, so focus coming back
    // with the window keeps the typed text.
    if (objeto == Ed_senha && evento->type() == QEvent::FocusIn && ui::isEntering(Ed_senha))
        Ed_senha->clear();
    // The event is never consumed, so the box still receives its focus.
    return QObject::eventFilter(objeto, evento);
}
