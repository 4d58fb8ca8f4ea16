#include "parties/ui/GradeDetalhe.h"

#include "core/ui/CampoValor.h"
#include "platform/messages/Messages.h"
#include "platform/text/Money.h"
#include "platform/ui/CellEditing.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The key of the record column 0 names, and whether its text was typed
// since: the code-cell roles, so that a loaded row keeps its key until its
// text is changed.
const int PapelCodigo = ui::CodeRole;
// The name a column-0 cell shows again once left, while it shows its
// record's code to be typed over.
const int PapelNome = Qt::UserRole + 1;

// Cells with a list of texts are edited with a combo.
class DelegadoGrade : public QStyledItemDelegate {
public:
    explicit DelegadoGrade(GradeDetalhe* grade) : QStyledItemDelegate(grade), grade_(grade) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex& indice) const override {
        const QStringList itens = grade_->opcoes ? grade_->opcoes(indice.row(), indice.column()) : QStringList();
        if (itens.isEmpty() && grade_->definicao().colunasData.contains(indice.column())) {
            // A date cell is typed into the date mask.
            auto* data = new ui::MaskEdit(pai);
            data->setEditMask(QStringLiteral("!99/99/9999;1;_"));
            return data;
        }
        if (itens.isEmpty() && indice.column() == grade_->definicao().colunaMes) {
            // A month (the sales grid's) is typed into the month mask.
            auto* mes = new ui::MaskEdit(pai);
            mes->setEditMask(QStringLiteral("!99/9999;1;_"));
            return mes;
        }
        if (itens.isEmpty() && grade_->definicao().colunasValor.contains(indice.column())) {
            // An amount or rate cell takes the keys of a number with two
            // decimals at most, as every amount field does.
            auto* valor = new ui::MaskEdit(pai);
            FiltroNumerico(valor, 2);
            return valor;
        }
        if (itens.isEmpty()) {
            // A one-line text editor the window's keys leave alone, so that
            // Enter reaches the grid's navigation.
            auto* texto = new QPlainTextEdit(pai);
            texto->setLineWrapMode(QPlainTextEdit::NoWrap);
            texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            texto->setTabChangesFocus(true);
            texto->document()->setDocumentMargin(1);
            return texto;
        }
        // A list cell opens with its list shown; choosing an item commits the
        // cell and moves on as Enter does.
        auto* combo = new QComboBox(pai);
        combo->addItems(itens);
        // The open list's keys follow the cell's rules too (the list's own
        // handling comes after).
        combo->view()->installEventFilter(grade_);
        QPointer<GradeDetalhe> grade(grade_);
        connect(combo, &QComboBox::activated, grade_, [grade, combo] {
            if (!grade || !GradeDetalhe::SegueDaLista(combo))
                return;
            ui::enterField(grade);
            QMetaObject::invokeMethod(
                grade, [grade] { if (grade && grade->editavel()) grade->Navega(GradeDetalhe::Tecla::Direita); },
                Qt::QueuedConnection);
        });
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int i = combo->findText(indice.data().toString());
            combo->setCurrentIndex(i < 0 ? 0 : i);
            return;
        }
        if (auto* texto = qobject_cast<QPlainTextEdit*>(editor)) {
            texto->setPlainText(indice.data().toString());
            // A record's code shown for retyping is replaced by what is typed.
            if (indice.data(PapelNome).isValid())
                texto->selectAll();
            else
                texto->moveCursor(QTextCursor::End);
            return;
        }
        if (auto* data = qobject_cast<ui::MaskEdit*>(editor)) {
            data->setText(indice.data().toString());
            data->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, indice);
    }
    // An edit that changes a cell's text drops the key behind it and marks
    // the cell for resolving; one that leaves the text as it was keeps both.
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        const QString antes = indice.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            modelo->setData(indice, combo->currentText());
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(editor))
            modelo->setData(indice, texto->toPlainText().remove(QLatin1Char('\n')));
        else if (auto* data = qobject_cast<ui::MaskEdit*>(editor))
            modelo->setData(indice, data->isBlank() ? QString() : data->text());
        else
            QStyledItemDelegate::setModelData(editor, modelo, indice);
        if (indice.data(Qt::EditRole).toString() == antes)
            return;
        modelo->setData(indice, QVariant(), PapelNome);
        modelo->setData(indice, QVariant(), ui::CodeRole);
        modelo->setData(indice, true, ui::ChangedRole);
    }

    // Enter in a cell's editor: the cell is committed and the editor closed
    // as usual, then the grid's navigation runs as Right. Up and Down (the
    // editor holds one line) leave the cell the same way, as the arrows do
    // on the grid.
    bool eventFilter(QObject* editor, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress && editor->isWidgetType() &&
            grade_->TeclaNoEditor(static_cast<QKeyEvent*>(evento), static_cast<QWidget*>(editor)))
            return true;
        return QStyledItemDelegate::eventFilter(editor, evento);
    }

