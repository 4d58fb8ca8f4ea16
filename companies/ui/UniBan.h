#pragma once

// Bank accounts of the company group (central folder): code typed by the
// operator, bank, agency, account, kind and holder, and for real-profit
// companies the chart account and standard history of each posting kind.

#include "core/ui/CadastroBase.h"

#include <optional>

class QComboBox;
class QLineEdit;
class TContasLancamento;

class TForBan : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForBan(QWidget* parent = nullptr);

    QLineEdit* Ed_codigo = nullptr;
    QLineEdit* Ed_Nome = nullptr;
    QComboBox* Cb_Tipo = nullptr;
    QLineEdit* Ed_Tit = nullptr;
    QLineEdit* Ed_Num = nullptr;
    QLineEdit* Ed_Agencia = nullptr;
    QLineEdit* Ed_Conta = nullptr;
    QWidget* Quorvalindeto = nullptr; // the accounting page (real-profit companies)
    TContasLancamento* Contas = nullptr;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    QVariant CodigoDaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    bool ExcluiRegistro(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;

private:
    static Definicao definicao();
    bool paginaContabil_ = false;
    QString arquivoPlano_;
};

// The bank's number as typed: a whole number from 1 to the largest 32-bit
// integer; nothing otherwise.
std::optional<int> NumeroBanco(const QString& texto);
