#pragma once

class QMdiArea;
class QMdiSubWindow;
class QScrollArea;
class QWidget;

namespace ui {

// Lets a window become smaller than its content: the window's layout and
// children move onto a page inside a scroll area that then fills the window.
// The window object itself stays what it was to everyone else (its parent,
// its objectName, its event filters, its key binding, its close and its
// saved position), and its size hint stays its content's, so it opens at its
// natural size where there is room. A focused field is scrolled into view,
// however it got the focus. The scroll area takes no keys of its own: keys a
// field does not use reach the window as before. Does nothing to a window
// already done. Returns the scroll area.
QScrollArea* scrollInside(QWidget* window);

// The scroll area scrollInside gave `window`, or null.
QScrollArea* insideScroll(const QWidget* window);

// Keeps a sub-window inside its MDI area when the area is shown: no wider
// or taller than the area's viewport, moved so that no part lies outside
// it. A minimized or maximized sub-window is left as it is.
void fitInArea(QMdiSubWindow* sub);

// The area's children cascaded, or tiled side by side, each kept within the
// area as fitInArea keeps it (Qt sizes a cascaded child by its content,
// wider than the area for a long card).
void cascadeInArea(QMdiArea* area);
void tileInArea(QMdiArea* area);

} // namespace ui
