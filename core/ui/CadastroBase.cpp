#include "core/ui/CadastroBase.h"

#include "core/ui/PaginasRegistro.h"
#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Bibliotecas.h"
#include "core/Cadastro.h"
#include "core/Descricoes.h"
#include "core/RegistroTabelas.h"
#include "core/ui/IconeDaJanela.h"
#include "core/ui/MenuIndices.h"
#include "core/ui/UniLocaliza.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PositionSaver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The access check; a database failure counts as a refusal after showing it.
// A registry without a module (operators, levels) applies rules of its own.
bool acesso(int operacao, const QString& modulo) {
    return modulo.isEmpty() || AcessoDaJanela(operacao, modulo);
}

} // namespace

struct TCadastroBase::Operacao {
    explicit Operacao(TCadastroBase* janela) : janela_(janela) { ++janela_->emOperacao_; }
    ~Operacao() { --janela_->emOperacao_; }
    TCadastroBase* janela_;
};

TCadastroBase::TCadastroBase(Definicao definicao, QWidget* parent) : QWidget(parent), def_(std::move(definicao)) {
    setObjectName(def_.nomeJanela);
    setWindowTitle(def_.titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // A child window with a system menu and a minimise box only.
    ui::setMinimizeOnly(this);
    montaJanela();
    // A box of a running step closing activates the window again: that is no
    // new activation (a mode set for the step would enable Ok under it).
    ui::onActivation(this, [this] {
        if (PodeFechar())
            Ativacao();
    });
}

TCadastroBase::~TCadastroBase() {
    // The window's own destruction hides it and moves the focus once more:
    // the card that follows the focus is gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (TabelasAbertas)
        FechaTabelasForm(def_.registro);
}

void TCadastroBase::montaJanela() {
    const PaginasRegistro paginas = CriaPaginasRegistro(this);
    QHBoxLayout* layout = paginas.layout;
    Pagina = paginas.pagina;
    Tabela = paginas.tabela;
    Ficha = paginas.ficha;

    DBGrid1 = new ui::TDB3DGrid(Tabela);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* grade = new QVBoxLayout(Tabela);
    grade->addWidget(DBGrid1);

    auto* painel = new QVBoxLayout;
    const auto botao = [&](int numero, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(def_.prefixoBotoes + QString::number(numero));
        b->setFocusPolicy(Qt::NoFocus);
        ui::pressionar(b, false);
        painel->addWidget(b);
        return b;
    };
    BtIncluir = botao(1, QStringLiteral("&Incluir"));
    BtAlterar = botao(2, QStringLiteral("&Alterar"));
    BtExcluir = botao(3, QStringLiteral("&Excluir"));
    BtListar = botao(4, QStringLiteral("&Listar"));
    if (def_.okAcimaDeLocalizar) {
        BtOk = botao(5, QStringLiteral("&Ok"));
        BtLocalizar = botao(6, QStringLiteral("Locali&zar"));
    } else {
        BtLocalizar = botao(6, QStringLiteral("Locali&zar"));
        BtOk = botao(5, QStringLiteral("&Ok"));
    }
    BtSair = botao(7, QStringLiteral("&Sair"));
    painel->addStretch();
    layout->addLayout(painel);
    BtOk->setEnabled(false);

    // Each handler sets its button's state itself; a click's own toggle is undone first.
    const auto liga = [this](QPushButton* b, void (TCadastroBase::*passo)()) {
        connect(b, &QPushButton::clicked, this, [this, b, passo] {
            ui::pressionar(b, !b->isChecked());
            (this->*passo)();
        });
    };
    liga(BtIncluir, &TCadastroBase::Incluir);
    liga(BtAlterar, &TCadastroBase::Alterar);
    liga(BtExcluir, &TCadastroBase::Excluir);
    liga(BtListar, &TCadastroBase::Listar);
    liga(BtLocalizar, &TCadastroBase::Localizar);
    liga(BtOk, &TCadastroBase::Gravar);
    liga(BtSair, &TCadastroBase::Sair);

    connect(DBGrid1, &ui::TDB3DGrid::Incluir, BtIncluir, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Alterar, BtAlterar, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Excluir, BtExcluir, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Localizar, BtLocalizar, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Sair, BtSair, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::TitleClick, this, &TCadastroBase::OrdenaPorColuna);

    Idx_Menu = new QMenu(this);
    PreparaMenuIndices(Idx_Menu, DBGrid1, [this](const QString& legenda) { OrdenaPorItem(legenda); });

    Saidas = new ui::FieldExits(this);
    Saidas->setQuiet([this] { return !Editando(); });

    Pagina->setVeto([this](int, int) { return !Editando(); });
    connect(Pagina, &QTabWidget::currentChanged, this, &TCadastroBase::paginaMudou);
    // A field of the card that takes the focus while its page is hidden (a
    // refusal of the save naming it) brings its page up: the keys that follow
    // go where the operator sees them, and the tabs stay closed while editing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (!Editando() || !agora || !isAncestorOf(agora))
            return;
        if (QWidget* pagina = PaginaDoCampo(agora); pagina && pagina != Pagina->currentWidget())
            MostraPagina(pagina);
    });
}

