// A second station for the client tests, run as its own process:
//   clientes_station <central folder> <operator>
// Prints "pronto", then obeys its input lines:
//   inclui <n>   inserts n clients under automatic codes, each with a supplier
//                made from it, printing "<client> <supplier>" ("erro <text>"
//                on a failure).
// Ends at the end of its input.
#include "core/Contexto.h"
#include "parties/Clientes.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: clientes_station folder operator\n");
        return 2;
    }
    DiretorioCentral = args[1];
    CodigoOperador = args[2].toInt();
    std::puts("pronto");
    std::fflush(stdout);
    std::string linha;
    while (std::getline(std::cin, linha)) {
        const QStringList partes = QString::fromStdString(linha).split(QLatin1Char(' '));
        if (partes.size() != 2 || partes[0] != QLatin1String("inclui"))
            continue;
        for (int i = 0; i < partes[1].toInt(); ++i) {
            FichaCliente ficha;
            ficha.campos[QStringLiteral("nom_cli")] = QStringLiteral("ESTACAO %1").arg(args[2]);
            ficha.criaFornecedor = true;
            const GravacaoCliente r = IncluiCliente(ficha, 0);
            if (r.gravado())
                std::printf("%d %d\n", r.codigo, r.fornecedor);
            else
                std::printf("erro %s\n", r.erro.toUtf8().constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
