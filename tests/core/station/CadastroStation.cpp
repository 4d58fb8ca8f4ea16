// A second station for the registry insertion tests, run as its own process:
//   cadastro_station <folder> <operator>
// Opens TbHis of the folder, prints "pronto", then obeys its input lines:
//   inclui <n>   inserts n histories under automatic codes as fast as it can,
//                printing each code it got ("erro <text>" on a failure);
//   assina <c>   takes the signature of history c, printing "sim" or "nao".
// Ends at the end of its input.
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
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: cadastro_station folder operator [data root]\n");
        return 2;
    }
    CodigoOperador = args[2].toInt();
    if (args.size() > 3) // the data root, where the station marks its operator present
        DiretorioRaiz = args[3].endsWith(u'/') ? args[3] : args[3] + u'/';
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(QStringLiteral("TbHis"));
    tabela.open();
    std::puts("pronto");
    std::fflush(stdout);
    std::string linha;
    while (std::getline(std::cin, linha)) {
        const QStringList partes = QString::fromStdString(linha).split(QLatin1Char(' '));
        if (partes.size() != 2)
            continue;
        if (partes[0] == QLatin1String("assina")) {
            std::puts(TomaAssinatura(tabela, QStringLiteral("cod_his"), partes[1].toLongLong()) ? "sim" : "nao");
            std::fflush(stdout);
            continue;
        }
        for (int i = 0; i < partes[1].toInt(); ++i) {
            const InclusaoCadastro r = IncluiRegistro(
                tabela, QStringLiteral("cod_his"), QVariant(), QStringLiteral("TbHis"), [&](db::Table& t) {
                    t.field(QStringLiteral("nom_his")).setString(QStringLiteral("ESTACAO %1").arg(args[2]));
                });
            if (r.resultado == ResultadoInclusao::Incluido)
                std::printf("%lld\n", r.codigo.toLongLong());
            else
                std::printf("erro %s\n", r.erro.toUtf8().constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