void TCadastroBase::Inicia() {
    TabelasAbertas = def_.tabela && AbreTabelas();
    if (TabelasAbertas) {
        DBGrid1->setTable(def_.tabela);
        QList<ui::GridModel::Column> colunas;
        for (const Coluna& c : def_.colunas)
            colunas.append({c.campo, c.titulo, c.alinhamento});
        DBGrid1->gridModel()->setColumns(colunas);
        for (int i = 0; i < def_.colunas.size(); ++i)
            DBGrid1->setColumnWidth(i, def_.colunas[i].largura);
    }
    // Wide enough for the grid's columns; the saved position wins when there is one.
    int largura = 0;
    for (const Coluna& c : def_.colunas)
        largura += c.largura;
    tamanhoInicial_ = QSize(qMax(480, qMin(1000, largura + 60 + BtIncluir->sizeHint().width() + 40)), 380);
    resize(tamanhoInicial_);
    new ui::PositionSaver(this);
    HabilitaCampos(false, false);

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = def_.setaAcimaVolta;
    // Every card page keeps the card's keyboard map: the fields of the pages
    // a window adds beside "Ficha" reach TeclaDoCampo as the card's own do.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        return PaginaDoCampo(campo) && TeclaDoCampo(e, campo);
    };
    teclas.save = [this] {
        if (Editando())
            Gravar();
    };
    teclas.tabMovesOn = [this](QWidget* campo) { return SemEnter(campo); };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    Pagina->setCurrentWidget(Tabela);
    ui::enterField(DBGrid1);
}

QSize TCadastroBase::sizeHint() const {
    QSize tamanho = tamanhoInicial_.expandedTo(QWidget::sizeHint());
    // The tabs with their whole captions, where the screen has room for them.
    const int falta = Pagina->tabBar()->sizeHint().width() - Pagina->sizeHint().width();
    if (falta > 0)
        tamanho.rwidth() += falta;
    return tamanho;
}

bool TCadastroBase::TeclaDoCampo(QKeyEvent*, QWidget*) {
    return false;
}

QWidget* TCadastroBase::PaginaDoCampo(QWidget* campo) const {
    if (!campo)
        return nullptr;
    for (int i = 0; i < Pagina->count(); ++i) {
        QWidget* p = Pagina->widget(i);
        if (p != Tabela && p->isAncestorOf(campo))
            return p;
    }
    return nullptr;
}

bool TCadastroBase::AbreTabelas() {
    ListaTabelas lista{{def_.tabela, def_.arquivo, def_.pasta}};
    AcrescentaTabelas(lista);
    const bool abriu = AbreTabelasForm(def_.registro, lista);
    LiberaListaTabelas(lista);
    return abriu;
}

// ---- State of the buttons and pages -------------------------------------------

