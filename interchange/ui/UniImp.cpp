/*
 * Builds a configurable import window from a DefinicaoImportacao: an optional choice of types, a
 * period, three filter boxes with pickers, optional default-date and batch fields, a grid of chart
 * accounts and a progress area. A typed grid cell is resolved to a chart account through
 * ResolveTextoConta and escolheConta, and the accepted code is stored under ui::CodeRole so that
 * resolvida can tell a resolved row from one typed over. BtOkClick resolves the current row,
 * checks the grid, the dates and the member's own fields, and builds a PedidoImportacao. It then
 * runs ServicoImportacao with the member from Membro(), reports by the result's situation and
 * saves the grid's codes as the company's suggestions. executando_ and continua_ are shared with
 * closeEvent, which stops a run rather than closing the window.
 */
#include "interchange/ui/UniImp.h"

#include "interchange/EscolheContaImportacao.h"
#include "interchange/ui/ImportacaoEmAndamento.h"

#include "core/Bibliotecas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/DataDigitada.h"
#include "core/Procura.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared by the period fields, which get it in showEvent, and by the default date, which gets it
// when built.
const QString kMascaraData = QStringLiteral("!99/99/9999;1;_");

// Gives an empty string for an optional field that was never built.
QString texto(const ui::MaskEdit* e) {
    return e ? e->text() : QString();
}

// Enter or Up leaves a date field only with a date the run reads as typed;
// a refused one keeps the focus and says why.
bool dataAceita(const ui::MaskEdit* campo) {
    if (LeDataDigitadaCompleta(campo->text()).valida())
        return true;
    msg::information(QStringLiteral("Data inválida!"));
    return false;
}

} // namespace

