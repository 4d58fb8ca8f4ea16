/*
 * Binds two window class names to factories that build the company copy window and the export
 * window.
 */
#include "interchange/ui/JanelasCopia.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniCopia.h"
#include "interchange/ui/UniExpDataCemproCont.h"

void RegistraJanelasCopia() {
    RegistraJanela(QStringLiteral("TForCopia"), [] { return new TForCopia; });
    RegistraJanela(QStringLiteral("TForExpDataCemproCont"), [] { return new TForExpDataCemproCont; });
}