private:
    GradeDetalhe* grade_;
};

} // namespace

bool GradeDetalhe::TeclaNoEditor(QKeyEvent* evento, QWidget* editor) {
    if (auto* lista = qobject_cast<QComboBox*>(editor))
        return teclaNaLista(evento, lista);
    if (!qobject_cast<QPlainTextEdit*>(editor) && !qobject_cast<ui::MaskEdit*>(editor))
        return false;
    const int tecla = evento->key();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter && tecla != Qt::Key_Up && tecla != Qt::Key_Down)
        return false;
    const Tecla rumo = tecla == Qt::Key_Up ? Tecla::Acima : tecla == Qt::Key_Down ? Tecla::Abaixo : Tecla::Direita;
    // Leaving the editor commits the cell and closes it.
    setFocus();
    navegaDepois(rumo);
    return true;
}

// The navigation once the closing editor has gone.
void GradeDetalhe::navegaDepois(Tecla rumo) {
    if (!editavel_)
        return;
    QPointer<GradeDetalhe> grade(this);
    QMetaObject::invokeMethod(
        this, [grade, rumo] { if (grade) grade->Navega(rumo); }, Qt::QueuedConnection);
}

// A key in a list cell's combo (its list open or closed). Left and Right
// write the item shown and move; Up on the first item and Down on the last
// write it and move where the grid has a row that way; Enter writes it and
// moves on as Right; Delete and Backspace change nothing. Other keys are the
// combo's own.
bool GradeDetalhe::teclaNaLista(QKeyEvent* evento, QComboBox* lista) {
    // The key that closed the list reaches the grid by more than one way
    // (the open list, the cell's editor, the window's keys): once the list
    // is put away it moves nothing more.
    if (!lista->isVisible())
        return true;
    const int tecla = evento->key();
    if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace)
        return true;
    const bool aberta = lista->view()->isVisible();
    // A letter typed while the list is closed (the key that opens the cell
    // among them) shows the first item it begins, and that only: the combo's
    // own search would also report the item as chosen, and the cell would
    // move on before the operator pressed anything.
    if (!aberta && !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !evento->text().trimmed().isEmpty()) {
        const int i = lista->findText(evento->text().trimmed(), Qt::MatchStartsWith);
        if (i >= 0)
            lista->setCurrentIndex(i);
        return true;
    }
    const Qt::KeyboardModifiers mods = evento->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    const int atual = aberta ? lista->view()->currentIndex().row() : lista->currentIndex();
    Tecla rumo = Tecla::Direita;
    bool sai = true;
    switch (tecla) {
    case Qt::Key_Left:
        rumo = Tecla::Esquerda;
        break;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    case Qt::Key_Up:
        if (atual > 0)
            return false;
        rumo = Tecla::Acima;
        sai = currentRow() > 0;
        break;
    case Qt::Key_Down:
        if (atual < lista->count() - 1)
            return false;
        rumo = Tecla::Abaixo;
        sai = currentRow() < rowCount() - 1;
        break;
    default:
        return false;
    }
    if (atual >= 0)
        lista->setCurrentIndex(atual);
    commitData(lista);
    if (!sai)
        return true;
    if (!SegueDaLista(lista))
        return true;
    lista->hidePopup();
    closeEditor(lista, QAbstractItemDelegate::NoHint);
    setFocus();
    navegaDepois(rumo);
    return true;
}

// A list cell's choice moves the cursor once: the key that makes it (or the
// click) reaches the grid by more than one way (the open list, the cell's
// editor, the window's keys, the list's own report of the item chosen).
bool GradeDetalhe::SegueDaLista(QComboBox* lista) {
    static const char* const seguiu = "gradeSeguiu";
    if (!lista || lista->property(seguiu).toBool())
        return false;
    lista->setProperty(seguiu, true);
    return true;
}

