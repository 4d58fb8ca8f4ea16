// A second station for the registry insertion tests, run as its own process:
//   cadastro_station <folder> <operator> <count>
// Opens TbHis of the folder, prints "pronto", waits for one input line, then
// inserts <count> histories under automatic codes as fast as it can,
// printing each code it got ("erro <text>" on a failure), and ends.
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: cadastro_station folder operator count\n");
        return 2;
    }
    CodigoOperador = args[2].toInt();
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(QStringLiteral("TbHis"));
    tabela.open();
    std::puts("pronto");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    for (int i = 0; i < args[3].toInt(); ++i) {
        const InclusaoCadastro r =
            IncluiRegistro(tabela, QStringLiteral("cod_his"), QVariant(), QStringLiteral("TbHis"), [&](db::Table& t) {
                t.field(QStringLiteral("nom_his")).setString(QStringLiteral("ESTACAO %1").arg(args[2]));
            });
        if (r.resultado == ResultadoInclusao::Incluido)
            std::printf("%lld\n", r.codigo.toLongLong());
        else
            std::printf("erro %s\n", r.erro.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
