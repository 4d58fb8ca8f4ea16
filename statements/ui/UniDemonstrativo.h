#pragma once

// The statement editor: one window class for the six kinds, each window made
// for one kind (TForDRE, TForDELPA, ... are this class with the kind's data).
// The page "Tabela" shows the model's tree of lines and links; the page
// "Ficha" the card of one line with its link grid. The buttons Incluir,
// Alterar, Excluir, Listar, Limpar, Limpar Tudo, Localizar, OK and Sair run
// the commands; the rules and the writes are the model service's
// (statements/ServicoModelo.h), the window gathers the card and shows the
// answers.

#include "statements/ServicoModelo.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class MaskEdit;
class PageControl;
} // namespace ui

class TForDemonstrativo : public QWidget {
    Q_OBJECT
public:
    explicit TForDemonstrativo(int tipo, QWidget* parent = nullptr);
    ~TForDemonstrativo() override;

    const TipoModelo& modelo() const { return *modelo_; }
    ServicoModelo& servico() { return servico_; }

    // Window state.
    QChar Modo = u'x';      // 'i' inserting, 'a' altering, 'e' deleting, 'x' idle
    int OrigemAnterior = 0; // the origin before the current change of CB_Origem
    bool Saindo = false;    // leaving an editing mode: the code check is off
    QString CodigoDigitado;
    QString CodigoEmAlteracao;

    // Components, by the names the system gives them.
    QPushButton* BtIncluir = nullptr;
    QPushButton* BtAlterar = nullptr;
    QPushButton* BtExcluir = nullptr;
    QPushButton* BtListar = nullptr;
    QPushButton* BtLimpar = nullptr;
    QPushButton* BtLimparTudo = nullptr;
    QPushButton* BtLocalizar = nullptr;
    QPushButton* BtOK = nullptr;
    QPushButton* BtSair = nullptr;
    ui::PageControl* Pagina = nullptr;
    QWidget* Tabela = nullptr;
    QWidget* Ficha = nullptr;
    QTreeWidget* Arvore = nullptr; // TreeView_DRE, TreeView_Delpa, ...
    ui::MaskEdit* Ed_Codigo = nullptr;
    QLineEdit* Ed_Descricao = nullptr;
    QComboBox* CB_Origem = nullptr;
    QTableWidget* Grade_Vinc = nullptr;
    QCheckBox* Cb_PerAnt = nullptr; // DELPA, DOAR, DMPL
    QCheckBox* Cb_LanEnc = nullptr; // DELPA, DOAR, DMPL
    QCheckBox* Cb_Titulo = nullptr; // DOAR

    // Steps.
    bool AbreTabelas();
    void MontaArvore();
    bool LoadGets();
    void LimpaGets();
    void HabilitaGets(bool habilita);
    bool ValidaCodigoDigitado(); // the check on leaving the code field with Enter
    void CriaMascara();
    void Gravar();
    void SelecionaVinculos();

    // Commands.
    void Incluir();
    void Alterar();
    void OK();
    void Sair();
    void Excluir();
    void Listar();
    void Limpar();
    void LimparTudo();
    void Localizar();
    void ExcluiVinculoDaGrade();
    void CB_OrigemChange(int indice);

    // The tree's selected node, or null.
    QTreeWidgetItem* NoSelecionado() const;
    // Selects the first node whose text is `texto` (under a node whose text
    // is `pai`, when given); false when none.
    bool SelecionaNo(const QString& texto, const QString& pai = {});

    // The size the main window's frame opens it with: room for the tree's
    // descriptions (the DFC's are twice as wide).
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void montaJanela();
    void montaFicha(QWidget* ficha);
    void ativacao();
    void mostraPagina(QWidget* pagina);
    void estadoEdicao(QPushButton* pressionado);
    void estadoNavegacao();
    void mostraGrade();
    void cabecalhoGrade(int origem);
    void Ed_CodigoChange();
    bool teclaDoCampo(int tecla, QWidget* campo);
    void fechaJanela();
    LinhaModelo linhaDaFicha() const;

    const TipoModelo* modelo_;
    ServicoModelo servico_;
    GradeVinculos grade_;
    QString nomeRegistro_;
    bool tabelasAbertas_ = false;
    bool mudandoMascara_ = false;
};
