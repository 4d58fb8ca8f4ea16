/*
 * Payroll import window: the shared JanelaFolha set to this kind, name and caption.
 */
#include "interchange/ui/UniImpFolSolucao.h"

TFormImpFolSolucao::TFormImpFolSolucao(QWidget* parent)
    : JanelaFolha(TipoFolha::Darodiz, QStringLiteral("FormImpFolSolucao"),
                  QStringLiteral("Importação do Sistema de Folha de Pagamento Darodiz"), parent) {}
