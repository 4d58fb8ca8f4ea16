// A copy between companies run as its own process, stopped halfway:
//   copia_station <data folder>
//     copies the main chart and the DRE model of company 001 into 002; once
//     the chart stands in place and the DRE links table is written under its
//     temporary name, prints "copiando" and waits for a line on its standard
//     input (the test kills it there), then prints "fim".
#include "core/Contexto.h"
#include "core/SelecaoEmpresa.h"
#include "interchange/Copia.h"
#include "platform/messages/ScriptedMessages.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: copia_station <data folder>\n");
        return 2;
    }
    msg::ScriptedMessages mensagens;
    mensagens.expect(msg::Answer::Yes);
    DiretorioRaiz = args[1];
    DefineEmpresaDeTrabalho(1, 1, PastaDaEmpresa(1), PastaDaEmpresa(1));
    DefineInterrupcaoCopia([](const QString& tabela) {
        if (tabela.compare(QLatin1String("TbDreD"), Qt::CaseInsensitive) != 0)
            return;
        std::puts("copiando");
        std::fflush(stdout);
        std::string linha;
        std::getline(std::cin, linha);
    });
    PedidoCopia pedido;
    pedido.destino = 2;
    pedido.marcadas[int(OpcaoCopia::Fiscal)] = true;
    pedido.marcadas[int(OpcaoCopia::Dre)] = true;
    const bool ok = CopiaEntreEmpresas(pedido) == ResultadoCopia::Concluida;
    if (!ok)
        for (const QString& t : mensagens.texts())
            std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
    std::puts(ok ? "fim" : "falhou");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
