/*
 * Registers the four journal-entry windows by class name, each with a factory that builds a new
 * instance: entries, recalculation, batches and fiscal-year closings.
 */
#include "entries/ui/Lancamentos.h"

#include "core/ui/UniPri.h"
#include "entries/ui/UniEnc.h"
#include "entries/ui/UniLan.h"
#include "entries/ui/UniLot.h"
#include "entries/ui/UniRecalculo.h"

void RegistraJanelasLancamentos() {
    RegistraJanela(QStringLiteral("TForLan"), [] { return new TForLan; });
    RegistraJanela(QStringLiteral("TForRecalculo"), [] { return new TForRecalculo; });
    RegistraJanela(QStringLiteral("TForLot"), [] { return new TForLot; });
    RegistraJanela(QStringLiteral("TForEnc"), [] { return new TForEnc; });
}
