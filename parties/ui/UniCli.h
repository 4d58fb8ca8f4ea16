#pragma once

// The client registry window "Cadastro de Clientes": the registry frame with
// the client's many pages (card, billing address, free fields, accounting,
// items, partners, tax regimes, registrations, sales, budget account,
// moratorium) and the header panel that follows the shown page. The card's
// rules (field checks, keys, lookups) are parties/RegrasCliente's; checking
// and writing a client go through parties/Clientes.

#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"
#include "parties/Clientes.h"
#include "parties/RegrasCliente.h"
#include "platform/text/Money.h"

#include <QHash>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TAbaContabil;
class GradeDetalhe;
namespace ui {
class MaskEdit;
}

class TForCli : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForCli(QWidget* parent = nullptr);
    ~TForCli() override;

    // Window state.
    int CodigoAtual = 0;
    bool CodigoAutomatico = false;
    bool CriaFornecedor = false;
    bool Gravando = false;
    int CodigoJuros = 0, CodigoFornecedor = 0, CodigoVendedor = 0, CodigoFontePagadora = 0,
        CodigoContabilista = 0, CodigoContaOrcamentaria = 0;
    // CAE 1-3, CNAE 1-3, branch of activity.
    std::array<QString, 7> CodigosAtividade{};

    // Pages.
    QWidget *Pn_DadosPri, *EnderecoCobranca, *Complemento, *Financeiro, *Produtos, *ProdutosServicos,
        *QuadroSocial, *Enquadramentos, *Matriculas, *Faturamento, *ControleOrcamentario, *Moratoria;
    TAbaContabil* Quorvalindeto = nullptr;

    // Header and card.
    QLineEdit *Ed_Codigo, *Ed_Nome, *Ed_CodInterno;
    QLineEdit *Ed_Fan, *Ed_Insc, *Ed_InscMun, *Ed_OutDoc, *Ed_end, *Ed_Num, *Ed_Com, *Ed_Bairro, *Ed_Cid, *Ed_Uf,
        *Ed_Fone, *Ed_Fone2, *Ed_Fax, *Ed_Celular, *Ed_Celular2, *Ed_Cont, *Ed_Ema, *Ed_Ema2, *Ed_Sac, *Ed_Rota,
        *Ed_RotaA, *Ed_RotaB, *Ed_Sit, *Ed_LimiteCredito, *Ed_LimiteUtilizado, *Ed_Abat, *Ed_mte;
    // The fields that show a name (or a number) for a code: each holds the
    // code it shows, resolved however it is left.
    ui::CodeEdit *Ed_Jur, *Ed_Vendedor, *Ed_Fornecedor, *Ed_FontePag;
    ui::MaskEdit *Ed_cgc, *Ed_Cpf, *Ed_Cep, *Ed_Aniv, *Ed_DataCad, *Ed_DataComp;
    QComboBox *Cb_Paises, *Ed_Preco;
    QCheckBox *Cb_ProdRural, *CB_Retencao, *Cb_CalcModT, *Cb_Fornecedor, *Cb_Visa, *Cb_Unimed;
    QLabel *lbl_DataNasc, *Lb_FontePag;
    // Billing address.
    QLineEdit *Ed_Enc, *Ed_Nuc, *Ed_Comc, *Ed_Baic, *Ed_CidC, *Ed_UfC;
    ui::MaskEdit* Ed_CepC;
    QComboBox* Cb_PaisesCob;
    // Free fields.
    std::array<QLabel*, 10> Lb_Campo{};
    std::array<QLineEdit*, 10> Ed_Campo{};
    QPlainTextEdit* Ed_Obs;
    // Activities and identification.
    ui::CodeEdit *Ed_CAE1, *Ed_CAE2, *Ed_CAE3, *Ed_CNAE1, *Ed_CNAE2, *Ed_CNAE3, *Ed_Ramo, *Ed_Contabilista;
    QLineEdit* Ed_CEI;
    QLineEdit *Cb_ModMuni, *Cb_ModIPI, *Cb_ModEst, *Cb_ModUniao;
    ui::CodeEdit* Ed_ContaOrc;
    // Grids.
    GradeDetalhe *Grade_QSoc, *Grade_Enq, *Grade_Mat, *Grade_Fat, *Grade_Produtos, *Grade_Servicos,
        *Grade_ProdVin, *Grade_Moratoria;

    // The page is part of the window for this operator and company.
    bool PaginaVisivel(QWidget* pagina) const;
    void MostraPagina(QWidget* pagina);
    // The save of the card (Ok, Page Down).
    void GravarCliente();
    void ExcluirCliente();
    void LocalizarCliente();
    // A chart button of the accounting page (Tag 1..8).
    void BtPla_NorClick(int tag);
    // The current modality of a regime category in the regimes grid.
    QString ModalidadeDaGrade(const QString& categoria) const;
    // The page after the card's last fields: the first visible of the
    // continuation order from `passo` (1..9), its first control focused; Ok
    // when none is visible.
    void Continua(int passo);

    // The chart window's registered name and how it is opened (tests replace it).
    static inline const QString JanelaPlano = QStringLiteral("TForPla");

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
    void AoAtivar() override;
    void closeEvent(QCloseEvent* evento) override;

