#pragma once

// Accountants who sign the companies' books, shared by every company (system
// folder). Codes are automatic: the highest plus one.

#include "core/ui/CadastroBase.h"

#include <optional>

class QComboBox;
class QLineEdit;
namespace ui {
class MaskEdit;
}

class TForCtd : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForCtd(QWidget* parent = nullptr);

    QLineEdit* Ed_Codigo = nullptr;
    QLineEdit* Ed_Nome = nullptr;
    ui::MaskEdit* Ed_Crc = nullptr;
    ui::MaskEdit* Ed_Cpf = nullptr;
    ui::MaskEdit* Ed_Fone = nullptr;
    QLineEdit* Ed_Uf = nullptr;
    QLineEdit* Ed_Form = nullptr;
    ui::MaskEdit* ed_Escritorio = nullptr;
    QLineEdit* Ed_Email = nullptr;
    QLineEdit* ed_Cre = nullptr;
    QComboBox* CbAssinRepres = nullptr;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    bool ExcluiRegistro(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    bool SemEnter(QWidget* campo) const override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static Definicao definicao();
    // The CPF as it will be stored: empty for an untouched field; nothing
    // (after "C.P.F. inválido!") for a partial or wrong one.
    std::optional<QString> CpfDigitado();
};
