/*
 * Shows one month of tax-book totals per CFOP for editing, then writes them as journal entries.
 * Processar reads the period from the month and year, asks TotaisPorCfop for entry totals and then
 * exit totals, and fills one grid line per CFOP with the account and history found in the
 * company's TbCnl. Account and history codes typed into the grid are resolved when their cell is
 * left, through FieldExits and CodeCells calling resolveCelula. Ok checks the period, the date,
 * the grid and the access right, asks for confirmation when the period is closed, then runs
 * ImportaTotaisCfop with progress, status and stop callbacks. The executando_ and continua_ flags
 * tie the run to the key, exit and close handling.
 */
#include "interchange/ui/UniImpLivTot.h"

#include "core/Acesso.h"
#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/DataDigitada.h"
#include "core/Periodo.h"
#include "core/Procura.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "core/ui/CampoValor.h"
#include "interchange/EscolheContaImportacao.h"
#include "interchange/ImportaLivrosFiscais.h"
#include "interchange/ui/ImportacaoEmAndamento.h"
#include "interchange/ui/MoveGrid.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Grid columns in display order: CFOP starts at ColCfop and each following name is one column
// further, up to HistoricoVariavel.
enum Coluna { CFOP = ColCfop, Valor, Debito, Credito, Historico, HistoricoVariavel };

// Rebuilt from the context on each call, so the chart table and registries follow the current
// configuration.
QString Configuracao() {
    return AmbienteImportacao::doContexto().configuracao;
}

// Folder of the shared chart and histories: the central directory when one is set, otherwise the
// company's own.
QString PastaCentral() {
    return DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
}

// The "Valor" cells take the keys of an amount, two decimals at most, as
// every amount field does; Enter, Up and Down end their typing as in the
// grid's other cells.
class DelegadoDoValor : public ui::CodeCellDelegate {
public:
    explicit DelegadoDoValor(TMoveGrid* grade) : ui::CodeCellDelegate(grade), grade_(grade) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                          const QModelIndex& indice) const override {
        // The base editor is kept; only a line edit gets the amount filter, so any other editor
        // passes through unchanged.
        QWidget* editor = ui::CodeCellDelegate::createEditor(pai, opcao, indice);
        if (auto* linha = qobject_cast<QLineEdit*>(editor))
            FiltroNumerico(linha, 2);
        return editor;
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override {
        auto* editor = qobject_cast<QWidget*>(objeto);
        // Only key presses go to the grid's TeclaDaEdicao; when it takes the key, the event is
        // consumed and the editor never sees it, while every other event follows the base
        // delegate.
        if (editor && e->type() == QEvent::KeyPress &&
            grade_->TeclaDaEdicao(editor, static_cast<QKeyEvent*>(e)))
            return true;
        return ui::CodeCellDelegate::eventFilter(objeto, e);
    }

private:
    TMoveGrid* grade_;
};

} // namespace

