/*
 * The editor window for one statement model: a tree page that browses lines and their links, and a
 * card page that edits one line, next to a column of command buttons. All reads and changes go
 * through servico_. Modo carries the state: 'i' inserting, 'a' altering, 'e' deleting, and 'x'
 * once a command ends. It decides which commands run, whether the page may change, and what Sair
 * and activation do. The card's grid mirrors grade_, which the picker, the grid's Delete key and
 * origin changes edit, and which Gravar hands to Grava as keys. Keys reach teclaDoCampo through a
 * window key hook.
 */
#include "statements/ui/UniDemonstrativo.h"

#include "core/ui/PaginasRegistro.h"
#include "companies/Mascaras.h"
#include "companies/ui/UniCriaMascara.h"
#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/ui/UniLocaliza.h"
#include "core/ui/UniPri.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data roles: Qt::UserRole holds the node's image, this one its code, and the next one its
// TipoNo.
constexpr int PapelCodigo = Qt::UserRole + 1;
constexpr int PapelTipo = Qt::UserRole + 2;

// Account nodes and linked-line nodes get their own icons; every other image gets the plain file
// icon.
QIcon iconeDoNo(int imagem) {
    QStyle* s = QApplication::style();
    switch (imagem) {
    case ImagemConta:
        return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ImagemLinhaVinculada:
        return s->standardIcon(QStyle::SP_FileLinkIcon);
    default:
        return s->standardIcon(QStyle::SP_FileIcon);
    }
}

// Recursive: nodes with a null `pai` go at the top of the tree, and each node's children are added
// under its item.
void acrescentaNos(const QList<NoArvore>& nos, QTreeWidget* arvore, QTreeWidgetItem* pai) {
    for (const NoArvore& no : nos) {
        auto* item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(arvore);
        item->setText(0, no.texto);
        item->setIcon(0, iconeDoNo(no.imagem));
        item->setData(0, Qt::UserRole, no.imagem);
        item->setData(0, PapelCodigo, no.codigo);
        item->setData(0, PapelTipo, int(no.tipo));
        acrescentaNos(no.filhos, arvore, item);
    }
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Checkable so that ui::pressionar can show a button as pressed while its command runs; Sair
    // is made plain below.
    b->setCheckable(true);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TForDemonstrativo::TForDemonstrativo(int tipo, QWidget* parent)
    : QWidget(parent), modelo_(&Modelo(tipo)), servico_(ServicoModelo::DaEmpresa(Modelo(tipo))) {
    setObjectName(modelo_->nomeJanela);
    setWindowTitle(modelo_->legenda);
    setAttribute(Qt::WA_DeleteOnClose);
    nomeRegistro_ = modelo_->nomeJanela.toUpper();
    montaJanela();
    // Whether the form's tables opened decides whether the destructor closes them and whether
    // Localizar has a table to search.
    tabelasAbertas_ = AbreTabelas();
    LimpaGets();
    HabilitaGets(false);
    estadoNavegacao();

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    // Only keys with no modifier, or with the keypad modifier alone, reach teclaDoCampo; any other
    // key answers false and is not handled here.
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        return e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier
                   ? teclaDoCampo(e->key(), campo)
                   : false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    ui::onActivation(this, [this] { ativacao(); });
}

TForDemonstrativo::~TForDemonstrativo() {
    if (tabelasAbertas_)
        FechaTabelasForm(nomeRegistro_);
}

void TForDemonstrativo::montaJanela() {
    const PaginasRegistro paginas = CriaPaginasRegistro(this);
    QHBoxLayout* layout = paginas.layout;
    Pagina = paginas.pagina;
    Tabela = paginas.tabela;
    Ficha = paginas.ficha;

    Arvore = new QTreeWidget(Tabela);
    Arvore->setObjectName(modelo_->arvore);
    Arvore->setHeaderHidden(true);
    Arvore->setIndentation(35);
    Arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Arvore->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click moves the current item to the node under the pointer, so that later commands
    // act on it.
    connect(Arvore, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* item = Arvore->itemAt(p))
            Arvore->setCurrentItem(item);
    });
    connect(Arvore, &QTreeWidget::itemDoubleClicked, this, [this] { Alterar(); });
    (new QVBoxLayout(Tabela))->addWidget(Arvore);
    montaFicha(Ficha);

    auto* coluna = new QVBoxLayout;
    BtIncluir = botao(this, "BtIncluir", QStringLiteral("&Incluir"));
    BtAlterar = botao(this, "BtAlterar", QStringLiteral("&Alterar"));
    BtExcluir = botao(this, "BtExcluir", QStringLiteral("&Excluir"));
    BtListar = botao(this, "BtListar", QStringLiteral("Lista&r"));
    BtLimpar = botao(this, "BtLimpar", QStringLiteral("Lim&par"));
    BtLimparTudo = botao(this, "BtLimparTudo", QStringLiteral("Limpar &Tudo"));
    BtLocalizar = botao(this, "BtLocalizar", QStringLiteral("&Localizar"));
    BtOK = botao(this, "BtOK", QStringLiteral("&OK"));
    BtSair = botao(this, "BtSair", QStringLiteral("&Sair"));
    BtSair->setCheckable(false);
    // Each button is paired with its command; the loop connects them all in the same way.
    const std::pair<QPushButton*, void (TForDemonstrativo::*)()> comandos[] = {
        {BtIncluir, &TForDemonstrativo::Incluir},   {BtAlterar, &TForDemonstrativo::Alterar},
        {BtExcluir, &TForDemonstrativo::Excluir},   {BtListar, &TForDemonstrativo::Listar},
        {BtLimpar, &TForDemonstrativo::Limpar},     {BtLimparTudo, &TForDemonstrativo::LimparTudo},
        {BtLocalizar, &TForDemonstrativo::Localizar}, {BtOK, &TForDemonstrativo::OK},
        {BtSair, &TForDemonstrativo::Sair},
    };
    for (const auto& [b, comando] : comandos) {
        coluna->addWidget(b);
        // A click toggles the button's down state; the command sets it as it needs.
        connect(b, &QPushButton::clicked, this, [this, b, comando] {
            if (b->isCheckable())
                b->setChecked(false);
            (this->*comando)();
        });
    }
    coluna->addStretch();
    layout->addLayout(coluna);

    // While a line is inserted or altered the page does not change. While browsing, a switch to
    // the card clears it and reloads the selected node; the reload is queued so that it runs after
    // the switch has finished.
    Pagina->setVeto([this](int, int para) {
        if (Modo == u'i' || Modo == u'a')
            return false;
        if (Pagina->widget(para) == Ficha) {
            QMetaObject::invokeMethod(this, [this] {
                LimpaGets();
                LoadGets();
            }, Qt::QueuedConnection);
        }
        return true;
    });
    resize(sizeHint());
}

