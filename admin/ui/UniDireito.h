#pragma once

// The rights override: when the access check refuses an operation to the
// operator at work, another operator (a supervisor) names himself with his
// password, and when his level could do the operation it goes ahead once.
// Nothing is stored; the operator at work stays the same.

#include "admin/LiberacaoAcesso.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace db {
class Table;
}

class TForDireito : public QDialog {
    Q_OBJECT
public:
    explicit TForDireito(QWidget* parent = nullptr);
    ~TForDireito() override;

    // Given by the access check before showing the window.
    int Operacao = 0;
    QString Modulo;
    // Read by the access check after the window closes.
    bool Liberado = false;

    // Wrong passwords allowed, as at the login: the third closes the window
    // without granting.
    static constexpr int TentativasPermitidas = TentativasLiberacaoPermitidas;
    int Tentativas() const { return tentativas_; }

    QComboBox* Ed_Nome = nullptr;
    QLineEdit* Ed_senha = nullptr;
    QPushButton* BtSen1 = nullptr; // "&Ok"
    QPushButton* BtSen2 = nullptr; // "&Cancela"

    // The station's user name that preselects a name (the login name of the
    // station by default).
    static void DefineUsuarioEstacao(const QString& usuario);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormActivate();
    void BtSen1Click();
    void BtSen2Click();
    db::Table& tbOpr();
    db::Table& tbNiv();

    bool preenchida_ = false;
    int tentativas_ = 0;
    std::unique_ptr<db::Table> tbOprPropria_;
    std::unique_ptr<db::Table> tbNivPropria_;
};

// Installs the override window as the access check's fallback (program start).
void InstalaLiberacaoAcesso();
