#pragma once

// The administration windows made known to the main window (their menu
// items become usable), and what they need ready at start: the phrase file
// of the system folder, written from the shipped phrases when missing.
// Called once by the program, after the data folder is known.
void RegistraJanelasAdministracao();

class QWidget;
// The window's icon from the operator's theme, when the operator's
// appearance names one for the window's name; nothing otherwise.
void AplicaIconeDoOperador(QWidget* janela);
