#pragma once

// Cost centres: the units entries charge their amounts to. For companies
// taxed on real profit each one may name a default account of the chart and
// a default standard history (the "Quorvalindeto" page).

#include "core/ui/CadastroBase.h"

class QLineEdit;
class TContasLancamento;
namespace ui {
class MaskEdit;
}

class TForCent : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForCent(QWidget* parent = nullptr);

    QLineEdit* Ed_Cod = nullptr;
    QLineEdit* Ed_Desc = nullptr;
    ui::MaskEdit* Ed_DataCad = nullptr;
    QWidget* Quorvalindeto = nullptr; // the accounting page: Ed_Conta, Ed_Historico
    TContasLancamento* Contas = nullptr;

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
    void AcrescentaTabelas(ListaTabelas& lista) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static Definicao definicao();
    bool DataValida(bool propoeHoje);
    void PropoeData();

    bool paginaContabil_ = false;
    QString arquivoPlano_;
};