void TCadastroBase::estadoNavegacao() {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLocalizar, BtSair}) {
        b->setEnabled(true);
        ui::pressionar(b, false);
    }
    BtOk->setEnabled(false);
    ui::pressionar(BtOk, false);
}

void TCadastroBase::estadoEdicao(QPushButton* pressionado) {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLocalizar})
        b->setEnabled(b == pressionado);
    ui::pressionar(pressionado, true);
    BtOk->setEnabled(true);
    BtSair->setEnabled(true);
}

void TCadastroBase::HabilitaGets() {
    HabilitaCampos(Editando(), Modo == u'i');
}

void TCadastroBase::MostraPagina(QWidget* pagina) {
    Pagina->setCurrentWidget(pagina);
}

// The place at the top of a card page where the travelling fields stand,
// made the first time they go there.
static QWidget* vagaDosCamposViajantes(QWidget* pagina) {
    const QString nome = QStringLiteral("VagaViajantes");
    if (auto* vaga = pagina->findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly))
        return vaga;
    auto* vaga = new QWidget(pagina);
    vaga->setObjectName(nome);
    auto* coluna = new QVBoxLayout(vaga);
    coluna->setContentsMargins(0, 0, 0, 0);
    QLayout* layout = pagina->layout();
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout)) {
        caixa->insertWidget(0, vaga);
    } else if (auto* formulario = qobject_cast<QFormLayout*>(layout)) {
        formulario->insertRow(0, vaga);
    } else if (auto* grade = qobject_cast<QGridLayout*>(layout)) {
        grade->addWidget(vaga, grade->rowCount(), 0, 1, -1);
    } else if (!layout) {
        auto* nova = new QVBoxLayout(pagina);
        nova->addWidget(vaga);
        nova->addStretch();
    }
    vaga->show();
    return vaga;
}

void TCadastroBase::CamposViajantes(QWidget* faixa, QWidget* codigo, QWidget* nome) {
    faixa_ = faixa;
    codigoViajante_ = codigo;
    nomeViajante_ = nome;
    paginaDaFaixa_ = nullptr;
    codigoHabilitado_ = codigo->isEnabled();
    nomeHabilitado_ = nome->isEnabled();
    // Every card page keeps their room, so the window opens tall enough for
    // any page with them on it.
    const int altura = faixa->sizeHint().height();
    for (int i = 0; i < Pagina->count(); ++i)
        if (QWidget* pagina = Pagina->widget(i); pagina != Tabela)
            vagaDosCamposViajantes(pagina)->setMinimumHeight(altura);
    levaCamposViajantes();
}

void TCadastroBase::levaCamposViajantes() {
    if (!faixa_ || !codigoViajante_ || !nomeViajante_)
        return;
    QWidget* atual = Pagina->currentWidget();
    QWidget* destino = !atual || atual == Tabela ? Ficha : atual;
    if (destino == paginaDaFaixa_)
        return;
    if (paginaDaFaixa_ == Ficha) {
        codigoHabilitado_ = codigoViajante_->isEnabled();
        nomeHabilitado_ = nomeViajante_->isEnabled();
    }
    // Moving within the window keeps the fields' place in the focus chain.
    vagaDosCamposViajantes(destino)->layout()->addWidget(faixa_);
    faixa_->show();
    paginaDaFaixa_ = destino;
    codigoViajante_->setEnabled(destino == Ficha && codigoHabilitado_);
    nomeViajante_->setEnabled(destino == Ficha && nomeHabilitado_);
}

void TCadastroBase::FocaCampo(QWidget* campo) {
    if (!campo)
        return;
    QWidget* pagina = faixa_ && faixa_->isAncestorOf(campo) ? Ficha : PaginaDoCampo(campo);
    // A field outside the pages (a header above them) is typed on the card
    // page, which the window may enable it for only.
    if (!pagina && !Pagina->isAncestorOf(campo))
        pagina = Ficha;
    if (pagina && pagina != Pagina->currentWidget())
        MostraPagina(pagina);
    ui::enterField(campo);
}

