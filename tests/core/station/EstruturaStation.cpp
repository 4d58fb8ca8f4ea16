// A second station for the structure-check tests, run as its own process:
//   estrutura_station <system folder> <TbVerEstru key> <version>
//     takes the key's row of TbVerEstru for editing and prints "segurando"
//     (or "recusado" / "sem linha"); then reads one line from its standard
//     input: "grava" writes <version> into the row and posts it, anything
//     else cancels; prints "liberado" and ends.
//   estrutura_station inicia <program path> <data root> <company folder>
//     starts as a copy of the program on <data root> (the system data module)
//     and checks the company's TbLct; prints "ok" or "falhou", then one line
//     "status:" with the status texts shown and one line "mensagens:" with the
//     messages, joined by "|"; holds its tables open until a line arrives.
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void diz(const QString& texto) {
    std::puts(texto.toUtf8().constData());
    std::fflush(stdout);
}

int inicia(const QStringList& args) {
    msg::ScriptedMessages mensagens;
    QStringList status;
    InstalaSaidaStatus([&status](const QString& texto) {
        if (!texto.isEmpty())
            status << texto;
    });
    DefinePrograma(args[2]);
    DiretorioRaiz = args[3];
    const bool ok = CriaTabPadroes() && VerificaEstrutura(QStringLiteral("TbLct"), QStringLiteral("TbLct"),
                                                          args[4], DiretorioRaiz);
    diz(ok ? QStringLiteral("ok") : QStringLiteral("falhou"));
    diz(QStringLiteral("status:") + status.join(QLatin1Char('|')));
    diz(QStringLiteral("mensagens:") +
        mensagens.texts().join(QLatin1Char('|')).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    std::string linha;
    std::getline(std::cin, linha);
    DestroiTabPadroes();
    InstalaSaidaStatus({});
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("inicia"))
        return inicia(args);
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: estrutura_station system-folder key version\n"
                             "       estrutura_station inicia program data-root company-folder\n");
        return 2;
    }
    db::Table versoes;
    versoes.setDatabaseName(args[1]);
    versoes.setTableName(QStringLiteral("TbVerEstru"));
    versoes.open();
    versoes.setIndexFieldNames(QStringLiteral("tab_est"));
    if (!versoes.findKey({args[2]})) {
        std::puts("sem linha");
        return 2;
    }
    if (versoes.edit() != db::EditResult::Granted) {
        std::puts("recusado");
        return 1;
    }
    std::puts("segurando");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    if (linha == "grava") {
        versoes.field(QStringLiteral("ver_est")).setInteger(args[3].toInt());
        versoes.post();
    } else {
        versoes.cancel();
    }
    std::puts("liberado");
    std::fflush(stdout);
    return 0;
}
