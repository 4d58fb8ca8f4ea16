#pragma once

// Registers the copy between companies and the ContabMilenium export with the
// main window's menu items.
void RegistraJanelasCopia();
