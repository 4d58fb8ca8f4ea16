#include "core/ui/IconeDaJanela.h"

#include <QIcon>
#include <QWidget>

void AplicaIconeDaJanela(QWidget* janela) {
    try {
        AplicaIconeDaJanela(janela, AmbienteDoOperador());
    } catch (const std::exception&) {
        // The operator's row could not be read: the window keeps its icon.
    }
}

void AplicaIconeDaJanela(QWidget* janela, const AmbienteAparencia& ambiente) {
    // Without the operator's row there is no theme (and no message: the
    // program's own appearance step reports a missing row).
    if (!ambiente.operador)
        return;
    const QString icone = IconeDoOperador(janela->objectName(), ambiente);
    if (!icone.isEmpty())
        janela->setWindowIcon(QIcon(icone));
}
