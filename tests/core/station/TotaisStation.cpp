// A station that keeps the running totals of one company folder, run as its
// own process by the totals tests:
//   totais_station <company folder> <times>
// Recomputes the totals <times> times in a row, as every entry change does,
// and answers 0 when every run went through.
#include "core/Contexto.h"
#include "core/TabEmpresa.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: totais_station folder times\n");
        return 2;
    }
    DiretorioEmpresa = args[1];
    TTabEmpresa modulo;
    modulo.TbTot.setDatabaseName(DiretorioEmpresa);
    try {
        for (int i = 0; i < args[2].toInt(); ++i)
            modulo.AtualizaTotais();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
