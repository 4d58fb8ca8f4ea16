// A second station for the client tests, run as its own process:
//   clientes_station <central folder> <operator>
// Prints "pronto", then obeys its input lines:
//   inclui <n>   inserts n clients under automatic codes, each with a supplier
//                made from it, printing "<client> <supplier>" ("erro <text>"
//                on a failure).
// Ends at the end of its input.
#include "core/Contexto.h"
#include "parties/Clientes.h"

#include "tests/support/Estacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 3, "clientes_station folder operator");
    if (args.isEmpty())
        return 2;
    DiretorioCentral = args[1];
    CodigoOperador = args[2].toInt();
    estacao::diz("pronto");
    estacao::paraCadaComando([&](const QStringList& partes) {
        if (partes.size() != 2 || partes[0] != QLatin1String("inclui"))
            return;
        for (int i = 0; i < partes[1].toInt(); ++i) {
            FichaCliente ficha;
            ficha.campos[QStringLiteral("nom_cli")] = QStringLiteral("ESTACAO %1").arg(args[2]);
            ficha.criaFornecedor = true;
            const GravacaoCliente r = IncluiCliente(ficha, 0);
            estacao::diz(r.gravado() ? QStringLiteral("%1 %2").arg(r.codigo).arg(r.fornecedor)
                                     : QStringLiteral("erro ") + r.erro);
        }
    });
    return 0;
}
