/*
 * Widens dialogs so their title fits. One application-wide event filter, installed once, catches
 * each Show and grows a titled top-level QDialog that is narrower than its title's measured width,
 * up to its screen's available width.
 */
#include "platform/ui/TitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QString>

namespace ui {

namespace {

// Icon, the close button and the frame's padding around the caption.
constexpr int TitleChrome = 160;

class TitleFitter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QDialog*>(object);
        if (!dialog || !dialog->isWindow() || dialog->windowTitle().isEmpty())
            return false;
        // Measured in the bold application font plus 160 pixels: a title 300 pixels wide asks for
        // 460.
        int needed = titleWidth(dialog->windowTitle());
        if (const QScreen* screen = dialog->screen())
            needed = qMin(needed, screen->availableGeometry().width());
        if (dialog->width() < needed)
            dialog->resize(needed, dialog->height());
        return false;
    }
};

} // namespace

int titleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleChrome;
}

void fitTitles() {
    // The static pointer makes every later call do nothing.
    static TitleFitter* fitter = nullptr;
    if (fitter || !qApp)
        return;
    fitter = new TitleFitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace ui
