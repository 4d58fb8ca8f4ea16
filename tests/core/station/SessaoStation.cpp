// Another copy of the program for the start-up and session tests, run as its
// own process:
//   sessao_station copia <program path> <data folder>
//     acts as a copy of the program at <program path>: prepares the storage
//     session and prints "iniciado" (or "recusado" with the message shown);
//   sessao_station sessao <data folder> <operator code>
//     takes the operator's session row and prints "tomada" (or "ja logado");
//   sessao_station operador <data folder> <operator code> <action> [password]
//     changes the operator's row as another station would, prints "feito" and
//     ends: "grava" saves it with the password given, hashed anew as the
//     operators card does at every save; "restaura" puts back an older row of
//     the same code and name (another hash), as a restore does; "apaga"
//     deletes it.
// When it got what it asked for it holds it until a line arrives on its
// standard input (or it is killed), then prints "fim".
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Senhas.h"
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
    if (args[1] == QLatin1String("operador") && args.size() >= 5) {
        db::Table opr;
        opr.setDatabaseName(args[2] + QStringLiteral("Tabelas"));
        opr.setTableName(QStringLiteral("TbOpr"));
        opr.open();
        if (!opr.locate(QStringLiteral("cod_opr"), {args[3].toInt()})) {
            diz(QStringLiteral("sem operador"));
            return 1;
        }
        const QString acao = args[4];
        if (acao == QLatin1String("grava")) {
            if (opr.edit() != db::EditResult::Granted)
                return 1;
            opr.field(QStringLiteral("sen_opr")).setString(senhas::gera(args.value(5).toUpper()));
            opr.post();
        } else if (acao == QLatin1String("restaura")) {
            const QString nome = opr.field(QStringLiteral("nom_opr")).asString();
            const qint64 nivel = opr.field(QStringLiteral("niv_opr")).asInteger();
            opr.remove();
            opr.append();
            opr.field(QStringLiteral("cod_opr")).setInteger(args[3].toInt());
            opr.field(QStringLiteral("nom_opr")).setString(nome);
            opr.field(QStringLiteral("niv_opr")).setInteger(nivel);
            opr.field(QStringLiteral("sen_opr")).setString(senhas::gera(QStringLiteral("ANTIGA")));
            opr.post();
        } else if (acao == QLatin1String("apaga")) {
            opr.remove();
        } else {
            return 2;
        }
        diz(QStringLiteral("feito"));
        return 0;
    }
    return 2;
}
