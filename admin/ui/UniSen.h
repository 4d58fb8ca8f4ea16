#pragma once

// The operator switch: another operator takes over the running program in
// the same working company. Opened by the operator registry's "&Trocar".
// Three wrong passwords close the window.

#include "admin/TrocaOperador.h"
#include "platform/messages/Messages.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

class TForSen : public QWidget {
    Q_OBJECT
public:
    explicit TForSen(QWidget* parent = nullptr);
    ~TForSen() override;

    QComboBox* Ed_Nome = nullptr;
    QLineEdit* Ed_senha = nullptr;
    QPushButton* BtSen1 = nullptr; // "&Ok"
    QPushButton* BtSen2 = nullptr; // "&Sair"

    static constexpr int TentativasPermitidas = TentativasTrocaPermitidas;
    // Wrong passwords of the program's life (not of this window's).
    int Tentativas() const { return TentativasTroca(); }

    // Where the tables come from: the system data module's by default.
    using FonteTabelas = std::function<std::optional<TabelasTroca>()>;
    static void DefineTabelas(FonteTabelas fonte);
    // The station's user name that preselects a name (the login name by default).
    static void DefineUsuarioEstacao(const QString& usuario);

    void FormActivate();
    void BtSen1Click();
    void BtSen2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fecha();
    void liberaTrocar();
    std::optional<TabelasTroca> tabelas();

    bool fechando_ = false;
    // The switch's own cursor on TbOpr: the operators' registry, from
    // whose Trocar the switch opens, shows the shared one.
    std::unique_ptr<db::Table> tbOprPropria_;
    // What the activation could not do, said once (closing the box
    // activates the window again).
    msg::ActivationNotice avisoDeAtivacao_;
};
