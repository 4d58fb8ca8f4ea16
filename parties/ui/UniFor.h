#pragma once

// The supplier registry window "Cadastro de Fornecedores": the registry
// frame on TbFor of the central folder, its card, the accounting page shared
// with the client window, a products page (typed and resolved, never stored)
// and the budget account. The rules of saving and deleting live in
// parties/Fornecedores.h; this window gathers the card and shows answers.

#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"
#include "parties/Fornecedores.h"

#include <QList>
#include <QStringList>

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TAbaContabil;
namespace ui {
class MaskEdit;
}

class TForFor : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForFor(QWidget* parent = nullptr);

    // The header over the pages, then the card, by the names of the registry.
    QWidget* Cabecalho = nullptr;
    QLineEdit* Ed_Codigo = nullptr; // read only
    QLineEdit *Ed_CodInterno = nullptr, *Ed_Nome = nullptr;
    ui::MaskEdit* Ed_Fan = nullptr; // proposed from the name, selected
    ui::MaskEdit *Ed_cgc = nullptr, *Ed_Cpf = nullptr;
    QLineEdit *Ed_OutDoc = nullptr, *Ed_Insc = nullptr, *Ed_End = nullptr, *Ed_num = nullptr, *Ed_com = nullptr,
              *Ed_Bairro = nullptr, *Ed_Cid = nullptr, *Ed_Uf = nullptr;
    ui::MaskEdit* Ed_Cep = nullptr;
    QComboBox* Cb_Paises = nullptr;
    QLineEdit *Ed_Fone = nullptr, *Ed_Fax = nullptr, *Ed_Cont = nullptr, *Ed_Ema = nullptr, *Ed_Sac = nullptr,
              *Ed_sit = nullptr;
    ui::MaskEdit *Ed_Aniv = nullptr, *Ed_DataCad = nullptr, *Ed_DataComp = nullptr;
    QCheckBox* Cb_ProdRural = nullptr;
    QLabel* Lb_Dia = nullptr;
    QLineEdit* Ed_Dia = nullptr;
    QCheckBox* Cb_Retencao = nullptr;
    // Exporter and manufacturer: suppliers shown by name, each field holding its code.
    ui::CodeEdit *Ed_CodExp = nullptr, *Ed_CodFab = nullptr;
    QComboBox* Ed_Preco = nullptr;

    // The other pages.
    TAbaContabil* Quorvalindeto = nullptr;
    QWidget* Financeiro = nullptr;   // always hidden
    QWidget* Produtos = nullptr;
    QTableWidget* Grade_Produtos = nullptr;
    QWidget* Orcamentario = nullptr;
    ui::CodeEdit* Ed_ContaOrc = nullptr;
    QWidget* DifAliq = nullptr;      // always hidden

    // Held codes behind the exporter, manufacturer and budget fields (0 none).
    qint64 CodigoExportador = 0, CodigoFabricante = 0, CodigoContaOrcamentaria = 0;
    // Internal code (cdi_ite) of each products row, parallel to the grid.
    QStringList GradeCodigosFornecedor;
    // The card's checks and the answers already given.
    ValidacaoFornecedor Validacao;
    // The payment-day marker file "Ostrel.dll" in the program folder.
    bool MarcadorDia = false;

    // The card as it will be stored.
    Fornecedor FichaAtual() const;

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    bool PodeExcluir() override;
    bool ExcluiRegistro(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static Definicao definicao();
    void montaFicha();
    void montaPaginas();
    void preencheSupridor(ui::CodeEdit* campo, qint64 codigo);
    // The resolvers of the coded fields (false: refused, after the message).
    bool resolveSupridor(ui::CodeEdit* campo, qint64& codigo);
    bool confereSupridor(ui::CodeEdit* campo);
    bool resolveContaOrcamentaria(bool comEnter = false);
    void resolveProduto(int linha);
    void saiDaAbaContabil();
    void mostraCabecalho();
    QList<std::pair<QLineEdit*, QString Fornecedor::*>> camposDeTexto() const;
    void limpaProdutos();
    bool datasValidas();
    bool teclaProdutos(QKeyEvent* e);
    bool teclaOrcamento(QKeyEvent* e);
};
