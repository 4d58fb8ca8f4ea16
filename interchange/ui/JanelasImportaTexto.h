#pragma once

// Registers the text-file import window with the main window's factories.
void RegistraJanelasImportaTexto();
