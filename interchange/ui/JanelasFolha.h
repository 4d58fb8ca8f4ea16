#pragma once

// Registers the payroll import windows with the main window's factory.
void RegistraJanelasFolha();
