#pragma once

// Registers the journal-entry windows with the main window's window factory
// table (program start); their menu items become enabled.
void RegistraJanelasLancamentos();
