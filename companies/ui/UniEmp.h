#pragma once

#include <memory>

// The companies of the office (TbEmp of the system folder) and the choice of
// the working company. The card's options are packed into the configuration
// strings through core/ConfigEmpresa; saving and deleting go through
// companies/Empresas.

#include "companies/Atividades.h"
#include "companies/Empresas.h"
#include "companies/RegrasEmpresa.h"
#include "core/ui/CadastroBase.h"
#include "platform/ui/CodeField.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QLabel;
namespace ui {
class MaskEdit;
}

class TForEmp : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForEmp(QWidget* parent = nullptr);

    // One check box of a configuration string.
    struct Opcao {
        int posicao;
        const char* nome;   // objectName
        const char* pagina; // page (or sub-page) object name
        const char* legenda;
        bool mantida; // a new company keeps the value of the card last shown
    };
    static const QList<Opcao>& OpcoesCfg();
    static const QList<Opcao>& OpcoesLfc();
    static const QStringList TiposEscrituracao;

    QPushButton* BtSelecionar = nullptr; // BtEmp4 "Sele&cionar"

    // Card controls, by their names.
    QLineEdit *Ed_Codigo, *Ed_Nome, *Ed_End, *Ed_Num, *Ed_Comp, *Ed_Bairro, *Ed_Cidade, *Ed_Uf, *Ed_Fone,
        *Ed_Fax, *Ed_Cei, *Ed_Insc, *Ed_InsM, *Ed_Cae, *Ed_Reg, *Ed_Site, *Ed_Mail, *Ed_Rep, *Ed_Cargo;
    // The fields that show a name (or a number) for a code: each holds the
    // code it shows, resolved however it is left.
    ui::CodeEdit *Ed_Contabilista, *Ed_Matriz, *Ed_Central, *Ed_Nivel, *EdLisAtivDes;
    ui::MaskEdit *Ed_Cep, *Ed_Cpf, *Ed_Cgc, *Ed_DataJunta, *Ed_CPFRep, *Ed_IniAtividade, *Ed_CgcEmpRes;
    QComboBox* CbAssinRepres;
    QPlainTextEdit* Ed_Obs;
    QComboBox *cbTipoEmpresa, *Cb_ISSQN, *Cb_IPI, *Cb_TipoDarf, *Cb_TipoLucro, *CB_OrdemPesquisa,
        *Rg_CodRegTrib;
    ui::MaskEdit* Ed_AliqICMS;
    QLineEdit* Ed_AliqISSQN;
    QComboBox *Cb_DecQuant, *Cb_DecValor, *Cb_Custo;
    QRadioButton *RadioButton1, *RadioButton2;
    QLineEdit *Ed_SLP, *Ed_SLB, *Ed_NCP, *Ed_NCR, *Ed_SLN, *Ed_Rec;
    QComboBox *RG_Plano, *Cb_RespPlaRef;
    QComboBox *Cb_PeriodoIPI, *cbtipo_escrituracao;
    QLineEdit *edapur, *Ed_SenhaDEISS;
    QLineEdit *Ed_Nat, *Ed_ValFre, *Ed_AliFre, *Ed_NumCon;
    QLineEdit *Ed_PSimples, *Ed_PFat;
    QRadioButton *Rb_Mensal, *Rb_Anual;
    QComboBox* Cb_Preco;
    QLineEdit* Ed_PerBon;
    // IRRF rate and minimum: on the card, neither loaded nor stored (the
    // minimum stays disabled).
    QLineEdit *Ed_AliIrpf, *Ed_ValMinIRRF;
    QLabel* lb_logo;              // the logo's caption
    QLabel* DBImage1;             // the logo itself, as stored in the row (or as chosen)
    QPushButton *lb_add, *lb_rem; // "Adicionar logotipo", "Remover logotipo"
    bool RemoverLogotipo = false;

    QCheckBox* Caixa(const QString& nome) const { return opcoes_.value(nome); }

    // Working values of the card (the fields show names).
    int CodigoMatriz = 0;
    int CodigoCentralFicha = 0;
    int NivelMinimo = 0;
    int CodigoContabilista = 0;

    // The card's dependency rules, also run by Incluir and Alterar.
    void AplicaRegrasDependencia();
    void AjustaLivrosFiscais();
    bool ValidaMetodoCusto(bool avisa = true);
    bool ValidaEmpresa();
    void GravarEmpresa();
    void AlterarEmpresa();
    void ExcluirEmpresa();
    bool SelecionarEmpresa();
    // The next card page with a visible tab after `pagina`, wrapping round:
    // shown with its first field focused, or, when it is the grid, the save.
    void ProximaPagina(QWidget* pagina);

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
    // Tall enough for the card's pages as well as the frame's tabs and grid.
    QSize sizeHint() const override { return TCadastroBase::sizeHint().expandedTo({820, 560}); }

