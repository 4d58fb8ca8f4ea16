#pragma once

// Registers the table imports' windows with the main window.
void RegistraJanelasImportacao();
