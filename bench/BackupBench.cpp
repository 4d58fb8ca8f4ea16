// The backup through the backup service (content lock, markers, one add run
// per entry, the header) against one plain run of the archiver over the same
// folders: the system folder and ten companies, each company's folder holding
// its tables (the service refuses a company without any).
//
// Size of the data folder: CONTAB_BENCH_BACKUP_MB (default 200).

#include "admin/Backup.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Database.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Processo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "RawSqlite.h"

namespace {

QTemporaryDir* g_dir = nullptr;
constexpr int Empresas = 10;

// The data folder under g_dir. The service is pointed at it through DiretorioRaiz, with a trailing
// backslash. The raw archiver run is given its subfolders directly.
QString raiz() { return g_dir->path() + QStringLiteral("/dados"); }

// A table file of `bytes`: rows of text and numbers, as a bookkeeping table
// holds, with some incompressible stretches.
void escreveArquivo(const QString& caminho, qint64 bytes, quint32 semente) {
    // Creates the parent folder first, so opening a nested path such as Tabelas/Grande.db
    // succeeds.
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator g(semente);
    QByteArray bloco;
    // The size is checked only between whole blocks, so the file ends at `bytes` or past it by
    // less than one block. Each block is 2000 lines plus 40 noise stretches of 64 bytes (at i = 0,
    // 50, …, 1950).
    while (f.size() < bytes) {
        bloco.clear();
        for (int i = 0; i < 2000; ++i) {
            bloco += "LANCAMENTO " + QByteArray::number(g.bounded(1000000)) + ";1.1.01.00" +
                     QByteArray::number(g.bounded(100)) + ";HISTORICO PADRAO " + QByteArray::number(g.bounded(300)) +
                     ";" + QByteArray::number(g.bounded(100000) / 100.0, 'f', 2) + "\n";
            // Every fiftieth line gets 64 random bytes, which the archiver cannot shrink. Without
            // them the repeated text would compress far better than the real tables.
            if (i % 50 == 0) {
                QByteArray ruido(64, Qt::Uninitialized);
                for (char& c : ruido)
                    c = char(g.bounded(256));
                bloco += ruido;
            }
        }
        f.write(bloco);
    }
}

// A company folder as the program keeps it: its tables in "Dados.db" (the
// journal with its nine indexes, the totals, the chart), the journal filled
// until the file holds about `bytes`, one history in fifty of random letters.
void escreveEmpresa(const QString& pasta, qint64 bytes, quint32 semente) {
    // The tables are made through the engine from the program's dictionary, so their schema is the
    // one the backup service reads.
    QDir().mkpath(pasta);
    for (const char* t : {"TbLct", "TbTot", "TbPla"})
        db::Database::instance().createTable(pasta, DicionarioDoPrograma().find(QLatin1String(t))->def);
    // The engine's connections are closed before the raw handle writes the same Dados.db.
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(pasta);
    exec(h, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, HVD_LCT) "
                          "VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    QRandomGenerator g(semente);
    const QString dados = QDir(pasta).filePath(QStringLiteral("Dados.db"));
    // The loop has no upper bound. It ends only at a commit checkpoint, once Dados.db has reached
    // `bytes`, so the journal can overshoot by up to 10,000 rows.
    for (qint64 n = 1;; ++n) {
        const QByteArray data = QDate(2024, 1, 1).addDays(g.bounded(366)).toString(Qt::ISODate).toLatin1();
        const QByteArray debito = "1.1.01.00" + QByteArray::number(g.bounded(100));
        const QByteArray credito = "2.1.01.00" + QByteArray::number(g.bounded(100));
        QByteArray historico = "HISTORICO PADRAO " + QByteArray::number(g.bounded(300)) + " NOTA " +
                               QByteArray::number(g.bounded(1000000));
        if (n % 50 == 0) {
            // A history of 60 random capital letters, which compresses worse than the repeated
            // standard text.
            historico = QByteArray(60, Qt::Uninitialized);
            for (char& c : historico)
                c = char('A' + g.bounded(26));
        }
        sqlite3_bind_int64(ins, 1, n);
        // SQLITE_TRANSIENT makes SQLite copy the text, because these byte arrays are rebuilt on
        // the next pass.
        sqlite3_bind_text(ins, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, g.bounded(100000) / 100.0);
        sqlite3_bind_text(ins, 4, debito.constData(), int(debito.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, credito.constData(), int(credito.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 6, historico.constData(), int(historico.size()), SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        if (n % 10000 == 0) {
            exec(h, "COMMIT");
            // The size is read only after COMMIT, so the rows of the closed transaction are
            // counted in the file.
            if (QFileInfo(dados).size() >= bytes)
                break;
            exec(h, "BEGIN");
        }
    }
    sqlite3_finalize(ins);
    sqlite3_close(h);
}

void preparaDados() {
    // Returns 0 when the variable is unset or not a number, which selects the 200 MB default.
    // Example: 200 MB → 209,715,200 / 11 = 19,065,018 bytes per folder.
    qint64 mb = qEnvironmentVariableIntValue("CONTAB_BENCH_BACKUP_MB");
    if (mb <= 0)
        mb = 200;
    const qint64 porPasta = mb * 1024 * 1024 / (Empresas + 1);
    escreveArquivo(raiz() + QStringLiteral("/Tabelas/Grande.db"), porPasta, 1);
    for (int e = 1; e <= Empresas; ++e)
        escreveEmpresa(raiz() + QStringLiteral("/Tabelas/%1").arg(e, 3, 10, QChar(u'0')), porPasta, quint32(e + 1));
    escreveArquivo(raiz() + QStringLiteral("/Reports/Razao.rnf"), 20000, 99);
}

void BM_BackupEngine(benchmark::State& state) {
    msg::ScriptedMessages mensagens;
    DiretorioRaiz = raiz() + u'\\';
    DefinePrograma(g_dir->path() + QStringLiteral("/Programa/Contab"));
    PedidoBackup pedido;
    pedido.arquivo = g_dir->path() + QStringLiteral("/engine.mbk");
    // The first line stands for the system folder. The company lines carry the same three-digit
    // codes as the folders written by preparaDados.
    pedido.linhas << LinhaPadroes;
    for (int e = 1; e <= Empresas; ++e) {
        pedido.linhas << QStringLiteral("%1 - EMPRESA").arg(e, 3, 10, QChar(u'0'));
    }
    // Every line is selected, so the whole data folder goes into the archive.
    for (int i = 0; i < pedido.linhas.size(); ++i)
        pedido.selecionadas << i;
    for (auto _ : state) {
        // The old archive is removed outside the timing, so each timed run starts with no archive
        // at its path.
        state.PauseTiming();
        QFile::remove(pedido.arquivo);
        state.ResumeTiming();
        if (!GeraBackup(pedido, {})) {
            // On failure the texts the service showed through the scripted messages become the
            // error, joined with '|'.
            state.SkipWithError(mensagens.texts().join(u'|').toUtf8().constData());
            break;
        }
    }
}

void BM_BackupRaw7zz(benchmark::State& state) {
    const QString arquivo = g_dir->path() + QStringLiteral("/raw.mbk");
    // 7z format, -y answers every prompt, -bd turns off the progress indicator, -ssc- makes names
    // case-insensitive, and "--" ends the switches before the archive path.
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-bd"),
                     QStringLiteral("-ssc-"), QStringLiteral("--"), arquivo,
                     raiz() + QStringLiteral("/Tabelas/*.db"), raiz() + QStringLiteral("/Reports")};
    // Each company folder is passed as a whole directory, next to the system tables and the
    // Reports folder.
    for (int e = 1; e <= Empresas; ++e)
        args << raiz() + QStringLiteral("/Tabelas/%1").arg(e, 3, 10, QChar(u'0'));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(arquivo);
        state.ResumeTiming();
        if (!processo::executa(compactador::programa(), args, std::chrono::hours(1)).sucesso()) {
            state.SkipWithError("7zz failed");
            break;
        }
    }
}

} // namespace

// Fixed at two iterations, since each one writes a full archive of the data folder.
BENCHMARK(BM_BackupEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BackupRaw7zz)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Every path in the file is built under g_dir, so it must be set before preparaDados and stay
    // alive until main returns.
    g_dir = &dir;
    // The data is generated before the benchmarks start, so its cost is not timed.
    preparaDados();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the engine's connections before the temporary folder is deleted on return.
    db::Database::instance().closeAll();
    return 0;
}
