// A restore run as its own process, stopped in the middle of its swap:
//   backup_station troca <data folder>
//     stages new "Tabelas/A.db" and "Tabelas/B.db", swaps them in, and after
//     the first file is in place prints "movido" and waits for a line on its
//     standard input (the test kills it there), then prints "fim".
#include "admin/Restauracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("troca")) {
        std::fprintf(stderr, "usage: backup_station troca <data folder>\n");
        return 2;
    }
    AreaRestauracao area(args[2]);
    if (!area.valida())
        return 1;
    QDir().mkpath(area.pasta() + QStringLiteral("/Tabelas"));
    for (const char* nome : {"A.db", "B.db"}) {
        QFile f(area.pasta() + QStringLiteral("/Tabelas/") + QLatin1String(nome));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(nome) + " novo");
    }
    bool primeiro = true;
    area.aplica(nullptr, nullptr, [&primeiro](const QString&, int) {
        if (!primeiro)
            return;
        primeiro = false;
        std::puts("movido");
        std::fflush(stdout);
        std::string linha;
        std::getline(std::cin, linha);
    });
    std::puts("fim");
    std::fflush(stdout);
    return 0;
}
