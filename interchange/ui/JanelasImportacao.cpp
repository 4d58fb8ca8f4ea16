#include "interchange/ui/JanelasImportacao.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniImpComerc.h"
#include "interchange/ui/UniImpLiv.h"

void RegistraJanelasImportacao() {
    RegistraJanela(QStringLiteral("TForImpComerc"), [] { return new TForImpComerc; });
    RegistraJanela(QStringLiteral("TForImpLiv"), [] { return new TForImpLiv; });
}