QSize TForDemonstrativo::sizeHint() const {
    // A wide description (more than 40) gets a wider window to match the grid's wider name column.
    return QSize(modelo_->larguraDescricao > 40 ? 820 : 600, 420);
}

void TForDemonstrativo::montaFicha(QWidget* ficha) {
    auto* form = new QFormLayout(ficha);
    Ed_Codigo = new ui::MaskEdit(ficha);
    Ed_Codigo->setObjectName(QStringLiteral("Ed_Codigo"));
    Ed_Codigo->setMaxLength(30);
    ui::setUpperCase(Ed_Codigo);
    // textEdited fires only on typing, not on setText; the mask code also raises mudandoMascara_
    // so that its own edits are ignored.
    connect(Ed_Codigo, &QLineEdit::textEdited, this, [this] { Ed_CodigoChange(); });
    Ed_Descricao = new QLineEdit(ficha);
    Ed_Descricao->setObjectName(QStringLiteral("Ed_Descricao"));
    Ed_Descricao->setMaxLength(modelo_->larguraDescricao);
    ui::setUpperCase(Ed_Descricao);
    CB_Origem = new QComboBox(ficha);
    CB_Origem->setObjectName(QStringLiteral("CB_Origem"));
    // The combo's index is used as the origin number elsewhere (linhaDaFicha, LoadGets,
    // SelecionaVinculos), so the items must stay in this order.
    for (int o : {OrigemNenhuma, OrigemPlano, OrigemDemonstrativo})
        CB_Origem->addItem(TextoOrigem(o));
    connect(CB_Origem, &QComboBox::currentIndexChanged, this, [this](int i) { CB_OrigemChange(i); });
    form->addRow(QStringLiteral("Código:"), Ed_Codigo);
    form->addRow(QStringLiteral("Descrição:"), Ed_Descricao);
    form->addRow(QStringLiteral("Origem:"), CB_Origem);
    if (modelo_->saldoAnterior) {
        Cb_PerAnt = new QCheckBox(QStringLiteral("Saldo do Exercício Anterior"), ficha);
        Cb_PerAnt->setObjectName(QStringLiteral("Cb_PerAnt"));
        Cb_LanEnc = new QCheckBox(
            QStringLiteral("Considerar apenas os lançamentos de encerramento para o saldo final"), ficha);
        Cb_LanEnc->setObjectName(QStringLiteral("Cb_LanEnc"));
        // The closing-entries box is visible only while the previous-year box is checked.
        connect(Cb_PerAnt, &QCheckBox::toggled, Cb_LanEnc, &QWidget::setVisible);
        form->addRow(Cb_PerAnt);
        form->addRow(Cb_LanEnc);
    }
    if (modelo_->marcaTitulo) {
        Cb_Titulo = new QCheckBox(QStringLiteral("Título"), ficha);
        Cb_Titulo->setObjectName(QStringLiteral("Cb_Titulo"));
        form->addRow(Cb_Titulo);
    }
    Grade_Vinc = new QTableWidget(ficha);
    Grade_Vinc->setObjectName(QStringLiteral("Grade_Vinc"));
    Grade_Vinc->setColumnCount(2);
    Grade_Vinc->setColumnWidth(0, 121);
    Grade_Vinc->setColumnWidth(1, modelo_->larguraDescricao > 40 ? 481 : 241);
    Grade_Vinc->verticalHeader()->hide();
    Grade_Vinc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade_Vinc->setSelectionMode(QAbstractItemView::SingleSelection);
    form->addRow(Grade_Vinc);
}