bool GradeDetalhe::eventFilter(QObject* objeto, QEvent* evento) {
    // The open list of a list cell's combo: a window of its own.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        QWidget* janela = static_cast<QWidget*>(objeto)->window();
        auto* lista = janela ? qobject_cast<QComboBox*>(janela->parentWidget()) : nullptr;
        if (lista && lista->parentWidget() == viewport() && lista->view() == objeto)
            return teclaNaLista(static_cast<QKeyEvent*>(evento), lista);
    }
    return QTableWidget::eventFilter(objeto, evento);
}

GradeDetalhe* GradeDetalhe::DoEditor(QWidget* editor) {
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* grade = viewport ? qobject_cast<GradeDetalhe*>(viewport->parentWidget()) : nullptr;
    return grade && grade->viewport() == viewport ? grade : nullptr;
}

GradeDetalhe::GradeDetalhe(GradeCliente tipo, QWidget* parent) : QTableWidget(parent), tipo_(tipo) {
    const DefinicaoGrade& def = definicao();
    setObjectName(def.nomeGrade);
    setColumnCount(int(def.titulos.size()));
    setHorizontalHeaderLabels(def.titulos);
    for (int c = 0; c < def.larguras.size(); ++c)
        setColumnWidth(c, def.larguras[c]);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    if (procuraNaColuna0()) {
        // Column 0 names a record: a cell typed into is resolved however it
        // is left (arrows and Enter through the navigation, the mouse and Tab
        // here), and a row merely passed through is never looked up again.
        celulas_ = new ui::CodeCells(this, [this](const QModelIndex& i) {
            return i.column() != 0 || ResolveLinha(i.row());
        });
    }
    // The grid's own delegate (lists, one-line editors) marks the changed
    // cells as the code cells' one does.
    setItemDelegate(new DelegadoGrade(this));
    if (celulas_) {
        connect(this, &QTableWidget::currentCellChanged, this, &GradeDetalhe::acompanhaCodigo);
        foco_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
            const auto minha = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
            if (minha(antes) != minha(agora))
                acompanhaCodigo();
        });
    }
    if (tipo_ == GradeCliente::Moratoria)
        connect(this, &QTableWidget::itemChanged, this, &GradeDetalhe::confereMoratoria);
    Limpa();
    Habilita(false);
}

// A grid being destroyed has no rows left to show names in, whatever its
// base classes still signal as they go.
GradeDetalhe::~GradeDetalhe() {
    disconnect(foco_);
    disconnect(this, nullptr, this, nullptr);
}

// The rows are replaced: a cell editor left open and a typed cell not yet
// resolved (a refused cell, the card left by Sair) are dropped with what
// they hold, never written into the rows loaded next nor looked up as the
// old rows go.
void GradeDetalhe::descartaEdicao() {
    if (state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* i = item(r, c); i && i->data(ui::ChangedRole).isValid())
                i->setData(ui::ChangedRole, QVariant());
}

void GradeDetalhe::Limpa() {
    descartaEdicao();
    carregados_.clear();
    setRowCount(0);
    setRowCount(1);
    escreve(0, LinhaEmBranco(tipo_));
    setCurrentCell(0, 0);
}

void GradeDetalhe::Carrega(const DadosGrade& dados) {
    descartaEdicao();
    carregados_ = RegistrosCarregados(dados);
    setRowCount(0);
    setRowCount(qMax<int>(1, int(dados.size())));
    escreve(0, LinhaEmBranco(tipo_));
    for (int r = 0; r < dados.size(); ++r)
        escreve(r, dados[r]);
    setCurrentCell(0, 0);
}

DadosGrade GradeDetalhe::Dados() const {
    DadosGrade d;
    for (int r = 0; r < rowCount(); ++r)
        d << linha(r);
    return d;
}

// One moratorium may be active: a second "Ativo" is turned back to "Inativo".
void GradeDetalhe::confereMoratoria(QTableWidgetItem* celula) {
    if (!editavel_ || celula->column() != 1 || celula->text() != QStringLiteral("Ativo"))
        return;
    int ativos = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 1) && item(r, 1)->text() == QStringLiteral("Ativo"))
            ++ativos;
    if (ativos > 1) {
        msg::information(QStringLiteral("Cliente com moratória ATIVA!"));
        celula->setText(QStringLiteral("Inativo"));
    }
}

