#include "entries/ui/Lancamentos.h"

#include "core/ui/UniPri.h"
#include "entries/ui/UniLan.h"

void RegistraJanelasLancamentos() {
    RegistraJanela(QStringLiteral("TForLan"), [] { return new TForLan; });
}
