/*
 * Binds the interchange window's class name to a factory that creates it.
 */
#include "interchange/ui/JanelasIntercambio.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniExpImp.h"

void RegistraJanelasIntercambio() {
    RegistraJanela(QStringLiteral("TForExpImp"), [] { return new TForExpImp; });
}