void TCadastroBase::ComecaFicha(QWidget* campo) {
    ui::newRecord(this);
    FocaCampo(campo);
}

void TCadastroBase::VoltaAoRecusado() {
    if (QWidget* campo = QApplication::focusWidget(); campo && Editando() && PaginaDoCampo(campo))
        Saidas->voltaAoCampo(campo);
}

void TCadastroBase::VetoDasPaginas(std::function<bool(int de, int para)> cartao) {
    Pagina->setVeto([this, cartao = std::move(cartao)](int de, int para) {
        if (!Editando())
            return true;
        if (Pagina->widget(para) == Tabela)
            return false;
        return !cartao || cartao(de, para);
    });
}

void TCadastroBase::paginaMudou(int) {
    levaCamposViajantes();
    BtLocalizar->setEnabled(Pagina->currentWidget() == Tabela && !Editando());
    if (Pagina->currentWidget() != Tabela && !Editando() && TabelasAbertas)
        LoadGets();
}

QVariant TCadastroBase::ChaveAtual() const {
    db::Table& t = *def_.tabela;
    if (!t.isOpen() || t.isEmpty())
        return {};
    return t.field(def_.campoChave).value();
}

bool TCadastroBase::LocalizaCodigo(const QVariant& codigo) {
    return PosicionaCodigo(*def_.tabela, def_.campoChave, codigo);
}

// ---- Activation and closing ---------------------------------------------------

void TCadastroBase::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    Ativacao();
}

void TCadastroBase::Ativacao() {
    AplicaIconeDaJanela(this);
    if (Editando()) {
        BtOk->setEnabled(true);
        ui::pressionar(BtIncluir, Modo == u'i');
        ui::pressionar(BtAlterar, Modo == u'a');
    } else if (def_.ativacaoMostraTabela) {
        BtOk->setEnabled(false);
        MostraPagina(Tabela);
    }
    MontaMenuIndices();
    AoAtivar();
}

void TCadastroBase::closeEvent(QCloseEvent* evento) {
    if (!PodeFechar()) {
        evento->ignore();
        return;
    }
    // A record left in alteration gives its signature back.
    if (Modo == u'a' && CodigoSalvo.isValid() && TabelasAbertas) {
        try {
            DevolveAssinatura(*def_.tabela, def_.campoChave, CodigoSalvo);
        } catch (...) {
        }
    }
    if (TabelasAbertas && def_.tabela->state() != db::State::Browse)
        def_.tabela->cancel();
    Modo = u'x';
    bibliotecas::LiberaBibliotecaCadastros();
    evento->accept();
}

void TCadastroBase::fechaJanela() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- Sorting ------------------------------------------------------------------

void TCadastroBase::MontaMenuIndices() {
    if (menuMontado_ || !TabelasAbertas || !def_.ordenacao)
        return;
    menuMontado_ = true;
    AcrescentaItensIndices(Idx_Menu, *def_.tabela, def_.nomeDicionario, QStringLiteral("mhi_"),
                           [this](const QString& legenda) { OrdenaPorItem(legenda); });
}

void TCadastroBase::OrdenaPorItem(const QString& legenda) {
    OrdenaPorLegenda(*def_.tabela, def_.nomeDicionario, legenda);
}

void TCadastroBase::OrdenaPorColuna(int coluna) {
    if (def_.ordenacao)
        OrdenaPelaColuna(DBGrid1, *def_.tabela, coluna);
}

// ---- Insert, alter, delete ----------------------------------------------------

void TCadastroBase::Incluir() {
    Operacao op(this);
    ui::pressionar(BtIncluir, true);
    // Already inserting: the button just stays down (no second access check).
    if (Modo == u'i')
        return;
    if (!acesso(Inclusao, def_.modulo)) {
        ui::pressionar(BtIncluir, false);
        return;
    }
    MostraPagina(Ficha);
    Modo = u'i';
    CodigoSalvo = QVariant();
    HabilitaGets();
    LimpaGets();
    estadoEdicao(BtIncluir);
    ComecaFicha(CampoInclusao());
}