bool TForDemonstrativo::AbreTabelas() {
    // Without the company table component nothing is opened, and tabelasAbertas_ stays false.
    if (!TabEmpresa)
        return false;
    const ArquivosModelo& a = servico_.arquivos();
    ListaTabelas lista{
        {TabEmpresa->componente(modelo_->componenteLinhas), a.linhas, DiretorioEmpresa},
        {TabEmpresa->componente(modelo_->componenteVinculos), a.vinculos, DiretorioEmpresa},
        {&TabEmpresa->TbPla, a.plano, DiretorioCentral},
    };
    // The list is freed whether or not the tables opened.
    const bool aberto = AbreTabelasForm(nomeRegistro_, lista);
    LiberaListaTabelas(lista);
    return aberto;
}

// ---- Tree and card --------------------------------------------------------------

void TForDemonstrativo::MontaArvore() {
    // The tree is cleared first, so an empty model or a failed build leaves it empty.
    Arvore->clear();
    QList<NoArvore> nos;
    {
        // The hourglass lasts only for this block, including its early returns, and ends before
        // the items are created.
        AmpulhetaTemporaria ampulheta;
        try {
            // An empty model returns here with the tree cleared and no status shown.
            if (!servico_.TemLinhas())
                return;
            MostraStatus(QStringLiteral("Aguarde. Montando árvore de itens..."));
            nos = servico_.Arvore();
        } catch (const std::exception& e) {
            MostraStatus({});
            TrataErro(QStringLiteral("Erro ao montar a árvore de itens!"), e);
            return;
        }
    }
    acrescentaNos(nos, Arvore, nullptr);
    Arvore->expandAll();
    MostraStatus({});
}

QTreeWidgetItem* TForDemonstrativo::NoSelecionado() const {
    QTreeWidgetItem* item = Arvore->currentItem();
    // The current item counts only when it is selected; otherwise the first selected item is used,
    // and null when there is none.
    return item && item->isSelected() ? item : (Arvore->selectedItems().isEmpty() ? nullptr : Arvore->selectedItems().first());
}

