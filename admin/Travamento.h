#pragma once

#include <QString>

// The station's table-locking switch: [CONFIG] TRAVAMENTO of the program's
// INI, "ATIVO" (exactly so) for on, "INATIVO" for off and by default.

// True when the INI at `arquivoIni` says "ATIVO".
bool TravamentoConfigurado(const QString& arquivoIni);
// Writes "ATIVO" or "INATIVO" and sets TravamentoAtivo, which takes effect
// at once for this program. False, with the flag unchanged, when the INI
// could not be written.
bool GravaTravamento(const QString& arquivoIni, bool ativo);
