#pragma once

// The code-mask dialogs: when the operator starts a first level of structural
// codes for which no code exists yet, the code field's window opens one of
// them (modal) to choose or type the mask of the new group. On OK the dialog
// gives the code field its edit mask, the digits typed so far
// (`CodigoMascara`) padded to the mask, and the caret on the level to type
// next.
//
//   TForMascara: the chart windows' dialog (models "9.99.999" ...);
//   TForCriaMascara: the statement editors' dialog (models "9.9" ...).

#include "platform/ui/KeyHook.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {
class MaskEdit;
}

class TMascaraDialogo : public QDialog {
    Q_OBJECT
public:
    QString CodigoPrefixo; // CodigoMascara when the dialog was created

    QLineEdit* campoMascara() const { return mascara_; }
    QListWidget* listaModelos() const { return lista_; }
    QPushButton* botaoOk() const { return ok_; }
    QPushButton* botaoSair() const { return sair_; }

    // OK: the mask is applied to the target field, or "Máscara inválida".
    void BtOKClick();
    void SairClick();

protected:
    // `criaMascaras`: the statement editors' variant (keys and Sair differ).
    TMascaraDialogo(bool criaMascaras, const QStringList& modelos, const QString& nomeCampo,
                    const QString& nomeLista, const QString& nomeSair, ui::MaskEdit* alvo, QWidget* parent);

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override; // Esc and the close box are Sair
    void done(int resultado) override;

private:
    void copiaModelo(int linha);
    bool teclaDoCampo(int tecla);
    bool teclaDaLista(int tecla);

    bool cria_;
    QStringList modelos_;
    QPointer<ui::MaskEdit> alvo_;
    QLineEdit* mascara_ = nullptr;
    QListWidget* lista_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* sair_ = nullptr;
    ui::KeyHandlerSlot MensagemAnterior;
    bool ativado_ = false;
    bool saindo_ = false;
};

// The chart of accounts windows' dialog.
class TForMascara : public TMascaraDialogo {
    Q_OBJECT
public:
    // `alvo`: the code field to fill; the focused widget when none is given.
    explicit TForMascara(ui::MaskEdit* alvo = nullptr, QWidget* parent = nullptr);
    static const QStringList Modelos;
};

// The statement editors' dialog.
class TForCriaMascara : public TMascaraDialogo {
    Q_OBJECT
public:
    explicit TForCriaMascara(ui::MaskEdit* alvo = nullptr, QWidget* parent = nullptr);
    static const QStringList Modelos;
};
