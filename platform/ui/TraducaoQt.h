#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

// The program speaks Portuguese whatever the machine's language (LANG): its
// default locale is pt_BR (file types in Qt's file dialogs, month and day
// names, Qt's own widgets), and Qt's own words (file dialogs, print dialogs,
// the context menus of edits) come from Qt's pt_BR translation (Debian's
// qt6-translations-l10n), installed once on the application, whoever asks
// first. Inline, so the run-time libraries that keep their own copies of the
// platform share it; it leaves nothing of their code behind in Qt (they are
// unloaded).
inline void InstalaTraducaoQt() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCoreApplication* app = QCoreApplication::instance();
    const char* marca = "contab_traducao_qt";
    if (!app || app->property(marca).toBool())
        return;
    auto* traducao = new QTranslator(app);
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(traducao);
        app->setProperty(marca, true);
    } else {
        delete traducao;
    }
}

} // namespace ui
