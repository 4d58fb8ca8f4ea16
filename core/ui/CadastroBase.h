#pragma once

// The frame of every registry window: a grid page "Tabela" and a card page
// "Ficha", the column of buttons Incluir, Alterar, Excluir, Listar,
// Localizar, Ok and Sair (they stay pressed while their operation runs), the
// one-character mode `Modo` and the steps that open the tables, show, clear,
// enable and save the card. A registry window is this frame plus its table,
// its card, its messages and a few hooks:
//
//   class TForHis : public TCadastroBase {
//   public:
//       TForHis() : TCadastroBase(definicao()) { ...build the card on Ficha...; Inicia(); }
//   protected:
//       void LoadGets() override;            // record -> card
//       void LimpaGets() override;           // empty card
//       void HabilitaCampos(bool, bool) override;
//       bool ValidaFicha() override;         // before any lock or edit
//       QVariant CodigoDaFicha() override;   // typed key (null: automatic)
//       void GravaCampos(db::Table&) override;
//   };
//
// The rules the frame relies on (an insertion as one write unit with the
// semaphore given back, signatures taken by one conditional update) live in
// core/Cadastro.h.

#include "core/RegistroTabelas.h"
#include "platform/ui/KeyHook.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>



class QPushButton;
class QKeyEvent;

namespace db {
class Table;
}
namespace ui {
class FieldExits;
class PageControl;
class TDB3DGrid;
} // namespace ui

class TCadastroBase : public QWidget {
    Q_OBJECT
public:
    // A grid column: field, title, width in pixels, alignment (empty:
    // numbers right, the rest left).
    struct Coluna {
        QString campo;
        QString titulo;
        int largura = 80;
        Qt::Alignment alinhamento = {};
    };
    // The window's texts; those left empty are not shown.
    struct Mensagens {
        QString semAlterar;      // Alterar on an empty table (warning)
        QString naoEncontrado = QStringLiteral("Registro não encontrado!"); // Alterar, record gone
        QString semExcluir;      // Excluir on an empty table
        QString confirmaExcluir; // Yes/No before deleting
        QString semListar;       // Listar on an empty table
        QString jaCadastrado = QStringLiteral("Código já cadastrado"); // save of a code in use
        QString alteradoSumiu = QStringLiteral(
            "Não foi possível localizar registro que estava sendo alterado. Processo cancelado!");
        QString recarregaVazio; // the reload of the signature check found an empty table
        // The record of a deletion is gone: prefix + code + suffix (warning).
        QString sumiuPrefixo;
        QString sumiuSufixo;
    };
    struct Definicao {
        QString nomeJanela;    // objectName: "ForHis"
        QString registro;      // name in the open-table registry: "ForHis", "FORCENT"
        QString titulo;        // caption
        QString prefixoBotoes; // "BtHis": BtHis1 ... BtHis7
        db::Table* tabela = nullptr;
        QString arquivo;        // file name given to the registry: "TbHis"
        QString pasta;          // folder: DiretorioCentral
        QString nomeDicionario; // table name for the index captions: "TBHIS"
        QString campoChave;     // "cod_his"
        QString nomeTrava;      // semaphore name taken around an insertion ("TbHis"); empty: none
        QString modulo;         // access module of the changes: "CAD_HIS"; empty: no check
        QString moduloListagem; // access module of the listing: "LIS_HIS"
        int operacaoListagem = 4; // the right the listing asks on it (Pesquisa)
        std::function<bool()> listagem; // calls the listings library
        QList<Coluna> colunas;
        Mensagens mensagens;
        bool setaAcimaVolta = false; // Up arrow moves to the previous field of the card
        bool ordenacao = true;       // sort menu and title clicks
        bool confirmaComCancelar = false; // the deletion asks Yes/Cancel instead of Yes/No
        bool okAcimaDeLocalizar = false;  // "&Ok" stands above "Locali&zar" in the buttons' column
        bool listarVazioSemAcesso = false; // Listar on an empty table says so before asking the access
        // The activation's step on Ok and the page: while browsing, Ok
        // disabled and "Tabela" shown (the charts set their mode at creation
        // and leave the page as it is).
        bool ativacaoMostraTabela = true;
    };

