#pragma once

// A child window's icon from the operator's theme: with the theme's icons
// switched on (cit_opr "S") and a picture for the window's name in the
// theme, the window shows it; otherwise it keeps the program's. Windows call
// it on every activation, so a theme changed meanwhile shows at once.

#include "core/ui/Aparencia.h"

class QWidget;

void AplicaIconeDaJanela(QWidget* janela);
void AplicaIconeDaJanela(QWidget* janela, const AmbienteAparencia& ambiente);
