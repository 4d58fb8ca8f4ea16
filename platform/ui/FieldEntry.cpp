#include "platform/ui/FieldEntry.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

constexpr char EnteringProperty[] = "ui_fieldEntering";

// The window a control belongs to, as the operator sees it: the sub-window
// that holds it inside the main window, else its own top-level window.
QWidget* windowOf(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p))
            return p;
        if (p->isWindow())
            return p;
    }
    return const_cast<QWidget*>(w);
}

// Out of the operator's sight: minimised or hidden.
bool outOfSight(const QWidget* janela) {
    return !janela->isVisible() || janela->isMinimized();
}

// Holds the focus for the program only (a leave check's holder while its box
// is up): no control of the operator's.
bool holdsForTheProgram(const QWidget* w) {
    return w->focusPolicy() == Qt::NoFocus;
}

// Watches every focus change of the program and remembers, per window, the last
// control of it that had the focus. A control getting the focus while it is
// still its window's last one was never left: a return, not an entering.
// The frames that hand the focus on (a sub-window, a top-level window
// itself) are no controls and change nothing. An application-wide filter
// runs before the control's own filters and handlers, so every entering
// rule finds the answer set.
class EntryWatcher : public QObject {
public:
    // Only a windowed program has fields: a console one linking this
    // library gets no watcher.
    static void install() {
        static QPointer<EntryWatcher> unico;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!unico && app) {
            unico = new EntryWatcher(app);
            app->installEventFilter(unico);
        }
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !object->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(object);
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w) || holdsForTheProgram(w))
            return false;
        QWidget* janela = windowOf(w);
        if (event->type() == QEvent::FocusOut) {
            // The focus taken away to nowhere by the program itself (the
            // field cleared of it, hidden, disabled) in the window the
            // operator works in: it was left, and coming to it again enters
            // it. A box, a menu, another program or another window of the
            // program taking the focus leaves it where it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!QApplication::focusWidget() && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason && !windowAway(w))
                if (const auto it = last_.find(janela); it != last_.end() && *it == w)
                    *it = nullptr;
            return false;
        }
        // Passed through on the way out of sight (the window being
        // minimised hands the focus along its hidden fields): no entering.
        if (!w->isVisible() || outOfSight(janela)) {
            w->setProperty(EnteringProperty, false);
            return false;
        }
        auto it = last_.find(janela);
        if (it == last_.end()) {
            it = last_.insert(janela, {});
            connect(janela, &QObject::destroyed, this, [this, janela] { last_.remove(janela); });
        }
        w->setProperty(EnteringProperty, *it != w);
        *it = w;
        return false;
    }

private:
    QHash<const QWidget*, QPointer<QWidget>> last_;
};

void installWatcher() { EntryWatcher::install(); }

} // namespace

bool windowAway(const QWidget* w) {
    const QWidget* janela = windowOf(w);
    if (outOfSight(janela))
        return true;
    if (qobject_cast<const QMdiSubWindow*>(janela))
        return !(janela->windowState() & Qt::WindowActive);
    return !janela->isActiveWindow();
}

// Watching from the application's start: the first focus-in of a window is
// then known for what it is.
Q_COREAPP_STARTUP_FUNCTION(installWatcher)

bool isEntering(const QWidget* field) {
    EntryWatcher::install();
    const QVariant v = field->property(EnteringProperty);
    return !v.isValid() || v.toBool();
}

} // namespace ui
