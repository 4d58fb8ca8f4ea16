// Another copy of the program for the start-up and session tests, run as its
// own process:
//   sessao_station copia <program path> <data folder>
//     acts as a copy of the program at <program path>: prepares the storage
//     session and prints "iniciado" (or "recusado" with the message shown);
//   sessao_station sessao <data folder> <operator code>
//     takes the operator's session row and prints "tomada" (or "ja logado").
// When it got what it asked for it holds it until a line arrives on its
// standard input (or it is killed), then prints "fim".
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Sessao.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/Estacao.h"

namespace {

using estacao::diz;

void espera() {
    estacao::esperaLinha();
    diz(QStringLiteral("fim"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = estacao::argumentos(app, 4, "sessao_station copia|sessao ...");
    if (args.isEmpty())
        return 2;
    msg::ScriptedMessages mensagens;
    if (args[1] == QLatin1String("copia")) {
        DefinePrograma(args[2]);
        DiretorioRaiz = args[3];
        IniciaSessaoBanco();
        if (TerminoSolicitado()) {
            diz(QStringLiteral("recusado"));
            diz(mensagens.lastText());
            return 1;
        }
        diz(QStringLiteral("iniciado"));
        espera();
        EncerraSessaoBanco();
        return 0;
    }
    if (args[1] == QLatin1String("sessao")) {
        DiretorioRaiz = args[2];
        db::Table log;
        log.setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
        log.setTableName(QStringLiteral("TbOprLog"));
        if (TomaSessao(log, args[3].toInt()) != ResultadoSessao::Tomada) {
            diz(QStringLiteral("ja logado"));
            return 1;
        }
        diz(QStringLiteral("tomada"));
        espera();
        return 0;
    }
    return 2;
}
