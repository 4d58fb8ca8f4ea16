// The program started as an operator starts it, up to its login painted on
// the screen: the real executable (with its run-time libraries) from a
// program folder of its own, its INI naming a data folder whose system tables
// a first, untimed start has made. The run is told to end as soon as the
// login is on the screen (CONTAB_MEDE_PARTIDA), printing its peak resident
// memory; the time is taken from the start of the process to that line.
//
// The screen is the environment's: an X server (DISPLAY, a virtual one such
// as Xvfb counts) or QT_QPA_PLATFORM (offscreen, for comparison).
//   xvfb-run -a build/bench/startup_bench --benchmark_repetitions=20
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The program folder: the executable and the run-time libraries beside it,
// linked (copied where a link cannot be made) so that the build's own INI
// is left alone.
QString programa() {
    static const QString caminho = [] {
        const QString origem = QStringLiteral(CONTAB_PROGRAM_DIR);
        const QString raiz = QStringLiteral(CONTAB_BENCH_DIR "/partida");
        QDir(raiz).removeRecursively();
        QDir().mkpath(raiz + QStringLiteral("/bin"));
        QDir().mkpath(raiz + QStringLiteral("/dados/Tabelas"));
        const QDir bin(origem);
        for (const QString& nome : bin.entryList({QStringLiteral("Contab"), QStringLiteral("*.so")}, QDir::Files)) {
            const QString de = bin.filePath(nome), para = raiz + QStringLiteral("/bin/") + nome;
            if (::link(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) != 0)
                QFile::copy(de, para);
        }
        QFile ini(raiz + QStringLiteral("/bin/Contab.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[BD]\r\nLOCAL=" + QFile::encodeName(raiz) + "/dados/\r\n");
        return raiz + QStringLiteral("/bin/Contab");
    }();
    return caminho;
}

struct Partida {
    bool ok = false;
    double segundos = 0;
    double picoMb = 0;
    double cpuSegundos = 0; // the whole run's, its end included
    std::string erro;
};

// One start up to the painted login; the run's end is waited for, untimed.
Partida parte() {
    Partida p;
    int saida[2];
    if (pipe(saida) != 0) {
        p.erro = "pipe";
        return p;
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    const QByteArray caminho = QFile::encodeName(programa());
    char* argv[] = {const_cast<char*>(caminho.constData()), nullptr};
    setenv("CONTAB_MEDE_PARTIDA", "1", 1);
    const auto inicio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, caminho.constData(), &acoes, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(saida[1]);
    if (rc != 0) {
        close(saida[0]);
        p.erro = "spawn";
        return p;
    }
    std::string lido;
    char buffer[512];
    for (;;) {
        pollfd f{saida[0], POLLIN, 0};
        if (poll(&f, 1, 30000) <= 0) {
            p.erro = "no login within 30 s";
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(saida[0], buffer, sizeof buffer);
        if (n <= 0) {
            p.erro = "ended before the login: " + lido;
            break;
        }
        lido.append(buffer, size_t(n));
        const size_t at = lido.find("login pintado ");
        if (at != std::string::npos && lido.find('\n', at) != std::string::npos) {
            p.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            p.picoMb = std::atof(lido.c_str() + at + 14) / 1024.0;
            p.ok = true;
            break;
        }
    }
    close(saida[0]);
    int status = 0;
    rusage uso{};
    wait4(pid, &status, 0, &uso);
    p.cpuSegundos = double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                    double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    return p;
}

void BM_StartupToLogin(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        state.SkipWithError("no screen: run under an X server (xvfb-run -a ...) or set QT_QPA_PLATFORM");
        return;
    }
    static const Partida primeira = parte(); // makes the system tables, untimed
    if (!primeira.ok) {
        state.SkipWithError(primeira.erro.c_str());
        return;
    }
    double pico = 0, cpu = 0;
    for (auto _ : state) {
        const Partida p = parte();
        if (!p.ok) {
            state.SkipWithError(p.erro.c_str());
            return;
        }
        state.SetIterationTime(p.segundos);
        pico = std::max(pico, p.picoMb);
        cpu += p.cpuSegundos;
    }
    state.counters["peak_MB"] = pico;
    state.counters["run_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_StartupToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