    explicit TCadastroBase(Definicao definicao, QWidget* parent = nullptr);
    ~TCadastroBase() override;

    // Window state.
    QChar Modo;          // 'i', 'a', 'e'; anything else is browse
    QVariant CodigoSalvo; // key of the record being altered or deleted
    qint64 LinhaAssinada =
        0;                // the row the card signed (its rowid): saved or deleted only while it is that row
    QString IndiceSalvo;  // the index field names kept while Gravar runs
    bool TabelasAbertas = false;

    // True unless a step of the window is running (a message of it open):
    // an abandoned close never leaves a window that refuses every later one.
    bool PodeFechar() const { return emOperacao_ == 0; }
    bool Editando() const { return Modo == u'i' || Modo == u'a'; }
    // The card page (any page of Pagina but "Tabela") holding `campo`; null
    // for the grid page and for widgets outside the pages. While editing, a
    // card field that takes the focus on a hidden page brings its page up
    // (a refusal that focuses a field of another page shows it).
    QWidget* PaginaDoCampo(QWidget* campo) const;

    // Components, by the names every registry window gives them.
    QPushButton* BtIncluir = nullptr;   // <prefix>1 "&Incluir"
    QPushButton* BtAlterar = nullptr;   // <prefix>2 "&Alterar"
    QPushButton* BtExcluir = nullptr;   // <prefix>3 "&Excluir"
    QPushButton* BtListar = nullptr;    // <prefix>4 "&Listar"
    QPushButton* BtOk = nullptr;        // <prefix>5 "&Ok"
    QPushButton* BtLocalizar = nullptr; // <prefix>6 "Locali&zar"
    QPushButton* BtSair = nullptr;      // <prefix>7 "&Sair"
    ui::PageControl* Pagina = nullptr;
    QWidget* Tabela = nullptr; // grid page
    QWidget* Ficha = nullptr;  // card page: the window lays its card out on it
    ui::TDB3DGrid* DBGrid1 = nullptr;
    QMenu* Idx_Menu = nullptr;
    // The card's field exits: a field watched here is checked (a code field
    // resolved) however it is left while inserting or altering; Ok and Page
    // Down check the field that holds the focus before saving.
    ui::FieldExits* Saidas = nullptr;

    // The frame's steps.
    bool AbreTabelas();
    void Gravar();
    bool Reposiciona();
    void HabilitaGets();

    // The buttons' handlers (also reached by the grid's keys and by Esc).
    void Incluir();
    void Alterar();
    void Excluir();
    void Listar();
    void Localizar();
    void Sair();

    // Sorting: an item of Idx_Menu, a title of the grid.
    void OrdenaPorItem(const QString& legenda);
    void OrdenaPorColuna(int coluna);
    // Builds the sort items once (first activation).
    void MontaMenuIndices();

    db::Table& tabela() const { return *def_.tabela; }
    const Definicao& definicao() const { return def_; }

protected:
    // Call at the end of the window's constructor, once the card exists.
    void Inicia();