// Takes the current record's signature: the check (with its dialogs) and
// then the conditional update. A reload answer puts the table back on the
// record and checks again. False when the operator gave up or the record is
// gone (Modo is then browse again).
bool TCadastroBase::tomaAssinaturaDoAtual(int modoVerificacao) {
    for (int volta = 0; volta < 5; ++volta) {
        const int r = VerificaAssinatura(*def_.tabela, modoVerificacao);
        if (r == AssinaturaDesiste)
            return false;
        if (r == AssinaturaLivre && TomaAssinatura(*def_.tabela, def_.campoChave, CodigoSalvo)) {
            if (!LocalizaCodigo(CodigoSalvo))
                return false;
            LinhaAssinada = def_.tabela->rowId();
            return true;
        }
        // Reload, or the row was signed by another station in between.
        def_.tabela->refresh();
        if (!LocalizaCodigo(CodigoSalvo)) {
            msg::warning(def_.mensagens.naoEncontrado);
            return false;
        }
    }
    return false;
}

void TCadastroBase::Alterar() {
    Operacao op(this);
    if (!TabelasAbertas) {
        ui::pressionar(BtAlterar, false);
        return;
    }
    ui::pressionar(BtAlterar, true);
    if (Modo == u'a')
        return;
    const auto desiste = [this] {
        Modo = u'x';
        ui::pressionar(BtAlterar, false);
    };
    Modo = u'a';
    if (!acesso(Alteracao, def_.modulo))
        return desiste();
    try {
        CodigoSalvo = ChaveAtual();
        LinhaAssinada = 0;
        def_.tabela->refresh();
        if (def_.tabela->isEmpty()) {
            msg::warning(def_.mensagens.semAlterar);
            return desiste();
        }
        if (!LocalizaCodigo(CodigoSalvo)) {
            msg::warning(def_.mensagens.naoEncontrado);
            return desiste();
        }
        if (!tomaAssinaturaDoAtual(AssinaturaAlteracao))
            return desiste();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro ao iniciar a alteração"), e);
        return desiste();
    }
    MostraPagina(Ficha);
    LoadGets();
    HabilitaGets();
    estadoEdicao(BtAlterar);
    ComecaFicha(CampoAlteracao());
}

