// The program's entry.
#include "app/Programa.h"
#include "platform/ui/TraducaoQt.h"
#include "platform/ui/WidgetMessages.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Contab"));
    // The version shown in the start window and handed to the libraries.
    QApplication::setApplicationVersion(QStringLiteral(CONTAB_VERSAO_PROGRAMA));
    // Qt's own words (file and print dialogs, edit menus) in Portuguese.
    ui::InstalaTraducaoQt();
    ui::installWidgetMessages();
    return ExecutaPrograma(app);
}