// Matches by node text ("code  description") and, when `pai` is given, by the parent's text too;
// the first match in tree order becomes current.
bool TForDemonstrativo::SelecionaNo(const QString& texto, const QString& pai) {
    for (QTreeWidgetItemIterator it(Arvore); *it; ++it) {
        if ((*it)->text(0) == texto &&
            (pai.isEmpty() || ((*it)->parent() && (*it)->parent()->text(0) == pai))) {
            Arvore->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void TForDemonstrativo::cabecalhoGrade(int origem) {
    Grade_Vinc->setHorizontalHeaderLabels(
        {origem == OrigemPlano ? QStringLiteral("Estrutural") : QStringLiteral("Código"), QStringLiteral("Descrição")});
}

void TForDemonstrativo::mostraGrade() {
    Grade_Vinc->setRowCount(grade_.quantidade());
    for (int i = 0; i < grade_.quantidade(); ++i) {
        Grade_Vinc->setItem(i, 0, new QTableWidgetItem(grade_.linhas()[i].chave));
        Grade_Vinc->setItem(i, 1, new QTableWidgetItem(grade_.linhas()[i].nome));
    }
}

void TForDemonstrativo::LimpaGets() {
    // The flag is raised around the mask reset so that Ed_CodigoChange ignores it.
    mudandoMascara_ = true;
    Ed_Codigo->setEditMask({});
    Ed_Codigo->clear();
    mudandoMascara_ = false;
    Ed_Descricao->clear();
    {
        // Signals are blocked so that resetting the origin does not run CB_OrigemChange and its
        // question.
        const QSignalBlocker bloqueio(CB_Origem);
        CB_Origem->setCurrentIndex(OrigemNenhuma);
    }
    // A cleared card has no previous origin, so the first choice of origin never asks about losing
    // links.
    OrigemAnterior = 0;
    grade_.limpa();
    cabecalhoGrade(OrigemNenhuma);
    mostraGrade();
    if (Cb_PerAnt) {
        Cb_PerAnt->setChecked(false);
        Cb_LanEnc->setChecked(false);
        Cb_LanEnc->hide();
    }
    if (Cb_Titulo)
        Cb_Titulo->setChecked(false);
}

bool TForDemonstrativo::LoadGets() {
    QTreeWidgetItem* no = NoSelecionado();
    if (!no) {
        LimpaGets();
        return false;
    }
    OrigemAnterior = 0;
    // The code comes from the node's text, not from its stored code role.
    const QString codigo = CodigoDoNo(no->text(0));
    const std::optional<LinhaModelo> linha = servico_.Linha(codigo);
    // An account node, or a node whose code is not a stored line, is refused: the card is cleared,
    // the tree is shown and Modo becomes 'x', which also ends a pending alteration or deletion.
    if (!linha || TipoNo(no->data(0, PapelTipo).toInt()) == TipoNo::Conta) {
        LimpaGets();
        mostraPagina(Tabela);
        msg::warning(QStringLiteral("Este item é um vínculo. Não pode ser visualizado ou alterado na aba ficha!"));
        Modo = u'x';
        return false;
    }
    mudandoMascara_ = true;
    Ed_Codigo->setEditMask({});
    Ed_Codigo->setText(linha->codigo);
    mudandoMascara_ = false;
    Ed_Descricao->setText(linha->descricao);
    {
        const QSignalBlocker bloqueio(CB_Origem);
        // qBound keeps a stored origin outside 0..2 inside the combo's range; signals are blocked
        // so that loading asks no question.
        CB_Origem->setCurrentIndex(qBound(0, linha->origem, 2));
    }
    // Recording the loaded origin means that changing it afterwards asks before the loaded links
    // are dropped.
    OrigemAnterior = CB_Origem->currentIndex();
    cabecalhoGrade(linha->origem);
    grade_ = servico_.GradeDaLinha(*linha);
    mostraGrade();
    if (Cb_PerAnt) {
        Cb_PerAnt->setChecked(linha->saldoAnterior);
        Cb_LanEnc->setVisible(linha->saldoAnterior);
        Cb_LanEnc->setChecked(linha->saldoAnterior && linha->soEncerramento);
    }
    if (Cb_Titulo)
        Cb_Titulo->setChecked(linha->titulo);
    return true;
}

void TForDemonstrativo::HabilitaGets(bool habilita) {
    for (QWidget* w : {static_cast<QWidget*>(Ed_Descricao), static_cast<QWidget*>(CB_Origem),
                       static_cast<QWidget*>(Grade_Vinc), static_cast<QWidget*>(Cb_PerAnt),
                       static_cast<QWidget*>(Cb_LanEnc), static_cast<QWidget*>(Cb_Titulo)})
        if (w)
            w->setEnabled(habilita);
    // The code can be edited only while inserting; an alteration keeps the stored code.
    Ed_Codigo->setEnabled(habilita && Modo == u'i');
}

LinhaModelo TForDemonstrativo::linhaDaFicha() const {
    LinhaModelo l;
    // In an alteration the code is the one saved when Alterar started, not the field's text.
    l.codigo = Modo == u'a' ? CodigoEmAlteracao : ::CodigoDigitado(Ed_Codigo->text());
    l.descricao = Ed_Descricao->text();
    l.origem = CB_Origem->currentIndex();
    if (Cb_PerAnt) {
        l.saldoAnterior = Cb_PerAnt->isChecked();
        l.soEncerramento = l.saldoAnterior && Cb_LanEnc->isChecked();
    }
    if (Cb_Titulo)
        l.titulo = Cb_Titulo->isChecked();
    return l;
}

// ---- Code field -------------------------------------------------------------------

void TForDemonstrativo::Ed_CodigoChange() {
    // Programmatic edits, and a field that already carries a mask, are left alone.
    if (mudandoMascara_ || Ed_Codigo->isMasked())
        return;
    // The stored codes are passed as a lambda, so they are read only if MascaraParaODigitado needs
    // them.
    const std::optional<MascaraDoDigitado> mascara = MascaraParaODigitado(
        Ed_Codigo->text(), Ed_Codigo->cursorPosition(), [this] { return servico_.Codigos(); });
    if (!mascara)
        return;
    const QString& digitos = mascara->primeiroGrupo;
    // A mask found for the typed code is applied and the selection is placed where typing goes on;
    // if it cannot be applied nothing changes. Without a mask the typed digits stay and the mask
    // dialog opens.
    if (!mascara->mascara.isEmpty()) {
        MascaraAplicada m;
        if (!AplicaMascara(mascara->mascara, digitos, m))
            return;
        mudandoMascara_ = true;
        Ed_Codigo->setEditMask(m.mascaraEdicao);
        Ed_Codigo->setText(m.codigo);
        Ed_Codigo->setSelection(m.inicioSelecao, 1);
        mudandoMascara_ = false;
        return;
    }
    mudandoMascara_ = true;
    Ed_Codigo->setText(digitos);
    Ed_Codigo->setCursorPosition(int(digitos.size()));
    mudandoMascara_ = false;
    CodigoMascara = digitos;
    CriaMascara();
}

void TForDemonstrativo::CriaMascara() {
    TForCriaMascara dialogo(Ed_Codigo, this);
    // The flag stays up for the whole dialog, so its changes to Ed_Codigo do not run
    // Ed_CodigoChange again.
    mudandoMascara_ = true;
    dialogo.exec();
    mudandoMascara_ = false;
}

bool TForDemonstrativo::ValidaCodigoDigitado() {
    // While leaving, validation is skipped so that the field cannot hold the operator back.
    if (Saindo)
        return true;
    if (!Ed_Codigo->text().trimmed().isEmpty())
        CodigoDigitado = ::CodigoDigitado(Ed_Codigo->text());
    const ValidacaoCodigo v = ValidaCodigoNovo(Ed_Codigo->text(), *modelo_, servico_.Codigos());
    if (!v.aceito) {
        msg::warning(v.mensagem);
        ui::enterField(Ed_Codigo);
        return false;
    }
    return true;
}

// ---- Commands -------------------------------------------------------------------

void TForDemonstrativo::mostraPagina(QWidget* pagina) {
    // Signals from the page control are blocked for programmatic switches, so handlers tied to its
    // page change do not run for them.
    const QSignalBlocker bloqueio(Pagina);
    Pagina->setCurrentWidget(pagina);
}

// Every browsing command is disabled while a line is edited; Sair stays as it was, and OK becomes
// available.
void TForDemonstrativo::estadoEdicao(QPushButton* pressionado) {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLimpar, BtLimparTudo, BtLocalizar})
        b->setEnabled(false);
    ui::pressionar(pressionado, true);
    BtOK->setEnabled(true);
}

void TForDemonstrativo::estadoNavegacao() {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLimpar, BtLimparTudo, BtLocalizar}) {
        b->setEnabled(true);
        ui::pressionar(b, false);
    }
    BtOK->setEnabled(false);
}