void TCadastroBase::Gravar() {
    Operacao op(this);
    ui::pressionar(BtOk, false);
    if (!Editando() || !TabelasAbertas)
        return;
    // The field being left is resolved first: what is saved is what it shows.
    if (!Saidas->leaveFocused())
        return;
    // So is any code field typed into and not resolved since (left while its
    // page went away): no text that was never looked up reaches the save.
    for (ui::CodeEdit* campo : findChildren<ui::CodeEdit*>()) {
        if (!campo->isChanged() || Saidas->leaveForSave(campo))
            continue;
        if (QWidget* pagina = PaginaDoCampo(campo))
            MostraPagina(pagina);
        ui::enterField(campo);
        return;
    }
    db::Table& t = *def_.tabela;
    IndiceSalvo = t.indexFieldNames();
    const auto restauraIndice = [&] {
        if (t.state() == db::State::Browse && t.indexFieldNames() != IndiceSalvo)
            t.setIndexFieldNames(IndiceSalvo);
    };
    // Every number and required field is checked before any lock or edit.
    if (!ValidaFicha()) {
        VoltaAoRecusado();
        return restauraIndice();
    }

    if (Modo == u'i') {
        const InclusaoCadastro r = IncluiRegistro(t, def_.campoChave, CodigoDaFicha(), def_.nomeTrava,
                                                  [this](db::Table& tabela) { GravaCampos(tabela); });
        switch (r.resultado) {
        case ResultadoInclusao::Incluido:
            AposIncluir(r.codigo);
            LocalizaCodigo(r.codigo);
            LimpaGets();
            ComecaFicha(CampoInclusao());
            break;
        case ResultadoInclusao::JaCadastrado:
            msg::information(def_.mensagens.jaCadastrado);
            FocaCampo(CampoInclusao());
            Saidas->voltaAoCampo(CampoInclusao());
            break;
        case ResultadoInclusao::TravaRecusada:
            break;
        case ResultadoInclusao::Falhou:
            TrataErro(QStringLiteral("Erro na inclusão do registro"), r.erro);
            break;
        }
        return restauraIndice();
    }

    // Alteration.
    try {
        const ResultadoAlteracao r = GravaAlteracao(
            t, def_.campoChave, CodigoSalvo, [this](db::Table& tabela) { GravaCampos(tabela); },
            LinhaAssinada);
        if (r == ResultadoAlteracao::Sumiu) {
            msg::information(def_.mensagens.alteradoSumiu);
            Sair();
            return restauraIndice();
        }
        if (r == ResultadoAlteracao::Recarregar) {
            // The operator sees the other station's version and may save again.
            t.refresh();
            if (t.isEmpty()) {
                msg::information(def_.mensagens.recarregaVazio);
                ui::pressionar(BtAlterar, false);
                Sair();
                return;
            }
            CodigoSalvo = ChaveAtual();
            LinhaAssinada = 0;
            if (TomaAssinatura(t, def_.campoChave, CodigoSalvo) && LocalizaCodigo(CodigoSalvo))
                LinhaAssinada = t.rowId();
            else
                LocalizaCodigo(CodigoSalvo);
            LoadGets();
            ComecaFicha(CampoAlteracao());
            return;
        }
        if (r == ResultadoAlteracao::Desistiu) {
            Sair();
            return;
        }
        // A refused edit (the semaphore given up) or a row not posted ends the step quietly.
        if (r != ResultadoAlteracao::Alterado)
            return;
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na gravação do registro"), e);
        return;
    }
    Sair();
    restauraIndice();
}

bool TCadastroBase::Reposiciona() {
    def_.tabela->refresh();
    if (LocalizaCodigo(CodigoSalvo))
        return true;
    Modo = u'x';
    msg::warning(def_.mensagens.sumiuPrefixo + CodigoSalvo.toString() + def_.mensagens.sumiuSufixo);
    return false;
}

void TCadastroBase::Excluir() {
    Operacao op(this);
    if (!TabelasAbertas) {
        ui::pressionar(BtExcluir, false);
        return;
    }
    ui::pressionar(BtExcluir, true);
    if (Modo == u'e')
        return;
    db::Table& t = *def_.tabela;
    bool assinou = false;
    // Every way out: browse, the grid, the button up, the signature given back.
    const auto termina = [&] {
        if (assinou)
            DevolveAssinatura(t, def_.campoChave, CodigoSalvo);
        Modo = u'x';
        ui::pressionar(BtExcluir, false);
        MostraPagina(Tabela);
        HabilitaGets();
    };
    Modo = u'e';
    if (!acesso(Exclusao, def_.modulo)) {
        Modo = u'x';
        ui::pressionar(BtExcluir, false);
        return;
    }
    try {
        t.refresh();
        if (t.isEmpty()) {
            Modo = u'x';
            msg::information(def_.mensagens.semExcluir);
            ui::pressionar(BtExcluir, false);
            return;
        }
        CodigoSalvo = ChaveAtual();
        MostraPagina(Ficha);
        LoadGets();
        for (;;) {
            const int r = VerificaAssinatura(t, AssinaturaExclusao);
            if (r == AssinaturaDesiste)
                return termina();
            if (r == AssinaturaRecarrega) {
                if (!Reposiciona())
                    return termina();
                LoadGets();
                continue;
            }
            // Free or mine: signed now, so no station alters it meanwhile. Held
            // by another operator and "delete anyway": it stays theirs.
            assinou = TomaAssinatura(t, def_.campoChave, CodigoSalvo);
            LocalizaCodigo(CodigoSalvo);
            LinhaAssinada = assinou ? t.rowId() : 0;
            break;
        }
        const bool confirmou = def_.mensagens.confirmaExcluir.isEmpty() ||
                               (def_.confirmaComCancelar
                                    ? msg::askDeletion(def_.mensagens.confirmaExcluir, msg::Kind::Warning, msg::Buttons::YesCancel)
                                    : msg::askDeletion(def_.mensagens.confirmaExcluir, msg::Kind::Warning));
        // The window's own guard reads the record chosen: the table stands on
        // it again (a box closing may have let another reader move it).
        if (!confirmou || !Reposiciona() || !PodeExcluir())
            return termina();
        if (!Reposiciona())
            return termina();
        // The row signed before the question, still that row and still
        // signed: one deleted elsewhere whose code a new row took stays.
        if (assinou)
            if (const QString recusa = RecusaDoCartao(t, def_.campoChave, CodigoSalvo, LinhaAssinada, true);
                !recusa.isEmpty()) {
                assinou = false;
                msg::error(recusa);
                return termina();
            }
        if (VerificaAssinatura(t, AssinaturaExclusaoAposAlterar) != AssinaturaLivre)
            return termina();
        if (!ExcluiRegistro(t))
            return termina();
        t.flush();
        assinou = false;
    } catch (const std::exception&) {
        // A failed deletion returns to browse without a further message.
        if (t.state() != db::State::Browse)
            t.cancel();
        return termina();
    }
    termina();
}