private:
    static Definicao definicao();
    // The window's own cursor on TbOpr, for the rules that read the
    // operator at work (his level, the other operators' sessions).
    db::Table& tbOpr();
    std::unique_ptr<db::Table> tbOprPropria_;
    void montaFicha();
    void aplicaCfg(const QString& cfg, bool somenteNovas);
    void aplicaLfc(const QString& lfc, bool somenteNovas);
    QString cfgDaFicha() const;
    QString lfcDaFicha() const;
    QString tipDaFicha() const;
    // The card as the save writes it, read once.
    FichaGravadaEmpresa fichaGravada() const;
    // The plain line edits and their columns, loaded and saved as they are.
    struct CampoTexto {
        QLineEdit* edicao;
        const char* coluna;
    };
    QList<CampoTexto> camposTexto() const;
    // The resolvers of the coded fields (false: refused, after the message).
    bool procuraEmpresa(ui::CodeEdit* campo, bool matriz);
    bool procuraContabilista();
    bool procuraNivel();
    bool procuraAtividade();
    void adicionaLogotipo();
    // Shows `imagem` (a stored or chosen picture; empty: none) on the card.
    void mostraLogotipo(const QByteArray& imagem);
    RegimeEmpresa regimeDaFicha() const;
    // The card as its checks read it (dates read once), the field a rule
    // names, and a refusal shown on its field (false when refused).
    FichaEmpresa fichaDigitada() const;
    QWidget* campoDaFicha(CampoEmpresa campo) const;
    bool mostraRecusa(const RecusaEmpresa& r);

    // The keys of the card apply PassoDaTeclaEmpresa: the field a widget
    // is, the check a field makes (false: refused, the focus stays), and a
    // refusal's message shown (false when there is one).
    CampoEmpresa campoEmpresa(QWidget* campo) const;
    bool verificaCampo(VerificacaoCampo v, QWidget* campo);
    bool mostraMensagem(const QString& recusa);
    QWidget* ultimoCampo(QWidget* pagina) const;

    // The card's amounts and rates as the save read them (leValores): rates
    // and amounts typed with two decimals; a percentage left blank is none.
    struct ValoresEmpresa {
        Money aliquotaIcms, aliquotaIssqn, apuracaoMinima, valorFrete, aliquotaFrete;
        std::optional<Money> percentualSimples, percentualFaturamento, percentualBonus;
    };
    bool leValores();
    ValoresEmpresa valores_;

    bool obsQuebrou_ = false; // the memo's one line break was typed
    // The municipal activities, read again at each opening of the window.
    QList<Atividade> atividades_;
    QByteArray logoEscolhido_; // the picture chosen with "Adicionar logotipo", as BMP
    QHash<QString, QCheckBox*> opcoes_;
    FichaEmpresa lida_; // the card as the save being made read it
    QList<QWidget*> campos_; // every input of the card
    QWidget* rotuloAliqISSQN_ = nullptr; // "Alíquota ISSQN", hidden with its field
    QWidget* faixaViajante_ = nullptr;   // the code and the name, travelling with the page shown
    // The regime as loaded, compared by the save of the working company.
    RegimeEmpresa retrato_;
};
