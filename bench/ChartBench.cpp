// Opening the chart of accounts window and showing its first page of the
// grid, on a chart of 200 and of 20,000 accounts: the grid reads by window,
// so the cost must not follow the chart's size (goal: 20,000 at most twice
// 200). The raw pair reads the same first page with a prepared SELECT.
#include "companies/ui/UniPla.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/ui/DB3DGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QTemporaryDir* g_dir = nullptr;
// -1 means nothing is prepared yet. Calls with the same size reuse the current company.
int g_contas = -1;

// A system folder with one company whose chart holds `contas` accounts
// (groups of 50 analytic accounts under synthetic ones).
void preparaEmpresa(int contas) {
    if (g_contas == contas)
        return;
    // Releases the previous company's global tables and connections before building new ones.
    if (g_contas >= 0) {
        LiberaTabEmpresa();
        DestroiRegistroTabelas();
        DestroiTabPadroes();
        db::Database::instance().closeAll();
    }
    g_contas = contas;
    static int serie = 0; // a new folder at each preparation
    // Benchmarks run Engine 200, Engine 20000, Raw 200, Raw 20000. This gives dados200_1,
    // dados20000_2, dados200_3 and dados20000_4, each a clean folder.
    const QString raiz = g_dir->path() + QStringLiteral("/dados%1_%2/").arg(contas).arg(++serie);
    QDir().mkpath(raiz + QStringLiteral("Tabelas"));
    QDir().mkpath(raiz + QStringLiteral("Programa"));
    ReiniciaContexto();
    DefinePrograma(raiz + QStringLiteral("Programa/Contab"));
    DiretorioRaiz = raiz;
    CriaTabPadroes();
    CriaRegistroTabelas();
    NomeOperador = QStringLiteral("ZUVARU");
    CodigoOperador = 1;
    // Company 1's record in TbEmp. locate leaves the table positioned on it before the working
    // company is set.
    db::Table& emp = TabPadroes->TbEmp;
    emp.append();
    emp.field(QStringLiteral("cod_emp")).setInteger(1);
    emp.field(QStringLiteral("nom_emp")).setString(QStringLiteral("EMPRESA"));
    emp.field(QStringLiteral("cfg_emp")).setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
    emp.post();
    emp.locate(QStringLiteral("cod_emp"), {1});
    const QString pasta = raiz + QStringLiteral("TABELAS\\001");
    DefineEmpresaDeTrabalho(1, 1, pasta, pasta);
    RecriaTabEmpresa();

    // All chart rows go in under one write unit, committed once.
    db::WriteUnit unidade(DiretorioCentral);
    db::Query q;
    q.setDatabaseName(DiretorioCentral);
    q.setSql(QStringLiteral("INSERT INTO TbPla (CDE_PLA, CDR_PLA, NOM_PLA) VALUES (:C, :R, :N)"));
    for (int i = 0; i < contas; ++i) {
        const int grupo = i / 50, conta = i % 50 + 1;
        q.setParam(QStringLiteral("C"), QStringLiteral("1.%1.%2.%3")
                                            .arg(grupo / 100 + 1)
                                            .arg(grupo % 100, 2, 10, QChar(u'0'))
                                            .arg(conta, 3, 10, QChar(u'0')));
        q.setParam(QStringLiteral("R"), i + 1);
        q.setParam(QStringLiteral("N"), QStringLiteral("CONTA ANALITICA %1").arg(i + 1));
        q.exec();
    }
    unidade.commit();
}

void BM_AbrePlanoEngine(benchmark::State& state) {
    preparaEmpresa(int(state.range(0)));
    for (auto _ : state) {
        // A new window each iteration, so the timed cost includes opening its tables.
        auto* janela = new TForPla;
        janela->show();
        // Lets the work queued by show() run, so the grid has loaded before its first cell is
        // read.
        QCoreApplication::processEvents();
        const QVariant primeira = janela->DBGrid1->model()->index(0, 0).data();
        benchmark::DoNotOptimize(primeira);
        if (!janela->TabelasAbertas || primeira.toString().isEmpty())
            state.SkipWithError("the chart window did not show its first page");
        delete janela;
    }
    state.counters["contas"] = double(state.range(0));
}

void BM_AbrePlanoRaw(benchmark::State& state) {
    preparaEmpresa(int(state.range(0)));
    const QByteArray arquivo = QFile::encodeName(paths::resolve(DiretorioCentral) + QStringLiteral("/Dados.db"));
    sqlite3* h = nullptr;
    // Opened read-only on the same Dados.db the window reads.
    sqlite3_open_v2(arquivo.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        // The SELECT is prepared inside the loop, so preparation is timed as the window's own
        // query setup is.
        sqlite3_prepare_v2(h, "SELECT CDE_PLA, CDR_PLA, DIG_PLA, NOM_PLA FROM TbPla ORDER BY CDE_PLA LIMIT 32", -1,
                           &s, nullptr);
        QStringList linhas;
        while (sqlite3_step(s) == SQLITE_ROW)
            linhas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (linhas.isEmpty())
            state.SkipWithError("the raw read found no rows");
        benchmark::DoNotOptimize(linhas);
    }
    sqlite3_close(h);
}

BENCHMARK(BM_AbrePlanoEngine)->ArgName("contas")->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);
// Reported in microseconds, against milliseconds for the window.
BENCHMARK(BM_AbrePlanoRaw)->ArgName("contas")->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so widgets can be shown with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    msg::ScriptedMessages mensagens;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the last company's global tables and connections before the temporary folder is
    // deleted.
    LiberaTabEmpresa();
    DestroiRegistroTabelas();
    DestroiTabPadroes();
    db::Database::instance().closeAll();
    return 0;
}
