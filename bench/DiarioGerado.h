#pragma once

// The journal the books' benchmarks read: a company of N generated entries
// over 1,000 analytic accounts under 12 synthetic ones, dated evenly over two
// years (2023 and 2024), both sides filled. Every tenth row is a
// counter-entry of the row before it (one in ten of those dated the next
// day), and one account in twenty debits is the busy account "1.1.01.001",
// so its ledger has thousands of movements. Made once per size and process
// on a plain SQLite connection, in one transaction.
#include "core/CodigosConta.h"
#include "libs/quorvalindeto/Livros.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include "Pastas.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <utility>

namespace diariogerado {

constexpr int Contas = 1000;
inline const QString ContaMovimentada = QStringLiteral("1.1.01.001");

inline QString conta(int i) {
    // 10 groups of 100 accounts: 1.1.01.001 ... 1.1.10.100
    return QStringLiteral("1.1.%1.%2").arg(i / 100 + 1, 2, 10, QLatin1Char('0')).arg(i % 100 + 1, 3, 10,
                                                                                      QLatin1Char('0'));
}

// The company folder of `entradas` entries, made on first use. With
// CONTAB_BENCH_DIARIO naming a folder, the journals are kept there
// ("diario<entradas>") and the next run reads them instead of making them
// again (a run under callgrind spends its time on the measured part).
inline QString empresa(int entradas) {
    static std::map<int, QString> feitas;
    if (auto it = feitas.find(entradas); it != feitas.end())
        return it->second;
    const QString guardadas = qEnvironmentVariable("CONTAB_BENCH_DIARIO");
    QString pasta;
    if (guardadas.isEmpty()) {
        pasta = NovaPasta(QStringLiteral("diario"));
    } else {
        pasta = guardadas + QStringLiteral("/diario") + QString::number(entradas);
        if (QFile::exists(pasta + QStringLiteral("/pronto")))
            return feitas[entradas] = pasta;
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
    }
    CriaTabelas(pasta, {"TbLct", "TbPla"});
    {
        db::Table pla;
        pla.setDatabaseName(pasta);
        pla.setTableName(QStringLiteral("TbPla"));
        pla.open();
        const auto inclui = [&](const QString& c) {
            pla.append();
            pla.field(QStringLiteral("CDE_PLA")).setString(c);
            pla.field(QStringLiteral("NOM_PLA")).setString(QStringLiteral("CONTA ") + c);
            pla.post();
        };
        inclui(QStringLiteral("1.0.00.000"));
        inclui(QStringLiteral("1.1.00.000"));
        for (int g = 1; g <= 10; ++g)
            inclui(QStringLiteral("1.1.%1.000").arg(g, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < Contas; ++i)
            inclui(conta(i));
    }
    db::Database::instance().closeAll();

    sqlite3* h = nullptr;
    sqlite3_open((pasta + QStringLiteral("/Dados.db")).toUtf8().constData(), &h);
    db::registerFunctions(h);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, HVD_LCT, PLA_LCT, ENC_LCT, "
                       "VIN_LCT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 0, ?7)",
                       -1, &s, nullptr);
    std::mt19937 gerador(20);
    std::uniform_int_distribution<int> contaAleatoria(0, Contas - 1);
    std::uniform_int_distribution<int> centavos(1, 10000000);
    const QDate primeiro(2023, 1, 1);
    for (int i = 1; i <= entradas; ++i) {
        const bool vinculada = i % 10 == 0; // a counter-entry of the row before it
        int dia = int((qint64(i - (vinculada ? 1 : 0)) * 730) / entradas);
        if (vinculada && i % 100 == 0 && dia < 729)
            ++dia; // dated the day after its entry
        const QByteArray data = primeiro.addDays(dia).toString(Qt::ISODate).toLatin1();
        const QByteArray d = (i % 20 == 1 ? ContaMovimentada : conta(contaAleatoria(gerador))).toLatin1();
        const QByteArray c = conta(contaAleatoria(gerador)).toLatin1();
        const QByteArray historico = QStringLiteral("HISTORICO DO LANCAMENTO %1").arg(i).toLatin1();
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 5, centavos(gerador) / 100.0);
        sqlite3_bind_text(s, 6, historico.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 7, vinculada ? i - 1 : 0);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    if (!guardadas.isEmpty())
        QFile(pasta + QStringLiteral("/pronto")).open(QIODevice::WriteOnly);
    return feitas[entradas] = pasta;
}

inline livros::Escopo escopo(int entradas, QDate inicio, QDate fim) {
    livros::Escopo e;
    e.pastaEmpresa = empresa(entradas);
    e.pastaPlano = e.pastaEmpresa;
    e.inicio = inicio;
    e.fim = fim;
    return e;
}

inline livros::ServicosContas servicosContas() {
    return {[](const QString& c) { return QuantidadeNiveis(c); },
            [](const QString& c, int n, bool completa) { return CodigoNoNivel(c, n, completa); }};
}

// The peak resident memory is measured from here on (Linux: the high-water
// mark of the process set back to what it holds now).
inline void zeraPicoMemoria() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's resident high-water mark since zeraPicoMemoria(), in MB.
inline double picoMemoriaMb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmHWM:", 0) == 0)
            return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

// The plain-SQLite side's connection to the company's journal, opened as the
// engine opens its own (no mutex: one thread uses it), read-only.
inline sqlite3* abreCru(int entradas) {
    const QByteArray arquivo = (empresa(entradas) + QStringLiteral("/Dados.db")).toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open_v2(arquivo.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return h;
}

// An amount read from a REAL column in units of 1/10000, as the engine keeps money.
inline qint64 unidades(double v) {
    return qint64(v >= 0 ? v * 10000.0 + 0.5 : v * 10000.0 - 0.5);
}

// The main of a books' benchmark: the application `Aplicacao`, then on journals
// of 100,000 and 1,000,000 entries (each made by the first benchmark that
// uses it, before its timing), the engine's
// and plain SQLite's side by side ("<nome>Engine", "<nome>Raw"), the same
// number of iterations each, then what `mais` registers.
using Medida = void (*)(benchmark::State&);
template <class Aplicacao>
int principal(int argc, char** argv, const std::string& nome, Medida motor, Medida cru, void (*mais)() = nullptr) {
    Aplicacao app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Under callgrind (CONTAB_BENCH_ESPERA_MS=60000) a book's read runs for
    // longer than the second after which it keeps its lines for later, which
    // a normal run never does: that work would be counted too.
    if (const qint64 espera = qEnvironmentVariableIntValue("CONTAB_BENCH_ESPERA_MS"); espera > 0)
        livros::defineEsperaPelasLinhas(espera);
    for (const int n : {100000, 1000000}) {
        const int iteracoes = n >= 1000000 ? 3 : 10;
        for (const auto& [lado, medida] : {std::pair{"Engine", motor}, std::pair{"Raw", cru}})
            benchmark::RegisterBenchmark((nome + lado).c_str(), medida)
                ->Arg(n)
                ->Iterations(iteracoes)
                ->Unit(benchmark::kMillisecond);
    }
    if (mais)
        mais();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace diariogerado
