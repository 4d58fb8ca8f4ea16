#pragma once

class QApplication;

// The program's main block: the shared start-up, the main window created
// hidden, the session marker and the recovery window, the start window with
// the system tables built behind it, the login, the message loop and the
// end. Returns the process's exit code. The caller has created the
// application and installed the message service.
int ExecutaPrograma(QApplication& app);
