// Opening the entry window on a journal of 1,000,000 entries against the
// same on 1,000: the window is created (tables registered, the browse grid
// bound, the journal on its last row), its grid painted on the last page,
// then moved to the first row and painted again, and closed. The grid reads
// the journal by windows of rows, so the cost should not follow the size.
//   BM_EntryWindowOpen1k / BM_EntryWindowOpen1M
// The peak resident memory is reported as the counter "rss_MB".
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Periodo.h"
#include "core/RegistroTabelas.h"
#include "core/Senhas.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "entries/ui/UniLan.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "platform/ui/DB3DGrid.h"

#include "Pastas.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

QTemporaryDir* g_dir = nullptr;

// A data folder with the system data module, company 1 as the working
// company and `lancamentos` entries in its journal (written raw: the set-up
// is not measured).
void preparaEmpresa(int lancamentos) {
    static int serie = 0;
    DestroiRegistroTabelas();
    LiberaTabEmpresa();
    DestroiTabPadroes();
    db::Database::instance().closeAll();
    ReiniciaContexto();
    const QString raiz = g_dir->path() + QStringLiteral("/dados") + QString::number(++serie);
    QDir(raiz).mkpath(QStringLiteral("Tabelas"));
    QDir(raiz).mkpath(QStringLiteral("Programa"));
    DefinePrograma(raiz + QStringLiteral("/Programa/Contab"));
    DefinePrimeiroArgumento(QString());
    DiretorioRaiz = raiz + QStringLiteral("\\");
    if (!CriaTabPadroes())
        std::abort();
    CriaRegistroTabelas();
    NomeOperador = QStringLiteral("ZUVARU");
    CodigoOperador = 1;
    db::Table& emp = TabPadroes->TbEmp;
    emp.append();
    emp.field(QStringLiteral("cod_emp")).setInteger(1);
    emp.field(QStringLiteral("nom_emp")).setString(QStringLiteral("EMPRESA 1"));
    emp.field(QStringLiteral("cfg_emp")).setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
    emp.post();
    emp.locate(QStringLiteral("cod_emp"), {1});
    const QString empresa = DiretorioRaiz + QStringLiteral("TABELAS\\001");
    DefineEmpresaDeTrabalho(1, 1, empresa, empresa);
    if (!RecriaTabEmpresa())
        std::abort();
    LiberaTabEmpresa(); // the journal is written while no cursor holds it

    sqlite3* h = nullptr;
    sqlite3_open((paths::resolve(empresa) + QStringLiteral("/Dados.db")).toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 10000);
    db::registerFunctions(h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, HVD_LCT, LOT_LCT) "
                       "VALUES (?, ?, ?, '1.1.01', '2.1.01', 'PAGAMENTO DE FORNECEDOR', '0')",
                       -1, &ins, nullptr);
    for (int n = 1; n <= lancamentos; ++n) {
        sqlite3_bind_int(ins, 1, n);
        const QByteArray data = QDate(2024, 1, 1).addDays(n % 365).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(ins, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, 10.0 + n % 1000);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    if (!RecriaTabEmpresa())
        std::abort();
}

void abreJanela(benchmark::State& state, int lancamentos) {
    preparaEmpresa(lancamentos);
    for (auto _ : state) {
        auto* janela = new TForLan;
        janela->show();
        QCoreApplication::processEvents();
        if (!janela->TabelasAbertas)
            state.SkipWithError("tables not opened");
        benchmark::DoNotOptimize(janela->DBGrid1->grab()); // the last page, where the window opens
        TabEmpresa->TbLan.first();
        benchmark::DoNotOptimize(janela->DBGrid1->grab()); // the first page
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rss_MB"] = PicoMemoriaMb();
}

void BM_EntryWindowOpen1k(benchmark::State& state) {
    abreJanela(state, 1000);
}
void BM_EntryWindowOpen1M(benchmark::State& state) {
    abreJanela(state, 1000000);
}

BENCHMARK(BM_EntryWindowOpen1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryWindowOpen1M)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    senhas::usaCustoMinimo(true);
    msg::ScriptedMessages mensagens; // a message never waits for an answer
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroiRegistroTabelas();
    LiberaTabEmpresa();
    DestroiTabPadroes();
    return 0;
}
