/*
 * Registers five table import windows, each under its class name. Each factory lambda returns a
 * fresh instance with no parent, which the main window builds from that name.
 */
#include "interchange/ui/JanelasImportacao.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniImpDarf.h"
#include "interchange/ui/UniImpFin.h"
#include "interchange/ui/UniImpComerc.h"
#include "interchange/ui/UniImpLiv.h"
#include "interchange/ui/UniImpLivTot.h"

void RegistraJanelasImportacao() {
    RegistraJanela(QStringLiteral("TForImpComerc"), [] { return new TForImpComerc; });
    RegistraJanela(QStringLiteral("TForImpLiv"), [] { return new TForImpLiv; });
    RegistraJanela(QStringLiteral("TForImpDarf"), [] { return new TForImpDarf; });
    RegistraJanela(QStringLiteral("TForImpLivTot"), [] { return new TForImpLivTot; });
    RegistraJanela(QStringLiteral("TForImpFin"), [] { return new TForImpFin; });
}
