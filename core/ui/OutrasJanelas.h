#pragma once

#include <QString>

class QWidget;

// Asks every child window of the main window to close, the last opened
// first, but `fica` and the windows of the class `classeQueFica`; the closed
// ones are gone on return. False when one stayed open.
bool FechaOutrasJanelas(const QWidget* fica, const QString& classeQueFica = {});
