#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <functional>

class QAbstractButton;

namespace ui {

// A tab widget whose page changes by the operator (a click or the wheel on a
// tab, the tab bar's arrow keys, Ctrl+Tab, Ctrl+PageUp/PageDown, a tab's
// mnemonic) first ask the veto hook, as the desktop page control's OnChanging
// does: a refused change leaves the page as it is and emits nothing. The
// operator's keys reach only the visible, enabled pages: a hidden page is
// never entered.
// setCurrentIndex / setCurrentWidget from the program change the page without
// asking, as setting the active page in code does; requestCurrentIndex asks.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    using Veto = std::function<bool(int from, int to)>; // true allows the change

    explicit PageControl(QWidget* parent = nullptr);
    void setVeto(Veto veto) { veto_ = std::move(veto); }
    // Changes the page when the veto allows it; true when the page is `index`.
    bool requestCurrentIndex(int index);
    // The veto's answer for a change to `to` the operator asks; a refusal
    // in words leaves the field it sends him to selected.
    bool allows(int to) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Veto veto_;
};

// The page keys of every window: Ctrl+Tab and Ctrl+PageDown (direction 1),
// Ctrl+Shift+Tab and Ctrl+PageUp (-1); 0 for any other key.
int pageKeyDirection(const QKeyEvent* e);
// The page keys walk a window's pages as one row, in reading order: the
// pages of its outermost page control, and where a page holds page controls
// of its own, their pages in its place, before the next outer page
// (forward into such a page lands on its inner first page, backward on its
// last). Round the ends; only visible, enabled pages; the veto of each
// PageControl that changes is asked.
//
// The outermost page control around `w` in its window; outside any, the
// window's first visible page control that no other holds; null when none.
QTabWidget* outerPagesOf(QWidget* w);
// Moves `pages` (the outermost) and the page controls inside it to the next
// (direction 1) or previous (-1) place of that row: the operator's page
// turn (ui::PageTurn), which gives him the field he left on the page shown,
// as he left it, else hands him its first field (else the tab bar), so that
// the keys that follow are the new page's. True when the place changed.
bool stepPage(QTabWidget* pages, int direction);

// The tab bar of a PageControl: refuses what the veto refuses.
class VetoTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit VetoTabBar(PageControl* owner);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    int step(int from, int direction) const;
    PageControl* owner_;
};

// Shows a button pressed (down) or released while an operation runs, as the
// registry windows press Incluir, Alterar, Localizar and release them after.
void pressionar(QAbstractButton* button, bool pressed);
bool pressionado(const QAbstractButton* button);

// While a field's focus-out runs: the focus is going to `button`, by the
// keyboard or by a mouse press on it (whose click is still to come). Field
// checks that stay silent for the button's action (Sair) ask this.
bool focoVaiPara(const QAbstractButton* button);

// Hourglass cursor for the lifetime of the object; the screen is repainted
// when it is set so the operator sees it before long work starts.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Where status texts go (the main window's status bar installs itself). A
// plain function, so services below the windows can be handed it.
using StatusSink = std::function<void(const QString&)>;
void setStatusSink(StatusSink sink);
// Shows `text` through the installed sink (nothing when none is installed).
void showStatus(const QString& text);

} // namespace ui
