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

#include "tests/support/Estacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 3, "cadastro_station folder operator [data root]");
    if (args.isEmpty())
        return 2;
    CodigoOperador = args[2].toInt();
    if (args.size() > 3) // the data root, where the station marks its operator present
        DiretorioRaiz = args[3].endsWith(u'/') ? args[3] : args[3] + u'/';
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(QStringLiteral("TbHis"));
    tabela.open();
    estacao::diz("pronto");
    estacao::paraCadaComando([&](const QStringList& partes) {
        if (partes.size() != 2)
            return;
        if (partes[0] == QLatin1String("assina")) {
            estacao::diz(TomaAssinatura(tabela, QStringLiteral("cod_his"), partes[1].toLongLong()) ? "sim" : "nao");
            return;
        }
        for (int i = 0; i < partes[1].toInt(); ++i) {
            const InclusaoCadastro r = IncluiRegistro(
                tabela, QStringLiteral("cod_his"), QVariant(), QStringLiteral("TbHis"), [&](db::Table& t) {
                    t.field(QStringLiteral("nom_his")).setString(QStringLiteral("ESTACAO %1").arg(args[2]));
                });
            estacao::diz(r.resultado == ResultadoInclusao::Incluido ? QString::number(r.codigo.toLongLong())
                                                                    : QStringLiteral("erro ") + r.erro);
        }
    });
    return 0;
}
