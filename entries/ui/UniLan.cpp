/*
 * Runs the journal entries window: a grid page listing the company's entries table, filtered to
 * the working batch when there is one, and a card page for one entry with debit and credit sides,
 * histories, optional due and payment dates and a counter-entry grid. Modo gates every action:
 * Incluir sets 'i', Alterar 'a', Excluir 'e', and Sair puts back 'x' for browsing. Code fields
 * show a name while the window holds the code in members that resolvers and codeDropped keep in
 * step, and FieldExits runs each field's check however it is left. Gravar builds a
 * CartaoLancamento from those members and the grid cells and hands it to ServicoLancamentos. An
 * alteration signs the entry before it is edited, and the signature is given back in Sair or
 * closeEvent.
 */
#include "entries/ui/UniLan.h"

#include "core/SelecaoEmpresa.h"
#include "core/ui/PaginasRegistro.h"
#include "entries/FiltroLancamentos.h"
#include "entries/ui/CamposDaFicha.h"
#include "entries/ui/UniFilter.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/FieldEntry.h"

#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "core/Descricoes.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/ui/CampoValor.h"
#include "core/ui/IconeDaJanela.h"
#include "core/ui/MenuIndices.h"
#include "core/ui/UniLocaliza.h"
#include "entries/RegrasCartao.h"
#include "entries/Totais.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Shared by the card's three dates and the grid's date columns, so both are typed the same way.
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
// Object name and key under which AbreTabelasForm opens and FechaTabelasForm closes this window's
// tables; both calls must use the same text.
const QString RegistroJanela = QStringLiteral("ForLan");

// An amount field or cell as typed; nothing when it holds no number.
std::optional<Money> valorLido(const QString& texto) {
    return ValorDigitado(texto, 2);
}

// The counter-entry grid's cells. A value cell takes the keys of an amount,
// two decimals at most, as the card's value does.
class DelegadoDaGrade : public ui::CodeCellDelegate {
public:
    // The value column is asked for at edit time through the callback, so it follows ColunaDe
    // rather than a column fixed at construction.
    DelegadoDaGrade(QObject* pai, std::function<bool(int coluna)> colunaDoValor)
        : ui::CodeCellDelegate(pai), colunaDoValor_(std::move(colunaDoValor)) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                          const QModelIndex& indice) const override {
        // Only editors that are line edits get the numeric filter; any other editor the base
        // creates is returned untouched.
        QWidget* editor = ui::CodeCellDelegate::createEditor(pai, opcao, indice);
        if (auto* linha = qobject_cast<QLineEdit*>(editor); linha && colunaDoValor_(indice.column()))
            FiltroNumerico(linha, 2);
        return editor;
    }

private:
    std::function<bool(int)> colunaDoValor_;
};

// Both the main Return key and the keypad Enter count.
bool enter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// How a counter-entry cell is opened while the card is edited.
const QAbstractItemView::EditTriggers EdicaoDaGrade =
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;

} // namespace

// ---- The counter-entry grid widget -------------------------------------------------

GradeLancamentos::GradeLancamentos(QWidget* parent) : QTableWidget(parent) {
    // The triggers set here are the starting point; HabilitaGets switches them to NoEditTriggers
    // whenever the card's fields are disabled.
    ui::setCellEditTriggers(this, EdicaoDaGrade);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

// Does something only when a cell editor inside the grid has the focus: its text goes into the
// model, the editor closes, and the focus returns to the grid. Callers run it before reading
// cells, so a value still being typed is part of what they read.
void GradeLancamentos::confirmaEdicao() {
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != this && isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus();
    }
}

// A cell without an item reads as empty, which also covers a column index of -1 from ColunaDe.
QString GradeLancamentos::texto(int linha, int coluna) const {
    const QTableWidgetItem* i = item(linha, coluna);
    return i ? i->text() : QString();
}

QString GradeLancamentos::codigo(int linha, int coluna) const {
    const QTableWidgetItem* i = item(linha, coluna);
    return i ? i->data(ui::CodeRole).toString() : QString();
}

// Negative indices are ignored, so callers may pass ColunaDe of a column the grid does not have. A
// missing item is created first, then the text and the code (CodeRole) are set together through
// CodeCells.
void GradeLancamentos::define(int linha, int coluna, const QString& t, const QString& c) {
    if (linha < 0 || coluna < 0)
        return;
    QTableWidgetItem* i = item(linha, coluna);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(linha, coluna, i);
    }
    ui::CodeCells::setResolved(model(), indexFromItem(i), t, c);
}

// Changes only the text and keeps the held code; a missing item is created with an empty code.
void GradeLancamentos::defineTexto(int linha, int coluna, const QString& t) {
    if (linha < 0 || coluna < 0)
        return;
    QTableWidgetItem* i = item(linha, coluna);
    if (!i)
        define(linha, coluna, t, QString());
    else
        i->setText(t);
}

// ---- Creation ---------------------------------------------------------------------

