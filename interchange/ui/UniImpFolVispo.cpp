/*
 * Payroll import window: JanelaFolha fixed to this payroll kind and caption.
 */
#include "interchange/ui/UniImpFolVispo.h"

TForImpFolVispo::TForImpFolVispo(QWidget* parent)
    : JanelaFolha(TipoFolha::Vispo, QStringLiteral("ForImpFolVispo"),
                  QStringLiteral("Importação Folha de Pagamento Vispo"), parent) {}
