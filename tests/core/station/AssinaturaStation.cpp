// A second station for the record-signature tests, run as its own process:
//   assinatura_station <folder> <operator> <table> [<data root>]
// With a data root the station marks its operator as present there, as a
// station of the office does, so its signatures count as a live station's.
// Opens the table, prints "pronto", then for every line "<field> <value>"
// read from its standard input signs that key range for the operator and
// prints "sim" (signed) or "nao" (refused). Ends at the end of its input.
#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "platform/db/Table.h"

#include "tests/support/Estacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 4, "assinatura_station folder operator table");
    if (args.isEmpty())
        return 2;
    CodigoOperador = args[2].toInt();
    if (args.size() > 4)
        DiretorioRaiz = args[4].endsWith(u'/') ? args[4] : args[4] + u'/';
    db::Table tabela;
    tabela.setDatabaseName(args[1]);
    tabela.setTableName(args[3]);
    tabela.open();
    estacao::diz("pronto");
    estacao::paraCadaComando([&](const QStringList& partes) {
        if (partes.size() != 2)
            return;
        estacao::diz(AssinaRegistros(tabela, {partes[0]}, {partes[1]}) ? "sim" : "nao");
    });
    return 0;
}