void TForDemonstrativo::Incluir() {
    // Repeated presses while inserting are ignored.
    if (Modo == u'i')
        return;
    Modo = u'i';
    ui::pressionar(BtIncluir, true);
    // Kinds with fichaAntesDoAcesso show the card before the access check, and a refusal leaves
    // them on it with Modo 'x'.
    if (modelo_->fichaAntesDoAcesso)
        mostraPagina(Ficha);
    if (!servico_.PermiteAcesso(Inclusao)) {
        Modo = u'x';
        ui::pressionar(BtIncluir, false);
        return;
    }
    mostraPagina(Ficha);
    HabilitaGets(true);
    // Modo is already 'i' here, so HabilitaGets enables the code field.
    LimpaGets();
    estadoEdicao(BtIncluir);
    Saindo = false;
    ui::enterField(Ed_Codigo);
}

void TForDemonstrativo::Alterar() {
    if (Modo == u'a' || Modo == u'i')
        return;
    Modo = u'a';
    ui::pressionar(BtAlterar, true);
    auto recusa = [this](const QString& mensagem) {
        if (!mensagem.isEmpty())
            msg::warning(mensagem);
        ui::pressionar(BtAlterar, false);
        Modo = u'x';
    };
    if (!servico_.PermiteAcesso(Alteracao))
        return recusa({});
    const bool temLinhas = servico_.TemLinhas();
    // With no lines the tree is rebuilt, which leaves it empty, and no node is passed, so
    // RecusaAlteracao gives the empty-model refusal.
    if (!temLinhas)
        MontaArvore();
    QTreeWidgetItem* no = temLinhas ? NoSelecionado() : nullptr;
    const QString codigo = no ? CodigoDoNo(no->text(0)) : QString();
    const QString recusado = RecusaAlteracao(
        *modelo_, temLinhas, no ? std::optional(TipoNo(no->data(0, PapelTipo).toInt())) : std::nullopt,
        no && servico_.Linha(codigo));
    if (!recusado.isEmpty())
        return recusa(recusado);
    estadoEdicao(BtAlterar);
    mostraPagina(Ficha);
    HabilitaGets(true);
    LimpaGets();
    // The card is loaded from the selected node, and the node's code is then kept as the code
    // being altered.
    LoadGets();
    CodigoEmAlteracao = codigo;
    Saindo = false;
    ui::enterField(Ed_Descricao);
}

