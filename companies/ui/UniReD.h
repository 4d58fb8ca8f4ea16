#pragma once

// Income and expense items of the company group (central folder): automatic
// code, description, suggested value, sides, history, nature, two fields of
// particular installations (collection code, CPMF code) and, for real-profit
// companies, the chart account of each posting kind.

#include "core/ui/CadastroBase.h"
#include "platform/text/Money.h"

#include <optional>

class QComboBox;
class QLineEdit;
class TContasLancamento;
namespace ui {
class CodeEdit;
class MaskEdit;
}

class TForReD : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForReD(QWidget* parent = nullptr);

    QLineEdit* Ed_codigo = nullptr;
    QLineEdit* Ed_Nome = nullptr;
    ui::MaskEdit* ED_VALOR = nullptr;
    QComboBox* Cb_DC = nullptr;
    QComboBox* Cb_ES = nullptr;
    QLineEdit* Ed_CodCobranca = nullptr;
    ui::CodeEdit* Ed_HisPadrao = nullptr;
    QComboBox* CB_NO = nullptr;
    QLineEdit* Ed_CPMF = nullptr;
    QWidget* Quorvalindeto = nullptr;
    QComboBox* Cb_IntCaixa = nullptr;
    TContasLancamento* Contas = nullptr;

    // The history code behind the history field (0: none).
    int HistoricoEscolhido() const;
    bool UsaCpmf() const { return cpmf_; }
    bool UsaCobranca() const { return cobranca_; }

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
    void AcrescentaTabelas(ListaTabelas& lista) override;

private:
    static Definicao definicao();
    static bool ResolveHistorico(ui::CodeEdit& campo);
    // An empty description is refused in words, the focus on it.
    bool validaDescricao();

    bool paginaContabil_ = false;
    bool cpmf_ = false;     // the marker library of the installation is present
    bool cobranca_ = false; // the installation names an entity
    QString arquivoPlano_;
    bool mantemLados_ = false;
    Money valor_; // the suggested value as the save's check read it
};
