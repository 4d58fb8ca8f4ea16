// The backup through the backup service (content lock, markers, one add run
// per entry, the header) against one plain run of the archiver over the same
// folders: the system folder and ten companies.
//
// Size of the data folder: CONTAB_BENCH_BACKUP_MB (default 200).

#include "admin/Backup.h"
#include "core/Contexto.h"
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

namespace {

QTemporaryDir* g_dir = nullptr;
constexpr int Empresas = 10;

QString raiz() { return g_dir->path() + QStringLiteral("/dados"); }

// A table file of `bytes`: rows of text and numbers, as a bookkeeping table
// holds, with some incompressible stretches.
void escreveArquivo(const QString& caminho, qint64 bytes, quint32 semente) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator g(semente);
    QByteArray bloco;
    while (f.size() < bytes) {
        bloco.clear();
        for (int i = 0; i < 2000; ++i) {
            bloco += "LANCAMENTO " + QByteArray::number(g.bounded(1000000)) + ";1.1.01.00" +
                     QByteArray::number(g.bounded(100)) + ";HISTORICO PADRAO " + QByteArray::number(g.bounded(300)) +
                     ";" + QByteArray::number(g.bounded(100000) / 100.0, 'f', 2) + "\n";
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

void preparaDados() {
    qint64 mb = qEnvironmentVariableIntValue("CONTAB_BENCH_BACKUP_MB");
    if (mb <= 0)
        mb = 200;
    const qint64 porPasta = mb * 1024 * 1024 / (Empresas + 1);
    escreveArquivo(raiz() + QStringLiteral("/Tabelas/Grande.db"), porPasta, 1);
    for (int e = 1; e <= Empresas; ++e)
        escreveArquivo(raiz() + QStringLiteral("/Tabelas/%1/Grande.db").arg(e, 3, 10, QChar(u'0')), porPasta,
                       quint32(e + 1));
    escreveArquivo(raiz() + QStringLiteral("/Reports/Razao.rnf"), 20000, 99);
}

void BM_BackupEngine(benchmark::State& state) {
    msg::ScriptedMessages mensagens;
    DiretorioRaiz = raiz() + u'\\';
    DefinePrograma(g_dir->path() + QStringLiteral("/Programa/Contab"));
    PedidoBackup pedido;
    pedido.arquivo = g_dir->path() + QStringLiteral("/engine.mbk");
    pedido.linhas << LinhaPadroes;
    for (int e = 1; e <= Empresas; ++e) {
        pedido.linhas << QStringLiteral("%1 - EMPRESA").arg(e, 3, 10, QChar(u'0'));
    }
    for (int i = 0; i < pedido.linhas.size(); ++i)
        pedido.selecionadas << i;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(pedido.arquivo);
        state.ResumeTiming();
        if (!GeraBackup(pedido, {})) {
            state.SkipWithError(mensagens.texts().join(u'|').toUtf8().constData());
            break;
        }
    }
}

void BM_BackupRaw7zz(benchmark::State& state) {
    const QString arquivo = g_dir->path() + QStringLiteral("/raw.mbk");
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-bd"),
                     QStringLiteral("-ssc-"), QStringLiteral("--"), arquivo,
                     raiz() + QStringLiteral("/Tabelas/*.db"), raiz() + QStringLiteral("/Reports")};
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

BENCHMARK(BM_BackupEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BackupRaw7zz)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    preparaDados();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::Database::instance().closeAll();
    return 0;
}
