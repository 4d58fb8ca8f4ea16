#pragma once

class QString;

namespace ui {

// Dialogs open at least as wide as their title needs: a title bar that cuts
// its own caption ("Libera… cesso") hides what the dialog is about. Installed
// once for the whole application; a window wider than its title, the main
// window and the sub-windows of the MDI area keep their size.
void fitTitles();

// The width a top-level window needs to show `title` in its title bar, with
// room for the window's icon and buttons.
int titleWidth(const QString& title);

} // namespace ui
