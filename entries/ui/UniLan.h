#pragma once

// The journal-entry window "Lançamentos": the company's entries on the
// "Tabela" page, one entry on the "Ficha" page where the operator types new
// entries with their counter-entries. The window gathers what was typed into a
// CartaoLancamento and hands it to ServicoLancamentos; every rule of saving
// (checks, numbering, totals) lives there. The layout of the card and of the
// browse grid follows the company's configuration read when the window opens.
//
// The window keeps the registry frame's names, pages and buttons, but not its
// cursor-based save: an entry is saved by the entries service in one write
// unit with its counter-entries and totals, so it stands beside the frame
// rather than on it.

#include "core/ConfigEmpresa.h"
#include "entries/GradeDiario.h"
#include "entries/GravacaoLancamento.h"
#include "entries/RegrasCartao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTableWidget>
#include <QWidget>

class QGroupBox;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QFocusEvent;
class QKeyEvent;

namespace ui {
class CodeCells;
class CodeEdit;
class FieldExits;
class MaskEdit;
class PageControl;
class TDB3DGrid;
} // namespace ui

// The counter-entry grid. Each cell shows a name and keeps the code behind it
// in its ui::CodeRole, so the shown text and the held code always travel
// together (the same row, the same column); a cell typed over drops its code
// until it is resolved again (ui::CodeCells).
class GradeLancamentos : public QTableWidget {
    Q_OBJECT
public:
    explicit GradeLancamentos(QWidget* parent = nullptr);
    // Ends a cell edit in progress, keeping what was typed.
    void confirmaEdicao();
    QString texto(int linha, int coluna) const;
    QString codigo(int linha, int coluna) const;
    // A resolved or loaded cell: text and code.
    void define(int linha, int coluna, const QString& texto, const QString& codigo);
    // Text shown by the window (the code while the cell is edited): the code stays.
    void defineTexto(int linha, int coluna, const QString& texto);
};

class TForLan : public QWidget {
    Q_OBJECT
public:
    explicit TForLan(QWidget* parent = nullptr);
    ~TForLan() override;

    // State of the window.
    QChar Modo = u'x';
    ConfiguracaoEmpresa ConfiguracaoDaEmpresa;
    QString ContaFiscalDebito, ContaFiscalCredito, ContaGerencialDebito, ContaGerencialCredito;
    qint64 ReduzidoDebito = 0, ReduzidoCredito = 0;
    QString CentroCustoDebito, CentroCustoCredito;
    qint64 HistoricoDebito = 0, HistoricoCredito = 0;
    qint64 CodigoReceitaDespesa = 0;
    qint64 NumeroEmAlteracao = 0;
    // The row the card signed at Alterar or Excluir: saved or deleted only
    // while it is still that row and still signed by this operator.
    RegistroDoCartao RegistroEmAlteracao;
    bool DatasPedidas = false;
    bool Gravando = false;
    // Set by Sair while it resets the card, so the fields left on the way
    // make no exit checks; cleared when a date or a fiscal account is entered.
    bool Saindo = false;
    bool TabelasAbertas = false;
    // Set on every activation, consumed by a close: one close per activation.
    bool PodeFechar = true;

    // Components, by name.
    ui::PageControl* Pagina = nullptr;
    QWidget* Tabela = nullptr;
    QWidget* Ficha = nullptr;
    ui::TDB3DGrid* DBGrid1 = nullptr;
    QPushButton *BtIncluir = nullptr, *BtAlterar = nullptr, *BtExcluir = nullptr, *BtListar = nullptr,
                *BtOk = nullptr, *BtLocalizar = nullptr, *BtFiltrar = nullptr, *BtSair = nullptr;
    QLineEdit* Ed_Lancamento = nullptr;
    ui::MaskEdit *Ed_Data = nullptr, *Ed_DataVenc = nullptr, *Ed_DataPag = nullptr;
    ui::CodeEdit* Ed_ReD = nullptr;
    QLineEdit *Ed_Valor = nullptr, *Ed_Vinculo = nullptr;
    QGroupBox* Gb_Vinc = nullptr;
    QStackedWidget* NB_Paginas = nullptr;
    // Per page (index 0 "Simples", 1 "Dupla").
    struct Lado {
        ui::CodeEdit *CF = nullptr, *CG = nullptr, *CC = nullptr, *HP = nullptr;
        QPlainTextEdit* HV = nullptr;
        QToolButton *pinCF = nullptr, *pinCG = nullptr, *pinCC = nullptr, *pinHP = nullptr, *pinHV = nullptr;
    };
    Lado Debito[2], Credito[2];
    QToolButton *BtFData = nullptr, *btFDataVenc = nullptr, *btFDataPag = nullptr, *BtFReD = nullptr;
    GradeLancamentos* GradeLan = nullptr;
    // The fields' exits (every way of leaving a field runs its check) and
    // the grid's code cells.
    ui::FieldExits* Saidas = nullptr;
    ui::CodeCells* CelulasGrade = nullptr;
    QLabel *Lb_TotalCreditos = nullptr, *Lb_TotalDebitos = nullptr;
    QGroupBox* GB_Totais = nullptr;
    QMenu* Idx_Menu = nullptr; // "Ordenar por:", a separator, one item per index
    QLineEdit *Ed_VDebito = nullptr, *Ed_VCredito = nullptr, *Ed_Diferenca = nullptr;

