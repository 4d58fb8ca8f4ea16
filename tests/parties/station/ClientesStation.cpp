// A second station for the client tests, run as its own process:
//   clientes_station <central folder> <operator> [<data root>]
// With a data root its signatures are a live station's there.
// Prints "pronto", then obeys its input lines:
//   inclui <n>   inserts n clients under automatic codes, each with a supplier
//                made from it, printing "<client> <supplier>" ("erro <text>"
//                on a failure).
//   carrega <c>  loads client c's card (its name), printing "carregado"
//   assina <c>   signs client c, as the window's Alterar does: "sim" | "nao"
//   altera <c> <name>  saves the card loaded last with the name changed,
//                printing "gravado" or "recusado <text>" (line breaks as |).
// Ends at the end of its input.
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "platform/db/Table.h"
#include "parties/Clientes.h"

#include "tests/support/Estacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 3, "clientes_station folder operator");
    if (args.isEmpty())
        return 2;
    DiretorioCentral = args[1];
    CodigoOperador = args[2].toInt();
    if (args.size() > 3)
        DiretorioRaiz = args[3].endsWith(u'/') ? args[3] : args[3] + u'/';
    db::Table clientes;
    clientes.setDatabaseName(DiretorioCentral);
    clientes.setTableName(QStringLiteral("TbCli"));
    clientes.open();
    FichaCliente carregada;
    estacao::diz("pronto");
    estacao::paraCadaComando([&](const QStringList& partes) {
        const int codigo = partes.value(1).toInt();
        if (partes[0] == QLatin1String("carrega")) {
            clientes.refresh();
            clientes.locate(QStringLiteral("cod_cli"), {codigo});
            carregada = FichaCliente();
            carregada.campos[QStringLiteral("nom_cli")] = clientes.field(QStringLiteral("nom_cli")).asString();
            estacao::diz("carregado");
            return;
        }
        if (partes[0] == QLatin1String("assina")) {
            estacao::diz(TomaAssinatura(clientes, QStringLiteral("cod_cli"), codigo) ? "sim" : "nao");
            return;
        }
        if (partes[0] == QLatin1String("altera")) {
            FichaCliente ficha = carregada;
            ficha.campos[QStringLiteral("nom_cli")] = partes.value(2);
            const GravacaoCliente r = AlteraCliente(codigo, ficha);
            estacao::diz(r.gravado() ? QStringLiteral("gravado")
                                     : QStringLiteral("recusado ") + QString(r.erro).replace(QStringLiteral("\r\n"), QStringLiteral("|")));
            return;
        }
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
