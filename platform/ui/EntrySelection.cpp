// The masked edit's entering rules as the program has them: a field is
// entered as the program-wide focus watcher tells it (FieldEntry), kept out
// of the edit itself, which a run-time library carries without the watcher.

#include "platform/ui/FieldEntry.h"
#include "platform/ui/MaskEdit.h"

namespace ui {

namespace {

bool enteredAsTheWatcherTells(const QWidget* field, Qt::FocusReason) {
    return isEntering(field);
}

} // namespace

void MaskEdit::propose(const QString& text) {
    propose(text, &enteredAsTheWatcherTells);
}

void selectWholeOnEntry(QLineEdit* edit, Qt::FocusReason reason) {
    if (!isEntering(edit))
        return; // back in a field never left: as the operator left it
    selectWholeAsEntered(edit, reason);
}

} // namespace ui
