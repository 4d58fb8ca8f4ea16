// A second station for the semaphore tests, run as its own process:
//   semaforo_station <data folder> <operator> <company> <hold ms> <names...>
// Takes the names, prints "travado" (or "recusado") and, when it got them,
// holds them for <hold ms> milliseconds (-1: until a line arrives on its
// standard input), then gives them back and prints "liberado". Retries are
// short; every question is answered "Não".
// With the single name "--arquivo" it takes no table but holds the lock of
// the company's semaphore file itself, as a station in the middle of its
// read-modify-write does, printing "travado" and "liberado" the same way.
#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "tests/core/SemaforoCurto.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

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
    auto espera = [segura] {
        if (segura < 0) {
            std::string linha;
            std::getline(std::cin, linha);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(segura));
        }
    };

    if (nomes == QStringList{QStringLiteral("--arquivo")}) {
        const int fd = ::open(QFile::encodeName(ArquivoSemaforo(CodigoEmpresa)).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock trava = {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &trava) != 0) {
            std::puts("recusado");
            std::fflush(stdout);
            return 1;
        }
        std::puts("travado");
        std::fflush(stdout);
        espera();
        ::close(fd);
        std::puts("liberado");
        std::fflush(stdout);
        return 0;
    }

    if (!TravaTabelas(nomes)) {
        std::puts("recusado");
        std::fflush(stdout);
        return 1;
    }
    std::puts("travado");
    std::fflush(stdout);
    espera();
    const bool ok = DestravaTabelas(nomes);
    std::puts("liberado");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