void TForDemonstrativo::OK() {
    // OK releases itself and leaves Incluir or Alterar pressed according to the mode, then stores.
    ui::pressionar(BtOK, false);
    ui::pressionar(BtIncluir, Modo == u'i');
    ui::pressionar(BtAlterar, Modo == u'a');
    Gravar();
}

void TForDemonstrativo::Gravar() {
    if (Modo != u'i' && Modo != u'a')
        return;
    // The typed code is saved before Grava so that, after an insertion, the new node can be found
    // by its text.
    CodigoDigitado = ::CodigoDigitado(Ed_Codigo->text());
    const ResultadoModelo r = servico_.Grava(Modo, linhaDaFicha(), grade_.chaves());
    switch (r.estado) {
    case ResultadoModelo::Feito:
        // A stored alteration ends the edit; Sair rebuilds the tree and selects the line again.
        if (Modo == u'a') {
            Sair();
            return;
        }
        MontaArvore();
        // The text is built as the tree shows a line: code, two spaces, then the trimmed,
        // upper-cased description. If nothing matches, no node is current.
        if (!SelecionaNo(CodigoDigitado + QStringLiteral("  ") + Ed_Descricao->text().trimmed().toUpper()))
            Arvore->setCurrentItem(nullptr);
        // An insertion stays in mode 'i' with a cleared card, ready for the next line.
        LimpaGets();
        ui::enterField(Ed_Codigo);
        return;
    case ResultadoModelo::Recarrega:
        // A reload request: if the model has become empty the operator is told; otherwise the
        // altered line is selected again and its card reloaded.
        if (!servico_.TemLinhas()) {
            msg::warning(QStringLiteral("Não há %1 para alterar!").arg(modelo_->sigla));
            ui::pressionar(BtAlterar, false);
            return;
        }
        SelecionaNo(CodigoEmAlteracao + QStringLiteral("  ") + servico_.Linha(CodigoEmAlteracao).value_or(LinhaModelo{}).descricao);
        LoadGets();
        return;
    case ResultadoModelo::Recusado:
    case ResultadoModelo::Falhou:
        switch (r.campo) {
        case CampoFicha::Codigo:
            ui::enterField(Ed_Codigo);
            break;
        case CampoFicha::Descricao:
            ui::enterField(Ed_Descricao);
            break;
        case CampoFicha::Grade:
            ui::enterField(Grade_Vinc);
            break;
        case CampoFicha::Nenhum:
            // A Falhou without a field keeps the card for another try; a Recusado alteration
            // without a field leaves the edit.
            if (Modo == u'a' && r.estado == ResultadoModelo::Recusado)
                Sair(); // the line is gone or the operator gave up
            break;
        }
        return;
    }
}

void TForDemonstrativo::Sair() {
    // While browsing or after a command, Sair closes the window; while editing or deleting, it
    // returns to the tree.
    if (Modo != u'i' && Modo != u'a' && Modo != u'e') {
        fechaJanela();
        return;
    }
    Saindo = true;
    mostraPagina(Tabela);
    MontaArvore();
    ui::enterField(Arvore);
    HabilitaGets(false);
    estadoNavegacao();
    // Limpar is enabled only when the model has any link rows.
    BtLimpar->setEnabled(servico_.TemVinculos());
    if (Modo == u'a')
        SelecionaNo(CodigoEmAlteracao + QStringLiteral("  ") +
                    servico_.Linha(CodigoEmAlteracao).value_or(LinhaModelo{}).descricao);
    Modo = u'x';
}

void TForDemonstrativo::Excluir() {
    if (Modo == u'e' || Modo == u'i' || Modo == u'a')
        return;
    Modo = u'e';
    ui::pressionar(BtExcluir, true);
    QTreeWidgetItem* no = NoSelecionado();
    // The operator's place: the node and the tree he was on, kept through
    // the question and the rebuild (a node deleted is simply gone).
    const QString selecionado = no ? no->text(0) : QString();
    const QString pai = no && no->parent() ? no->parent()->text(0) : QString();
    const bool naArvore = Arvore->hasFocus();
    ResultadoModelo r;
    // Without a node, the warning text depends on whether the model has lines.
    if (!no) {
        msg::warning(RecusaExclusaoSemSelecao(*modelo_, servico_.TemLinhas()));
    } else if (TipoNo(no->data(0, PapelTipo).toInt()) != TipoNo::Linha) {
        // A link node: only that link goes, never the account or line it names.
        if (no->parent())
            servico_.ExcluiVinculo(CodigoDoNo(no->parent()->text(0)), no->data(0, PapelCodigo).toString());
    } else {
        mostraPagina(Ficha);
        // LoadGets shows the line on the card during the question and refuses nodes that are not
        // stored lines, so Exclui is not called for them.
        if (LoadGets())
            r = servico_.Exclui(CodigoDoNo(no->text(0)));
    }
    // The mode is reset before the rebuild, so the Recarrega retry below can enter Excluir again.
    Modo = u'x';
    ui::pressionar(BtExcluir, false);
    mostraPagina(Tabela);
    MontaArvore();
    if (!selecionado.isEmpty())
        SelecionaNo(selecionado, pai);
    if (naArvore)
        ui::enterField(Arvore);
    BtLimpar->setEnabled(servico_.TemVinculos());
    // On a reload request the whole deletion starts again from the reselected node, with new
    // signature checks and a new question.
    if (r.estado == ResultadoModelo::Recarrega)
        Excluir();
}

