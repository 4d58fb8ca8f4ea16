// The program's entry.
#include "core/app/Programa.h"
#include "platform/ui/WidgetMessages.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Contab"));
    // ExecutaPrograma needs the message service installed before it runs; its answer becomes the
    // exit code.
    ui::installWidgetMessages();
    return ExecutaPrograma(app);
}
