#pragma once

// Registers the windows of the accounting registries with the main window's
// window factory table (program start); their menu items become enabled.
void RegistraJanelasCadastros();
