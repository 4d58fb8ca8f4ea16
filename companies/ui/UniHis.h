#pragma once

// Standard histories: numbered texts that entries, cost centres, banks and
// income/expense items use as the default description of a posting. They
// live in the central company's folder, so companies sharing a central
// company share them.

#include "core/ui/CadastroBase.h"

#include <optional>

class QLineEdit;

class TForHis : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForHis(QWidget* parent = nullptr);

    QLineEdit* Ed_codigo = nullptr;
    QLineEdit* Ed_Nome = nullptr;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    QVariant CodigoDaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;

private:
    static Definicao definicao();
    // The code field's own check when Enter leaves it.
    void SaiDoCodigo();
};

// The code typed into a history's code field: a whole number other than 0,
// up to 8 digits; nothing otherwise.
std::optional<qint64> CodigoHistorico(const QString& texto);
