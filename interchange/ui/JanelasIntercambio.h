#pragma once

// The interchange window, made by the main window from its menu item.
void RegistraJanelasIntercambio();
