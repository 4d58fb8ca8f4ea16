/*
 * Registers a factory under the window class name "TForFor" that builds a new TForFor each time it
 * is called.
 */
#include "parties/ui/JanelasFornecedores.h"

#include "core/ui/UniPri.h"
#include "parties/ui/UniFor.h"

void RegistraJanelasFornecedores() {
    RegistraJanela(QStringLiteral("TForFor"), [] { return new TForFor; });
}