    bool Dupla() const { return pagina_ == 1; }
    int ColunaDe(ColunaGrade c) const { return colunas_.indexOf(c); }

    // The card's steps.
    void LoadGets();
    void LimpaGets(bool manterFixos = false);
    void HabilitaGets();
    void MostraTotais();
    void Incluir();
    void Alterar();
    void Excluir();
    void Filtrar();
    void Listar();
    void Localizar();
    void Gravar();
    void Sair();

    // Sorting: an item of Idx_Menu (by its caption), a title of the browse grid.
    void OrdenaPorItem(const QString& legenda);
    void OrdenaPorColuna(int coluna);
    void MontaMenuIndices();

    // The counter-entry grid's steps.
    void LimpaGrade();
    void NovaLinha();
    void CarregaContraPartidas();
    void NavegaGrade();
    bool ValidaCelula(int coluna, int linha);
    void SomaGrade();
    bool LinhaVazia(int linha) const;
    void MarcaExclusao();

    // The card as typed, for the entries service.
    CartaoLancamento Cartao() const;

    // The closed-year warning for a date typed on the card (position 67 turns
    // it off); true when it was shown.
    bool VerificaEncerramento(const QDate& data);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void ativacao();
    void montaCartao();
    void montaGrade();
    bool abreTabelas();
    bool teclaDoCampo(QKeyEvent* e, QWidget* campo);
    bool teclaDaGrade(QKeyEvent* e);
    // The card's fields by their place in the entries' rules, and back.
    QWidget* campoDaFicha(CampoFicha c) const;
    std::optional<CampoFicha> campoDe(const QWidget* w) const;
    // What Enter needs of the card; `mostradoNaTela`: a field counts only
    // while shown on the screen, not only while shown within the window.
    EstadoDaFicha estadoDaFicha(bool mostradoNaTela) const;
    // Goes where Enter's step says.
    void segue(const PassoDaFicha& passo);
    // What leaving each field checks, however it is left (Enter, Tab, the
    // arrows, the mouse, Ok, Page Down); false after refusing with a message.
    bool verificaData();
    bool verificaVencimento();
    bool verificaPagamento();
    // The resolvers of the code fields: the typed text becomes the held code.
    bool resolveConta(ui::CodeEdit& campo, bool debito, bool gerencial);
    bool resolveCentroCusto(ui::CodeEdit& campo, bool debito);
    bool resolveHistorico(ui::CodeEdit& campo, bool debito);
    bool resolveReceitaDespesa(ui::CodeEdit& campo);
    // Leaving a fiscal account: the working batch's fixed account or group of
    // that side, and the managerial account linked to it; false after refusing.
    bool deixouContaFiscal(ui::CodeEdit* campo, bool debito);
    // Leaving the debit cost centre: an empty credit one takes it.
    void deixouCentroCusto();
    void ligaSaidas();
    // Alterar takes the entry's signature; another operator's holding goes
    // through the signature dialogs. False when the operator gave up.
    bool assinaParaAlterar();
    void entrouNoCampo(QWidget* campo, const QFocusEvent* evento);
    void dataPadrao(ui::MaskEdit* campo, QToolButton* pino);
    // The working batch as the date checks need it.
    LoteDoCartao loteDoCartao() const;
    void mostraRecusa(const RecusaDoCampo& r, ui::MaskEdit* campo);
    void mostraResposta(const RespostaGravacao& r);
    // The card's value and every grid value read as amounts (a blank one
    // as 0); otherwise "Valor inválido!" on the first that does not.
    bool valoresLegiveis();
    void estadoNavegacao();
    void estadoEdicao(QPushButton* pressionado);
    bool localizaLancamento();
    void selecionouCelula(int linha, int coluna);
    QList<QWidget*> ordemDoCartao() const;
    QList<QPair<QToolButton*, QWidget*>> pinos() const;

    int pagina_ = 0;
    QList<ColunaGrade> colunas_;
    bool enterNoMemo_ = false;
    // The entry date last warned of as closed, and how many times the focus
    // went back to it so.
    QString dataAvisada_;
    int voltasParaData_ = 0;
    bool menuMontado_ = false;
};
