#pragma once

// Registers the client window with the main window's window factory table
// (program start); the menu item "Cl&ientes" becomes enabled.
void RegistraJanelasClientes();
