/*
 * Registers one window factory per model kind, each creating a TForDemonstrativo of that type.
 */
#include "statements/ui/Demonstrativos.h"

#include "core/ui/UniPri.h"
#include "statements/ui/UniDemonstrativo.h"

void RegistraJanelasDemonstrativos() {
    for (const TipoModelo& m : Modelos()) {
        const int tipo = m.tipo;
        RegistraJanela(m.classe, [tipo] { return new TForDemonstrativo(tipo); });
    }
}