// configuracao_ is read once from the context. The chart (plano_) is loaded before
// carregaSugestoes because the suggestions are matched against it.
TForImportacao::TForImportacao(DefinicaoImportacao definicao, QWidget* parent)
    : QWidget(parent), definicao_(std::move(definicao)) {
    setObjectName(definicao_.nomeForm);
    setWindowTitle(definicao_.titulo);
    configuracao_ = AmbienteImportacao::doContexto().configuracao;

    auto* esquerda = new QVBoxLayout;
    // The type group exists only when the definition lists types; otherwise TipoEscolhido gives
    // -1.
    if (!definicao_.tipos.isEmpty()) {
        Rg_Tipo = new QGroupBox(QStringLiteral("Importar lançamentos de:"), this);
        Rg_Tipo->setObjectName(QStringLiteral("Rg_Tipo"));
        Tipos = new QButtonGroup(Rg_Tipo);
        auto* g = new QGridLayout(Rg_Tipo);
        for (int i = 0; i < definicao_.tipos.size(); ++i) {
            auto* b = new QRadioButton(definicao_.tipos[i], Rg_Tipo);
            b->setObjectName(QStringLiteral("Rg_Tipo_%1").arg(i));
            Tipos->addButton(b, i);
            // Four buttons per row; for example, i = 5 goes to row 1, column 1.
            g->addWidget(b, i / 4, i % 4);
        }
        // tipoInicial must be one of the ids 0 to tipos.size() - 1, because button() finds no
        // button for any other id.
        Tipos->button(definicao_.tipoInicial)->setChecked(true);
        esquerda->addWidget(Rg_Tipo);
    }

    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("Gb_Filtros"));
    auto* lf = new QHBoxLayout(filtros);
    Ed_Data1 = new ui::MaskEdit(filtros);
    Ed_Data1->setObjectName(QStringLiteral("Ed_Data1"));
    Ed_Data2 = new ui::MaskEdit(filtros);
    Ed_Data2->setObjectName(QStringLiteral("Ed_Data2"));
    // An empty rotuloPeriodo falls back to the default caption.
    lf->addWidget(new QLabel(definicao_.rotuloPeriodo.isEmpty() ? QStringLiteral("Período de:") : definicao_.rotuloPeriodo,
                             filtros));
    lf->addWidget(Ed_Data1);
    lf->addWidget(new QLabel(QStringLiteral("a"), filtros));
    lf->addWidget(Ed_Data2);
    esquerda->addWidget(filtros);

    auto* selecionar = new QGroupBox(QStringLiteral("Selecionar"), this);
    auto* ls = new QHBoxLayout(selecionar);
    Cb_Hist = new QCheckBox(QStringLiteral("Histórico Padrão"), selecionar);
    Cb_Hist->setObjectName(QStringLiteral("Cb_Hist"));
    Cb_Red = new QCheckBox(QStringLiteral("Receita e Despesa"), selecionar);
    Cb_Red->setObjectName(QStringLiteral("Cb_Red"));
    Cb_Cent = new QCheckBox(QStringLiteral("Centro de Custos"), selecionar);
    Cb_Cent->setObjectName(QStringLiteral("Cb_Cent"));
    for (QCheckBox* c : {Cb_Hist, Cb_Red, Cb_Cent})
        ls->addWidget(c);
    esquerda->addWidget(selecionar);
    // Checking a box opens its picker at once; unchecking keeps the list.
    connect(Cb_Hist, &QCheckBox::clicked, this, [this](bool marcado) {
        // clicked, unlike toggled, is not emitted by setChecked. So when seleciona unchecks a box
        // after an error, its picker does not open again.
        if (marcado)
            seleciona(Cb_Hist, QStringLiteral("Seleciona Históricos Padrões"), QStringLiteral("TbHis"),
                      QStringLiteral("cod_his"), QStringLiteral("nom_his"), Historicos);
    });
    connect(Cb_Red, &QCheckBox::clicked, this, [this](bool marcado) {
        if (marcado)
            seleciona(Cb_Red, QStringLiteral("Seleciona Receitas e Despesas"), QStringLiteral("TbReD"),
                      QStringLiteral("cod_red"), QStringLiteral("nom_red"), Receitas);
    });
    connect(Cb_Cent, &QCheckBox::clicked, this, [this](bool marcado) {
        if (marcado)
            seleciona(Cb_Cent, QStringLiteral("Seleciona Centro de Custos"), QStringLiteral("TbCen"),
                      QStringLiteral("cod_cen"), QStringLiteral("nom_cen"), Centros);
    });

    // Ed_DataCt and Ed_LoteCt exist only with temGravacao; every later use checks them for null.
    if (definicao_.temGravacao) {
        Rg_Gravar = new QGroupBox(QStringLiteral("Dados para gravação"), this);
        Rg_Gravar->setObjectName(QStringLiteral("Rg_Gravar"));
        auto* lg = new QGridLayout(Rg_Gravar);
        Ed_DataCt = new ui::MaskEdit(Rg_Gravar);
        Ed_DataCt->setObjectName(QStringLiteral("Ed_DataCt"));
        Ed_DataCt->setEditMask(kMascaraData);
        Ed_LoteCt = new ui::MaskEdit(Rg_Gravar);
        Ed_LoteCt->setObjectName(QStringLiteral("Ed_LoteCt"));
        // Three digits, a slash and four digits, with the separator kept in text().
        Ed_LoteCt->setEditMask(QStringLiteral("!999/9999;1;_"));
        lg->addWidget(new QLabel(QStringLiteral("Data Padrão "), Rg_Gravar), 0, 0);
        lg->addWidget(new QLabel(QStringLiteral("Lote"), Rg_Gravar), 0, 1);
        lg->addWidget(Ed_DataCt, 1, 0);
        lg->addWidget(Ed_LoteCt, 1, 1);
        esquerda->addWidget(Rg_Gravar);
    }

    auto* titulo = new QLabel(QStringLiteral("Contas para importação"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFrameShape(QFrame::Panel);
    esquerda->addWidget(titulo);
    // Starts with one row, code and description. The grid always keeps at least one row, and an
    // empty last row is where a new account is typed.
    GradeContas = new QTableWidget(1, 2, this);
    GradeContas->setObjectName(QStringLiteral("GradeContas"));
    GradeContas->setHorizontalHeaderLabels({QStringLiteral("Código Estrutural"), QStringLiteral("Descrição")});
    GradeContas->verticalHeader()->setVisible(false);
    GradeContas->horizontalHeader()->setStretchLastSection(true);
    // The code column as wide as its caption, so the caption reads whole.
    GradeContas->setColumnWidth(0, GradeContas->horizontalHeader()->sectionSizeHint(0) + 8);
    ui::setCellEditTriggers(GradeContas, QAbstractItemView::AnyKeyPressed |
                                             QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::DoubleClicked);
    // Key presses on the grid are handled by eventFilter, which moves, adds, removes and resolves
    // rows.
    GradeContas->installEventFilter(this);
    esquerda->addWidget(GradeContas, 1);

    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    Barra->setValue(0);
    Barra->setFormat(QStringLiteral("%p%"));
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    esquerda->addWidget(Status);
    esquerda->addWidget(Barra);

    auto* direita = new QVBoxLayout;
    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    direita->addWidget(BtOk);
    direita->addWidget(BtSair);
    direita->addStretch();
    connect(BtOk, &QPushButton::clicked, this, &TForImportacao::BtOkClick);
    connect(BtSair, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(esquerda, 1);
    layout->addLayout(direita);

    try {
        // The chart comes from the central directory, or from the company directory when the
        // central one is empty. A database error is shown and construction carries on.
        plano_ = PlanoDaGrade(DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral, configuracao_);
    } catch (const db::Error& e) {
        msg::error(e.message());
    }
    carregaSugestoes();

    // A cell typed over is resolved as Enter resolves it, however it is left
    // (arrows, Tab, the mouse, Ok); Sair looks nothing up.
    Saidas = new ui::FieldExits(this);
    // No leaving check runs during a run, or when the focus is heading to Sair.
    Saidas->setQuiet([this] { return executando_ || ui::focoVaiPara(BtSair); });
    CelulasGrade = new ui::CodeCells(GradeContas, [this](const QModelIndex& i) {
        const QTableWidgetItem* item = GradeContas->item(i.row(), 0);
        // Only the code column is checked, and only when it holds text that differs from its
        // stored code. The callback always returns true, so the move itself goes ahead.
        if (i.column() == 0 && item && !item->text().trimmed().isEmpty() && !resolvida(i.row()))
            ValidaLinha(i.row()); // a row the picker left empty shows nothing and holds nothing
        return true;
    });
    Saidas->watch(CelulasGrade);
    // The default date is left, however it is left, only blank or with a
    // date the run reads; a message box taking the focus is no leaving, so
    // its refusal is the one message shown.
    if (Ed_DataCt)
        Saidas->watch(Ed_DataCt, [this] { return saiDaDataPadrao(); });

    ui::WindowKeys teclas;
    teclas.exitButton = BtSair;
    teclas.enterMovesOn = true;
    teclas.upMovesBack = true;
    teclas.save = [this] { BtOk->click(); };
    const bool teclasDoLote = definicao_.teclasDoLote;
    teclas.fieldKeys = [this, teclasDoLote](QKeyEvent* k, QWidget* campo) {
        // The keypad modifier is ignored, so the keypad Enter and arrows count as plain keys.
        const bool semModificador = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter (Tab), Up and Down in a cell being typed: the cell takes the
        // text and the grid's own keys run.
        if (semModificador && campo != GradeContas && GradeContas->isAncestorOf(campo) &&
            (enter || k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            // The editor's text is committed first, so the item holds what was typed when the
            // resent key reaches the grid's eventFilter.
            CelulasGrade->commitEditor();
            QKeyEvent tecla(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
            QCoreApplication::sendEvent(GradeContas, &tecla);
            return true;
        }
        // The period leaves by Enter (Ed_Data2 also by Up) only with a date;
        // the default date also blank.
        if (semModificador && (enter || (campo == Ed_Data2 && k->key() == Qt::Key_Up))) {
            // A refused date takes the key, and dataAceita has already said why.
            if ((campo == Ed_Data1 || campo == Ed_Data2) && !dataAceita(static_cast<ui::MaskEdit*>(campo)))
                return true;
            // leave runs saiDaDataPadrao through the watch set above, so Enter gives the same
            // check and question as any other way out.
            if (Ed_DataCt && campo == Ed_DataCt && !Saidas->leave(Ed_DataCt))
                return true;
        }
        // A batch field without keys of its own leaves Enter, Up and Page Down unanswered.
        if (teclasDoLote)
            return false;
        // Without a batch field, doLote is false and every other key goes to the default handling.
        const bool doLote = Ed_LoteCt && (campo == Ed_LoteCt || Ed_LoteCt->isAncestorOf(campo));
        return doLote && k->modifiers() == Qt::NoModifier &&
               (enter || k->key() == Qt::Key_Up || k->key() == Qt::Key_PageDown);
    };
    // A batch field without keys of its own is no dead end: Tab goes on.
    teclas.tabMovesOn = [this, teclasDoLote](QWidget* campo) {
        // Only the batch field, and only when the definition gives it no keys of its own.
        return !teclasDoLote && Ed_LoteCt && campo == Ed_LoteCt;
    };
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

// A row counts as resolved when its code text is non-empty and equal to the code stored under
// CodeRole. For example, a stored "1.1.01" shown as "1.1.01" passes, but typing it over to "1.1.0"
// fails until it is resolved again; a row with no item also fails.
bool TForImportacao::resolvida(int linha) const {
    const QTableWidgetItem* i = GradeContas->item(linha, 0);
    return i && !i->text().isEmpty() && i->text() == i->data(ui::CodeRole).toString();
}

TForImportacao::~TForImportacao() = default;

// The masks are set and the dates proposed only on the first showing, so later showings keep what
// the operator typed. The dd/MM/yyyy format fits the two, two and four digits of kMascaraData.
void TForImportacao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The first activation proposes the last thirty days.
    if (primeiraAtivacao_) {
        primeiraAtivacao_ = false;
        Ed_Data1->setEditMask(kMascaraData);
        Ed_Data2->setEditMask(kMascaraData);
        const QDate hoje = QDate::currentDate();
        Ed_Data1->propose(hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
        Ed_Data2->propose(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

// Gives -1 when there is no type group or when no type is checked.
int TForImportacao::TipoEscolhido() const {
    return Tipos ? Tipos->checkedId() : -1;
}

// The file sits under the company directory, so each company keeps its own list; its name comes
// from the definition.
QString TForImportacao::arquivoSugestoes() const {
    return paths::resolve(paths::join(DiretorioEmpresa, definicao_.arquivoSugestoes));
}

// A read error is shown, but the grid is still rebuilt from the codes that were returned, plus one
// empty row for typing. A code not found in plano_ leaves its row without items, so it counts as
// empty. If the chart held the same code twice, the last match would win.
void TForImportacao::carregaSugestoes() {
    QString erro;
    const QStringList codigos = CarregaSugestoes(arquivoSugestoes(), plano_, &erro);
    if (!erro.isEmpty())
        msg::error(QStringLiteral("Não foi possível ler o arquivo de sugestões de contas!\r\n") + erro);
    GradeContas->clearContents();
    GradeContas->setRowCount(codigos.size() + 1);
    for (int i = 0; i < codigos.size(); ++i)
        for (const ContaDoPlano& c : plano_)
            if (c.estrutural == codigos[i]) {
                auto* codigo = new QTableWidgetItem(c.estrutural);
                codigo->setData(ui::CodeRole, c.estrutural);
                GradeContas->setItem(i, 0, codigo);
                GradeContas->setItem(i, 1, new QTableWidgetItem(c.nome));
            }
    GradeContas->setCurrentCell(0, 0);
}

// Saves one entry per row, empty rows included, in grid order.
void TForImportacao::salvaSugestoes() {
    if (!SalvaSugestoes(arquivoSugestoes(), CodigosDaGrade()))
        msg::error(QStringLiteral("Não foi possível gravar no arquivo de sugestões de contas!"));
}

// Gives one trimmed code per row, and an empty string for a row with no item, so indexes match
// grid rows.
QStringList TForImportacao::CodigosDaGrade() const {
    QStringList codigos;
    for (int l = 0; l < GradeContas->rowCount(); ++l) {
        const QTableWidgetItem* i = GradeContas->item(l, 0);
        codigos << (i ? i->text().trimmed() : QString());
    }
    return codigos;
}

// Opens the named table from the central directory, or from the company one, and lets the picker
// write the chosen codes into chaves. On a database error the box is unchecked and chaves is left
// as it was.
void TForImportacao::seleciona(QCheckBox* caixa, const QString& titulo, const QString& tabela, const QString& codigo,
                               const QString& nome, QStringList& chaves) {
    try {
        db::Table t;
        t.setDatabaseName(DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral);
        t.setTableName(tabela);
        t.open();
        SelecionaRegistros(titulo, t, {codigo, nome}, {QStringLiteral("Código"), QStringLiteral("Descrição")}, true,
                           chaves, codigo);
    } catch (const db::Error& e) {
        msg::error(e.message());
        caixa->setChecked(false);
    }
}

// The candidate checked against the member's levels and the other rows; the
// picker opens when there is none or it is refused, until a choice passes
// or the picker is closed.
bool TForImportacao::escolheConta(int linha, std::optional<ContaDoPlano> candidata) {
    // The codes are taken once before the loop, so the row's own typed text is among them while a
    // candidate is checked.
    const QStringList codigos = CodigosDaGrade();
    for (;;) {
        // The picker is closed, or it chose a code missing from plano_: the row is not accepted
        // and the caller empties it.
        if (!candidata) {
            const auto escolhida =
                EscolheContaDoPlano(DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral, configuracao_);
            if (!escolhida)
                return false;
            // The last chart entry with that code wins.
            for (const ContaDoPlano& c : plano_)
                if (c.estrutural == *escolhida)
                    candidata = c;
            if (!candidata)
                return false;
        }
        const QString conflito = ConflitoDaConta(candidata->estrutural, codigos, linha + 1, definicao_.nivelMinimo,
                                                 definicao_.nivelMaximo);
        // An accepted account stores its code under CodeRole, which makes the row resolved for
        // resolvida.
        if (conflito.isEmpty()) {
            auto* codigo = new QTableWidgetItem(candidata->estrutural);
            codigo->setData(ui::CodeRole, candidata->estrutural);
            GradeContas->setItem(linha, 0, codigo);
            GradeContas->setItem(linha, 1, new QTableWidgetItem(candidata->nome));
            return true;
        }
        msg::information(conflito);
        // The refused candidate is dropped, so the next pass opens the picker.
        candidata.reset();
    }
}

// If resolving fails, both cells are replaced with blank items, leaving the row empty. The result
// is false so the caller refuses the move.
bool TForImportacao::ValidaLinha(int linha) {
    const QTableWidgetItem* i = GradeContas->item(linha, 0);
    const QString digitado = i ? i->text() : QString();
    if (escolheConta(linha, ResolveTextoConta(digitado, plano_, configuracao_)))
        return true;
    GradeContas->setItem(linha, 0, new QTableWidgetItem);
    GradeContas->setItem(linha, 1, new QTableWidgetItem);
    return false;
}

// Only Enter lets the picker's Esc empty the row: on any other way out (the
// arrows, Ok, Page Down) the row stays as typed and the move is refused, as
// every field of the program does.
bool TForImportacao::saiDaLinha(int linha, bool enter) {
    // Enter is passed through, so only Enter lets the picker's Esc empty the row. On any other key
    // the row as typed is what checkLeaving keeps when it refuses.
    return ui::checkLeaving([this, linha] { return ValidaLinha(linha); }, enter,
                            ui::CellsAsTyped().row(GradeContas, linha));
}

// Leaving the default date with a date in it warns, where the window asks
// it, that rows due before it stay out; No empties it.
bool TForImportacao::saiDaDataPadrao() {
    // A blank date passes without a question.
    if (Ed_DataCt->isBlank())
        return true;
    // An unreadable date refuses the leaving after dataAceita has shown its message.
    if (!dataAceita(Ed_DataCt))
        return false;
    // Answering No clears the date but still allows the leaving.
    if (definicao_.avisoDoVencimento &&
        !msg::askYesNo(QStringLiteral("Se este campo estiver preenchido, todos os lançamentos com\r\n"
                                      "data de vencimento inferior a esta data não serão importados.\r\n"
                                      "Deseja preencher este campo?")))
        Ed_DataCt->clear();
    return true;
}

// Only key presses on the grid itself reach the switch. With no current row, linha is clamped to
// 0. A row counts as empty when its trimmed code is empty.
bool TForImportacao::eventFilter(QObject* objeto, QEvent* e) {
    if (objeto != GradeContas || e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int linha = qMax(0, GradeContas->currentRow());
    const int ultima = GradeContas->rowCount() - 1;
    const bool vazia = CodigosDaGrade().value(linha).isEmpty();
    switch (k->key()) {
    // Up or Left on an empty row removes it, or clears it when it is the only row, and moves up.
    // On a filled row, the move happens only when the row is resolved or its leaving check,
    // without Enter, accepts it. The key is always taken.
    case Qt::Key_Up:
    case Qt::Key_Left:
        if (vazia) {
            if (GradeContas->rowCount() == 1) {
                GradeContas->setItem(0, 0, new QTableWidgetItem);
            } else {
                GradeContas->removeRow(linha);
                GradeContas->setCurrentCell(qMax(0, linha - 1), 0);
            }
        } else if (resolvida(linha) || saiDaLinha(linha, false)) {
            GradeContas->setCurrentCell(qMax(0, linha - 1), 0);
        }
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (vazia) {
            // Right or Enter on the empty last row starts the run.
            if (k->key() != Qt::Key_Down && linha == ultima) {
                // For example, with three rows and the last one empty, row 2 is removed, row 1
                // becomes current and Ok is clicked. With a single empty row, nothing is removed
                // and Ok is clicked.
                if (GradeContas->rowCount() > 1) {
                    GradeContas->removeRow(linha);
                    GradeContas->setCurrentCell(linha - 1, 0);
                }
                BtOk->click();
            } else if (k->key() == Qt::Key_Down && GradeContas->rowCount() > 1) {
                GradeContas->removeRow(linha);
                GradeContas->setCurrentCell(qMin(linha, GradeContas->rowCount() - 1), 0);
            } else if (k->key() != Qt::Key_Down && ValidaLinha(linha)) {
                GradeContas->setCurrentCell(linha + 1, 0);
            }
            return true;
        }
        // A filled row moves on when it is resolved or its leaving check passes, with Enter only
        // for Return or Enter. Leaving the last row appends a new empty row first.
        if (resolvida(linha) || saiDaLinha(linha, k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (linha == ultima)
                GradeContas->setRowCount(GradeContas->rowCount() + 1);
            GradeContas->setCurrentCell(linha + 1, 0);
        }
        return true;
    default:
        return QWidget::eventFilter(objeto, e);
    }
}

// Focus goes nowhere for a field the definition left out, or for Nenhum.
void TForImportacao::foca(CampoImportacao campo) {
    switch (campo) {
    case CampoImportacao::Data1:
        ui::enterField(Ed_Data1);
        break;
    case CampoImportacao::Data2:
        ui::enterField(Ed_Data2);
        break;
    case CampoImportacao::DataPadrao:
        if (Ed_DataCt)
            ui::enterField(Ed_DataCt);
        break;
    case CampoImportacao::Lote:
        if (Ed_LoteCt)
            ui::enterField(Ed_LoteCt);
        break;
    case CampoImportacao::Nenhum:
        break;
    }
}

void TForImportacao::BtOkClick() {
    if (executando_)
        return;
    // The cell being typed is resolved first (Ok pressed by its key).
    if (!Saidas->leaveFocused())
        return;
    // continua_ is what closeEvent turns off to stop the run; resultado_ is cleared so a refusal
    // here reports only its own situation.
    executando_ = true;
    continua_ = true;
    resultado_ = {};
    BtOk->setDown(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes everything set since executando_; every return after this point calls it before any
    // message.
    const auto limpa = [this] {
        Status->clear();
        Barra->setValue(0);
        QApplication::restoreOverrideCursor();
        BtOk->setDown(false);
        executando_ = false;
    };

    // The grid's last typed row is resolved, an empty one dropped, then
    // every row must be a chart account.
    const int atual = GradeContas->currentRow();
    // An empty current row is dropped when other rows remain. A filled but unresolved one must
    // pass its leaving check, which does not use Enter, or the run stops here.
    if (atual >= 0 && GradeContas->rowCount() > 1 && CodigosDaGrade().value(atual).isEmpty()) {
        GradeContas->removeRow(atual);
        GradeContas->setCurrentCell(qMax(0, atual - 1), 0);
    } else if (atual >= 0 && !CodigosDaGrade().value(atual).isEmpty() && !resolvida(atual) &&
               !saiDaLinha(atual, false)) {
        limpa();
        return;
    }
    // A non-empty message means the grid was refused; it is shown after cleanup.
    const QString grade = ValidaGradeContas(CodigosDaGrade(), plano_);
    if (!grade.isEmpty()) {
        limpa();
        msg::information(grade);
        return;
    }
    PedidoImportacao pedido;
    // Fills the dates of pedido and returns the first field without a valid date. The default date
    // is passed only when filled, so a blank one stays out of the request.
    const CampoImportacao semData =
        LeDatasDaImportacao(texto(Ed_Data1), texto(Ed_Data2),
                            Ed_DataCt && !Ed_DataCt->isBlank() ? texto(Ed_DataCt) : QString(), pedido);
    if (semData != CampoImportacao::Nenhum) {
        limpa();
        resultado_.situacao = ResultadoImportacao::Situacao::Recusado;
        resultado_.foco = semData;
        foca(semData);
        return;
    }
    // The member's own fields can refuse with a message; that is recorded as Cancelado.
    if (const auto recusa = LeCamposProprios()) {
        limpa();
        resultado_.situacao = ResultadoImportacao::Situacao::Cancelado;
        resultado_.mensagem = *recusa;
        msg::information(*recusa);
        return;
    }
    for (const QString& c : CodigosDaGrade())
        if (!c.isEmpty())
            pedido.filtro.contas << c;
    // Only checked boxes filter. A history or revenue code that does not parse becomes 0 through
    // toLongLong.
    if (Cb_Hist->isChecked())
        for (const QString& h : Historicos)
            pedido.filtro.historicos << h.trimmed().toLongLong();
    if (Cb_Red->isChecked())
        for (const QString& r : Receitas)
            pedido.filtro.receitas << r.trimmed().toLongLong();
    if (Cb_Cent->isChecked())
        for (const QString& c : Centros)
            pedido.filtro.centros << c.trimmed();
    if (Ed_LoteCt && !Ed_LoteCt->isBlank())
        pedido.lote = texto(Ed_LoteCt);

    ServicoImportacao servico;
    servico.continua = [this] { return continua_; };
    servico.status = [this](const QString& t) {
        Status->setText(t);
        // Repaints at once, because events are processed only now and then during the run.
        Status->repaint();
    };
    int passos = 0;
    servico.barra = [this, &passos](int p) {
        Barra->setValue(p);
        // The window answers a close request now and then during a run.
        if (++passos % 64 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The member lives until the run returns.
    std::unique_ptr<MembroImportacao> membro = Membro();
    resultado_ = servico.executa(*membro, pedido);
    // Cleans up before any message, so the cursor and button are restored while the operator reads
    // it.
    limpa();

    using S = ResultadoImportacao::Situacao;
    // Recusado, SemLancamentos and Cancelado show their message, if there is one, and focus the
    // named field. Interrompido warns and still saves the suggestions. Falhou shows an error and
    // saves nothing. Only Concluido goes on.
    switch (resultado_.situacao) {
    case S::Recusado:
        if (!resultado_.mensagem.isEmpty())
            msg::information(resultado_.mensagem);
        foca(resultado_.foco);
        return;
    case S::SemLancamentos:
    case S::Cancelado:
        if (!resultado_.mensagem.isEmpty())
            msg::information(resultado_.mensagem);
        foca(resultado_.foco);
        return;
    case S::Interrompido:
        msg::warning(resultado_.mensagem);
        salvaSugestoes();
        return;
    case S::Falhou:
        msg::error(resultado_.mensagem);
        return;
    case S::Concluido:
        break;
    }
    // When the run returns no batch, the batch field is cleared.
    if (Ed_LoteCt && resultado_.lote.isEmpty())
        Ed_LoteCt->clear();
    // With no records and a warning text in the definition, the warning replaces the offer of a
    // listing.
    if (resultado_.registros.isEmpty() && !definicao_.avisoSemRegistros.isEmpty()) {
        msg::warning(definicao_.avisoSemRegistros);
        salvaSugestoes();
        return;
    }
    if (msg::askYesNo(QStringLiteral("Processo concluído\r\nVisualizar os registros Importados ?")))
        mostraListagem();
    salvaSugestoes();
}

void TForImportacao::mostraListagem() {
    // Builds the listing from the last result, with the model of a fresh member. The period shown
    // is the fields' text as it stands now.
    const LinhasListagemImportacao l = ListagemDaImportacao(resultado_, Membro()->modeloListagem());
    const QString periodo = QStringLiteral("Período de : ") + texto(Ed_Data1) + QStringLiteral(" a ") + texto(Ed_Data2);
    bibliotecas::fListagem_Importacao(definicao_.tituloListagem, periodo, l.colunas, l.linhas, l.resumo);
}

void TForImportacao::closeEvent(QCloseEvent* e) {
    // A run is stopped, not the window closed.
    if (RetemDuranteImportacao(e, executando_, continua_))
        return;
    QWidget::closeEvent(e);
}
