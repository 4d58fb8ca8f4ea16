#include "interchange/ui/MoveGrid.h"

#include "platform/messages/Messages.h"
#include "platform/ui/CodeField.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// While a cell is typed its editor has the keys: Enter, Up and Down end the
// typing (the cell keeps the text) and reach the grid, so that walking and
// growing the grid work the same typing or not. A cell whose text the typing
// changed is marked as code cells are (ui::CodeCells), for the windows that
// resolve what is typed in a cell however it is left.
class DelegadoDaGrade : public ui::CodeCellDelegate {
public:
    explicit DelegadoDaGrade(TMoveGrid* grade) : ui::CodeCellDelegate(grade), grade_(grade) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override {
        auto* editor = qobject_cast<QWidget*>(objeto);
        if (editor && e->type() == QEvent::KeyPress && grade_->TeclaDaEdicao(editor, static_cast<QKeyEvent*>(e)))
            return true;
        return ui::CodeCellDelegate::eventFilter(objeto, e);
    }

private:
    TMoveGrid* grade_;
};

} // namespace

TMoveGrid::TMoveGrid(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(false);
    setItemDelegate(new DelegadoDaGrade(this));
    setRowCount(1);
}

void TMoveGrid::SetCaptions(const QStringList& captions) {
    captions_ = captions;
    dispoeCaptions();
}

void TMoveGrid::SetVertCaptions(bool vertical) {
    vertCaptions_ = vertical;
    dispoeCaptions();
}

void TMoveGrid::SetCaptionTextAlignment(Qt::Alignment a) {
    alinhamento_ = a;
    viewport()->update();
}

void TMoveGrid::SetCaptionFont(const QFont& f) {
    fonte_ = f;
    viewport()->update();
}

void TMoveGrid::dispoeCaptions() {
    // A caption without a matching column (row) is left out.
    if (vertCaptions_) {
        verticalHeader()->setVisible(true);
        setVerticalHeaderLabels(captions_.mid(0, rowCount()));
    } else {
        setHorizontalHeaderLabels(captions_.mid(0, columnCount()));
    }
}

bool TMoveGrid::TeclaDaEdicao(QWidget* editor, QKeyEvent* e) {
    if (!editor || editor == this || !viewport()->isAncestorOf(editor))
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    QKeyEvent copia(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
    emit itemDelegate()->commitData(editor);
    emit itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus();
    QCoreApplication::sendEvent(this, &copia);
    return true;
}

QString TMoveGrid::Celula(int linha, int coluna) const {
    const QTableWidgetItem* i = item(linha, coluna);
    return i ? i->text() : QString();
}

void TMoveGrid::DefineCelula(int linha, int coluna, const QString& texto) {
    if (QTableWidgetItem* i = item(linha, coluna))
        i->setText(texto);
    else
        setItem(linha, coluna, new QTableWidgetItem(texto));
}

bool TMoveGrid::LinhaEmBranco(int linha) const {
    if (linha < 0 || linha >= rowCount())
        return true;
    for (int c = 0; c < columnCount(); ++c)
        if (!Celula(linha, c).trimmed().isEmpty())
            return false;
    return true;
}

void TMoveGrid::ClearRows() {
    clearContents();
    setRowCount(1);
    dispoeCaptions();
}

void TMoveGrid::acrescentaLinha(int coluna) {
    setRowCount(rowCount() + 1);
    dispoeCaptions();
    setCurrentCell(rowCount() - 1, coluna);
}

void TMoveGrid::DeleteCurrentRow() {
    // A grid that can neither be edited nor selected is only shown.
    if (editTriggers() == QAbstractItemView::NoEditTriggers && selectionMode() == QAbstractItemView::NoSelection)
        return;
    const int atual = currentRow();
    if (atual < 0 || atual >= rowCount()) {
        msg::warning(QStringLiteral("Tentativa de deletar uma linha acima do intervalo!"));
        return;
    }
    for (int l = atual; l < rowCount() - 1; ++l)
        for (int c = 0; c < columnCount(); ++c)
            DefineCelula(l, c, Celula(l + 1, c));
    for (int c = 0; c < columnCount(); ++c)
        DefineCelula(rowCount() - 1, c, QString());
}

void TMoveGrid::keyPressEvent(QKeyEvent* e) {
    const int tecla = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int linhaAntes = currentRow();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    int doDono = tecla;
    if (AoPressionarTecla)
        AoPressionarTecla(doDono, e->modifiers());
    if (doDono == 0)
        e->accept();
    else if (!enter)
        QTableWidget::keyPressEvent(e);
    const int ultima = rowCount() - 1;
    switch (tecla) {
    case Qt::Key_Down:
        // From a filled last line a new line opens below it.
        if (linhaAntes == ultima && !LinhaEmBranco(ultima))
            acrescentaLinha(qMax(0, currentColumn()));
        break;
    case Qt::Key_Up:
        // Leaving a blank last line upwards drops it (also when the owner
        // kept the cursor from moving); a filled one stays.
        if (linhaAntes == ultima && currentRow() >= ultima - 1 && LinhaEmBranco(ultima) && rowCount() > 1) {
            const int coluna = qMax(0, currentColumn());
            setRowCount(rowCount() - 1);
            setCurrentCell(ultima - 1, coluna);
        }
        break;
    case Qt::Key_Delete:
        if (ctrl)
            DeleteCurrentRow();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        if (currentColumn() < columnCount() - 1)
            setCurrentCell(currentRow(), currentColumn() + 1);
        else if (currentRow() == ultima && !LinhaEmBranco(ultima))
            acrescentaLinha(0);
        else if (currentRow() < ultima)
            setCurrentCell(currentRow() + 1, 0);
        break;
    default:
        break;
    }
}