void GradeDetalhe::Habilita(bool editavel) {
    editavel_ = editavel;
    ui::setCellEditTriggers(this, editavel
                                      ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

LinhaGrade GradeDetalhe::linha(int r) const {
    LinhaGrade l;
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem* i = item(r, c);
        l.celulas << (i ? i->text() : QString());
    }
    if (const QTableWidgetItem* i = item(r, 0)) {
        l.codigo = i->data(PapelCodigo).toString();
        if (const QVariant nome = i->data(PapelNome); nome.isValid())
            l.celulas[0] = nome.toString();
    }
    return l;
}

// Entering column 0 of a row that holds its record's key shows the key, to
// be typed over (registrations in every mode, items while editing); the
// cell, left unchanged, shows the name again. A cell typed into is resolved
// as usual and shows the name found.
void GradeDetalhe::acompanhaCodigo() {
    QWidget* foco = QApplication::focusWidget();
    const bool comFoco = foco && (foco == this || isAncestorOf(foco));
    const int atual = comFoco && currentColumn() == 0 ? currentRow() : -1;
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem* celula = item(r, 0);
        if (!celula)
            continue;
        const QVariant nome = celula->data(PapelNome);
        const QString codigo = celula->data(PapelCodigo).toString();
        if (r != atual) {
            if (nome.isValid()) {
                celula->setData(PapelNome, QVariant());
                celula->setText(nome.toString());
            }
            continue;
        }
        const bool mostra = tipo_ == GradeCliente::Matriculas ? codigo.toLongLong() > 0
                                                               : itens() && editavel_ && !codigo.isEmpty();
        if (!nome.isValid() && mostra && !celula->data(ui::ChangedRole).toBool()) {
            celula->setData(PapelNome, celula->text());
            celula->setText(codigo);
        }
    }
}

void GradeDetalhe::escreve(int r, const LinhaGrade& l) {
    for (int c = 0; c < columnCount(); ++c) {
        QString texto = c < l.celulas.size() ? l.celulas[c] : QString();
        // A moratorium's status is one of its two texts.
        if (tipo_ == GradeCliente::Moratoria && c == 1 && texto != QStringLiteral("Ativo"))
            texto = QStringLiteral("Inativo");
        auto* i = new QTableWidgetItem(texto);
        if (c == columnCount() - 1)
            i->setFlags(i->flags() & ~Qt::ItemIsEditable & ~Qt::ItemIsSelectable);
        setItem(r, c, i);
    }
    item(r, 0)->setData(PapelCodigo, l.codigo);
}

bool GradeDetalhe::linhaVazia(int r) const {
    return LinhaVazia(tipo_, linha(r));
}

bool GradeDetalhe::procuraNaColuna0() const {
    return tipo_ == GradeCliente::Matriculas || itens() || tipo_ == GradeCliente::ProdutosVinculados;
}

bool GradeDetalhe::ResolveLinha(int r) {
    QTableWidgetItem* celula = item(r, 0);
    if (!celula || !procura)
        return true;
    const bool mudou = celula->data(ui::ChangedRole).toBool();
    const QString texto = celula->text().trimmed();
    // A row keeps the key it was loaded or resolved with until its text is
    // typed over: passing through it looks nothing up by name.
    if (!mudou && (!celula->data(PapelCodigo).toString().isEmpty() || texto.isEmpty()))
        return true;
    if (texto.isEmpty()) {
        ui::CodeCells::setResolved(model(), indexFromItem(celula), QString(), QString());
        return true;
    }
    QString nome, codigo;
    if (!procura(r, texto, nome, codigo))
        return false;
    celula->setData(PapelNome, QVariant());
    ui::CodeCells::setResolved(model(), indexFromItem(celula), nome, codigo);
    return true;
}

bool GradeDetalhe::ChecaAtual(bool enter) {
    const int r = currentRow(), c = currentColumn();
    if (r < 0 || c < 0)
        return true;
    if (celulas_)
        celulas_->commitEditor();
    LinhaGrade l = linha(r);
    QString mensagem = ChecaCelula(tipo_, l, c);
    if (mensagem.isEmpty() && c == 0 && procuraNaColuna0() &&
        !ui::checkLeaving([this, r] { return ResolveLinha(r); }, enter, ui::CellsAsTyped().row(this, r)))
        return false;
    if (!mensagem.isEmpty()) {
        msg::information(mensagem);
        return false;
    }
    return true;
}

void GradeDetalhe::AlternaMarca() {
    const int r = currentRow();
    if (r < 0)
        return;
    QTableWidgetItem* marca = item(r, columnCount() - 1);
    marca->setText(marca->text().trimmed().isEmpty() ? QStringLiteral("*") : QString());
}

