/*
 * Registers one factory that builds the text-file import window by name.
 */
#include "interchange/ui/JanelasImportaTexto.h"

#include "core/ui/UniPri.h"
#include "interchange/ui/UniImpArq.h"

void RegistraJanelasImportaTexto() {
    RegistraJanela(QStringLiteral("TForImpArq"), [] { return new TForImpArq; });
}