void TForDemonstrativo::Limpar() {
    QTreeWidgetItem* no = NoSelecionado();
    if (!no) {
        msg::warning(QStringLiteral("Não foi selecionado nenhum item do %1!").arg(modelo_->sigla));
        return;
    }
    // A link has no links of its own: the line it names keeps its links.
    if (TipoNo(no->data(0, PapelTipo).toInt()) != TipoNo::Linha) {
        msg::warning(QStringLiteral("Este item é um vínculo. Não há vínculos para limpar!"));
        return;
    }
    // LoadGets both refuses a node that is not a stored line and shows the line on the card.
    if (!LoadGets())
        return;
    ui::pressionar(BtLimpar, true);
    CodigoDigitado = CodigoDoNo(no->text(0));
    // The tree is rebuilt only when the links were deleted.
    if (servico_.Limpa(CodigoDigitado).feito())
        MontaArvore();
    ui::pressionar(BtLimpar, false);
    BtLimpar->setEnabled(servico_.TemVinculos());
}

void TForDemonstrativo::LimparTudo() {
    ui::pressionar(BtLimparTudo, true);
    if (servico_.LimpaTudo().feito()) {
        // The tree is cleared before the rebuild, so that it empties even though MontaArvore
        // returns early on an empty model.
        Arvore->clear();
        MontaArvore();
    }
    ui::pressionar(BtLimparTudo, false);
    BtLimpar->setEnabled(servico_.TemVinculos());
}

void TForDemonstrativo::Localizar() {
    ui::pressionar(BtLocalizar, false);
    // The search uses the form's own table component, and only when the form's tables were opened.
    db::Table* linhas = tabelasAbertas_ ? TabEmpresa->componente(modelo_->componenteLinhas) : nullptr;
    if (!linhas)
        return;
    LocalizaPorCampo(modelo_->campoLinha("COD"), linhas, QStringLiteral("Código"), this);
    // An empty table leaves the selection as it was.
    if (linhas->isEmpty())
        return;
    // Selects the node for the record the search left current, using the tree's "code
    // description" text.
    SelecionaNo(linhas->field(modelo_->campoLinha("COD")).asString() + QStringLiteral("  ") +
                linhas->field(modelo_->campoLinha("DES")).asString());
}

void TForDemonstrativo::Listar() {
    // A model without a listing (DFC) keeps its button clickable, to no effect.
    if (!modelo_->listagem)
        return;
    ui::pressionar(BtListar, true);
    // The listing is asked for by the kind's type number.
    bibliotecas::fListagem_Demo(modelo_->tipo);
    ui::pressionar(BtListar, false);
}

void TForDemonstrativo::SelecionaVinculos() {
    const int origem = CB_Origem->currentIndex();
    if (origem == OrigemNenhuma)
        return;
    // The card's code lets the pruning rule drop the line itself and whatever else it excludes.
    const QString codigo = Modo == u'a' ? CodigoEmAlteracao : ::CodigoDigitado(Ed_Codigo->text());
    if (servico_.SelecionaVinculos(origem, codigo, grade_))
        mostraGrade();
    // The origin is recorded even when nothing was picked, so that later origin changes compare
    // against it.
    OrigemAnterior = origem;
    Grade_Vinc->setCurrentCell(0, 0);
}

void TForDemonstrativo::ExcluiVinculoDaGrade() {
    const int linha = Grade_Vinc->currentRow();
    // With no current row, or if the operator declines, the grid is left unchanged.
    if (linha < 0 || !msg::askDeletion(QStringLiteral("Deseja realmente excluir o vínculo?")))
        return;
    grade_.excluiLinha(linha);
    mostraGrade();
}

