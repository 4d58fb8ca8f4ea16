#pragma once

// The name-and-password panel of the windows where an operator names himself
// (the operator switch, the rights override): the operator list, an eight
// character password box in capitals shown as "*", "&Ok" and a closing
// button. Enter on the name goes to the password, Enter or Page Down on the
// password presses "&Ok", Up goes back to the name, Esc presses the closing
// button. Entering the password box from another control empties it; the
// focus coming back with the window (a message box over it closed) keeps
// what was typed.

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

class PainelSenha : public QObject {
    Q_OBJECT
public:
    // Lays the panel out as the whole of `janela` and binds its keys to it.
    // `textoSair` is the closing button's caption.
    PainelSenha(QWidget* janela, const QString& textoSair);

    QComboBox* const Ed_Nome;
    QLineEdit* const Ed_senha;
    QPushButton* const BtSen1; // "&Ok"
    QPushButton* const BtSen2; // closes the window

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
