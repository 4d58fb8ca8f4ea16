#include "platform/ui/BorderIcons.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

constexpr char MinimizeOnlyProperty[] = "ui_minimizeOnly";

// Keeps a sub-window without a maximise box out of the maximised state,
// however it was put there (the area maximises the child it activates after
// a maximised one): it is shown normal again once the change is over.
class NeverMaximized : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* sub = static_cast<QMdiSubWindow*>(object);
            if (sub->windowState() & Qt::WindowMaximized)
                QMetaObject::invokeMethod(
                    sub,
                    [sub] {
                        if (sub->windowState() & Qt::WindowMaximized)
                            sub->showNormal();
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void setMinimizeOnly(QWidget* window) {
    window->setProperty(MinimizeOnlyProperty, true);
}

bool isMinimizeOnly(const QWidget* window) {
    return window && window->property(MinimizeOnlyProperty).toBool();
}

QMdiSubWindow* addSubWindow(QMdiArea* area, QWidget* window) {
    if (!isMinimizeOnly(window))
        return area->addSubWindow(window);
    QMdiSubWindow* sub =
        area->addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint);
    sub->installEventFilter(new NeverMaximized(sub));
    return sub;
}

} // namespace ui