    // Record -> card; with no record, LimpaGets.
    virtual void LoadGets() = 0;
    virtual void LimpaGets() = 0;
    // Enables the card: `ficha` for the fields, `codigo` for the key field
    // (only while inserting a typed code).
    virtual void HabilitaCampos(bool ficha, bool codigo) = 0;
    // Checks the card (numbers, required fields) before any lock or edit;
    // false after telling the operator and focusing the field.
    virtual bool ValidaFicha() = 0;
    // The key typed on the card; a null QVariant asks for the next code.
    virtual QVariant CodigoDaFicha() { return {}; }
    // Writes the card into the record being inserted or altered (not the key).
    virtual void GravaCampos(db::Table& tabela) = 0;
    // Deletion guard: false (after a message) keeps the record. Asked after
    // the deletion's question, with the table put back on the record chosen;
    // a guard that asks a question of its own reads that record by its key
    // (CodigoSalvo), never by the table's current row, after it.
    virtual bool PodeExcluir() { return true; }
    // Deletes the current record once its last signature check passed; a
    // window whose deletion changes other rows too does it all in one write
    // unit here. True when the record is gone.
    virtual bool ExcluiRegistro(db::Table& tabela);
    // The fields that take the focus when inserting and when altering.
    virtual QWidget* CampoInclusao() = 0;
    virtual QWidget* CampoAlteracao() = 0;
    // Keys of the card with rules of their own (true: consumed). Every card
    // page routes its fields' keys here: "Ficha" and any page the window
    // adds to Pagina, all but the grid page "Tabela". An Enter taken here
    // that shows a box and leaves the operator on the field is a refusal:
    // the key filter leaves the field's text selected (ui::WindowKeys).
    virtual bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo);
    // A card field given no Enter (TeclaDoCampo takes it and does nothing):
    // Tab, which arrives as Enter, still moves on from it.
    virtual bool SemEnter(QWidget*) const { return false; }

    // More tables the window needs besides its own (opened with it).
    virtual void AcrescentaTabelas(ListaTabelas& lista) { Q_UNUSED(lista); }
    // After a row was inserted (the card is cleared afterwards).
    virtual void AposIncluir(const QVariant& codigo) { Q_UNUSED(codigo); }

    // Wide enough for the grid's columns and large enough for the card's
    // pages and their tabs: the frame sizes a new sub-window by it.
    QSize sizeHint() const override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    // The window's own activation steps, after the frame's. Activation runs
    // each time the window becomes the active one (a switch back from
    // another child window included): what a card being typed or altered
    // works on is left as it is.
    virtual void AoAtivar() {}

    // The table's key of the current record.
    QVariant ChaveAtual() const;
    // Puts the table on `codigo`; false when it is gone.
    bool LocalizaCodigo(const QVariant& codigo);
    void MostraPagina(QWidget* pagina);
    void Ativacao();
    // The code and name fields with their labels, built by the window as one
    // strip `faixa` at the top of "Ficha", travel onto the page shown (onto
    // "Ficha" while the grid is shown), so every card page says which record
    // it belongs to. Away from "Ficha" both fields are disabled; back on it
    // they are as the card left them.
    void CamposViajantes(QWidget* faixa, QWidget* codigo, QWidget* nome);
    // Focuses a field of the card, showing its page first (the travelling
    // fields belong to "Ficha").
    void FocaCampo(QWidget* campo);
    // A new record on the card (Incluir, a save going on with the next one,
    // Alterar, a record reloaded): the pages forget the fields the operator
    // left on them, and he is moved to `campo`, its page shown.
    void ComecaFicha(QWidget* campo);
    // After a refusal of the save (its message shown, the focus put on the
    // field it names): that card field comes back selected, its page shown,
    // so what is typed next replaces the value refused.
    void VoltaAoRecusado();
    // The page veto of a window whose card has pages of its own. While a
    // card is typed the grid page is refused before anything else runs: no
    // field's check, no picker, no box; the page stays and the operator is
    // on his field as he left it, as a press on a tab that turns no page.
    // Between the card's pages `cartao` decides (none: every card page may
    // be shown; the page control then checks the field being left). While
    // browsing every page may be shown.
    void VetoDasPaginas(std::function<bool(int de, int para)> cartao = {});

private:
    struct Operacao; // marks a running step (PodeFechar)
    void montaJanela();
    void estadoNavegacao();
    void estadoEdicao(QPushButton* pressionado);
    void paginaMudou(int indice);
    void levaCamposViajantes();
    bool tomaAssinaturaDoAtual(int modoVerificacao);
    void fechaJanela();

    Definicao def_;
    int emOperacao_ = 0;
    QSize tamanhoInicial_{480, 380};
    bool menuMontado_ = false;
    // The travelling strip, the page it stands on, and the enabled state its
    // two fields had on "Ficha".
    QPointer<QWidget> faixa_;
    QPointer<QWidget> codigoViajante_;
    QPointer<QWidget> nomeViajante_;
    QWidget* paginaDaFaixa_ = nullptr;
    bool codigoHabilitado_ = false;
    bool nomeHabilitado_ = false;
};