private:
    static Definicao definicao();
    void montaFicha();
    void montaPaginas();
    void ajustaVisibilidade();
    void paginaMudou();
    bool podeMudarPagina();
    // The card's dates (birth, registration, last purchase), read once for a check and its save.
    QList<DataDigitada> datasDoCartao() const;
    // The card's typed amounts (credit limit, the two numeric free fields),
    // read once for the save; nullopt after "Valor inválido!" at the field.
    struct ValoresDoCartao {
        Money limite, campo9, campo10;
    };
    std::optional<ValoresDoCartao> valoresDoCartao();
    FichaCliente fichaDoCartao(const QList<DataDigitada>& datas, const ValoresDoCartao& valores) const;
    bool validaCartao(const QList<DataDigitada>& datas);
    void copiaEnderecoCobranca();
    // The billing fields with the main address's field each copies, and
    // which of them the operator edited since the card or the copy put
    // their values there (CopiaCobranca): those are his and stay.
    QList<std::pair<QWidget*, QWidget*>> camposCobranca() const;
    void vigiaCobranca();
    void lembraCobranca();
    CopiaCobranca copiaCobranca_;
    bool escrevendoCobranca_ = false; // the card itself writes the billing fields
    QList<GradeDetalhe*> gradesVisiveis() const;
    // Field rules (true: the focus may move on).
    bool saiDoCampo(QWidget* campo);
    void saiComEnter(QWidget* campo);
    // The keys' rules (parties/RegrasCliente) seen from the widgets, and applied.
    CampoTecla campoTecla(QWidget* campo) const;
    QWidget* campoDe(CampoTecla campo) const;
    EstadoTeclas estadoTeclas(QWidget* campo) const;
    bool aplicaPasso(const PassoTecla& passo, QWidget* campo, bool aposSair);
    // The resolvers of the coded fields (false: refused, after the message).
    void resolveCodigo(ui::CodeEdit* campo, RegistroCliente registro,
                       const std::function<QString(const QString& codigo, const QString& nome)>& guarda);
    bool resolveAtividade(ui::CodeEdit* campo);
    bool resolveContaOrcamentaria(bool comEnter = false);
    void ligaCamposComCodigo();
    bool resolveRamo();
    bool resolveContabilista();
    bool resolveFontePagadora();
    bool resolveFornecedor();
    bool resolveJuros();
    bool procuraOrgao(const QString& texto, QString& nome, QString& codigo);
    bool procuraItem(GradeCliente tipo, const QString& texto, QString& nome, QString& codigo);
    bool marcador(const QString& arquivo) const;

    QString cpfCarregado_, cnpjCarregado_;
    int fornecedorCarregado_ = 0; // for_cli as loaded: an unchanged link is not checked again
    int fontePagCarregada_ = 0;   // Fpg_cli as loaded
    bool fontePagEditada_ = false; // the operator typed in the payment-source field
    QPointer<QWidget> enterEm_; // a field of another page that got Enter
    bool resolvendo_ = false;
    bool complementoCarregado_ = true; // the free fields hold what the record has
    bool respostaInstalada_ = false;
    bool obsQuebrou_ = false; // the memo's one line break was typed
};