// Row up: an empty last row disappears; a single empty row is emptied.
void GradeDetalhe::linhaAcima() {
    const int r = currentRow();
    if (!linhaVazia(r)) {
        if (r > 0)
            setCurrentCell(r - 1, currentColumn());
        return;
    }
    if (rowCount() == 1) {
        ui::CodeCells::setResolved(model(), indexFromItem(item(0, 0)), QString(), QString());
        return;
    }
    const int coluna = currentColumn();
    setCurrentCell(qMax(0, r - 1), coluna);
    if (r == rowCount() - 1)
        setRowCount(rowCount() - 1);
}

void GradeDetalhe::linhaAbaixo() {
    const int r = currentRow();
    if (linhaVazia(r)) {
        if (rowCount() > 1 && r == rowCount() - 1)
            linhaAcima();
        return;
    }
    if (r == rowCount() - 1) {
        setRowCount(rowCount() + 1);
        escreve(r + 1, LinhaEmBranco(tipo_));
    }
    setCurrentCell(r + 1, currentColumn());
}

void GradeDetalhe::Navega(Tecla tecla, bool setaDireita) {
    const int r = currentRow(), c = currentColumn();
    const int ultima = definicao().colunasDados() - 1;
    const bool enter = tecla == Tecla::Direita && !setaDireita;
    switch (tecla) {
    case Tecla::Direita:
        if (c == 0 && r == rowCount() - 1 && linhaVazia(r)) {
            linhaAcima();
            emit Sai();
            return;
        }
        // A partner's contribution is shown with its thousand separators.
        if (tipo_ == GradeCliente::QuadroSocial && c == 21) {
            Money valor;
            if (Money::parseTyped(item(r, c)->text().trimmed(), valor))
                item(r, c)->setText(valor.format(QStringLiteral("#,###,##0.00")));
        }
        if (!ChecaAtual(enter))
            return;
        if (c >= ultima) {
            linhaAbaixo();
            setCurrentCell(currentRow(), 0);
            return;
        }
        // An item's acquisition date starts as today.
        if (itens() && c == 0 && DataDaCelula(item(r, 1)->text()).isNull())
            item(r, 1)->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (tipo_ == GradeCliente::Produtos && c == 2)
            item(r, 2)->setText(item(r, 2)->text().toUpper());
        setCurrentCell(r, c + 1);
        return;
    case Tecla::Esquerda:
        if (c == 0) {
            if (r > 0) {
                linhaAcima();
                setCurrentCell(currentRow(), ultima);
            }
            return;
        }
        if (ChecaAtual(enter))
            setCurrentCell(r, c - 1);
        return;
    case Tecla::Acima:
        if (linhaVazia(r) || ChecaAtual(enter))
            linhaAcima();
        return;
    case Tecla::Abaixo:
        if (linhaVazia(r) || ChecaAtual(enter))
            linhaAbaixo();
        return;
    case Tecla::Inicio:
        if (ChecaAtual(enter))
            setCurrentCell(r, 0);
        return;
    case Tecla::Fim:
        if (ChecaAtual(enter))
            setCurrentCell(r, ultima);
        return;
    }
}

void GradeDetalhe::keyPressEvent(QKeyEvent* e) {
    if (!editavel_) {
        // Browsing, Enter goes on to the next control; the sales grid keeps it.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (tipo_ != GradeCliente::Faturamento)
                ui::focusNext(this);
            return;
        }
        QTableWidget::keyPressEvent(e);
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Delete:
        if (ctrl) {
            AlternaMarca();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Navega(Tecla::Direita);
        return;
    case Qt::Key_Right:
        Navega(Tecla::Direita, true);
        return;
    case Qt::Key_Left:
        Navega(Tecla::Esquerda);
        return;
    case Qt::Key_Up:
        Navega(Tecla::Acima);
        return;
    case Qt::Key_Down:
        Navega(Tecla::Abaixo);
        return;
    case Qt::Key_Home:
        Navega(Tecla::Inicio);
        return;
    case Qt::Key_End:
        Navega(Tecla::Fim);
        return;
    case Qt::Key_PageDown:
        // Page Down saves; Ctrl+PageDown is a page key, never a save.
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        emit PedeGravar();
        return;
    default:
        break;
    }
    QTableWidget::keyPressEvent(e);
}
