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

#include "tests/support/Estacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 3, "fornecedores_station folder operator");
    if (args.isEmpty())
        return 2;
    CodigoOperador = args[2].toInt();
    DiretorioCentral = args[1]; // where the registry's checks look
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(QStringLiteral("TbFor"));
    tabela.open();
    estacao::diz("pronto");
    estacao::paraCadaComando([&](const QStringList& partes) {
        if (partes.size() < 2 || partes[0] != QLatin1String("inclui"))
            return;
        for (int i = 0; i < partes[1].toInt(); ++i) {
            Fornecedor f;
            f.nom = QStringLiteral("ESTACAO %1").arg(args[2]);
            if (partes.size() > 2)
                f.cdi = partes[2] + QString::number(i);
            const InclusaoCadastro r = IncluiFornecedor(tabela, f);
            estacao::diz(r.resultado == ResultadoInclusao::Incluido ? QString::number(r.codigo.toLongLong())
                                                                    : QStringLiteral("erro ") + r.erro);
        }
    });
    return 0;
}
