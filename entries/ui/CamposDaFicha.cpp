#include "entries/ui/CamposDaFicha.h"

#include "entries/RegrasCartao.h"
#include "platform/ui/CodeField.h"

#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Selected now and once more after the event that brought the focus: a
// click places the caret once the focus is in, which would undo it.
void selecionaTudo(QLineEdit* campo) {
    campo->selectAll();
    QTimer::singleShot(0, campo, [campo, texto = campo->text()] {
        if (campo->hasFocus() && campo->text() == texto)
            campo->selectAll();
    });
}

} // namespace

void MostraCodigoAoEntrar(ui::CodeEdit* campo, const QString& codigo) {
    if (codigo.trimmed().isEmpty())
        return;
    campo->editAs(codigo.trimmed());
    selecionaTudo(campo);
}

void MostraValorAoEntrar(QLineEdit* campo) {
    if (ValorFicaAoEntrar(campo->text()))
        selecionaTudo(campo);
    else
        campo->clear();
}

void CursorNoFimAoEntrar(QPlainTextEdit* memo, const QFocusEvent* evento) {
    memo->moveCursor(QTextCursor::End);
    // A click places the caret where it falls once the focus has come: it
    // goes to the end after the click.
    if (evento && evento->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, memo, [memo] { memo->moveCursor(QTextCursor::End); });
}

void TiraQuebraFinal(QPlainTextEdit* memo) {
    QString t = memo->toPlainText();
    if (t.endsWith(u'\n')) {
        t.chop(1);
        memo->setPlainText(t);
    }
}
