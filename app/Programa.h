#pragma once

class QApplication;

// The program's main block: the shared start-up, the main window created
// hidden, the session marker and the recovery window, the start window with
// the system tables built behind it, the login, the message loop and the
// end. Returns the process's exit code. The caller has created the
// application and installed the message service.
int ExecutaPrograma(QApplication& app);

// The window-side connections made at start, once the main window exists:
// the theme icons the run-time libraries ask for (IconeDoOperador of the
// callback set) and the rights override offered when the access check
// refuses a level. The core-side ones are LigaServicosBibliotecas
// (core/Ligacoes.h), made by ExecutaPrograma before the main window.
void LigaServicosDaInterface();
