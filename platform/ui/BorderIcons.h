#pragma once

// The border icons of a window shown inside the main window's area. A
// registry window's frame has a system menu (with its close box) and a
// minimise box, no maximise: its title bar has no maximise button, its
// window menu no "Maximizar", a double click on its title does not maximise
// it, and nothing else leaves it maximised (a position saved maximised, the
// area maximising the child it activates next to a maximised one). Other
// windows keep the area's standard icons.

#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace ui {

// `window` asks for the registry frame's icons: system menu and minimise.
void setMinimizeOnly(QWidget* window);
bool isMinimizeOnly(const QWidget* window);

// Puts `window` into a new sub-window of `area` with the icons it asks for.
QMdiSubWindow* addSubWindow(QMdiArea* area, QWidget* window);

} // namespace ui
