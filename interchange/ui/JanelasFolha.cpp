/*
 * Binds each of the three payroll import windows' class names to a factory that creates a new
 * instance of that window with no parent.
 */
#include "interchange/ui/JanelasFolha.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniImpFolSolucao.h"
#include "interchange/ui/UniImpFolVispo.h"
#include "interchange/ui/UniImpFolha.h"

void RegistraJanelasFolha() {
    RegistraJanela(QStringLiteral("TForImpFolha"), [] { return new TForImpFolha; });
    RegistraJanela(QStringLiteral("TForImpFolVispo"), [] { return new TForImpFolVispo; });
    RegistraJanela(QStringLiteral("TFormImpFolSolucao"), [] { return new TFormImpFolSolucao; });
}
