// Another copy of the program where an operator logs in and tries modules:
//   operador_station <data folder> <name> <password> <operation>:<module>...
//     logs the operator in as the login does (name and password, the
//     session row held) and prints "logado" (or "senha" / "ja logado" and
//     ends); then, for each <operation>:<module>, the access check's answer
//     with no override at hand: "permitido" or "negado". Holds the session
//     until a line arrives on its standard input, then prints "fim".
#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Sessao.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/Estacao.h"

using estacao::diz;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args =
        estacao::argumentos(app, 4, "operador_station <data folder> <name> <password> <op>:<module>...");
    if (args.isEmpty())
        return 2;
    msg::ScriptedMessages mensagens;
    DiretorioRaiz = args[1];
    const QString sistema = DiretorioRaiz + QStringLiteral("Tabelas");
    db::Table opr, log;
    for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&log, "TbOprLog"}}) {
        t->setDatabaseName(sistema);
        t->setTableName(QString::fromLatin1(nome));
        t->open();
    }
    if (!LocalizaOperadorPorSenha(opr, args[2], args[3])) {
        diz("senha");
        return 1;
    }
    if (TomaSessao(log, int(opr.field(QStringLiteral("cod_opr")).asInteger())) != ResultadoSessao::Tomada) {
        diz("ja logado");
        return 1;
    }
    CarregaOperador(opr);
    diz("logado");
    for (const QString& pedido : args.mid(4)) {
        const QStringList partes = pedido.split(QLatin1Char(':'));
        diz(partes.size() == 2 && VerificaAcesso(partes[0].toInt(), partes[1]) ? "permitido" : "negado");
    }
    estacao::esperaLinha();
    diz("fim");
    return 0;
}
