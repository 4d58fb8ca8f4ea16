#pragma once

// The chart of accounts window: the chart of the central folder (the
// secondary chart when the company chose it), with its party links, the
// managerial and head-office counterparts, the digital-bookkeeping and
// MANAD natures and the referential chart's code. A client card may have
// left an account request for it (companies/PedidoConta.h).

#include "companies/ui/JanelaPlano.h"

class QButtonGroup;
class QGroupBox;
class QLabel;

class TForPla : public TJanelaPlano {
    Q_OBJECT
public:
    explicit TForPla(QWidget* parent = nullptr);

    QComboBox* CB_Especie = nullptr;
    QLineEdit* Ed_Especie = nullptr;
    QLabel* LEspecie = nullptr;
    // The managerial account: shows its name, holds its code (ContaGerencial),
    // resolved however it is left.
    ui::CodeEdit* Ed_Gerencial = nullptr;
    QWidget* Drevantil = nullptr; // digital-bookkeeping page
    QWidget* Manad = nullptr;
    QGroupBox* Rg_IndNat = nullptr;
    QGroupBox* Rg_IndNatManad = nullptr;
    ui::MaskEdit* Ed_Data = nullptr;
    QLineEdit* Ed_RefPla = nullptr;

    QString ContaGerencial;
    int CodigoVinculo = 0;
    bool VinculoEncontrado = false;

    // Resolves the party named in the Espécie field (the picker when asked
    // and nothing matches).
    void LocalizaVinculo(bool comSeletor);
    // The referential chart read at creation.
    const PlanoReferencial& referencial() const { return referencial_; }
    int natureza() const;
    int naturezaManad() const;
    // Whether the operator chose the nature on this card (a proposal is not a choice).
    bool naturezaEscolhida() const { return naturezaEscolhida_; }

protected:
    void LimpaGets() override;
    void LoadGets() override;
    ContaPlano contaDaFicha() override;
    bool validaEspecifico() override;
    void contaIncluida(const QString& codigo) override;
    bool emUso(const QString& codigo) override;
    QString confirmaSintetica() const override;
    bool copiaAoGrupo() override;
    QString codigoInternoPedido() const override;
    void codigoAceito(bool analitica) override;
    void habilitaExtras(bool analitica) override;
    void aoSair() override;
    void aoIncluir() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;
    void closeEvent(QCloseEvent* evento) override;
    void AoAtivar() override;

private:
    static Definicao definicao();
    void especieMudou(int indice);
    bool resolveGerencial();
    void resolveReferencial();
    void propoeData();
    void marcaNatureza(int natureza);
    void propoeNatureza(const QString& codigo);

    QButtonGroup* natureza_ = nullptr;
    QButtonGroup* naturezaManad_ = nullptr;
    bool marcandoNatureza_ = false;
    bool naturezaEscolhida_ = false;
    PlanoReferencial referencial_;
};
