#include "companies/ui/TextoSelecionado.h"

#include "platform/ui/MaskEdit.h"
#include "platform/ui/FieldEntry.h"

#include <QEvent>

namespace {

class SelecaoAoEntrar : public QObject {
public:
    explicit SelecaoAoEntrar(ui::MaskEdit* campo) : QObject(campo), campo_(campo) {}

protected:
    // Before the field's own focus-in, which selects a proposed text whole
    // (also after the click that brought the focus has placed the caret).
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == campo_ && evento->type() == QEvent::FocusIn && ui::isEntering(campo_))
            campo_->propose(campo_->text());
        return false;
    }

private:
    ui::MaskEdit* campo_;
};

} // namespace

void SelecionaAoEntrar(ui::MaskEdit* campo) {
    campo->installEventFilter(new SelecaoAoEntrar(campo));
}