TForImpLivTot::TForImpLivTot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForImpLivTot"));
    setWindowTitle(QStringLiteral("Importação do Livros Fiscais por Totais"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QGridLayout(filtros);
    CoBMes = new QComboBox(filtros);
    CoBMes->setObjectName(QStringLiteral("CoBMes"));
    // Index 0 is January; Periodo adds one to get the month number.
    CoBMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                      QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                      QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                      QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    Ed_Ano = new QSpinBox(filtros);
    Ed_Ano->setObjectName(QStringLiteral("Ed_Ano"));
    Ed_Ano->setRange(1, 9999);
    Ed_Ano->setFocusPolicy(Qt::ClickFocus); // Tab passes it by
    lf->addWidget(new QLabel(QStringLiteral("Mês"), filtros), 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Ano"), filtros), 0, 1);
    lf->addWidget(CoBMes, 1, 0);
    lf->addWidget(Ed_Ano, 1, 1);
    auto* gravar = new QGroupBox(QStringLiteral("Dados para gravação"), this);
    auto* lg = new QVBoxLayout(gravar);
    Ed_DataCt = new ui::MaskEdit(gravar);
    Ed_DataCt->setObjectName(QStringLiteral("Ed_DataCt"));
    // Digits in the day, month and year places, with the slashes kept in text() and "_" in blank
    // places, which LeDataDigitadaCompleta and isBlank then read.
    Ed_DataCt->setEditMask(QStringLiteral("!99/99/9999;1;_"));
    lg->addWidget(new QLabel(QStringLiteral("Data de Lançamento"), gravar));
    lg->addWidget(Ed_DataCt);
    Color95Button1 = new QPushButton(QStringLiteral("&Processar"), this);
    Color95Button1->setObjectName(QStringLiteral("Color95Button1"));
    topo->addWidget(filtros);
    topo->addWidget(gravar);
    topo->addWidget(Color95Button1);
    raiz->addLayout(topo);
    DRLabel1 = new QLabel(QStringLiteral("Duplo clique na linha indicada da grade mostra a descrição das contas "
                                         "contábeis e histórico padrão"),
                          this);
    DRLabel1->setObjectName(QStringLiteral("DRLabel1"));
    raiz->addWidget(DRLabel1);
    GradeLan = new TMoveGrid(this);
    GradeLan->setObjectName(QStringLiteral("GradeLan"));
    // Six columns, one per Coluna value, so the captions and widths below follow that order.
    GradeLan->setColumnCount(6);
    GradeLan->SetCaptions({QStringLiteral("CFOP"), QStringLiteral("Valor"), QStringLiteral("Conta Débito"),
                           QStringLiteral("Conta Crédito"), QStringLiteral("Histórico Padrão"),
                           QStringLiteral("Histórico Variável")});
    int c = 0;
    for (int largura : {66, 104, 169, 167, 115, 362})
        GradeLan->setColumnWidth(c++, largura);
    // A double click describes the line instead of opening the cell.
    ui::setCellEditTriggers(GradeLan, QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::SelectedClicked);
    // Only Valor gets the amount delegate; the other columns keep the grid's own editing.
    GradeLan->setItemDelegateForColumn(Valor, new DelegadoDoValor(GradeLan));
    GradeLan->ClearRows();
    // The hook can zero tecla to swallow a key; TeclaGrade decides this key by key.
    GradeLan->AoPressionarTecla = [this](int& tecla, Qt::KeyboardModifiers) { TeclaGrade(tecla); };
    raiz->addWidget(GradeLan, 1);
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    Barra->setFormat(QStringLiteral("%p%"));
    Barra->setValue(0);
    raiz->addWidget(Barra);
    auto* botoes = new QHBoxLayout;
    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    botoes->addStretch();
    botoes->addWidget(BtOk);
    botoes->addWidget(BtSair);
    raiz->addLayout(botoes);
    connect(Color95Button1, &QPushButton::clicked, this, &TForImpLivTot::ProcessaTotaisCFOP);
    connect(BtOk, &QPushButton::clicked, this, &TForImpLivTot::BtOkClick);
    connect(BtSair, &QPushButton::clicked, this, &QWidget::close);
    // The double-clicked column is ignored, and the row alone picks the line to describe.
    connect(GradeLan, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { GradeLanDblClick(linha); });

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.fieldKeys = [this](QKeyEvent* e, QWidget* campo) {
        // A cell being typed: Enter (Tab) goes on in the grid, not to the next control.
        if (GradeLan->TeclaDaEdicao(campo, e))
            return true;
        // Any modifier other than the keypad one leaves the key alone, so keypad Enter counts like
        // Return.
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        // Enter on the year moves straight to the date, since the year is skipped by Tab.
        if (campo == Ed_Ano) {
            ui::enterField(Ed_DataCt);
            return true;
        }
        if (campo == Ed_DataCt) {
            // A blank date or a valid one fills the grid; anything else stays.
            if (Ed_DataCt->isBlank() || LeDataDigitadaCompleta(Ed_DataCt->text()).valida())
                ProcessaTotaisCFOP();
            return true;
        }
        return false;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());

    // A cell typed over is resolved as Enter resolves it, however it is left
    // (arrows, Tab, the mouse, Ok); Sair and Processar, which replaces the
    // lines, look nothing up.
    Saidas = new ui::FieldExits(this);
    // The executando_ test keeps the focus changes made during a run from starting lookups or
    // pickers.
    Saidas->setQuiet([this] {
        return executando_ || ui::focoVaiPara(BtSair) || ui::focoVaiPara(Color95Button1);
    });
    // resolveCelula returns true on every path, after looking the cell up when it needs it.
    CelulasGrade = new ui::CodeCells(GradeLan, [this](const QModelIndex& i) { return resolveCelula(i.row(), i.column()); });
    Saidas->watch(CelulasGrade);

    // The registries the lookups stand on, and the company's tables the run
    // works with.
    if (TabEmpresa) {
        // The chart's table name comes from TabelaDoPlano with "F" and the configuration; the
        // chart and histories are read from the shared folder, the other tables from the company's
        // directory.
        const QString plano = TabelaDoPlano(QStringLiteral("F"), Configuracao());
        ListaTabelas lista{
            {&TabEmpresa->TbHis, QStringLiteral("TbHis"), PastaCentral()},
            {&TabEmpresa->TbPla, plano, PastaCentral()},
            {&TabEmpresa->TbEnc, QStringLiteral("TbEnc"), DiretorioEmpresa},
            {&TabEmpresa->TbLct, QStringLiteral("TbLct"), DiretorioEmpresa},
            {&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa},
            {&TabEmpresa->TbCtl, QStringLiteral("TbCtl"), DiretorioEmpresa},
            {&TabEmpresa->TbCnl, QStringLiteral("TbCnl"), DiretorioEmpresa},
        };
        // Remembered so that only a window that opened its tables closes them on destruction.
        tabelasAbertas_ = AbreTabelasForm(objectName(), lista);
        LiberaListaTabelas(lista);
    }
    // Every activation shows the working period again, so that coming back
    // from another window that changed it shows the month it now names.
    ui::onActivation(this, [this] { MostraPeriodo(); });
}

TForImpLivTot::~TForImpLivTot() {
    if (tabelasAbertas_)
        FechaTabelasForm(objectName());
}

// The period is set before the base show, so the first paint already has it.
void TForImpLivTot::showEvent(QShowEvent* e) {
    MostraPeriodo();
    QWidget::showEvent(e);
}

void TForImpLivTot::MostraPeriodo() {
    // The working period, or today's month when there is none.
    const QDate hoje = QDate::currentDate();
    const int ano = AnoDoPeriodo();
    bool ok = false;
    const int mes = QString(MesPeriodo).trimmed().toInt(&ok);
    // With a working year and MesPeriodo " 7" the index is 6 (Julho); a year whose month is
    // unreadable or outside 1 to 12 falls back to 2, index 1 (Fevereiro); with no year (0 or less)
    // today's month and year are shown.
    CoBMes->setCurrentIndex(ano > 0 ? (ok && mes >= 1 && mes <= 12 ? mes : 2) - 1 : hoje.month() - 1);
    Ed_Ano->setValue(ano > 0 ? ano : hoje.year());
}

// The base handler runs only when RetemDuranteImportacao does not hold the close; continua_ goes
// to it so a stop can reach the run.
void TForImpLivTot::closeEvent(QCloseEvent* e) {
    // During a run the window stays: a Yes stops the run before its next line.
    if (!RetemDuranteImportacao(e, executando_, continua_))
        QWidget::closeEvent(e);
}

// The month index 0 to 11 becomes 1 to 12; when PeriodoDoMes gives no period, both
// ProcessaTotaisCFOP and BtOkClick stop.
std::optional<PeriodoCfop> TForImpLivTot::Periodo() const {
    // Read from the controls when asked, so that a month chosen after the
    // window opened is the one processed and written.
    return PeriodoDoMes(CoBMes->currentIndex() + 1, Ed_Ano->value());
}

// Every grid row, blank ones included, becomes a line of its six cell texts in column order, so
// validation and the run see the grid exactly as shown.
QList<LinhaCfop> TForImpLivTot::Linhas() const {
    QList<LinhaCfop> r;
    for (int i = 0; i < GradeLan->rowCount(); ++i)
        r << LinhaCfop{GradeLan->Celula(i, CFOP),    GradeLan->Celula(i, Valor),
                       GradeLan->Celula(i, Debito),  GradeLan->Celula(i, Credito),
                       GradeLan->Celula(i, Historico), GradeLan->Celula(i, HistoricoVariavel)};
    return r;
}

// The registries are loaded again on each call; a database error is shown and an empty
// CadastrosCfop is returned, so callers go on with nothing found instead of stopping.
CadastrosCfop TForImpLivTot::cadastros() const {
    try {
        return CarregaCadastrosCfop(PastaCentral(), Configuracao());
    } catch (const db::Error& e) {
        msg::error(e.message());
        return {};
    }
}

void TForImpLivTot::TeclaGrade(int& tecla) {
    const int linha = GradeLan->currentRow();
    const int coluna = GradeLan->currentColumn();
    if (linha < 0 || coluna < 0)
        return;
    switch (tecla) {
    case Qt::Key_Left:
        // Left moves one column back but never before the first, and zeroing tecla stops the
        // grid's own move.
        if (coluna > 0)
            GradeLan->setCurrentCell(linha, coluna - 1);
        tecla = 0;
        break;
    case Qt::Key_Right:
        // The code typed is resolved where it stands, and the cursor stays.
        // Right is no Enter: a picker escaped leaves the cell as typed.
        CelulasGrade->resolveCurrent(false);
        tecla = 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Resolved where it stands; Enter goes on.
        resolveCelula(linha, coluna);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The window keeps them: the cursor stays on its line, and only the
        // grid's own growing and shrinking run.
        tecla = 0;
        break;
    default:
        break;
    }
}

bool TForImpLivTot::aResolver(int linha, int coluna) const {
    // Only debit, credit and history cells are looked up; CFOP, Valor and the variable history
    // never are.
    if (coluna != Debito && coluna != Credito && coluna != Historico)
        return false;
    const QTableWidgetItem* i = GradeLan->item(linha, coluna);
    // A cell is pending when its text is not blank and differs from the code under CodeRole: a
    // cell set by defineResolvida to "12" holds "12" in both, and typing "caixa" over it makes
    // them differ.
    return i && !i->text().trimmed().isEmpty() && i->text() != i->data(ui::CodeRole).toString();
}

// A cell left: the code typed is looked up (the picker when needed) and the
// cell shows what was found, or nothing; a loaded or resolved cell is left
// as it is.
bool TForImpLivTot::resolveCelula(int linha, int coluna) {
    if (!aResolver(linha, coluna)) {
        // A cell that needs no lookup has its ChangedRole data removed before it is left.
        if (QTableWidgetItem* i = GradeLan->item(linha, coluna))
            i->setData(ui::ChangedRole, QVariant());
        return true;
    }
    if (coluna == Historico)
        ValidaHistorico(linha);
    else
        ValidaConta(linha, coluna);
    return true;
}

// The code becomes the cell's text and, through setResolved, its stored code as well, so aResolver
// skips the cell until it is typed over.
void TForImpLivTot::defineResolvida(int linha, int coluna, const QString& codigo) {
    GradeLan->DefineCelula(linha, coluna, codigo);
    ui::CodeCells::setResolved(GradeLan->model(), GradeLan->model()->index(linha, coluna), codigo, codigo);
}

void TForImpLivTot::ValidaConta(int linha, int coluna) {
    // The registries are loaded first; escolhe runs only when ValidaContaCfop calls it, opening
    // the chart picker for the same configuration.
    const CadastrosCfop c = cadastros();
    const auto escolhe = [&] { return EscolheContaDoPlano(PastaCentral(), c.configuracao); };
    const ContaDaCelula r = ValidaContaCfop(GradeLan->Celula(linha, coluna), c, escolhe);
    // The result's text is stored even when empty, and any message is shown only after the cell is
    // set.
    defineResolvida(linha, coluna, r.texto);
    if (!r.mensagem.isEmpty())
        msg::information(r.mensagem);
}

void TForImpLivTot::ValidaHistorico(int linha) {
    // A history found (or chosen) by its code or name leaves its code; else "0".
    QString codigo = QStringLiteral("0");
    // A lookup error is shown and the cell still gets "0".
    try {
        if (const RegistroAchado his = ProcuraHistoricoPadrao(GradeLan->Celula(linha, Historico).trimmed()))
            codigo = QString::number(his->field(QStringLiteral("cod_his")).asInteger());
    } catch (const db::Error& e) {
        msg::error(e.message());
    }
    defineResolvida(linha, Historico, codigo);
}

void TForImpLivTot::GradeLanDblClick(int linha) {
    // The lines are read fresh so the description matches the current cells; a row outside them,
    // such as -1, does nothing.
    const QList<LinhaCfop> linhas = Linhas();
    if (linha < 0 || linha >= linhas.size())
        return;
    msg::information(DescricaoLinhaCfop(linhas[linha], cadastros()));
}

void TForImpLivTot::ProcessaTotaisCFOP() {
    // The grid is cleared before the period is read, so an invalid month leaves it empty.
    GradeLan->ClearRows();
    const auto periodo = Periodo();
    if (!periodo)
        return;
    // The character at PosLfc::UtilEpp of the company's book flags, together with its type, picks
    // where FonteDosTotais reads the totals from.
    const QChar livros = EmpresaDeTrabalho().livros.caractere(int(PosLfc::UtilEpp));
    const FonteCfop fonte = FonteDosTotais(TipoEmpresa, livros);
    // One query on the company's TbCnl, reused for each CFOP with the code bound again each time.
    db::Query cnl;
    cnl.setDatabaseName(DiretorioEmpresa);
    cnl.setSql(QStringLiteral("SELECT chi_cnl, cct_cnl FROM TbCnl WHERE cod_cnl = :CFOP"));
    int linha = 0;
    // The entries' lines (the CFOP's account as debit), then the exits'
    // (as credit); a side that cannot be read leaves the lines filled so far.
    for (const bool entrada : {true, false}) {
        QList<TotalCfop> totais;
        try {
            totais = TotaisPorCfop(DiretorioEmpresa, fonte, *periodo, entrada);
        } catch (const db::Error& e) {
            // The SQL is logged only when the error carries it; then the failure for that side,
            // entries or exits, is reported.
            if (!e.sqlText().isEmpty())
                GravaErroSQL(e.queryName(), objectName(), e.sqlText());
            TrataErro(FalhaTotaisCfop(entrada), e);
            return;
        }
        for (const TotalCfop& t : totais) {
            QString conta, historico;
            // A lookup that fails or finds nothing leaves the account and history blank, and the
            // line is still added with its total.
            try {
                cnl.setParam(QStringLiteral("CFOP"), t.cfop);
                cnl.open();
                if (!cnl.eof()) {
                    historico = cnl.field(0).asString().trimmed();
                    conta = cnl.field(1).asString().trimmed();
                }
                cnl.close();
            } catch (const db::Error&) {
            }
            // The row count runs one past the line being filled, so three totals leave four rows,
            // the last one blank.
            GradeLan->setRowCount(linha + 2);
            GradeLan->DefineCelula(linha, CFOP, t.cfop);
            // Two decimals, the same as the Valor cells accept when typed.
            GradeLan->DefineCelula(linha, Valor, t.valor.format(QStringLiteral("0.00")));
            // The CFOP table's codes stand as they are stored.
            defineResolvida(linha, t.entrada ? Debito : Credito, conta);
            defineResolvida(linha, Historico, historico);
            ++linha;
        }
    }
}

bool TForImpLivTot::ValidaGrade(const std::optional<QDate>& data) {
    // An invalid date sends focus to the date field and stops before the grid is checked.
    if (!data) {
        ui::enterField(Ed_DataCt);
        return false;
    }
    // Only the first failure that ValidaGradeCfop reports is shown, as information or error by its
    // flag, and its cell becomes current.
    const auto falha = ValidaGradeCfop(Linhas(), cadastros());
    if (!falha)
        return true;
    if (falha->informacao)
        msg::information(falha->mensagem);
    else
        msg::error(falha->mensagem);
    GradeLan->setCurrentCell(falha->linha, falha->coluna);
    return false;
}

void TForImpLivTot::BtOkClick() {
    // A second Ok during a run is ignored.
    if (executando_)
        return;
    // The cell being typed is resolved first (Ok pressed by its key).
    if (!Saidas->leaveFocused())
        return;
    // The button stays drawn down until a refusal below or limpa releases it.
    BtOk->setDown(true);
    // The previous result is dropped, so UltimoResultado never shows an old run after a refused
    // Ok.
    resultado_ = {};
    const auto periodo = Periodo();
    const DataDigitada lida = LeDataDigitadaCompleta(Ed_DataCt->text());
    // An incomplete or invalid date becomes no date, which ValidaGrade refuses.
    const std::optional<QDate> data = lida.valida() ? std::optional<QDate>(lida.data) : std::nullopt;
    // Writing entries needs the insertion right of the module, too.
    if (!periodo || !ValidaGrade(data) || !AcessoDaJanela(Inclusao, QStringLiteral("IMP_LIV"))) {
        MostraStatus({});
        BtOk->setDown(false);
        return;
    }
    // Both flags are set before the first status, so a close from here on is held and the key
    // hooks see the run.
    executando_ = true;
    continua_ = true;
    MostraStatus(QStringLiteral("Validando dados..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // limpa undoes each step of the start (status, bar, cursor, button and running flag); both
    // exits below call it once.
    const auto limpa = [this] {
        MostraStatus({});
        Barra->setValue(0);
        QApplication::restoreOverrideCursor();
        BtOk->setDown(false);
        executando_ = false;
    };

    const AmbienteImportacao ambiente = AmbienteImportacao::doContexto();
    // A closed period needs confirmation, and a refusal returns focus to the month; *data is valid
    // here because ValidaGrade accepted it.
    if (!ProssegueApesarDoEncerramento(ambiente.pastaEmpresa, periodo->inicio, periodo->fim, *data)) {
        limpa();
        ui::enterField(CoBMes);
        return;
    }
    {
        // Held only for the run's block, so it ends before limpa and the outcome messages.
        const SoEstaJanelaDuranteImportacao protecao(this);
        // Each check lets pending events run, the close request among them, and returns continua_,
        // so the run stops once it becomes false.
        const auto continua = [this] {
            QCoreApplication::processEvents();
            return continua_;
        };
        const auto barra = [this](int p) { Barra->setValue(p); };
        const auto status = [](const QString& t) { MostraStatus(t); };
        resultado_ = ImportaTotaisCfop(ambiente, *periodo, *data, Linhas(), continua, barra, status);
    }
    limpa();
    using S = ResultadoImportacao::Situacao;
    // Concluido offers the listing of what was written for the period, Interrompido warns,
    // Cancelado informs only with a message, and any other outcome shows its message as an error.
    switch (resultado_.situacao) {
    case S::Concluido:
        if (msg::askYesNo(QStringLiteral("Processo concluído\r\nVisualizar os registros Importados ?"))) {
            const LinhasListagemImportacao l = ListagemDaImportacao(resultado_);
            bibliotecas::fListagem_Importacao(
                ImportaLivrosFiscais::TituloListagem(),
                QStringLiteral("Período de : ") + periodo->inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" a ") + periodo->fim.toString(QStringLiteral("dd/MM/yyyy")),
                l.colunas, l.linhas, l.resumo);
        }
        break;
    case S::Interrompido:
        msg::warning(resultado_.mensagem);
        break;
    case S::Cancelado:
        if (!resultado_.mensagem.isEmpty())
            msg::information(resultado_.mensagem);
        break;
    default:
        if (!resultado_.mensagem.isEmpty())
            msg::error(resultado_.mensagem);
    }
}
