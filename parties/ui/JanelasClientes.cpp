/*
 * Registers a factory under the window class name "TForCli" that builds a new TForCli each time it
 * is called.
 */
#include "parties/ui/JanelasClientes.h"

#include "core/ui/UniPri.h"
#include "parties/ui/UniCli.h"

void RegistraJanelasClientes() {
    RegistraJanela(QStringLiteral("TForCli"), [] { return new TForCli; });
}