void TForDemonstrativo::CB_OrigemChange(int indice) {
    // The question is asked only when the rule says this change would drop links already in the
    // grid.
    if (!MudancaDeOrigemPerdeVinculos(OrigemAnterior, indice, grade_))
        return;
    if (!msg::askDeletion(QStringLiteral("Mudando o tipo de origem dos dados, os vínculos definidos\r\nna grade serão "
                                     "perdidos e poderão ser feitos novos vínculos.\r\nConfirma a perda dos "
                                     "vínculos digitados na grade?"))) {
        // The revert is done with signals blocked, so that it does not ask the question again.
        const QSignalBlocker bloqueio(CB_Origem);
        CB_Origem->setCurrentIndex(OrigemAnterior);
        return;
    }
    grade_.limpa();
    mostraGrade();
    OrigemAnterior = indice;
}

// ---- Keys ---------------------------------------------------------------------------

bool TForDemonstrativo::teclaDoCampo(int tecla, QWidget* campo) {
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    const bool editando = Modo == u'i' || Modo == u'a';
    // On the tree and its child widgets: Insert includes, Delete deletes, Space or Enter alters;
    // any other key goes on unhandled.
    if (campo == Arvore || (campo && campo->parentWidget() == Arvore)) {
        if (tecla == Qt::Key_Insert)
            Incluir();
        else if (tecla == Qt::Key_Delete)
            Excluir();
        else if (tecla == Qt::Key_Space || enter)
            Alterar();
        else
            return false;
        return true;
    }
    // Page Down stores the card from any of its fields, the flag boxes too.
    if (tecla == Qt::Key_PageDown && editando && campo && Ficha->isAncestorOf(campo)) {
        OK();
        return true;
    }
    // Enter on the code validates it and moves on only when it is accepted; the key is consumed
    // either way.
    if (campo == Ed_Codigo && enter) {
        if (ValidaCodigoDigitado())
            ui::focusNext(Ed_Codigo);
        return true;
    }
    if (campo == Ed_Descricao) {
        if (tecla == Qt::Key_Up) {
            ui::focusPrevious(Ed_Descricao);
            return true;
        }
        if (enter) {
            // Enter on the description moves to the origin, or stores the card when the origin is
            // disabled.
            if (CB_Origem->isEnabled())
                ui::enterField(CB_Origem);
            else
                OK();
            return true;
        }
        return false;
    }
    if (campo == CB_Origem) {
        // Up goes back only while Nenhuma is selected, so that on other origins the combo keeps Up
        // for changing its item.
        if (tecla == Qt::Key_Up && CB_Origem->currentIndex() == OrigemNenhuma) {
            ui::focusPrevious(CB_Origem);
            return true;
        }
        if (enter) {
            cabecalhoGrade(CB_Origem->currentIndex());
            // Enter with Nenhuma stores the card directly; any other origin opens the picker and
            // moves to the grid.
            if (CB_Origem->currentIndex() == OrigemNenhuma) {
                OrigemAnterior = OrigemNenhuma;
                OK();
            } else {
                SelecionaVinculos();
                ui::enterField(Grade_Vinc);
            }
            return true;
        }
        return false;
    }
    if (campo == Grade_Vinc || (campo && campo->parentWidget() == Grade_Vinc)) {
        // Insert opens the picker in any mode, but Enter only while editing.
        if ((enter && editando) || tecla == Qt::Key_Insert) {
            SelecionaVinculos();
            return true;
        }
        if (tecla == Qt::Key_Delete) {
            ExcluiVinculoDaGrade();
            return true;
        }
        // Up on the first row, or with no row, returns to the origin.
        if (tecla == Qt::Key_Up && Grade_Vinc->currentRow() <= 0) {
            ui::enterField(CB_Origem);
            return true;
        }
    }
    return false;
}

// ---- Lifecycle -------------------------------------------------------------------

// Each time the window becomes the active one, a switch back from another
// child window included: while browsing, the tree is rebuilt (the lines may
// have changed meanwhile) with the operator's node selected again. A line
// being typed or altered keeps its card.
void TForDemonstrativo::ativacao() {
    // Limpar is off while a line is edited, and otherwise follows whether any link rows exist.
    BtLimpar->setEnabled(Modo != u'i' && Modo != u'a' && servico_.TemVinculos());
    if (Modo == u'i' || Modo == u'a')
        return;
    mostraPagina(Tabela);
    const QTreeWidgetItem* no = NoSelecionado();
    const QString selecionado = no ? no->text(0) : QString();
    MontaArvore();
    if (!selecionado.isEmpty())
        SelecionaNo(selecionado);
    Saindo = false;
    ui::enterField(Arvore);
}

void TForDemonstrativo::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Showing the window runs the same step as activation, so the first show builds the tree.
    ativacao();
}

void TForDemonstrativo::closeEvent(QCloseEvent* evento) {
    // Releases the registration library before the close proceeds.
    bibliotecas::LiberaBibliotecaCadastros();
    QWidget::closeEvent(evento);
}

void TForDemonstrativo::fechaJanela() {
    // Inside an MDI area the hosting subwindow is closed; otherwise the widget itself is closed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
