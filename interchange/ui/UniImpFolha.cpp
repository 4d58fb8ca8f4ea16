/*
 * Payroll import window: JanelaFolha set to the RH kind, name and caption.
 */
#include "interchange/ui/UniImpFolha.h"

TForImpFolha::TForImpFolha(QWidget* parent)
    : JanelaFolha(TipoFolha::RH, QStringLiteral("ForImpFolha"),
                  QStringLiteral("Importação do Sistema de Folha de Pagamento RH"), parent) {}
