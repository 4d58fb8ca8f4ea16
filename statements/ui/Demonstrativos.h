#pragma once

// Registers the six statement editors (TForDRE ... TForDFC) with the main
// window's window table (program start); their menu items and tool-bar
// buttons open them after the access check.
void RegistraJanelasDemonstrativos();
