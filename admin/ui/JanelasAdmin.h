#pragma once

// The administration windows made known to the main window (their menu
// items become usable), and what they need ready at start: the phrase file
// of the system folder, written from the shipped phrases when missing.
// Called once by the program, after the data folder is known.
void RegistraJanelasAdministracao();

class QWidget;

namespace db {
class Table;
}
class QString;

class QPushButton;
class QObject;
#include <functional>
// Makes a registry frame's button run `passo` instead of the frame's own
// step (the click's own toggle of the button is undone first, as the frame
// does): a window whose rules differ keeps the frame's layout and keys.
void SubstituiBotao(QPushButton* botao, QObject* janela, std::function<void()> passo);

// The operator's own record signature given back when a window that may
// have taken it (appearance, printer) goes; another operator's stays.
void DevolveAssinaturaDoOperador();
// Closes the window, or the sub-window that holds it in the main window.
void FechaJanela(QWidget* janela);