TForLan::TForLan(QWidget* parent) : QWidget(parent) {
    setObjectName(RegistroJanela);
    setWindowTitle(QStringLiteral("Lançamentos"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The registry frame's border: a system menu and a minimise box only.
    ui::setMinimizeOnly(this);
    // The configuration is copied once here; every marcado test below and in the card reads this
    // copy.
    ConfiguracaoDaEmpresa = ConfiguracaoDeTrabalho();
    // pagina_ picks the second card page ("Dupla") when mark 19 is set, otherwise the first
    // ("Simples"). It indexes Debito and Credito everywhere below.
    pagina_ = ConfiguracaoDaEmpresa.marcado(19) ? 1 : 0;
    colunas_ = ColunasDaGrade(ConfiguracaoDaEmpresa);

    const PaginasRegistro paginas = CriaPaginasRegistro(this);
    QHBoxLayout* layout = paginas.layout;
    Pagina = paginas.pagina;
    Tabela = paginas.tabela;
    Ficha = paginas.ficha;
    // The callback returns false while inserting or altering, so page changes are tied to the
    // mode.
    Pagina->setVeto([this](int, int) { return Modo != u'i' && Modo != u'a'; });
    DBGrid1 = new ui::TDB3DGrid(Tabela);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    (new QVBoxLayout(Tabela))->addWidget(DBGrid1);

    auto* painel = new QVBoxLayout;
    // The buttons take no focus, so a click leaves the focus in the field being typed; Gravar
    // therefore runs Saidas->leaveFocused itself.
    const auto botao = [&](const char* nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::NoFocus);
        painel->addWidget(b);
        return b;
    };
    BtIncluir = botao("BtIncluir", QStringLiteral("&Incluir"));
    BtAlterar = botao("BtAlterar", QStringLiteral("&Alterar"));
    BtExcluir = botao("BtExcluir", QStringLiteral("&Excluir"));
    BtListar = botao("BtListar", QStringLiteral("&Listar"));
    BtOk = botao("BtOk", QStringLiteral("&Ok"));
    BtLocalizar = botao("BtLocalizar", QStringLiteral("Locali&zar"));
    BtFiltrar = botao("BtFiltrar", QStringLiteral("&Filtrar"));
    BtSair = botao("BtSair", QStringLiteral("&Sair"));
    painel->addStretch();
    layout->addLayout(painel);
    connect(BtIncluir, &QPushButton::clicked, this, &TForLan::Incluir);
    connect(BtOk, &QPushButton::clicked, this, &TForLan::Gravar);
    connect(BtSair, &QPushButton::clicked, this, &TForLan::Sair);
    // The grid's own signals click the buttons, so the same guards and pressed states apply
    // whichever way the action starts.
    connect(DBGrid1, &ui::TDB3DGrid::Incluir, BtIncluir, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Sair, BtSair, &QPushButton::click);
    // Going to the card while browsing shows the grid's current row; in an edit mode the card is
    // left as typed.
    connect(Pagina, &QTabWidget::currentChanged, this, [this] {
        if (Pagina->currentWidget() == Ficha && Modo != u'i' && Modo != u'a')
            LoadGets();
    });
    connect(BtAlterar, &QPushButton::clicked, this, &TForLan::Alterar);
    connect(BtExcluir, &QPushButton::clicked, this, &TForLan::Excluir);
    connect(DBGrid1, &ui::TDB3DGrid::Alterar, BtAlterar, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::Excluir, BtExcluir, &QPushButton::click);
    connect(BtFiltrar, &QPushButton::clicked, this, &TForLan::Filtrar);
    connect(BtListar, &QPushButton::clicked, this, &TForLan::Listar);
    connect(BtLocalizar, &QPushButton::clicked, this, &TForLan::Localizar);
    connect(DBGrid1, &ui::TDB3DGrid::Localizar, BtLocalizar, &QPushButton::click);
    connect(DBGrid1, &ui::TDB3DGrid::TitleClick, this, &TForLan::OrdenaPorColuna);

    Idx_Menu = new QMenu(this);
    // The menu gets its items later, once, in MontaMenuIndices.
    PreparaMenuIndices(Idx_Menu, DBGrid1, [this](const QString& legenda) { OrdenaPorItem(legenda); });

    // Order matters: ligaSaidas binds resolvers to the card's fields and a delegate to GradeLan,
    // so both must exist before it runs.
    montaCartao();
    montaGrade();
    ligaSaidas();

    // Everything below that reaches TabEmpresa is guarded by TabelasAbertas.
    TabelasAbertas = abreTabelas();
    if (TabelasAbertas) {
        db::Table& lan = TabEmpresa->TbLan;
        const QString lote = LoteAtual.str().trimmed();
        // Under a working batch only its entries are listed.
        lan.setFilter(CondicaoDoLote(lote));
        // The table is filtered only when the batch condition is not empty; with no working batch
        // it shows every entry.
        lan.setFiltered(!CondicaoDoLote(lote).isEmpty());
        DBGrid1->setTable(&lan);
        QList<ui::GridModel::Column> colunas;
        // The second argument tells the column list whether a working batch is in use.
        const QList<ColunaDiario> diario = ColunasDoDiario(ConfiguracaoDaEmpresa, !lote.isEmpty());
        for (const ColunaDiario& c : diario)
            colunas.append(
                {c.campo, c.titulo, c.titulo == QStringLiteral("DV") ? Qt::AlignHCenter : Qt::Alignment()});
        DBGrid1->gridModel()->setColumns(colunas);
        // A "DV" column is 21 pixels wide and hidden unless mark 17 is set.
        for (int i = 0; i < diario.size(); ++i)
            if (diario[i].titulo == QStringLiteral("DV")) {
                DBGrid1->setColumnWidth(i, 21);
                DBGrid1->setColumnHidden(i, !ConfiguracaoDaEmpresa.marcado(17));
            }
        // Entries due and not paid in red, when the company asks for it.
        int colVenc = -1, colPag = -1;
        // The due and payment columns are found by field name, ignoring case; if either is
        // missing, no red styling is set.
        for (int i = 0; i < diario.size(); ++i) {
            if (diario[i].campo.compare(QStringLiteral("dtv_lct"), Qt::CaseInsensitive) == 0)
                colVenc = i;
            if (diario[i].campo.compare(QStringLiteral("dtp_lct"), Qt::CaseInsensitive) == 0)
                colPag = i;
        }
        if (ConfiguracaoDaEmpresa.marcado(86) && ConfiguracaoDaEmpresa.marcado(87) && colVenc >= 0 && colPag >= 0)
            DBGrid1->setCellStyler([colVenc, colPag](const QModelIndex& i, QStyleOptionViewItem& o) {
                if (LancamentoEmAberto(i.siblingAtColumn(colVenc).data().toString(),
                                       i.siblingAtColumn(colPag).data().toString()))
                    o.palette.setColor(QPalette::Text, Qt::red);
            });
        // The grid opens on the table's last row.
        lan.last();
    }

    HabilitaGets(); // starts disabled: the first switch turns everything off
    LimpaGets();
    estadoNavegacao();

    // Sair is the exit key's button. The save key clicks Ok only in an edit mode, so every save
    // passes through Gravar's guards.
    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) { return teclaDoCampo(e, campo); };
    teclas.save = [this] {
        if (Modo == u'i' || Modo == u'a')
            BtOk->click();
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
    // ativacao runs on each activation and also from showEvent.
    ui::onActivation(this, [this] { ativacao(); });
    Pagina->setCurrentWidget(Tabela);
    resize(900, 560);
}

// Only a window that opened its tables undoes the filter and closes them.
TForLan::~TForLan() {
    if (TabelasAbertas) {
        TabEmpresa->TbLan.setFiltered(false);
        FechaTabelasForm(RegistroJanela);
    }
}

// Without TabEmpresa nothing is opened and the window works without tables. The two chart tables
// come from PlanoDaFicha, without and with its managerial flag. The list is released whether or
// not the opening succeeded.
bool TForLan::abreTabelas() {
    if (!TabEmpresa)
        return false;
    ListaTabelas lista{
        {&TabEmpresa->TbPla, PlanoDaFicha(ConfiguracaoDaEmpresa, false), DiretorioCentral},
        {&TabEmpresa->TbPlaG, PlanoDaFicha(ConfiguracaoDaEmpresa, true), DiretorioCentral},
        {&TabEmpresa->TbReD, QStringLiteral("TbReD"), DiretorioCentral},
        {&TabEmpresa->TbHis, QStringLiteral("TbHis"), DiretorioCentral},
        {&TabEmpresa->TbCen, QStringLiteral("TbCen"), DiretorioCentral},
        {&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa},
        {&TabEmpresa->TbCtl, QStringLiteral("TbCtl"), DiretorioEmpresa},
        {&TabEmpresa->TbEnc, QStringLiteral("TbEnc"), DiretorioEmpresa},
        {&TabEmpresa->TbLan, QStringLiteral("TbLct"), DiretorioEmpresa},
    };
    // The result is kept by the constructor in TabelasAbertas.
    const bool abriu = AbreTabelasForm(RegistroJanela, lista);
    LiberaListaTabelas(lista);
    return abriu;
}

void TForLan::montaCartao() {
    auto* v = new QVBoxLayout(Ficha);
    // Pins start disabled and unchecked; HabilitaGets enables them, and a checked pin keeps its
    // field's value into the next card (LimpaGets with manterFixos).
    const auto pino = [this](const QString& nome) {
        auto* b = new QToolButton(Ficha);
        b->setObjectName(nome);
        b->setCheckable(true);
        b->setText(QStringLiteral("F"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        return b;
    };
    const auto edit = [this](const QString& nome, int max = 0) {
        auto* e = new QLineEdit(Ficha);
        e->setObjectName(nome);
        if (max)
            e->setMaxLength(max);
        return e;
    };
    const auto codigo = [this](const QString& nome) {
        auto* e = new ui::CodeEdit(Ficha);
        e->setObjectName(nome);
        return e;
    };
    const auto data = [this](const QString& nome) {
        auto* e = new ui::MaskEdit(Ficha);
        e->setObjectName(nome);
        e->setEditMask(MascaraData);
        return e;
    };

    auto* cab = new QGridLayout;
    Ed_Lancamento = edit(QStringLiteral("Ed_Lancamento"));
    // With no focus the number field is never an Enter stop.
    Ed_Lancamento->setFocusPolicy(Qt::NoFocus);
    Ed_Lancamento->setEnabled(false); // the number is the journal's to give
    Ed_Data = data(QStringLiteral("Ed_Data"));
    Ed_DataVenc = data(QStringLiteral("Ed_DataVenc"));
    Ed_DataPag = data(QStringLiteral("Ed_DataPag"));
    BtFData = pino(QStringLiteral("BtFData"));
    btFDataVenc = pino(QStringLiteral("btFDataVenc"));
    btFDataPag = pino(QStringLiteral("btFDataPag"));
    Ed_ReD = codigo(QStringLiteral("Ed_ReD"));
    ui::setUpperCase(Ed_ReD);
    BtFReD = pino(QStringLiteral("BtFReD"));
    Ed_Valor = edit(QStringLiteral("Ed_Valor"));
    Ed_Valor->setAlignment(Qt::AlignRight);
    // poe puts the label in the given row and the field under it, with the pin one column to the
    // right, then moves two columns on. Example: the first row takes columns 0, 2, 4 and 6.
    int col = 0;
    const auto poe = [&](const QString& rotulo, QWidget* w, QToolButton* p, int linha) {
        auto* l = new QLabel(rotulo, Ficha);
        cab->addWidget(l, linha, col);
        cab->addWidget(w, linha + 1, col);
        if (p)
            cab->addWidget(p, linha + 1, col + 1);
        col += 2;
        return l;
    };
    poe(QStringLiteral("Lançamento"), Ed_Lancamento, nullptr, 0);
    poe(QStringLiteral("Data"), Ed_Data, BtFData, 0);
    QLabel* lv = poe(QStringLiteral("Data Venc."), Ed_DataVenc, btFDataVenc, 0);
    QLabel* lp = poe(QStringLiteral("Data Pag."), Ed_DataPag, btFDataPag, 0);
    // The second row starts again at column 0 in grid rows 2 and 3; after its two poe calls col is
    // 4, where the link box spans two rows and two columns.
    col = 0;
    poe(QStringLiteral("Receitas e Despesas"), Ed_ReD, BtFReD, 2);
    poe(QStringLiteral("Valor"), Ed_Valor, nullptr, 2);
    Gb_Vinc = new QGroupBox(QStringLiteral("Numero Lancamento Contra-Partida"), Ficha);
    Gb_Vinc->setObjectName(QStringLiteral("Gb_Vinc"));
    Ed_Vinculo = edit(QStringLiteral("Ed_Vinculo"));
    (new QHBoxLayout(Gb_Vinc))->addWidget(Ed_Vinculo);
    cab->addWidget(Gb_Vinc, 2, col, 2, 2);
    v->addLayout(cab);
    // The link box is there only for offices with the digital bookkeeping library.
    Gb_Vinc->setVisible(
        QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Drevantil.dll")));
    // The due and payment dates, their labels and pins are shown only with mark 86.
    const bool datas = ConfiguracaoDaEmpresa.marcado(86);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lv, lp, Ed_DataVenc, Ed_DataPag, btFDataVenc, btFDataPag})
        w->setVisible(datas);

    NB_Paginas = new QStackedWidget(Ficha);
    NB_Paginas->setObjectName(QStringLiteral("NB_Paginas"));
    const bool gerencial = ConfiguracaoDaEmpresa.marcado(27);
    const bool custos = ConfiguracaoDaEmpresa.marcado(46);
    // Both pages are built, each with a debit and a credit box; field names take "D" or "C" and
    // the page number. Example: the credit fiscal account on the second page is "Ed_CFC2".
    for (int p = 0; p < 2; ++p) {
        auto* pag = new QWidget;
        pag->setObjectName(p == 0 ? QStringLiteral("Simples") : QStringLiteral("Dupla"));
        auto* h = new QHBoxLayout(pag);
        for (int lado = 0; lado < 2; ++lado) {
            const QString s = lado == 0 ? QStringLiteral("D") : QStringLiteral("C");
            const QString n = QString::number(p + 1);
            Lado& L = lado == 0 ? Debito[p] : Credito[p];
            auto* box = new QGroupBox(lado == 0 ? QStringLiteral("Débito") : QStringLiteral("Crédito"), pag);
            auto* f = new QFormLayout(box);
            // A narrow side puts its labels above the fields rather than
            // squeezing an account's name into a few letters.
            f->setRowWrapPolicy(QFormLayout::WrapLongRows);
            const auto linha = [&](const QString& rotulo, QWidget* w, QToolButton* pin, bool visivel) {
                // A minimum of ten 'M' widths keeps a field readable in a narrow box.
                w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 10);
                auto* hl = new QHBoxLayout;
                hl->addWidget(w);
                hl->addWidget(pin);
                f->addRow(rotulo, hl);
                w->setVisible(visivel);
                pin->setVisible(visivel);
                if (!visivel)
                    f->labelForField(hl)->setVisible(false);
            };
            L.CF = codigo("Ed_CF" + s + n);
            if (lado == 0)
                L.CF->setMaxLength(40);
            L.CG = codigo("Ed_CG" + s + n);
            L.CG->setMaxLength(40);
            L.CC = codigo("Ed_CC" + s + n);
            // Names are registered in upper case: a name typed in lower case
            // is found as typed.
            for (ui::CodeEdit* e : {L.CF, L.CG, L.CC})
                ui::setUpperCase(e);
            L.pinCF = pino("BtFContaF" + s + n);
            L.pinCG = pino("BtFContaG" + s + n);
            L.pinCC = pino("BtFCustos" + s + n);
            linha(QStringLiteral("Conta Fiscal"), L.CF, L.pinCF, true);
            linha(QStringLiteral("Conta Gerencial"), L.CG, L.pinCG, gerencial);
            linha(QStringLiteral("Centro de Custos"), L.CC, L.pinCC, custos);
            h->addWidget(box);
            // "Simples" has one history box after both sides; "Dupla" one per side.
            if (p == 1 || lado == 1) {
                QFormLayout* fh = f;
                if (p == 0) {
                    auto* hist = new QGroupBox(QStringLiteral("Histórico"), pag);
                    fh = new QFormLayout(hist);
                    h->addWidget(hist);
                }
                const QString hs = p == 0 ? QStringLiteral("D") : s;
                // On the first page the single history box is stored in Debito[0] with a "D"
                // suffix, so Credito[0] gets no history widgets. Code below checks the credit
                // histories for null or reads them only when Dupla().
                Lado& H = p == 0 ? Debito[0] : L;
                H.HP = codigo("Ed_HP" + hs + n);
                ui::setUpperCase(H.HP);
                H.HV = new QPlainTextEdit(Ficha);
                H.HV->setObjectName("Mem_HV" + hs + n);
                // Tab leaves the memo instead of typing a tab character.
                H.HV->setTabChangesFocus(true);
                H.HV->setMaximumHeight(60);
                H.pinHP = pino("BtFHisPad" + hs + n);
                H.pinHV = pino("BtFHisVar" + hs + n);
                auto* hl = new QHBoxLayout;
                hl->addWidget(H.HP);
                hl->addWidget(H.pinHP);
                fh->addRow(QStringLiteral("Histórico padrão"), hl);
                auto* hl2 = new QHBoxLayout;
                hl2->addWidget(H.HV);
                hl2->addWidget(H.pinHV);
                fh->addRow(QStringLiteral("Histórico variável"), hl2);
            }
        }
        NB_Paginas->addWidget(pag);
    }
    // The other page stays built but hidden, so only the fields of pagina_ are ever used.
    NB_Paginas->setCurrentIndex(pagina_);
    v->addWidget(NB_Paginas);

    auto* gb = new QGroupBox(QStringLiteral("Contra-Partidas"), Ficha);
    auto* gv = new QVBoxLayout(gb);
    GradeLan = new GradeLancamentos(gb);
    GradeLan->setObjectName(QStringLiteral("GradeLan"));
    gv->addWidget(GradeLan);
    auto* tot = new QHBoxLayout;
    Lb_TotalDebitos = new QLabel(gb);
    Lb_TotalDebitos->setObjectName(QStringLiteral("Lb_TotalDebitos"));
    Lb_TotalCreditos = new QLabel(gb);
    Lb_TotalCreditos->setObjectName(QStringLiteral("Lb_TotalCreditos"));
    tot->addWidget(new QLabel(QStringLiteral("Total dos Débitos"), gb));
    tot->addWidget(Lb_TotalDebitos);
    tot->addWidget(new QLabel(QStringLiteral("Total dos Créditos"), gb));
    tot->addWidget(Lb_TotalCreditos);
    tot->addStretch();
    gv->addLayout(tot);
    v->addWidget(gb, 1);

    GB_Totais = new QGroupBox(QStringLiteral("Totais"), Ficha);
    GB_Totais->setObjectName(QStringLiteral("GB_Totais"));
    auto* th = new QHBoxLayout(GB_Totais);
    const auto figura = [&](const char* nome, const QString& rotulo) {
        auto* e = edit(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
        ui::showWhole(e);
        th->addWidget(new QLabel(rotulo, GB_Totais));
        th->addWidget(e);
        return e;
    };
    Ed_VDebito = figura("Ed_VDebito", QStringLiteral("Débito:"));
    Ed_VCredito = figura("Ed_VCredito", QStringLiteral("Crédito:"));
    Ed_Diferenca = figura("Ed_Diferenca", QStringLiteral("Diferença:"));
    // The totals box is shown only with mark 20; LimpaGets still clears it when that mark is set.
    GB_Totais->setVisible(ConfiguracaoDaEmpresa.marcado(20));
    v->addWidget(GB_Totais);

    // Entering a field shows the code behind its text or the default it takes.
    for (QWidget* w : ordemDoCartao())
        w->installEventFilter(this);
    // The value takes the keys of an amount, two decimals at most.
    FiltroNumerico(Ed_Valor, 2);
    // Apostrophes and "§" never reach a variable history.
    for (int p = 0; p < 2; ++p)
        for (QPlainTextEdit* m : {Debito[p].HV, Credito[p].HV})
            if (m)
                m->installEventFilter(this);
}

// Entering rules run only in an edit mode. A key refused for a variable history returns true,
// which swallows it before the memo sees it.
bool TForLan::eventFilter(QObject* objeto, QEvent* evento) {
    // The focus back in a field never left (from the window's frame, a box,
    // the menu, another program) runs none of the entering rules.
    if (evento->type() == QEvent::FocusIn && (Modo == u'i' || Modo == u'a') &&
        ui::isEntering(static_cast<QWidget*>(objeto)))
        entrouNoCampo(static_cast<QWidget*>(objeto), static_cast<QFocusEvent*>(evento));
    if (evento->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(objeto)) {
        if (!TeclaAceitaNoHistoricoVariavel(static_cast<QKeyEvent*>(evento)->text()))
            return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// With the tables open, the batch is read from the company directory; otherwise only selecionado
// is filled, from whether a working batch is named.
LoteDoCartao TForLan::loteDoCartao() const {
    const QString lote = LoteAtual.str().trimmed();
    if (TabelasAbertas)
        return LeLoteDoCartao(DiretorioEmpresa, lote);
    LoteDoCartao l; // without the company's tables no batch is found
    l.selecionado = !lote.isEmpty();
    return l;
}

// Collects the field's state for DataAoEntrar and writes a date only when one comes back; an empty
// answer leaves the field as it is. The day typed is the first two characters as a number, so
// "15/__/____" gives 15 and a blank mask 0. The batch is read only for the entry date on an
// insertion.
void TForLan::dataPadrao(ui::MaskEdit* campo, QToolButton* pino) {
    EntradaNaData e;
    e.dataDoLancamento = campo == Ed_Data;
    e.inclusao = Modo == u'i';
    e.alteracao = Modo == u'a';
    e.hoje = QDate::currentDate();
    e.vazia = campo->isBlank();
    e.atual = LeDataDigitadaCompleta(campo->text()).data;
    e.fixada = pino->isChecked();
    e.diaDigitado = campo->text().left(2).trimmed().toInt();
    e.mesPeriodo = MesPeriodo.str().trimmed().toInt();
    e.anoPeriodo = AnoDoPeriodo();
    if (e.dataDoLancamento && e.inclusao)
        e.lote = loteDoCartao();
    if (const std::optional<QDate> d = DataAoEntrar(e))
        campo->setText(d->toString(QStringLiteral("dd/MM/yyyy")));
}

// p is the current card page; only that page's fields are compared.
void TForLan::entrouNoCampo(QWidget* campo, const QFocusEvent* evento) {
    const int p = pagina_;
    const QString lote = LoteAtual.str().trimmed();
    // Entering these fields clears Saindo, which Sair sets to quiet the checks, so the exits speak
    // again once the operator is back on a card.
    if (campo == Ed_Data || campo == Ed_DataVenc || campo == Debito[p].CF || campo == Credito[p].CF)
        Saindo = false;
    if (campo == Ed_Data || campo == Ed_DataVenc) {
        auto* data = static_cast<ui::MaskEdit*>(campo);
        dataPadrao(data, campo == Ed_Data ? BtFData : btFDataVenc);
        // Selected, so that typing replaces the default.
        QTimer::singleShot(0, data, [data] { data->selectAll(); });
    } else if (campo == Debito[p].CF || campo == Credito[p].CF) {
        const bool debito = campo == Debito[p].CF;
        QString& conta = debito ? ContaFiscalDebito : ContaFiscalCredito;
        auto* edit = static_cast<ui::CodeEdit*>(campo);
        // The batch's account is taken whole: its reduced code too.
        if (const QString fixada = ContaDoLoteAoEntrar(DiretorioEmpresa, lote, debito ? u'D' : u'C', conta);
            !fixada.isEmpty()) {
            conta = fixada;
            qint64& reduzido = debito ? ReduzidoDebito : ReduzidoCredito;
            reduzido = 0;
            QString nome = DescricaoDaConta(TabEmpresa->TbPla, fixada);
            if (nome.isEmpty())
                nome = fixada;
            else
                reduzido = TabEmpresa->TbPla.lookup(QStringLiteral("cde_pla"), {fixada}, QStringLiteral("cdr_pla"))
                               .toLongLong();
            edit->setCode(conta, nome);
        }
        // Runs whether or not the batch imposed an account, with the held code.
        MostraCodigoAoEntrar(edit, conta, evento);
    } else if (campo == Debito[p].CG || campo == Credito[p].CG) {
        MostraCodigoAoEntrar(static_cast<ui::CodeEdit*>(campo),
                             campo == Debito[p].CG ? ContaGerencialDebito : ContaGerencialCredito, evento);
    } else if (campo == Debito[p].CC) {
        // Only the debit cost centre can come from the batch; the credit side is filled from it
        // later by deixouCentroCusto.
        if (const QString doLote = CentroCustoDoLoteAoEntrar(DiretorioEmpresa, lote, CentroCustoDebito);
            !doLote.isEmpty()) {
            CentroCustoDebito = doLote;
            Debito[p].CC->setCode(CentroCustoDebito, NomeDoCodigo(TabEmpresa->TbCen, QStringLiteral("cod_cen"),
                                                                  CentroCustoDebito, QStringLiteral("nom_cen"))
                                                         .value_or(CentroCustoDebito));
        }
        MostraCodigoAoEntrar(Debito[p].CC, CentroCustoDebito, evento);
    } else if (campo == Debito[p].HP || campo == Credito[p].HP) {
        // A held history of 0 shows nothing on entering.
        const qint64 h = campo == Debito[p].HP ? HistoricoDebito : HistoricoCredito;
        if (h > 0)
            MostraCodigoAoEntrar(static_cast<ui::CodeEdit*>(campo), QString::number(h), evento);
    } else if (campo == Ed_ReD) {
        if (CodigoReceitaDespesa > 0)
            MostraCodigoAoEntrar(Ed_ReD, QString::number(CodigoReceitaDespesa), evento);
    } else if (campo == Ed_Valor) {
        MostraValorAoEntrar(Ed_Valor, evento);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(campo)) {
        // Entering a memo starts its Enter count again, so an earlier line break does not count as
        // the first of two.
        enterNoMemo_ = false;
        CursorNoFimAoEntrar(m, evento);
    }
}

// Returns true only when AvisoEncerramentoNaData had a warning for the date, after showing it;
// verificaData uses that result to send the focus back.
bool TForLan::VerificaEncerramento(const QDate& data) {
    const QString aviso = AvisoEncerramentoNaData(ConfiguracaoDaEmpresa, DiretorioEmpresa, data);
    if (!aviso.isEmpty())
        msg::warning(aviso);
    return !aviso.isEmpty();
}

void TForLan::montaGrade() {
    // The column list was fixed in the constructor from the configuration.
    GradeLan->setColumnCount(colunas_.size());
    QStringList titulos;
    for (ColunaGrade c : colunas_)
        titulos << TituloDaColuna(c);
    GradeLan->setHorizontalHeaderLabels(titulos);
    const bool datas = ConfiguracaoDaEmpresa.marcado(86);
    // Excluir gets 80 pixels. With mark 86 the columns 0 to 3 get 100 and the rest 180; without it
    // only column 1 gets 100. Example: column 2 is 100 wide with the dates on and 180 without
    // them.
    for (int i = 0; i < colunas_.size(); ++i)
        GradeLan->setColumnWidth(i, colunas_[i] == ColunaGrade::Excluir ? 80
                                    : (datas ? i <= 3 : i == 1)         ? 100
                                                                        : 180);
    // Moving to a cell shows its held code for editing (selecionouCelula).
    connect(GradeLan, &QTableWidget::currentCellChanged, this,
            [this](int linha, int coluna) { selecionouCelula(linha, coluna); });
    // The grid starts with one empty row that has an item in every column.
    LimpaGrade();
}

// ---- The card's steps ------------------------------------------------------------------

QList<QPair<QToolButton*, QWidget*>> TForLan::pinos() const {
    // The pairs of the current page, used by LimpaGets and HabilitaGets. The credit histories are
    // added only with Dupla(), since the first page has none.
    const int p = pagina_;
    QList<QPair<QToolButton*, QWidget*>> l{{Debito[p].pinCF, Debito[p].CF},
                                           {Debito[p].pinCG, Debito[p].CG},
                                           {Debito[p].pinCC, Debito[p].CC},
                                           {Credito[p].pinCF, Credito[p].CF},
                                           {Credito[p].pinCG, Credito[p].CG},
                                           {Credito[p].pinCC, Credito[p].CC},
                                           {Debito[p].pinHP, Debito[p].HP},
                                           {Debito[p].pinHV, Debito[p].HV},
                                           {BtFData, Ed_Data},
                                           {btFDataVenc, Ed_DataVenc},
                                           {btFDataPag, Ed_DataPag},
                                           {BtFReD, Ed_ReD}};
    if (Dupla())
        l << QPair<QToolButton*, QWidget*>{Credito[p].pinHP, Credito[p].HP}
          << QPair<QToolButton*, QWidget*>{Credito[p].pinHV, Credito[p].HV};
    return l;
}

// An enum value outside the switch gives nullptr. On the first page the credit history cases also
// give null, since those members were never set.
QWidget* TForLan::campoDaFicha(CampoFicha c) const {
    const int p = pagina_;
    // The "Simples" card's one history box is the debit side's.
    switch (c) {
    case CampoFicha::Data:
        return Ed_Data;
    case CampoFicha::Vencimento:
        return Ed_DataVenc;
    case CampoFicha::Pagamento:
        return Ed_DataPag;
    case CampoFicha::ReceitaDespesa:
        return Ed_ReD;
    case CampoFicha::Valor:
        return Ed_Valor;
    case CampoFicha::Vinculo:
        return Ed_Vinculo;
    case CampoFicha::ContaFiscalDebito:
        return Debito[p].CF;
    case CampoFicha::ContaGerencialDebito:
        return Debito[p].CG;
    case CampoFicha::CentroCustoDebito:
        return Debito[p].CC;
    case CampoFicha::HistoricoDebito:
        return Debito[p].HP;
    case CampoFicha::HistoricoVariavelDebito:
        return Debito[p].HV;
    case CampoFicha::ContaFiscalCredito:
        return Credito[p].CF;
    case CampoFicha::ContaGerencialCredito:
        return Credito[p].CG;
    case CampoFicha::CentroCustoCredito:
        return Credito[p].CC;
    case CampoFicha::HistoricoCredito:
        return Credito[p].HP;
    case CampoFicha::HistoricoVariavelCredito:
        return Credito[p].HV;
    }
    return nullptr;
}

// Reverse of campoDaFicha by a scan of the order; a widget outside it gives nullopt.
std::optional<CampoFicha> TForLan::campoDe(const QWidget* w) const {
    for (CampoFicha c : OrdemDaFicha(Dupla()))
        if (campoDaFicha(c) == w)
            return c;
    return std::nullopt;
}

QList<QWidget*> TForLan::ordemDoCartao() const {
    QList<QWidget*> o;
    for (CampoFicha c : OrdemDaFicha(Dupla()))
        o << campoDaFicha(c);
    return o;
}

// mostradoNaTela chooses isVisible, used once the window is shown (Gravar), or isVisibleTo(this),
// used from teclaDoCampo. A field receives focus only with the TabFocus bit. A pinned field is set
// to ClickFocus, which lacks that bit, so the step order skips it.
EstadoDaFicha TForLan::estadoDaFicha(bool mostradoNaTela) const {
    EstadoDaFicha e;
    e.dupla = Dupla();
    e.datasNaFicha = ConfiguracaoDaEmpresa.marcado(86);
    e.inclusao = Modo == u'i';
    e.segundoEnterNoMemo = enterNoMemo_;
    e.contaDebito = !ContaFiscalDebito.trimmed().isEmpty();
    e.contaCredito = !ContaFiscalCredito.trimmed().isEmpty();
    e.recebeFoco = [this, mostradoNaTela](CampoFicha c) {
        const QWidget* w = campoDaFicha(c);
        return w->isEnabled() && (mostradoNaTela ? w->isVisible() : w->isVisibleTo(this)) &&
               (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    };
    return e;
}

void TForLan::LimpaGets(bool manterFixos) {
    // A date warning is shown again on the next card.
    dataAvisada_.clear();
    Ed_Lancamento->clear();
    Ed_Valor->clear();
    Ed_Vinculo->clear();
    for (const auto& [pin, campo] : pinos()) {
        // A field counts as pinned only when pins are kept and its pin is checked; a plain clear
        // also unchecks every pin.
        const bool fixo = manterFixos && pin->isChecked();
        // Pinned, the field loses its tab stop only: Enter and Tab pass
        // over it, a click still enters it.
        campo->setFocusPolicy(fixo ? Qt::ClickFocus : Qt::StrongFocus);
        if (!manterFixos)
            pin->setChecked(false);
        // A pinned field keeps its text and its held code.
        if (fixo)
            continue;
        if (auto* m = qobject_cast<QPlainTextEdit*>(campo))
            m->clear();
        else if (auto* ce = qobject_cast<ui::CodeEdit*>(campo))
            ce->clearCode();
        else if (auto* me = qobject_cast<ui::MaskEdit*>(campo))
            me->clear();
        else if (auto* e = qobject_cast<QLineEdit*>(campo))
            e->clear();
        // Each cleared field also clears its held member, so a later save never sends a code the
        // card no longer shows.
        const int p = pagina_;
        if (campo == Debito[p].CF) {
            ContaFiscalDebito.clear();
            ReduzidoDebito = 0;
        }
        if (campo == Credito[p].CF) {
            ContaFiscalCredito.clear();
            ReduzidoCredito = 0;
        }
        if (campo == Debito[p].CG)
            ContaGerencialDebito.clear();
        if (campo == Credito[p].CG)
            ContaGerencialCredito.clear();
        if (campo == Debito[p].CC)
            CentroCustoDebito.clear();
        if (campo == Credito[p].CC)
            CentroCustoCredito.clear();
        if (campo == Debito[p].HP)
            HistoricoDebito = 0;
        if (campo == Credito[p].HP)
            HistoricoCredito = 0;
        if (campo == Ed_ReD)
            CodigoReceitaDespesa = 0;
    }
    // A pinned date moves into the working period's month.
    if (manterFixos)
        for (const auto& [data, pin] : {std::pair{Ed_Data, BtFData}, std::pair{Ed_DataVenc, btFDataVenc}})
            if (const std::optional<QDate> d = DataFixadaNaNovaFicha(
                    QDate::currentDate(), MesPeriodo.str().trimmed().toInt(), AnoDoPeriodo(), pin->isChecked(),
                    data->isBlank(), data->text().left(2).trimmed().toInt()))
                data->setText(d->toString(QStringLiteral("dd/MM/yyyy")));
    // The totals are cleared when the box is shown or mark 20 asks for it.
    if (GB_Totais->isVisible() || ConfiguracaoDaEmpresa.marcado(20)) {
        Ed_VDebito->clear();
        Ed_VCredito->clear();
        Ed_Diferenca->clear();
    }
    // The grid's totals go back to a formatted zero, and LimpaGrade leaves a single empty row.
    Lb_TotalCreditos->setText(Money().format(QStringLiteral("0.00")));
    Lb_TotalDebitos->setText(Money().format(QStringLiteral("0.00")));
    LimpaGrade();
}

void TForLan::HabilitaGets() {
    // Due and payment dates follow h.datas, every other field h.campos.
    const HabilitacaoDaFicha h = HabilitacaoNoModo(Modo, ConfiguracaoDaEmpresa.marcado(86));
    for (QWidget* w : ordemDoCartao())
        w->setEnabled(w == Ed_DataVenc || w == Ed_DataPag ? h.datas : h.campos);
    // A pin is enabled only together with its field.
    for (const auto& [pin, campo] : pinos())
        pin->setEnabled(h.pinos && campo->isEnabled());
    // DatasPedidas is set by the mode here and may be changed later by the question in
    // teclaDoCampo.
    DatasPedidas = h.datasPedidas;
    // The grid takes edits only when the card's fields do.
    ui::setCellEditTriggers(GradeLan, h.campos ? EdicaoDaGrade : QAbstractItemView::NoEditTriggers);
}

void TForLan::MostraTotais() {
    // When no figures are found, the previous ones stay on screen.
    const FigurasTotais f = FigurasDoPainel(DiretorioEmpresa, LoteAtual.str().trimmed());
    if (!f.achou)
        return;
    Ed_VDebito->setText(f.debito.format(QStringLiteral("0.00")));
    Ed_VCredito->setText(f.credito.format(QStringLiteral("0.00")));
    Ed_Diferenca->setText(f.diferenca().format(QStringLiteral("0.00")));
    QPalette p = Ed_Diferenca->palette();
    p.setColor(QPalette::Text, f.diferencaEmVermelho() ? Qt::red : Qt::darkGreen);
    Ed_Diferenca->setPalette(p);
}

void TForLan::LoadGets() {
    // The card is emptied first, so with no tables or no entry it is shown blank.
    LimpaGets();
    if (!TabelasAbertas || TabEmpresa->TbLan.isEmpty())
        return;
    db::Table& lan = TabEmpresa->TbLan;
    const Lancamento l = LeLancamento(lan);
    // One chart rule: position 73 "1" is the secondary chart, anything else the main one.
    if (const QString guarda = GuardaDoPlano(ConfiguracaoDaEmpresa, l, QStringLiteral("visualizar"));
        !guarda.isEmpty()) {
        Pagina->setCurrentWidget(Tabela);
        msg::warning(guarda);
        return;
    }
    // The totals are shown before the fields are filled from the entry read above.
    MostraTotais();
    Ed_Lancamento->setText(QString::number(l.numero));
    Ed_Data->setText(l.data.toString(QStringLiteral("dd/MM/yyyy")));
    if (l.vencimento.isValid())
        Ed_DataVenc->setText(l.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    if (l.pagamento.isValid())
        Ed_DataPag->setText(l.pagamento.toString(QStringLiteral("dd/MM/yyyy")));
    // Every held code is the stored one; one no longer registered shows raw.
    CodigoReceitaDespesa = l.receitaDespesa;
    if (l.receitaDespesa)
        Ed_ReD->setCode(QString::number(l.receitaDespesa),
                        NomeDoCodigo(TabEmpresa->TbReD, QStringLiteral("cod_red"), l.receitaDespesa,
                                     QStringLiteral("nom_red"))
                            .value_or(QString::number(l.receitaDespesa)));
    Ed_Valor->setText(l.valor.format(QStringLiteral("0.00")));
    Ed_Vinculo->setText(l.vinculo ? QString::number(l.vinculo) : QString());
    const int p = pagina_;
    // Account codes are held to 30 characters and looked up in the managerial chart when gerencial
    // is set; with no description the trimmed code is shown.
    const auto conta = [](ui::CodeEdit* e, QString& estado, const QString& codigo, bool gerencial) {
        estado = codigo.left(30);
        const QString descricao = DescricaoDaConta(gerencial ? TabEmpresa->TbPlaG : TabEmpresa->TbPla, estado);
        e->setCode(estado, descricao.isEmpty() ? estado.trimmed() : descricao);
    };
    conta(Debito[p].CF, ContaFiscalDebito, l.contaFiscalDebito, false);
    conta(Debito[p].CG, ContaGerencialDebito, l.contaGerencialDebito, true);
    conta(Credito[p].CF, ContaFiscalCredito, l.contaFiscalCredito, false);
    conta(Credito[p].CG, ContaGerencialCredito, l.contaGerencialCredito, true);
    // Cost centres are held to 11 characters; an empty one shows nothing, and one not found shows
    // its trimmed code.
    const auto centro = [](ui::CodeEdit* e, QString& estado, const QString& codigo) {
        estado = codigo.left(11);
        e->setCode(estado, estado.trimmed().isEmpty()
                               ? QString()
                               : NomeDoCodigo(TabEmpresa->TbCen, QStringLiteral("cod_cen"), estado,
                                              QStringLiteral("nom_cen"))
                                     .value_or(estado.trimmed()));
    };
    centro(Debito[p].CC, CentroCustoDebito, l.centroCustoDebito);
    centro(Credito[p].CC, CentroCustoCredito, l.centroCustoCredito);
    // A history of 0 shows an empty field and no lookup is made.
    const auto historico = [](ui::CodeEdit* e, qint64& estado, qint64 codigo) {
        estado = codigo;
        e->setCode(codigo ? QString::number(codigo) : QString(),
                   !codigo ? QString()
                           : NomeDoCodigo(TabEmpresa->TbHis, QStringLiteral("cod_his"), codigo, QStringLiteral("nom_his"))
                                 .value_or(QString::number(codigo)));
    };
    historico(Debito[p].HP, HistoricoDebito, l.historicoDebito);
    Debito[p].HV->setPlainText(l.historicoVariavelDebito);
    // The credit history exists only on the second page.
    if (Dupla()) {
        historico(Credito[p].HP, HistoricoCredito, l.historicoCredito);
        Credito[p].HV->setPlainText(l.historicoVariavelCredito);
    }
    // The reduced codes are the stored ones, not looked up again.
    ReduzidoDebito = l.reduzidoDebito;
    ReduzidoCredito = l.reduzidoCredito;
    // The counter-entries are read from the current row of TbLan, the same row the card shows.
    CarregaContraPartidas();
}

// Every button except Ok is enabled and released; this is the browsing state.
void TForLan::estadoNavegacao() {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLocalizar, BtFiltrar, BtSair}) {
        b->setEnabled(true);
        b->setDown(false);
    }
    BtOk->setEnabled(false);
}

// Only the pressed button stays enabled, held down; Sair is not in the list and stays as it was.
// Ok is on for insertion and alteration, and off for a deletion, whose confirmation is the
// question.
void TForLan::estadoEdicao(QPushButton* pressionado) {
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtListar, BtLocalizar, BtFiltrar})
        b->setEnabled(b == pressionado);
    pressionado->setDown(true);
    BtOk->setEnabled(pressionado != BtExcluir);
}

// The current row is tried first so the cursor does not move when it is already on the entry.
// Otherwise locate is used, and a miss shows the warning and returns false.
bool TForLan::localizaLancamento() {
    db::Table& lan = TabEmpresa->TbLan;
    if ((!lan.isEmpty() && lan.field(QStringLiteral("num_lct")).asInteger() == NumeroEmAlteracao) ||
        lan.locate(QStringLiteral("num_lct"), {NumeroEmAlteracao}))
        return true;
    msg::warning(QStringLiteral("Lançamento ") + QString::number(NumeroEmAlteracao) +
                 QStringLiteral(" não foi encontrado!"));
    return false;
}

// The books library stays loaded until the window closes.
void TForLan::Listar() {
    // Not while the card is being edited.
    if (!TabelasAbertas || Modo == u'i' || Modo == u'a')
        return;
    BtListar->setDown(true);
    bibliotecas::fLancamentos();
    BtListar->setDown(false);
}

void TForLan::Localizar() {
    if (!TabelasAbertas || Modo == u'i' || Modo == u'a')
        return;
    BtLocalizar->setDown(true);
    // With no current cell the first column is used.
    const int coluna = qMax(0, DBGrid1->currentIndex().column());
    const QString campo = DBGrid1->gridModel()->fieldName(coluna);
    // A column without a table field does nothing; otherwise the grid is sorted by it before the
    // search, so the search runs in that order.
    if (!campo.isEmpty()) {
        OrdenaPorColuna(coluna);
        const QString titulo = DBGrid1->gridModel()->headerData(coluna, Qt::Horizontal).toString();
        LocalizaPorCampo(campo, &TabEmpresa->TbLan, titulo, this);
    }
    BtLocalizar->setDown(false);
}

namespace {
// The dictionary's name of the entries table: the batch table's under a working batch.
QString TabelaDoDicionario() {
    return LoteAtual.str().trimmed().isEmpty() ? QStringLiteral("TBLCT") : QStringLiteral("TBLCL");
}
} // namespace

void TForLan::MontaMenuIndices() {
    // Runs on each activation but fills the menu once; the flag is set before the items are added.
    // The dictionary name is taken at that first time, from the working batch then in use.
    if (menuMontado_ || !TabelasAbertas)
        return;
    menuMontado_ = true;
    AcrescentaItensIndices(Idx_Menu, TabEmpresa->TbLan, TabelaDoDicionario(), QStringLiteral("mLan_"),
                           [this](const QString& legenda) { OrdenaPorItem(legenda); });
}

void TForLan::OrdenaPorItem(const QString& legenda) {
    if (TabelasAbertas)
        OrdenaPorLegenda(TabEmpresa->TbLan, TabelaDoDicionario(), legenda);
}

void TForLan::OrdenaPorColuna(int coluna) {
    if (TabelasAbertas)
        OrdenaPelaColuna(DBGrid1, TabEmpresa->TbLan, coluna);
}

void TForLan::Filtrar() {
    if (!TabelasAbertas || Modo == u'i' || Modo == u'a')
        return;
    // The dialog binds its own key handler, so the window's handler slot is saved and put back
    // afterwards.
    const ui::KeyHandlerSlot teclas = ui::KeyHook::instance().handlerSlot();
    {
        // The braces destroy the dialog before the slot is restored.
        TForFilter filtro(TabEmpresa->TbLan, this);
        filtro.exec();
    }
    ui::KeyHook::instance().setHandlerSlot(teclas);
    // Reloaded whatever the dialog did, since Filtrar and Retirar change the table's filter.
    DBGrid1->gridModel()->reload();
    BtFiltrar->setDown(false);
}

void TForLan::Alterar() {
    if (!TabelasAbertas || Modo == u'a' || Modo == u'i')
        return;
    db::Table& lan = TabEmpresa->TbLan;
    if (lan.isEmpty()) {
        msg::information(QStringLiteral("Não existe registro para ser alterado!"));
        return;
    }
    // The guard reads the entry as it is now and refuses before the mode changes.
    const Lancamento l = LeLancamento(lan);
    if (const QString guarda =
            GuardaAlteracao(ConfiguracaoDaEmpresa, l, !LoteAtual.str().trimmed().isEmpty());
        !guarda.isEmpty()) {
        Pagina->setCurrentWidget(Tabela);
        msg::warning(guarda);
        return;
    }
    // Modo is set before the access check and put back to 'x' if access is refused.
    Modo = u'a';
    if (!VerificaAcesso(Alteracao, QStringLiteral("LAN_CON"))) {
        Modo = u'x';
        return;
    }
    NumeroEmAlteracao = l.numero;
    // The old signature is dropped before signing; a failure leaves it empty for Sair and
    // closeEvent.
    RegistroEmAlteracao = {};
    // Signing refreshes the table and moves it to the entry, so LoadGets below reads the signed
    // state of the row.
    if (!assinaParaAlterar()) {
        Modo = u'x';
        Pagina->setCurrentWidget(Tabela);
        return;
    }
    // HabilitaGets runs before LoadGets, and LoadGets calls LimpaGets, which resets each field's
    // focus policy without touching its enabled state.
    Pagina->setCurrentWidget(Ficha);
    HabilitaGets();
    LoadGets();
    MostraTotais();
    estadoEdicao(BtAlterar);
    ui::enterField(Ed_Data);
}

bool TForLan::assinaParaAlterar() {
    db::Table& lan = TabEmpresa->TbLan;
    ServicoLancamentos servico(AmbienteLancamento::doContexto());
    // At most five tries: each Recarregar refreshes the table and tries again. Example: five
    // Recarregar answers in a row end with false and no message.
    for (int volta = 0; volta < 5; ++volta) {
        RegistroDoCartao registro;
        const RespostaGravacao r = servico.AssinaParaAlterar(NumeroEmAlteracao, registro);
        if (r.gravado()) {
            // The registro kept here is the one given back in Sair and closeEvent.
            RegistroEmAlteracao = registro;
            lan.refresh();
            return localizaLancamento();
        }
        if (r.situacao == RespostaGravacao::Situacao::Encerrado) {
            // The operator gave up; or the entry is gone, which the window
            // says as its own search does.
            if (!r.mensagem.isEmpty()) {
                lan.refresh();
                localizaLancamento();
            }
            return false;
        }
        // A batch closed meanwhile, or a failure: in words.
        if (r.situacao != RespostaGravacao::Situacao::Recarregar) {
            if (!r.mensagem.isEmpty())
                msg::service().show(r.tipo, QString(), r.mensagem, msg::Buttons::Ok, msg::Answer::Ok);
            return false;
        }
        // Held by another operator, who let it go or changed it: the entry
        // as it is now.
        lan.refresh();
        if (!localizaLancamento())
            return false;
    }
    return false;
}

void TForLan::Excluir() {
    // A deletion already under way is also refused.
    if (!TabelasAbertas || Modo == u'a' || Modo == u'i' || Modo == u'e')
        return;
    db::Table& lan = TabEmpresa->TbLan;
    if (lan.isEmpty()) {
        msg::information(QStringLiteral("Não há lançamentos para excluir!"));
        return;
    }
    // The mode is set before the access check and put back to 'x' if it fails.
    Modo = u'e';
    if (!VerificaAcesso(Exclusao, QStringLiteral("LAN_CON"))) {
        Modo = u'x';
        return;
    }
    // NumeroEmAlteracao names the entry Sair goes back to if the deletion does not happen.
    NumeroEmAlteracao = lan.field(QStringLiteral("num_lct")).asInteger();
    const Lancamento l = LeLancamento(lan);
    if (const QString guarda = GuardaExclusao(l, !LoteAtual.str().trimmed().isEmpty()); !guarda.isEmpty()) {
        msg::warning(guarda);
        Modo = u'x';
        return;
    }
    estadoEdicao(BtExcluir);
    Pagina->setCurrentWidget(Ficha);
    // The card shows the entry before the question, in the edit state with Ok off.
    LoadGets();
    // Signed before the question, as an alteration is: the deletion then
    // takes only the row the operator saw, if it is still his.
    ServicoLancamentos servico(AmbienteLancamento::doContexto());
    RegistroDoCartao registro;
    // A refusal of any other kind is not shown here; every way out runs Sair, which brings back
    // the browsing state.
    if (const RespostaGravacao a = servico.AssinaParaExcluir(NumeroEmAlteracao, registro); !a.gravado()) {
        // A failure, or the closed batch's refusal, in words.
        if (a.situacao == RespostaGravacao::Situacao::Falhou || a.situacao == RespostaGravacao::Situacao::Recusado)
            mostraResposta(a);
        Sair();
        return;
    }
    // Answering No gives the signature back before leaving.
    if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir o lançamento?"))) {
        servico.LiberaRegistro(registro);
        Sair();
        return;
    }
    // The service checks the row inside its write unit: one pulled,
    // renumbered or deleted by another station meanwhile, or another row
    // that took its number, leaves everything as it was.
    const RespostaGravacao r = servico.exclui(registro);
    // A failed deletion also gives the signature back; an Encerrado answer shows nothing here.
    if (!r.gravado()) {
        servico.LiberaRegistro(registro);
        if (r.situacao != RespostaGravacao::Situacao::Encerrado)
            mostraResposta(r);
    } else {
        NumeroEmAlteracao = 0; // gone: the grid moves on to the last entry
    }
    Sair();
}

void TForLan::Incluir() {
    // Only a second Incluir is stopped here; the other buttons are disabled in the edit state.
    if (Modo == u'i')
        return;
    Modo = u'i';
    if (!VerificaAcesso(Inclusao, QStringLiteral("LAN_CON"))) {
        Modo = u'x';
        return;
    }
    Pagina->setCurrentWidget(Ficha);
    // Fields are enabled and emptied before the totals row is created, so a failure below puts
    // back browsing over an empty card.
    HabilitaGets();
    LimpaGets();
    try {
        CriaLinhaDeTotais(DiretorioEmpresa, LoteAtual.str().trimmed());
    } catch (const std::exception&) {
        // Back to browsing rather than a half-enabled card.
        msg::warning(QStringLiteral("Não foi possível atualizar os totais!"));
        Modo = u'x';
        HabilitaGets();
        Pagina->setCurrentWidget(Tabela);
        return;
    }
    MostraTotais();
    estadoEdicao(BtIncluir);
    ui::enterField(Ed_Data);
}

void TForLan::Sair() {
    // Outside the edit modes Sair closes the window.
    if (Modo != u'i' && Modo != u'a' && Modo != u'e') {
        close();
        return;
    }
    const QChar eraModo = Modo;
    // Saindo is set before the fields are cleared and disabled, so checks fired by the focus
    // leaving them stay quiet.
    Saindo = true;
    // Modo goes to 'x' before HabilitaGets, which then disables the card.
    Modo = u'x';
    LimpaGets();
    HabilitaGets();
    Pagina->setCurrentWidget(Tabela);
    estadoNavegacao();
    if (TabelasAbertas) {
        // Only an alteration signed the entry; a deletion's signature was already given back in
        // Excluir.
        if (eraModo == u'a' && NumeroEmAlteracao)
            ServicoLancamentos(AmbienteLancamento::doContexto()).LiberaRegistro(RegistroEmAlteracao);
        // A batch closed by another station took its table along: the grid
        // stays as it was, and the operator goes on.
        try {
            db::Table& lan = TabEmpresa->TbLan;
            lan.refresh();
            // An alteration, and a deletion that did not happen (the operator
            // said Não, or it was refused), end on the entry they showed; an
            // insertion, or an entry gone, on the last one.
            const bool naEntrada = (eraModo == u'a' || eraModo == u'e') && NumeroEmAlteracao &&
                                   lan.locate(QStringLiteral("num_lct"), {NumeroEmAlteracao});
            // Example: an alteration whose entry is no longer found leaves the cursor where
            // refresh put it, while an insertion always ends on the last row.
            if (!naEntrada && eraModo != u'a')
                lan.last();
            // With no entry left, the buttons that work on one stay off;
            // Incluir stays on, so an empty window still takes a first entry,
            // and so does Filtrar, so a filter that left nothing can be undone.
            if (lan.isEmpty())
                for (QPushButton* b : {BtAlterar, BtExcluir, BtListar, BtLocalizar})
                    b->setEnabled(false);
        } catch (const db::Error&) {
        }
    }
    // The totals and the grid focus are restored even when the table could not be read.
    MostraTotais();
    ui::enterField(DBGrid1);
}

CartaoLancamento TForLan::Cartao() const {
    CartaoLancamento c;
    // The fields of the current page are read.
    const int p = pagina_;
    // Each field is read here once, as its check on leaving read it; the
    // service takes the values.
    c.data = LeDataDigitadaCompleta(Ed_Data->text()).data;
    c.datasPedidas = DatasPedidas;
    // Due and payment dates are sent only when they were asked for; otherwise the card keeps their
    // defaults.
    if (DatasPedidas) {
        c.vencimento = LeDataDigitadaCompleta(Ed_DataVenc->text());
        c.pagamento = LeDataDigitadaCompleta(Ed_DataPag->text());
    }
    // A value that does not read becomes 0 here; valoresLegiveis has already refused that case
    // before Gravar calls this.
    c.valor = valorLido(Ed_Valor->text()).value_or(Money());
    c.receitaDespesa = CodigoReceitaDespesa;
    c.contaFiscalDebito = ContaFiscalDebito;
    c.contaFiscalCredito = ContaFiscalCredito;
    c.contaGerencialDebito = ContaGerencialDebito;
    c.contaGerencialCredito = ContaGerencialCredito;
    c.reduzidoDebito = ReduzidoDebito;
    c.reduzidoCredito = ReduzidoCredito;
    c.centroCustoDebito = CentroCustoDebito;
    c.centroCustoCredito = CentroCustoCredito;
    c.historicoDebito = HistoricoDebito;
    c.historicoVariavelDebito = Debito[p].HV->toPlainText();
    if (Dupla()) {
        c.historicoCredito = HistoricoCredito;
        c.historicoVariavelCredito = Credito[p].HV->toPlainText();
    }
    c.vinculo = Ed_Vinculo->text().trimmed().toLongLong();
    // A column the grid does not have reads as an empty code.
    const auto cod = [this](int linha, ColunaGrade col) {
        const int i = ColunaDe(col);
        return i < 0 ? QString() : GradeLan->codigo(linha, i);
    };
    for (int r = 0; r < GradeLan->rowCount(); ++r) {
        LinhaContraPartida g;
        // Grid codes, not shown texts, go to the service; the date and value are read from the
        // text.
        g.numero = cod(r, ColunaGrade::Numero).toLongLong();
        g.data = LeDataDigitadaCompleta(GradeLan->texto(r, ColunaDe(ColunaGrade::Data)));
        // The due and payment cells hold a code only for a date their check accepted.
        g.vencimento = LeDataDigitadaCompleta(cod(r, ColunaGrade::Vencimento)).data;
        g.pagamento = LeDataDigitadaCompleta(cod(r, ColunaGrade::Pagamento)).data;
        g.receitaDespesa = cod(r, ColunaGrade::ReceitaDespesa).toLongLong();
        g.valor = valorLido(GradeLan->texto(r, ColunaDe(ColunaGrade::Valor))).value_or(Money());
        g.contaFiscalDebito = cod(r, ColunaGrade::ContaFiscalDebito);
        g.contaGerencialDebito = cod(r, ColunaGrade::ContaGerencialDebito);
        g.centroCustoDebito = cod(r, ColunaGrade::CentroCustoDebito);
        g.contaFiscalCredito = cod(r, ColunaGrade::ContaFiscalCredito);
        g.contaGerencialCredito = cod(r, ColunaGrade::ContaGerencialCredito);
        g.centroCustoCredito = cod(r, ColunaGrade::CentroCustoCredito);
        g.historico = cod(r, ColunaGrade::Historico).toLongLong();
        g.historicoVariavel = GradeLan->texto(r, ColunaDe(ColunaGrade::HistoricoVariavel));
        // A row is marked for deletion only by a "*" in the Excluir column (MarcaExclusao).
        g.excluir = GradeLan->texto(r, ColunaDe(ColunaGrade::Excluir)) == QStringLiteral("*");
        // Rows with nothing typed are left out, so the empty last row is never sent.
        if (LinhaSemNadaDigitado(g))
            continue;
        c.contraPartidas << g;
    }
    return c;
}

void TForLan::Gravar() {
    // Gravando stops a second save from starting while one runs.
    if (Gravando || (Modo != u'i' && Modo != u'a'))
        return;
    // Ok and Page Down leave the field as any other way does: what it shows
    // is resolved first, or the save stops at its message.
    if (!Saidas->leaveFocused())
        return;
    Gravando = true;
    // The card's own focus moves below check nothing: the save checks all.
    struct FimDaGravacao {
        bool& g;
        ~FimDaGravacao() { g = false; }
    } fim{Gravando};
    // A cell still in its editor is committed before the values are checked and read.
    GradeLan->confirmaEdicao();
    if (!valoresLegiveis())
        return;
    ServicoLancamentos servico(AmbienteLancamento::doContexto());
    const bool alterando = Modo == u'a';
    // An alteration sends the signed registro with the card; an insertion sends the card alone.
    const RespostaGravacao r =
        alterando ? servico.gravaAlteracao(RegistroEmAlteracao, Cartao()) : servico.gravaNovo(Cartao());
    // On Recarregar the card is reloaded from the entry as it is now and the mode stays, so the
    // operator can change it again.
    if (r.situacao == RespostaGravacao::Situacao::Recarregar && TabelasAbertas) {
        // Another operator changed the entry: show it as it is now.
        TabEmpresa->TbLan.refresh();
        if (localizaLancamento())
            LoadGets();
        return;
    }
    // Every answer except Gravado shows its message and moves the focus to the field it names.
    mostraResposta(r);
    if (!r.gravado())
        return;
    if (alterando) {
        // Cleared before Sair because ativacao and closeEvent both test Gravando, and the browsing
        // state Sair restores must not still count as saving.
        Gravando = false;
        Sair(); // an alteration ends in browsing, on the entry
        return;
    }
    // The next entry: pinned fields keep their values.
    LimpaGets(true);
    MostraTotais();
    if (TabelasAbertas) {
        TabEmpresa->TbLan.refresh();
        TabEmpresa->TbLan.last();
    }
    // Called with true because the window is on screen; pinned fields lack a tab stop and are
    // skipped. When no field takes the focus nothing is entered.
    if (const std::optional<CampoFicha> primeiro = ProximoCampoDaFicha(estadoDaFicha(true), std::nullopt))
        ui::enterField(campoDaFicha(*primeiro));
}

bool TForLan::valoresLegiveis() {
    // A value that does not read (pasted, say) is refused here: the save
    // never takes it for 0, nor a row's for no value. Blank is 0, which the
    // save refuses in its turn.
    if (!ConfereValor(Ed_Valor, 2, Money()))
        return false;
    // Rows marked "*" are skipped, since they are deleted rather than saved.
    const int cv = ColunaDe(ColunaGrade::Valor);
    const int cx = ColunaDe(ColunaGrade::Excluir);
    // The first row whose value does not read stops the save and takes the focus to that value
    // cell.
    for (int r = 0; r < GradeLan->rowCount(); ++r) {
        if (GradeLan->texto(r, cx) == QStringLiteral("*") ||
            ValorDigitado(GradeLan->texto(r, cv), 2, Money()))
            continue;
        msg::warning(QStringLiteral("Valor inválido!"));
        ui::enterField(GradeLan);
        GradeLan->setCurrentCell(r, cv);
        return false;
    }
    return true;
}

void TForLan::mostraResposta(const RespostaGravacao& r) {
    using S = RespostaGravacao::Situacao;
    // A saved answer shows nothing.
    if (r.situacao == S::Gravado)
        return;
    // An interrupted answer shows no message.
    if (!r.mensagem.isEmpty() && r.situacao != S::Interrompido)
        msg::service().show(r.tipo, QString(), r.mensagem, msg::Buttons::Ok, msg::Answer::Ok);
    // Encerrado ends the card through Sair.
    if (r.situacao == S::Encerrado) {
        Sair();
        return;
    }
    // r.foco names the field to go back to; Nenhum leaves the focus where it is.
    const int p = pagina_;
    QWidget* foco = nullptr;
    switch (r.foco) {
    case CampoLancamento::Data:
        foco = Ed_Data;
        break;
    case CampoLancamento::Vencimento:
        foco = Ed_DataVenc;
        break;
    case CampoLancamento::Pagamento:
        foco = Ed_DataPag;
        break;
    case CampoLancamento::Valor:
        foco = Ed_Valor;
        break;
    case CampoLancamento::ContaFiscalDebito:
        foco = Debito[p].CF;
        break;
    case CampoLancamento::ContaFiscalCredito:
        foco = Credito[p].CF;
        break;
    case CampoLancamento::ContaGerencialDebito:
        foco = Debito[p].CG;
        break;
    case CampoLancamento::Vinculo:
        foco = Ed_Vinculo;
        break;
    // A row outside the grid leaves the current cell where it is and only focuses the grid.
    case CampoLancamento::Grade:
        foco = GradeLan;
        if (r.linha >= 0 && r.linha < GradeLan->rowCount())
            GradeLan->setCurrentCell(r.linha, ColunaDe(ColunaGrade::Data));
        break;
    case CampoLancamento::Nenhum:
        break;
    }
    if (foco)
        ui::enterField(foco);
}

// ---- Keys of the card ------------------------------------------------------------------

void TForLan::segue(const PassoDaFicha& passo) {
    // QuebraLinha does nothing here; teclaDoCampo handles it inside the memo.
    switch (passo.acao) {
    case PassoDaFicha::Acao::Foco:
        ui::enterField(campoDaFicha(passo.campo));
        return;
    case PassoDaFicha::Acao::Grava:
        // Saving goes through the button, so Gravar's guards apply.
        BtOk->click();
        return;
    // The grid is entered at its first row, date column.
    case PassoDaFicha::Acao::Grade:
        ui::enterField(GradeLan);
        GradeLan->setCurrentCell(0, ColunaDe(ColunaGrade::Data));
        return;
    case PassoDaFicha::Acao::QuebraLinha:
        return;
    }
}

bool TForLan::teclaDoCampo(QKeyEvent* e, QWidget* campo) {
    // Keys inside the grid, an open cell editor included, go to teclaDaGrade.
    if (campo == GradeLan || GradeLan->isAncestorOf(campo))
        return teclaDaGrade(e);
    auto* memo = qobject_cast<QPlainTextEdit*>(campo);
    // Page Down saves from a history memo as from any other field of the
    // card (the frame's keys leave multi-line fields alone).
    if (memo && Ficha->isAncestorOf(campo) && e->key() == Qt::Key_PageDown &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The line break of an Enter just before is no part of the history.
        if (enterNoMemo_)
            TiraQuebraFinal(memo);
        enterNoMemo_ = false;
        if (Modo == u'i' || Modo == u'a')
            BtOk->click();
        return true;
    }
    // Any other key, or Enter outside the card, goes back to the frame; a memo's Enter count
    // restarts on any other key, so only consecutive Enters count.
    if (!Ficha->isAncestorOf(campo) || !enter(e)) {
        if (memo)
            enterNoMemo_ = false;
        return false;
    }
    // Enter leaves the field as every other way does: its check, then on
    // (unless the check sent the focus back to the date).
    const int voltas = voltasParaData_;
    // Memos are not watched; any other field refused by its exit keeps the focus, its text
    // selected.
    if (!memo && !Saidas->leave(campo)) {
        if (auto* l = qobject_cast<QLineEdit*>(campo))
            l->selectAll();
        return true;
    }
    if (voltas != voltasParaData_)
        return true;
    const std::optional<CampoFicha> de = campoDe(campo);
    const EstadoDaFicha estado = estadoDaFicha(false);
    // A field outside the order goes on to the first one.
    const PassoDaFicha passo = de ? EnterNaFicha(estado, *de) : [&] {
        const std::optional<CampoFicha> p = ProximoCampoDaFicha(estado, std::nullopt);
        return p ? PassoDaFicha{PassoDaFicha::Acao::Foco, *p} : PassoDaFicha{PassoDaFicha::Acao::Grava};
    }();
    if (memo) {
        // A first Enter in a memo breaks the line and is remembered in enterNoMemo_; the state
        // then marks a second one, which moves on after the break is taken off.
        if (passo.acao == PassoDaFicha::Acao::QuebraLinha) {
            enterNoMemo_ = true;
            memo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        enterNoMemo_ = false;
        TiraQuebraFinal(memo);
    }
    // Answering No empties both dates and jumps past them.
    if (passo.perguntaDatas) {
        DatasPedidas = msg::askYesNo(QStringLiteral("Deseja incluir Data de Vencimento e Pagamento? "));
        if (!DatasPedidas) {
            Ed_DataVenc->clear();
            Ed_DataPag->clear();
            ui::enterField(campoDaFicha(CampoSeNaoHaDatas));
            return true;
        }
    }
    segue(passo);
    return true;
}

void TForLan::ligaSaidas() {
    Saidas = new ui::FieldExits(this);
    // Sair, Esc and the card's own resets leave silently.
    Saidas->setQuiet([this] {
        // Sair, a save under way, any mode other than insertion or alteration, or a focus move to
        // Sair: in each case the checks run silently.
        return Saindo || Gravando || (Modo != u'i' && Modo != u'a') || ui::focoVaiPara(BtSair);
    });
    // Dates have only checks; a false result keeps the operator in the field.
    Saidas->watch(Ed_Data, [this] { return verificaData(); });
    Saidas->watch(Ed_DataVenc, [this] { return verificaVencimento(); });
    Saidas->watch(Ed_DataPag, [this] { return verificaPagamento(); });
    Ed_ReD->setResolver([this](ui::CodeEdit& e) { return resolveReceitaDespesa(e); });
    Saidas->watch(Ed_ReD);
    // codeDropped clears the held member, so the held code never outlives the text it stood for.
    connect(Ed_ReD, &ui::CodeEdit::codeDropped, this, [this] { CodigoReceitaDespesa = 0; });
    for (int p = 0; p < 2; ++p)
        for (const bool debito : {true, false}) {
            Lado& L = debito ? Debito[p] : Credito[p];
            // Both pages get resolvers, though only the current page's fields are in the card's
            // order.
            L.CF->setResolver([this, debito](ui::CodeEdit& e) { return resolveConta(e, debito, false); });
            Saidas->watch(L.CF, [this, cf = L.CF, debito] { return deixouContaFiscal(cf, debito); });
            // Dropping a fiscal account also zeroes its reduced code and recomputes the totals,
            // which depend on whether each side has a fiscal account.
            connect(L.CF, &ui::CodeEdit::codeDropped, this, [this, debito] {
                (debito ? ContaFiscalDebito : ContaFiscalCredito).clear();
                (debito ? ReduzidoDebito : ReduzidoCredito) = 0;
                SomaGrade();
            });
            L.CG->setResolver([this, debito](ui::CodeEdit& e) { return resolveConta(e, debito, true); });
            Saidas->watch(L.CG);
            connect(L.CG, &ui::CodeEdit::codeDropped, this,
                    [this, debito] { (debito ? ContaGerencialDebito : ContaGerencialCredito).clear(); });
            L.CC->setResolver([this, debito](ui::CodeEdit& e) { return resolveCentroCusto(e, debito); });
            // The debit cost centre's exit copies it to the credit side and never refuses.
            if (debito)
                Saidas->watch(L.CC, [this] {
                    deixouCentroCusto();
                    return true;
                });
            else
                Saidas->watch(L.CC);
            connect(L.CC, &ui::CodeEdit::codeDropped, this,
                    [this, debito] { (debito ? CentroCustoDebito : CentroCustoCredito).clear(); });
            // The first page has no credit history widgets, so this check skips them.
            if (L.HP) {
                L.HP->setResolver([this, debito](ui::CodeEdit& e) { return resolveHistorico(e, debito); });
                Saidas->watch(L.HP);
                connect(L.HP, &ui::CodeEdit::codeDropped, this,
                        [this, debito] { (debito ? HistoricoDebito : HistoricoCredito) = 0; });
            }
        }
    // The grid: a cell typed over is resolved as Enter resolves it, however it is left.
    GradeLan->setItemDelegate(
        new DelegadoDaGrade(GradeLan, [this](int coluna) { return coluna == ColunaDe(ColunaGrade::Valor); }));
    // A cell typed over is checked when it is left; the date column emptied again is accepted as
    // an empty row.
    CelulasGrade = new ui::CodeCells(GradeLan, [this](const QModelIndex& i) {
        // A date emptied again leaves an empty row, which is no refusal.
        if (colunas_[i.column()] == ColunaGrade::Data && !DataPreenchida(GradeLan->texto(i.row(), i.column())))
            return true;
        return ValidaCelula(i.column(), i.row());
    });
    Saidas->watch(CelulasGrade);
    // The grid's dates are typed as the card's are, into the date mask.
    for (ColunaGrade c : {ColunaGrade::Data, ColunaGrade::Vencimento, ColunaGrade::Pagamento})
        if (ColunaDe(c) >= 0)
            CelulasGrade->setColumnMask(ColunaDe(c), MascaraData);
}

bool TForLan::verificaData() {
    // Read once; the checks below take the date.
    const QDate d = LeDataDigitadaCompleta(Ed_Data->text()).data;
    // A refusal keeps the focus in the date.
    if (const QString motivo = RecusaDataDoLancamento(d, loteDoCartao()); !motivo.isEmpty()) {
        msg::warning(motivo);
        return false;
    }
    // The warning refuses nothing: the focus comes back to the date, selected,
    // for the operator to see it or type another. The same date left again
    // goes on unwarned, or the card could never be left.
    if (Ed_Data->text() != dataAvisada_ && VerificaEncerramento(d)) {
        dataAvisada_ = Ed_Data->text();
        ++voltasParaData_;
        ui::enterField(Ed_Data);
        Ed_Data->selectAll();
    }
    return true;
}

bool TForLan::verificaVencimento() {
    const DataDigitada vencimento = LeDataDigitadaCompleta(Ed_DataVenc->text());
    // The due date is checked against the entry date and against whether dates were asked for.
    const RecusaDoCampo r = RecusaDoVencimento(LeDataDigitadaCompleta(Ed_Data->text()).data, vencimento, DatasPedidas);
    if (!r.aceito()) {
        mostraRecusa(r, Ed_DataVenc);
        return false;
    }
    // The closing warning after an accepted due date refuses nothing.
    VerificaEncerramento(vencimento.data);
    return true;
}

bool TForLan::verificaPagamento() {
    const RecusaDoCampo r = RecusaDoPagamento(LeDataDigitadaCompleta(Ed_Data->text()).data, LeDataDigitadaCompleta(Ed_DataPag->text()));
    if (r.aceito())
        return true;
    mostraRecusa(r, Ed_DataPag);
    return false;
}

void TForLan::mostraRecusa(const RecusaDoCampo& r, ui::MaskEdit* campo) {
    // aviso picks a warning box over an information box; esvazia empties the field after the
    // message.
    if (r.aviso)
        msg::warning(r.mensagem);
    else
        msg::information(r.mensagem);
    if (r.esvazia)
        campo->clear();
}

// Never refuses: an empty or unknown text clears both the held code and the field's code.
bool TForLan::resolveReceitaDespesa(ui::CodeEdit& campo) {
    const QString texto = campo.text().trimmed();
    if (const RegistroAchado red = texto.isEmpty() ? nullptr : ProcuraReceitaDespesa(texto)) {
        CodigoReceitaDespesa = red->field(QStringLiteral("cod_red")).asInteger();
        campo.setCode(QString::number(CodigoReceitaDespesa), red->field(QStringLiteral("nom_red")).asString());
    } else {
        CodigoReceitaDespesa = 0;
        campo.clearCode();
    }
    return true;
}

// A fiscal account also sets its side's reduced code from cdr_pla; a managerial one sets only the
// code. Not found, both become empty and 0, and the result is still true.
bool TForLan::resolveConta(ui::CodeEdit& campo, bool debito, bool gerencial) {
    const QString texto = campo.text().trimmed();
    RegistroAchado conta;
    const QString achada = texto.isEmpty()
                               ? QString()
                               : ProcuraConta(gerencial ? QStringLiteral("G") : QStringLiteral("F"), texto, &conta);
    const QString codigo = achada.isEmpty() ? QString() : conta->field(QStringLiteral("cde_pla")).asString();
    const qint64 reduzido = achada.isEmpty() ? 0 : conta->field(QStringLiteral("cdr_pla")).asInteger();
    campo.setCode(codigo, achada);
    if (gerencial)
        (debito ? ContaGerencialDebito : ContaGerencialCredito) = codigo;
    else if (debito) {
        ContaFiscalDebito = codigo;
        ReduzidoDebito = reduzido;
    } else {
        ContaFiscalCredito = codigo;
        ReduzidoCredito = reduzido;
    }
    // The totals depend on which sides have a fiscal account, so they are recomputed.
    SomaGrade();
    return true;
}

bool TForLan::deixouContaFiscal(ui::CodeEdit* campo, bool debito) {
    const QString lote = LoteAtual.str().trimmed();
    const QString& conta = debito ? ContaFiscalDebito : ContaFiscalCredito;
    // Under a working batch a held fiscal account must pass the batch's rule; a refusal shows its
    // reason and selects the text.
    if (!lote.isEmpty() && !conta.trimmed().isEmpty()) {
        const QString motivo =
            RecusaContaDoLote(ContaOuGrupoDoLote(DiretorioEmpresa, lote, debito ? u'D' : u'C'), conta);
        if (!motivo.isEmpty()) {
            msg::information(motivo);
            campo->selectAll();
            return false;
        }
    }
    // A fiscal account linked to a managerial one fills an empty managerial side.
    QString& gerencialDoLado = debito ? ContaGerencialDebito : ContaGerencialCredito;
    // GerencialLigadaAoDeixar receives the side's current managerial account and returns a linked
    // one only when it should replace it; the managerial field then shows its description, or the
    // trimmed code.
    if (const QString ligada = GerencialLigadaAoDeixar(DiretorioCentral, ConfiguracaoDaEmpresa, conta, gerencialDoLado);
        !ligada.isEmpty()) {
        gerencialDoLado = ligada;
        const QString descricao = DescricaoDaConta(TabEmpresa->TbPlaG, ligada);
        (debito ? Debito : Credito)[pagina_].CG->setCode(ligada, descricao.isEmpty() ? ligada.trimmed() : descricao);
    }
    return true;
}

// Never refuses: an empty or unknown text clears the held centre and the field's code.
bool TForLan::resolveCentroCusto(ui::CodeEdit& campo, bool debito) {
    QString& estado = debito ? CentroCustoDebito : CentroCustoCredito;
    if (const RegistroAchado cen = campo.text().trimmed().isEmpty() ? nullptr : ProcuraCentroCusto(campo.text())) {
        estado = cen->field(QStringLiteral("cod_cen")).asString();
        campo.setCode(estado, cen->field(QStringLiteral("nom_cen")).asString());
    } else {
        estado.clear();
        campo.clearCode();
    }
    return true;
}

void TForLan::deixouCentroCusto() {
    const int p = pagina_;
    // The credit centre is rewritten only when CentroCustoDoCredito gives a different one; the
    // credit field then shows the debit field's text.
    const QString credito = CentroCustoDoCredito(CentroCustoDebito, CentroCustoCredito);
    if (credito != CentroCustoCredito) {
        CentroCustoCredito = credito;
        Credito[p].CC->setCode(CentroCustoCredito, Debito[p].CC->text());
    }
}

// Never refuses: an empty or unknown text sets the held history to 0.
bool TForLan::resolveHistorico(ui::CodeEdit& campo, bool debito) {
    qint64& estado = debito ? HistoricoDebito : HistoricoCredito;
    if (const RegistroAchado his = campo.text().trimmed().isEmpty() ? nullptr : ProcuraHistoricoPadrao(campo.text())) {
        estado = his->field(QStringLiteral("cod_his")).asInteger();
        campo.setCode(QString::number(estado), his->field(QStringLiteral("nom_his")).asString());
    } else {
        estado = 0;
        campo.clearCode();
    }
    return true;
}

// ---- The counter-entry grid ----------------------------------------------------------

void TForLan::LimpaGrade() {
    // A cell typed and not accepted goes with the rows, unchecked.
    if (CelulasGrade)
        CelulasGrade->discard();
    // Every column of the single row gets an item, so define and texto work on any cell.
    GradeLan->clearContents();
    GradeLan->setRowCount(1);
    for (int c = 0; c < colunas_.size(); ++c)
        GradeLan->define(0, c, QString(), QString());
    GradeLan->setCurrentCell(0, ColunaDe(ColunaGrade::Data));
}

// The new row gets an item in each column and becomes current at its date.
void TForLan::NovaLinha() {
    const int r = GradeLan->rowCount();
    GradeLan->setRowCount(r + 1);
    for (int c = 0; c < colunas_.size(); ++c)
        GradeLan->define(r, c, QString(), QString());
    GradeLan->setCurrentCell(r, ColunaDe(ColunaGrade::Data));
}

// A row counts as empty only by its date.
bool TForLan::LinhaVazia(int linha) const {
    return !DataPreenchida(GradeLan->texto(linha, ColunaDe(ColunaGrade::Data)));
}

void TForLan::CarregaContraPartidas() {
    LimpaGrade();
    db::Table& lan = TabEmpresa->TbLan;
    // A main entry shows its counter-entries; a counter-entry its main entry and siblings.
    const QList<Lancamento> linhas =
        ContraPartidasDaFicha(DiretorioEmpresa, lan.field(QStringLiteral("num_lct")).asInteger(),
                              lan.field(QStringLiteral("vin_lct")).asInteger());
    int r = 0;
    const auto poe = [&](ColunaGrade col, const QString& texto, const QString& codigo) {
        const int c = ColunaDe(col);
        if (c >= 0)
            GradeLan->define(r, c, texto, codigo);
    };
    // Names read without moving the registries their windows may show.
    const auto procura = [](db::Table& t, const char* chave, const QVariant& v, const char* nome) {
        return NomeDoCodigo(t, QString::fromLatin1(chave), v, QString::fromLatin1(nome)).value_or(QString());
    };
    // The first line fills the existing row 0 and each later one adds a row. Example: three lines
    // give row 0 plus two NovaLinha calls.
    bool carregou = false;
    for (const Lancamento& l : linhas) {
        if (carregou)
            NovaLinha();
        r = GradeLan->rowCount() - 1;
        carregou = true;
        // Each cell is given its text and code together; a date or value holds its own text as the
        // code.
        poe(ColunaGrade::Numero, QString::number(l.numero), QString::number(l.numero));
        const QString d = l.data.toString(QStringLiteral("dd/MM/yyyy"));
        poe(ColunaGrade::Data, d, d);
        if (l.vencimento.isValid())
            poe(ColunaGrade::Vencimento, l.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                l.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        if (l.pagamento.isValid())
            poe(ColunaGrade::Pagamento, l.pagamento.toString(QStringLiteral("dd/MM/yyyy")),
                l.pagamento.toString(QStringLiteral("dd/MM/yyyy")));
        // An item no longer registered keeps its code, shown raw.
        if (l.receitaDespesa) {
            const QString n = procura(TabEmpresa->TbReD, "cod_red", l.receitaDespesa, "nom_red");
            poe(ColunaGrade::ReceitaDespesa,
                n.isEmpty() ? QString::number(l.receitaDespesa) : QString::number(l.receitaDespesa) + " - " + n,
                QString::number(l.receitaDespesa));
        }
        const QString v = l.valor.format(QStringLiteral("0.00"));
        poe(ColunaGrade::Valor, v, v);
        // An account no longer found keeps its code, shown raw.
        const auto conta = [&](ColunaGrade col, const QString& codigo, bool gerencial) {
            if (codigo.trimmed().isEmpty())
                return;
            const QString n =
                procura(gerencial ? TabEmpresa->TbPlaG : TabEmpresa->TbPla, "cde_pla", codigo, "nom_pla");
            poe(col, n.isEmpty() ? codigo.trimmed() : n, codigo);
        };
        conta(ColunaGrade::ContaFiscalDebito, l.contaFiscalDebito, false);
        conta(ColunaGrade::ContaGerencialDebito, l.contaGerencialDebito, true);
        conta(ColunaGrade::ContaFiscalCredito, l.contaFiscalCredito, false);
        conta(ColunaGrade::ContaGerencialCredito, l.contaGerencialCredito, true);
        // HistoricoNaGrade chooses which history the line shows, depending on Dupla().
        const HistoricoDaLinha h = HistoricoNaGrade(l, Dupla());
        if (h.codigo) {
            const QString n = procura(TabEmpresa->TbHis, "cod_his", h.codigo, "nom_his");
            poe(ColunaGrade::Historico, n.isEmpty() ? QString::number(h.codigo) : n, QString::number(h.codigo));
        }
        poe(ColunaGrade::HistoricoVariavel, h.variavel, h.variavel);
        // Cost centres are filled only with mark 46; a centre not found shows an empty text over
        // its code.
        if (ConfiguracaoDaEmpresa.marcado(46)) {
            if (!l.centroCustoDebito.trimmed().isEmpty())
                poe(ColunaGrade::CentroCustoDebito,
                    procura(TabEmpresa->TbCen, "cod_cen", l.centroCustoDebito, "nom_cen"),
                    l.centroCustoDebito);
            if (!l.centroCustoCredito.trimmed().isEmpty())
                poe(ColunaGrade::CentroCustoCredito,
                    procura(TabEmpresa->TbCen, "cod_cen", l.centroCustoCredito, "nom_cen"),
                    l.centroCustoCredito);
        }
    }
    GradeLan->setCurrentCell(0, ColunaDe(ColunaGrade::Data));
    // The totals include the loaded lines.
    SomaGrade();
}

void TForLan::SomaGrade() {
    // A value that does not read counts as 0 in the totals.
    const auto valor = [](const QString& texto) { return valorLido(texto).value_or(Money()); };
    const int cv = ColunaDe(ColunaGrade::Valor);
    const int cd = ColunaDe(ColunaGrade::ContaFiscalDebito);
    const int cx = ColunaDe(ColunaGrade::Excluir);
    QList<ValorDaLinha> linhas;
    // Each row gives its value, whether it has a fiscal debit account and whether it is marked for
    // deletion.
    for (int r = 0; r < GradeLan->rowCount(); ++r)
        linhas.append({valor(GradeLan->texto(r, cv)), !GradeLan->texto(r, cd).trimmed().isEmpty(),
                       GradeLan->texto(r, cx) == QStringLiteral("*")});
    const TotaisDaFicha t = SomaDaFicha(!ContaFiscalDebito.trimmed().isEmpty(),
                                        !ContaFiscalCredito.trimmed().isEmpty(), valor(Ed_Valor->text()), linhas);
    Lb_TotalDebitos->setText(t.debito.format(QStringLiteral("0.00")));
    Lb_TotalCreditos->setText(t.credito.format(QStringLiteral("0.00")));
}

void TForLan::MarcaExclusao() {
    // Marking is allowed only while editing, and only on a current row.
    if (Modo != u'i' && Modo != u'a')
        return;
    const int r = GradeLan->currentRow();
    const int c = ColunaDe(ColunaGrade::Excluir);
    if (r < 0)
        return;
    // Toggles: an empty mark becomes "*" and a "*" becomes empty; the totals follow.
    GradeLan->defineTexto(r, c, GradeLan->texto(r, c).isEmpty() ? QStringLiteral("*") : QString());
    SomaGrade();
}

void TForLan::selecionouCelula(int linha, int coluna) {
    if (linha < 0 || coluna < 0 || coluna >= colunas_.size())
        return;
    // Entering a resolved cell shows the held code, so the operator edits the code.
    const ColunaGrade c = colunas_[coluna];
    const QString codigo = GradeLan->codigo(linha, coluna).trimmed();
    // A cell typed over and not yet resolved keeps what was typed.
    if (ui::CodeCells::isChanged(GradeLan->model()->index(linha, coluna)))
        return;
    const CodigoNaCelula mostra = CodigoAoEntrarNaCelula(c, codigo);
    if (mostra == CodigoNaCelula::Texto)
        return;
    // Signals are blocked so that replacing the text does not reach the grid's change handlers.
    QSignalBlocker b(GradeLan);
    QString mostrado = codigo;
    // An account cell shows its code as found in the fiscal or managerial chart, trimmed; not
    // found, the held code as it is.
    if (mostra != CodigoNaCelula::Codigo) {
        db::Table& t = mostra == CodigoNaCelula::ContaGerencial ? TabEmpresa->TbPlaG : TabEmpresa->TbPla;
        if (const std::optional<QString> achado =
                NomeDoCodigo(t, QStringLiteral("cde_pla"), codigo, QStringLiteral("cde_pla")))
            mostrado = achado->trimmed();
    }
    GradeLan->defineTexto(linha, coluna, mostrado);
}

bool TForLan::teclaDaGrade(QKeyEvent* e) {
    const int coluna = GradeLan->currentColumn();
    // With no current cell the key goes back to the frame.
    if (coluna < 0)
        return false;
    const ColunaGrade c = colunas_[coluna];
    // Ctrl+Delete toggles the row's deletion mark.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier) {
        MarcaExclusao();
        return true;
    }
    if (enter(e)) {
        // Enter is swallowed when EnterNaGrade gives Nada; otherwise the open editor is committed
        // before moving, so the checks read its text.
        if (EnterNaGrade(c, false, GradeLan->rowCount()).destino == PassoDaGrade::Destino::Nada)
            return true;
        GradeLan->confirmaEdicao();
        NavegaGrade();
        return true;
    }
    // A refused key is swallowed.
    return !e->text().isEmpty() && !TeclaAceitaNaGrade(c, e->text()[0]);
}

void TForLan::NavegaGrade() {
    const int linha = GradeLan->currentRow();
    const int coluna = GradeLan->currentColumn();
    const ColunaGrade c = colunas_[coluna];
    // An empty row's date cell is told apart, since Enter there can end the grid.
    const PassoDaGrade passo = EnterNaGrade(c, c == ColunaGrade::Data && LinhaVazia(linha), GradeLan->rowCount());
    if (passo.destino == PassoDaGrade::Destino::Grava) {
        // The empty row is removed first, then the save runs through the button.
        if (passo.descartaLinha) {
            GradeLan->removeRow(linha);
            GradeLan->setCurrentCell(GradeLan->rowCount() - 1, coluna);
        }
        BtOk->click();
        return;
    }
    // A refused cell keeps the current cell where it is.
    if (passo.destino == PassoDaGrade::Destino::Nada || !ValidaCelula(coluna, linha))
        return;
    const AposCelulaAceita a = DepoisDaCelula(ConfiguracaoDaEmpresa, c, linha, GradeLan->rowCount());
    // Answering No skips colunasSeNao columns to the right.
    if (a.perguntaDatas && !msg::askYesNo(QStringLiteral("Deseja incluir Data de Vencimento e Pagamento? "))) {
        GradeLan->setCurrentCell(linha, coluna + a.colunasSeNao);
        return;
    }
    // The history, and the variable history, are copied from the row above when DepoisDaCelula
    // asks for it.
    if (a.repeteHistorico) {
        const int h = ColunaDe(ColunaGrade::Historico);
        GradeLan->define(linha, h, GradeLan->texto(linha - 1, h), GradeLan->codigo(linha - 1, h));
    }
    if (a.repeteHistoricoVariavel) {
        const int hv = ColunaDe(ColunaGrade::HistoricoVariavel);
        // A variable history holds its own text as its code.
        GradeLan->define(linha, hv, GradeLan->texto(linha - 1, hv), GradeLan->texto(linha - 1, hv));
    }
    switch (a.vai) {
    case AposCelulaAceita::Vai::ProximaColuna:
        GradeLan->setCurrentCell(linha, coluna + 1);
        break;
    case AposCelulaAceita::Vai::NovaLinha:
        NovaLinha();
        break;
    case AposCelulaAceita::Vai::ProximaLinha:
        GradeLan->setCurrentCell(linha + 1, ColunaDe(ColunaGrade::Data));
        break;
    }
}

bool TForLan::ValidaCelula(int coluna, int linha) {
    const ColunaGrade c = colunas_[coluna];
    // Cells are checked by their trimmed text.
    const QString texto = GradeLan->texto(linha, coluna).trimmed();
    switch (c) {
    case ColunaGrade::Data: {
        // The same rule as the card's own date.
        if (const QString motivo = RecusaDataDoLancamento(LeDataDigitadaCompleta(texto).data, loteDoCartao()); !motivo.isEmpty()) {
            msg::warning(motivo);
            return false;
        }
        // An accepted date holds its text as its code too.
        GradeLan->define(linha, coluna, texto, texto);
        return true;
    }
    case ColunaGrade::Vencimento:
    case ColunaGrade::Pagamento:
        if (const QString motivo = RecusaDaCelula(c, LeDataDigitadaCompleta(texto)); !motivo.isEmpty()) {
            msg::warning(motivo);
            return false;
        }
        // A blank payment date holds no date.
        GradeLan->define(linha, coluna, texto, DataPreenchida(texto) ? texto : QString());
        return true;
    case ColunaGrade::ReceitaDespesa:
        if (texto.isEmpty()) {
            GradeLan->define(linha, coluna, QString(), QString());
            return true;
        }
        if (const RegistroAchado red = ProcuraReceitaDespesa(texto)) {
            const QString codigo = red->field(QStringLiteral("cod_red")).asString();
            GradeLan->define(linha, coluna, codigo + " - " + red->field(QStringLiteral("nom_red")).asString(), codigo);
            return true;
        }
        // Refused: a text the item registry does not know never leaves an
        // old code behind it (in silence when a picker was escaped on a move).
        if (!ui::escapedOnMove())
            msg::warning(QStringLiteral("Receita/Despesa não encontrada!"));
        return false;
    // A value the rule refuses keeps the operator in the cell; an accepted one updates the totals.
    case ColunaGrade::Valor: {
        if (const QString motivo = RecusaDoValorDaCelula(valorLido(texto)); !motivo.isEmpty()) {
            msg::warning(motivo);
            return false;
        }
        GradeLan->define(linha, coluna, texto, texto);
        SomaGrade();
        return true;
    }
    case ColunaGrade::ContaFiscalDebito:
    case ColunaGrade::ContaFiscalCredito:
    case ColunaGrade::ContaGerencialDebito:
    case ColunaGrade::ContaGerencialCredito: {
        if (texto.isEmpty()) {
            GradeLan->define(linha, coluna, QString(), QString());
            return true;
        }
        const bool gerencial =
            c == ColunaGrade::ContaGerencialDebito || c == ColunaGrade::ContaGerencialCredito;
        RegistroAchado conta;
        // An account not found leaves an empty text and code and is still accepted; fiscal cells
        // are looked up with "T".
        const QString achada = ProcuraConta(gerencial ? QStringLiteral("G") : QStringLiteral("T"), texto, &conta);
        GradeLan->define(linha, coluna, achada,
                         achada.isEmpty() ? QString() : conta->field(QStringLiteral("cde_pla")).asString());
        SomaGrade();
        return true;
    }
    case ColunaGrade::CentroCustoDebito:
    case ColunaGrade::CentroCustoCredito:
        // A cost centre shows its name over its code; empty or not found clears both and is
        // accepted.
        if (const RegistroAchado cen = texto.isEmpty() ? nullptr : ProcuraCentroCusto(texto))
            GradeLan->define(linha, coluna, cen->field(QStringLiteral("nom_cen")).asString(),
                             cen->field(QStringLiteral("cod_cen")).asString());
        else
            GradeLan->define(linha, coluna, QString(), QString());
        return true;
    case ColunaGrade::Historico:
        if (texto.isEmpty()) {
            GradeLan->define(linha, coluna, QString(), QString());
            return true;
        }
        // A history not found clears the cell and is accepted, unlike the item column.
        if (const RegistroAchado his = ProcuraHistoricoPadrao(texto))
            GradeLan->define(linha, coluna, his->field(QStringLiteral("nom_his")).asString(),
                             his->field(QStringLiteral("cod_his")).asString());
        else
            GradeLan->define(linha, coluna, QString(), QString());
        return true;
    // Other columns, such as the number and the mark, are accepted as typed.
    default:
        return true;
    }
}

// ---- Lifecycle ------------------------------------------------------------------------

void TForLan::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // The first showing runs the same steps as any later activation.
    ativacao();
}

// Each time the window becomes the active one, a switch back from another
// child window included. While browsing the entries go to their last row;
// an entry being typed or altered keeps its row.
void TForLan::ativacao() {
    // Each activation allows one close again.
    PodeFechar = true;
    AplicaIconeDaJanela(this);
    const QString lote = LoteAtual.str().trimmed();
    setWindowTitle(lote.isEmpty() ? QStringLiteral("Lançamentos")
                                  : QStringLiteral("Lançamentos - Lote ") + lote);
    MontaMenuIndices();
    // While editing or saving, the table's row is left alone.
    if (!TabelasAbertas || Gravando || Modo == u'i' || Modo == u'a' || Modo == u'e')
        return;
    // A read error leaves the grid where it was.
    try {
        TabEmpresa->TbLan.last();
    } catch (const db::Error&) {
    }
}

// A close is refused while an entry is being written and answered once per
// activation. Closing while inserting drops the card; while altering, the
// entry's signature is given back as Sair does.
void TForLan::closeEvent(QCloseEvent* evento) {
    if (Gravando || !PodeFechar) {
        evento->ignore();
        return;
    }
    // A second close before the next activation is refused.
    PodeFechar = false;
    // An alteration's signature is given back only when the entry was signed and the tables are
    // open.
    if (Modo == u'a' && NumeroEmAlteracao && TabelasAbertas)
        ServicoLancamentos(AmbienteLancamento::doContexto()).LiberaRegistro(RegistroEmAlteracao);
    Modo = u'x';
    // The reports library loaded by Listar is released here, when the window closes.
    bibliotecas::LiberaBibliotecaRelatorios();
    QWidget::closeEvent(evento);
}
