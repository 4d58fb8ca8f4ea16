// A second station for the supplier registry, run as its own process:
//   fornecedores_station <folder> <operator>
// Opens TbFor of the folder, prints "pronto", then obeys its input lines:
//   inclui <n> [<prefix>]  inserts n suppliers as fast as it can, printing
//                each code it got ("erro <text>" on a failure); with a
//                prefix, the i-th gets the internal code <prefix><i>.
// Ends at the end of its input.
#include "core/Contexto.h"
#include "parties/Fornecedores.h"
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
        std::fprintf(stderr, "usage: fornecedores_station folder operator\n");
        return 2;
    }
    CodigoOperador = args[2].toInt();
    DiretorioCentral = args[1]; // where the registry's checks look
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(QStringLiteral("TbFor"));
    tabela.open();
    std::puts("pronto");
    std::fflush(stdout);
    std::string linha;
    while (std::getline(std::cin, linha)) {
        const QStringList partes = QString::fromStdString(linha).split(QLatin1Char(' '));
        if (partes.size() < 2 || partes[0] != QLatin1String("inclui"))
            continue;
        for (int i = 0; i < partes[1].toInt(); ++i) {
            Fornecedor f;
            f.nom = QStringLiteral("ESTACAO %1").arg(args[2]);
            if (partes.size() > 2)
                f.cdi = partes[2] + QString::number(i);
            const InclusaoCadastro r = IncluiFornecedor(tabela, f);
            if (r.resultado == ResultadoInclusao::Incluido)
                std::printf("%lld\n", r.codigo.toLongLong());
            else
                std::printf("erro %s\n", r.erro.toUtf8().constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
