// A second station for the structure-check tests, run as its own process:
//   estrutura_station <system folder> <TbVerEstru key> <version>
// Takes the key's row of TbVerEstru for editing and prints "segurando" (or
// "recusado" / "sem linha"); then reads one line from its standard input:
// "grava" writes <version> into the row and posts it, anything else cancels;
// prints "liberado" and ends.
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: estrutura_station system-folder key version\n");
        return 2;
    }
    db::Table versoes;
    versoes.setDatabaseName(args[1]);
    versoes.setTableName(QStringLiteral("TbVerEstru"));
    versoes.open();
    versoes.setIndexFieldNames(QStringLiteral("tab_est"));
    if (!versoes.findKey({args[2]})) {
        std::puts("sem linha");
        return 2;
    }
    if (versoes.edit() != db::EditResult::Granted) {
        std::puts("recusado");
        return 1;
    }
    std::puts("segurando");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    if (linha == "grava") {
        versoes.field(QStringLiteral("ver_est")).setInteger(args[3].toInt());
        versoes.post();
    } else {
        versoes.cancel();
    }
    std::puts("liberado");
    std::fflush(stdout);
    return 0;
}
