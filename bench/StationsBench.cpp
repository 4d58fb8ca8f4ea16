// Eight stations saving entries back to back on one company folder, each its
// own process: 8 processes × 200 saves of an entry with two counter-entries,
// with table locking (the semaphore) on, against the same with it off. Each
// save's wait is the time its call to the save took (the semaphore's turn
// included); the counters give saves per second over the whole run and the
// longest and 99th-percentile wait. Goals: the longest wait at most 2 s, and
// the throughput with locking on no lower than with it off by more than 1.5×.
//
// The stations are this program started again with "--estacao".
#include "Pastas.h"

#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "entries/GravacaoLancamento.h"
#include "platform/db/Query.h"
#include "tests/entries/CartaoEstacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Estacoes = 8;
constexpr int Gravacoes = 200;

// One station: prints "pronto", waits for a line, saves, printing the
// microseconds each save took, one a line.
int estacao(const QString& raiz, int operador, int gravacoes, bool travamento) {
    db::Database::instance().setBusyTimeout(120000);
    DiretorioRaiz = raiz + u'/';
    DiretorioEmpresa = raiz + QStringLiteral("/Tabelas/001");
    DiretorioCentral = DiretorioEmpresa;
    CodigoEmpresa = 1;
    CodigoOperador = operador;
    TravamentoAtivo = travamento;
    AmbienteLancamento a;
    a.pastaEmpresa = DiretorioEmpresa;
    a.pastaCentral = DiretorioEmpresa;
    a.operador = operador;
    ServicoLancamentos servico(a);
    const CartaoLancamento c = entriestest::cartaoDaEstacao();
    std::puts("pronto");
    std::fflush(stdout);
    std::string linha;
    std::getline(std::cin, linha);
    for (int i = 0; i < gravacoes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        const RespostaGravacao r = servico.gravaNovo(c);
        const qint64 us = relogio.nsecsElapsed() / 1000;
        if (!r.gravado()) {
            std::fprintf(stderr, "%s\n", r.mensagem.toUtf8().constData());
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(us));
    }
    std::fflush(stdout);
    return 0;
}

// A data root with the system folder and company 001: journal, totals,
// batches and a chart of four accounts.
QString raizNova() {
    const QString raiz = NovaPasta(QStringLiteral("estacoes"));
    const QString empresa = raiz + QStringLiteral("/Tabelas/001");
    QDir().mkpath(empresa);
    CriaTabelas(empresa, {"TbLct", "TbTot", "TbCtl", "TbPla"});
    int reduzido = 0;
    for (const char* conta : {"1.1.01", "1.1.02", "2.1.01", "3.1.01"}) {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql(QStringLiteral("INSERT INTO TbPla (cde_pla, cdr_pla, dig_pla, nom_pla) VALUES (:C, :R, 1, :C)"));
        q.setParam(QStringLiteral("C"), QString::fromLatin1(conta));
        q.setParam(QStringLiteral("R"), ++reduzido);
        q.exec();
    }
    db::Database::instance().closeAll();
    return raiz;
}

// True when every save is in the journal (three rows each, every number
// once) and the company's totals are the journal's own sums.
bool diarioInteiro(const QString& raiz) {
    const QString empresa = raiz + QStringLiteral("/Tabelas/001");
    const auto valor = [&](const QString& sql) {
        db::Query q;
        q.setDatabaseName(empresa);
        q.setSql(sql);
        q.open();
        return q.field(0).asString();
    };
    const bool inteiro =
        valor(QStringLiteral("SELECT COUNT(DISTINCT NUM_LCT) || '/' || COUNT(*) FROM TbLct")) ==
            QStringLiteral("%1/%1").arg(Estacoes * Gravacoes * 3) &&
        valor(QStringLiteral("SELECT DEB_TOT || '/' || CRE_TOT FROM TbTot WHERE COD_TOT IS NULL")) ==
            valor(QStringLiteral("SELECT total(CASE WHEN CFD_LCT <> '' THEN VAL_LCT END) || '/' || "
                                 "total(CASE WHEN CFC_LCT <> '' THEN VAL_LCT END) FROM TbLct"));
    db::Database::instance().closeAll();
    return inteiro;
}

void BM_Estacoes(benchmark::State& state, bool travamento) {
    std::vector<qint64> esperas;
    double segundos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString raiz = raizNova();
        std::vector<std::unique_ptr<QProcess>> processos;
        for (int i = 0; i < Estacoes; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--estacao"), raiz, QString::number(i + 1), QString::number(Gravacoes),
                      travamento ? QStringLiteral("1") : QStringLiteral("0")});
            p->waitForStarted();
            while (!p->canReadLine() && p->waitForReadyRead(30000)) {
            }
            p->readLine(); // "pronto"
            processos.push_back(std::move(p));
        }
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        for (auto& p : processos)
            p->write("\n");
        for (auto& p : processos)
            p->waitForBytesWritten();
        for (auto& p : processos) {
            p->waitForFinished(600000);
            if (p->exitCode() != 0)
                state.SkipWithError("a station's save failed");
        }
        segundos += relogio.nsecsElapsed() / 1e9;
        state.PauseTiming();
        if (!diarioInteiro(raiz))
            state.SkipWithError("the journal and its totals disagree");
        for (auto& p : processos)
            for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
                if (!l.trimmed().isEmpty())
                    esperas.push_back(l.trimmed().toLongLong());
        state.ResumeTiming();
    }
    if (esperas.empty())
        return;
    std::sort(esperas.begin(), esperas.end());
    const qint64 p99 = esperas[std::min(esperas.size() - 1, size_t(esperas.size() * 0.99))];
    state.counters["saves_per_s"] = double(esperas.size()) / segundos;
    state.counters["longest_wait_ms"] = esperas.back() / 1000.0;
    state.counters["p99_wait_ms"] = p99 / 1000.0;
    state.counters["median_wait_ms"] = esperas[esperas.size() / 2] / 1000.0;
}

void BM_StationsLockingOn(benchmark::State& state) {
    BM_Estacoes(state, true);
}
void BM_StationsLockingOff(benchmark::State& state) {
    BM_Estacoes(state, false);
}

} // namespace

BENCHMARK(BM_StationsLockingOn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StationsLockingOff)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 6 && std::string(argv[1]) == "--estacao")
        return estacao(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::string(argv[5]) == "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
