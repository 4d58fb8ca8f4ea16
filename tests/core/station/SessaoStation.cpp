// Another copy of the program for the start-up and session tests, run as its
// own process:
//   sessao_station copia <program path> <data folder>
//     acts as a copy of the program at <program path>: prepares the storage
//     session and prints "iniciado" (or "recusado" with the message shown);
//   sessao_station sessao <data folder> <operator code>
//     takes the operator's session row and prints "tomada" (or "ja logado");
//   sessao_station entra <data folder> <name> <password>
//     prints "pronto", waits for a line, then logs the operator in as the
//     start window does (his session row held, what dead stations left
//     swept) and prints "entrou <operator and program of the row it holds>"
//     (or "recusado <message>");
//   sessao_station varre <data folder>
//     sweeps the session rows of dead stations as a login does, stopping
//     while it holds the first one: prints "retida" there and goes on when a
//     line arrives; then prints "varrido";
//   sessao_station sonda <data folder> <operator code>
//     tests whether the operator's session is alive as the batch window
//     does, stopping in the test: prints "sondando" there and goes on when a
//     line arrives; then prints "viva" or "morta";
//   sessao_station operador <data folder> <operator code> <action> [password]
//     changes the operator's row as another station would, prints "feito" and
//     ends: "grava" saves it with the password given, hashed anew as the
//     operators card does at every save; "restaura" puts back an older row of
//     the same code and name (another hash), as a restore does; "apaga"
//     deletes it.
// When it got what it asked for it holds it until a line arrives on its
// standard input (or it is killed), then prints "fim".
#include "core/Contexto.h"
#include "core/EntradaOperador.h"
#include "core/Inicio.h"
#include "core/Semaforo.h"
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
    const QStringList args = estacao::argumentos(app, 3, "sessao_station copia|sessao|entra|varre|sonda|operador ...");
    if (args.isEmpty())
        return 2;
    msg::ScriptedMessages mensagens;
    if (args[1] == QLatin1String("copia") && args.size() >= 4) {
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
    if (args[1] == QLatin1String("sessao") && args.size() >= 4) {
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
    if (args[1] == QLatin1String("entra") && args.size() >= 5) {
        DiretorioRaiz = args[2];
        db::Table opr, log;
        for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&log, "TbOprLog"}}) {
            t->setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
            t->setTableName(QString::fromLatin1(nome));
            t->open();
        }
        diz(QStringLiteral("pronto"));
        estacao::esperaLinha();
        const EntradaOperador r =
            EntraOperador(opr, log, args[3], args[4], [](int codigo) { LimpaTravasDoOperador(codigo); });
        if (r.resultado != ResultadoEntrada::Entrou) {
            diz(QStringLiteral("recusado ") + r.mensagem);
            return 1;
        }
        const bool segura = log.state() == db::State::Edit;
        diz(QStringLiteral("entrou ") + (segura ? log.field(QStringLiteral("cod_opr")).asString() + u' ' +
                                                      log.field(QStringLiteral("sis_opr")).asString()
                                                : QStringLiteral("nenhuma")));
        espera();
        return 0;
    }
    // Stops the station at `passo` until a line arrives.
    const auto paraEm = [](const char* passo, const char* aviso) {
        InstalaGanchoSessao([=, parou = false](const QString& p) mutable {
            if (parou || p != QLatin1String(passo))
                return;
            parou = true;
            diz(QString::fromLatin1(aviso));
            estacao::esperaLinha();
        });
    };
    if (args[1] == QLatin1String("varre")) {
        paraEm("retida", "retida");
        LimpaSessoesMortas(args[2] + QStringLiteral("Tabelas"));
        diz(QStringLiteral("varrido"));
        return 0;
    }
    if (args[1] == QLatin1String("sonda") && args.size() >= 4) {
        paraEm("sondada", "sondando");
        const bool viva = SessaoViva(args[2] + QStringLiteral("Tabelas"), args[3].toInt());
        diz(viva ? QStringLiteral("viva") : QStringLiteral("morta"));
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
