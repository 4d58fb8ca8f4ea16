// A program without windows that links the interface library, as the
// readers and tools of the suite do: it starts its application, runs its
// event loop once and ends. Nothing of the interface may act on it.
#include "platform/ui/FieldEntry.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The field watcher's unit linked in, as any use of the library does.
    volatile auto entering = &ui::isEntering;
    (void)entering;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
