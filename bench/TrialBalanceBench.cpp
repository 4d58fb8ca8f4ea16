// The trial balance of a company with 1,000,000 entries over 1,000 accounts:
//   BM_TrialBalanceEngine  the books library's computation (grouped exact sums
//                          through the engine's queries, the chart read through
//                          a cursor, every figure rolled up through the
//                          synthetic levels in money)
//   BM_TrialBalanceRaw     the same grouped sums of the same entries on a plain
//                          SQLite connection (SQLite's own floating-point SUM),
//                          read into a map by account
// Peak resident memory is reported as a counter: the engine's must not grow
// with the journal (it holds one row per account, never the entries).
#include "core/CodigosConta.h"
#include "core/Estrutura.h"
#include "libs/quorvalindeto/Livros.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include "Pastas.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <map>
#include <random>

namespace {

constexpr int Entradas = 1000000;
constexpr int Contas = 1000;

QTemporaryDir* g_dir = nullptr;
QString g_empresa;

QString conta(int i) {
    // 10 groups of 100 accounts: 1.1.01.001 ... 1.1.10.100
    return QStringLiteral("1.1.%1.%2").arg(i / 100 + 1, 2, 10, QLatin1Char('0')).arg(i % 100 + 1, 3, 10,
                                                                                      QLatin1Char('0'));
}

void preparaEmpresa() {
    if (g_dir)
        return;
    g_dir = new QTemporaryDir;
    g_empresa = g_dir->path() + "/001";
    QDir().mkpath(g_empresa);
    auto& base = db::Database::instance();
    base.createTable(g_empresa, DicionarioDoPrograma().find("TbLct")->def);
    base.createTable(g_empresa, DicionarioDoPrograma().find("TbPla")->def);
    {
        db::Table pla;
        pla.setDatabaseName(g_empresa);
        pla.setTableName("TbPla");
        pla.open();
        const auto inclui = [&](const QString& c) {
            pla.append();
            pla.field("CDE_PLA").setString(c);
            pla.field("NOM_PLA").setString("CONTA " + c);
            pla.post();
        };
        inclui("1.0.00.000");
        inclui("1.1.00.000");
        for (int g = 1; g <= 10; ++g)
            inclui(QStringLiteral("1.1.%1.000").arg(g, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < Contas; ++i)
            inclui(conta(i));
    }
    base.closeAll();

    sqlite3* h = nullptr;
    sqlite3_open((g_empresa + "/Dados.db").toUtf8().constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, PLA_LCT, ENC_LCT, VIN_LCT) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, 1, 0, 0)",
                       -1, &s, nullptr);
    std::mt19937 gerador(20);
    std::uniform_int_distribution<int> contaAleatoria(0, Contas - 1);
    std::uniform_int_distribution<int> centavos(1, 10000000);
    std::uniform_int_distribution<int> dia(0, 729);
    for (int i = 1; i <= Entradas; ++i) {
        const QByteArray data = QDate(2023, 1, 1).addDays(dia(gerador)).toString(Qt::ISODate).toLatin1();
        const QByteArray d = conta(contaAleatoria(gerador)).toLatin1();
        const QByteArray c = conta(contaAleatoria(gerador)).toLatin1();
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 5, centavos(gerador) / 100.0);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

void trialBalanceEngine(benchmark::State& state) {
    preparaEmpresa();
    livros::Escopo e;
    e.pastaEmpresa = g_empresa;
    e.pastaPlano = g_empresa;
    e.inicio = QDate(2024, 1, 1);
    e.fim = QDate(2024, 12, 31);
    const livros::ServicosContas contas{[](const QString& c) { return QuantidadeNiveis(c); },
                                        [](const QString& c, int n, bool completa) {
                                            return CodigoNoNivel(c, n, completa);
                                        }};
    for (auto _ : state) {
        const livros::Balancete b = livros::calculaBalancete(e, contas);
        if (b.totalDebitos != b.totalCreditos || b.linhas.size() != Contas + 12)
            state.SkipWithError("trial balance does not agree");
        benchmark::DoNotOptimize(b.linhas.size());
        db::Database::instance().closeAll();
    }
    state.counters["peak_rss_mb"] = PicoMemoriaMb();
}

void trialBalanceRaw(benchmark::State& state) {
    preparaEmpresa();
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_open((g_empresa + "/Dados.db").toUtf8().constData(), &h);
        sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        std::map<QString, std::pair<double, double>> somas;
        for (const char* coluna : {"CFD_LCT", "CFC_LCT"}) {
            const QByteArray sql =
                QStringLiteral("SELECT %1, SUM(CASE WHEN DAT_LCT < ?1 THEN VAL_LCT END), "
                               "SUM(CASE WHEN DAT_LCT >= ?1 THEN VAL_LCT END) FROM TbLct "
                               "WHERE %1 IS NOT NULL AND DAT_LCT <= ?2 AND (PLA_LCT IS NULL OR PLA_LCT <> 2) "
                               "GROUP BY %1")
                    .arg(QLatin1String(coluna))
                    .toLatin1();
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr);
            sqlite3_bind_text(s, 1, "2024-01-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "2024-12-31", -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                auto& par = somas[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))];
                par.first += sqlite3_column_double(s, 1);
                par.second += sqlite3_column_double(s, 2);
            }
            sqlite3_finalize(s);
        }
        benchmark::DoNotOptimize(somas.size());
        sqlite3_close(h);
    }
    state.counters["peak_rss_mb"] = PicoMemoriaMb();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_TrialBalanceEngine", trialBalanceEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TrialBalanceRaw", trialBalanceRaw)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
