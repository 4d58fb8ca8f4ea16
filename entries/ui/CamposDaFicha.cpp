#include "entries/ui/CamposDaFicha.h"

#include "entries/RegrasCartao.h"
#include "platform/ui/CodeField.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Selected whole, also after the click that brought the focus.
void selecionaTudoAoEntrar(QLineEdit* campo, const QFocusEvent* evento) {
    ui::selectWholeOnEntry(campo, evento ? evento->reason() : Qt::OtherFocusReason);
}

} // namespace

void MostraCodigoAoEntrar(ui::CodeEdit* campo, const QString& codigo, const QFocusEvent* evento) {
    if (codigo.trimmed().isEmpty() || !ui::isEntering(campo))
        return;
    campo->editAs(codigo.trimmed());
    selecionaTudoAoEntrar(campo, evento);
}

void MostraValorAoEntrar(QLineEdit* campo, const QFocusEvent* evento) {
    if (!ui::isEntering(campo))
        return;
    if (ValorFicaAoEntrar(campo->text()))
        selecionaTudoAoEntrar(campo, evento);
    else
        campo->clear();
}

void SelecionaAoEntrar(QLineEdit* campo, const QFocusEvent* evento) {
    if (ui::isEntering(campo))
        selecionaTudoAoEntrar(campo, evento);
}

void CursorNoFimAoEntrar(QPlainTextEdit* memo, const QFocusEvent* evento) {
    if (!ui::isEntering(memo))
        return;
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
