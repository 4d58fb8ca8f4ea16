// A second station for the semaphore tests, run as its own process:
//   semaforo_station <data folder> <operator> <company> <hold ms> <names...>
// Takes the names, prints "travado" (or "recusado") and, when it got them,
// holds them for <hold ms> milliseconds (-1: until a line arrives on its
// standard input), then gives them back and prints "liberado". Retries are
// short; every question is answered "Não".
#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "tests/core/SemaforoCurto.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: semaforo_station folder operator company hold-ms names...\n");
        return 2;
    }
    DiretorioRaiz = args[1];
    CodigoOperador = args[2].toInt();
    CodigoEmpresa = args[3].toInt();
    TravamentoAtivo = true;
    DefineSemaforoCurto(5, std::chrono::milliseconds(10), std::chrono::milliseconds(200));

    const QStringList nomes = args.mid(5);
    const int segura = args[4].toInt();

    if (!TravaTabelas(nomes)) {
        std::puts("recusado");
        std::fflush(stdout);
        return 1;
    }
    std::puts("travado");
    std::fflush(stdout);
    if (segura < 0) {
        std::string linha;
        std::getline(std::cin, linha);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(segura));
    }
    const bool ok = DestravaTabelas(nomes);
    std::puts("liberado");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
