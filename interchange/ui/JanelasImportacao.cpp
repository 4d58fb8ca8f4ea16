#include "interchange/ui/JanelasImportacao.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniImpDarf.h"
#include "interchange/ui/UniImpLiv.h"

void RegistraJanelasImportacao() {
    RegistraJanela(QStringLiteral("TForImpLiv"), [] { return new TForImpLiv; });
    RegistraJanela(QStringLiteral("TForImpDarf"), [] { return new TForImpDarf; });
}