bool TCadastroBase::ExcluiRegistro(db::Table& tabela) {
    return tabela.remove() == db::EditResult::Granted;
}

// ---- Leave, list, locate ------------------------------------------------------

void TCadastroBase::Sair() {
    if (!Editando() && Modo != u'e') {
        ui::pressionar(BtSair, false);
        fechaJanela();
        return;
    }
    Operacao op(this);
    const QChar eraModo = Modo;
    Modo = u'x';
    MostraPagina(Tabela);
    ui::enterField(DBGrid1);
    HabilitaGets();
    estadoNavegacao();
    if (!TabelasAbertas)
        return;
    try {
        db::Table& t = *def_.tabela;
        if (t.state() != db::State::Browse)
            t.cancel();
        t.refresh();
        if (eraModo == u'a' && CodigoSalvo.isValid()) {
            DevolveAssinatura(t, def_.campoChave, CodigoSalvo);
            LocalizaCodigo(CodigoSalvo);
        }
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro ao liberar o registro"), e);
    }
}

void TCadastroBase::Listar() {
    Operacao op(this);
    if (!TabelasAbertas) {
        ui::pressionar(BtListar, false);
        return;
    }
    ui::pressionar(BtListar, false);
    // Whether there is anything to list is read from the table as it is now,
    // not as this window read it: another station may have added or removed rows.
    try {
        def_.tabela->refresh();
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro ao ler a tabela"), e);
        return;
    }
    if (def_.listarVazioSemAcesso && def_.tabela->isEmpty()) {
        msg::information(def_.mensagens.semListar);
        return;
    }
    if (!acesso(def_.operacaoListagem, def_.moduloListagem))
        return;
    ui::pressionar(BtListar, true);
    if (def_.tabela->isEmpty()) {
        msg::information(def_.mensagens.semListar);
    } else if (def_.listagem) {
        def_.listagem();
    }
    ui::pressionar(BtListar, false);
}

void TCadastroBase::Localizar() {
    Operacao op(this);
    if (!TabelasAbertas) {
        ui::pressionar(BtLocalizar, false);
        return;
    }
    ui::pressionar(BtLocalizar, true);
    const int coluna = qMax(0, DBGrid1->currentIndex().column());
    const QString campo = DBGrid1->gridModel() ? DBGrid1->gridModel()->fieldName(coluna) : QString();
    if (!campo.isEmpty()) {
        if (ColunaIndexada(campo, *def_.tabela))
            def_.tabela->setIndexFieldNames(campo);
        const QString titulo = coluna < def_.colunas.size() ? def_.colunas[coluna].titulo : campo;
        LocalizaPorCampo(campo, def_.tabela, titulo, this);
    }
    ui::pressionar(BtLocalizar, false);
}
