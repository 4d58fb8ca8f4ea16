// The diary written to PDF (the books library's own writer, page by page
// while the journal is read):
//   BM_DiaryEngine/N   the diary of N entries (each with a counter-entry for
//                      every tenth) into a PDF file
// Peak resident memory is reported after each size: it must not grow with
// the number of entries (the journal is walked with cursors, the pages go to
// the file as they are filled).
#include "core/Estrutura.h"
#include "libs/quorvalindeto/Impressos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include "Pastas.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <map>
#include <random>

namespace {

QTemporaryDir* g_dir = nullptr;
std::map<int, QString> g_empresas;

QString conta(int i) {
    return QStringLiteral("1.1.%1.%2").arg(i / 100 + 1, 2, 10, QLatin1Char('0')).arg(i % 100 + 1, 3, 10,
                                                                                      QLatin1Char('0'));
}

QString empresa(int entradas) {
    if (auto it = g_empresas.find(entradas); it != g_empresas.end())
        return it->second;
    if (!g_dir)
        g_dir = new QTemporaryDir;
    const QString pasta = g_dir->path() + QStringLiteral("/%1").arg(entradas);
    QDir().mkpath(pasta);
    auto& base = db::Database::instance();
    base.createTable(pasta, DicionarioDoPrograma().find("TbLct")->def);
    base.createTable(pasta, DicionarioDoPrograma().find("TbPla")->def);
    {
        db::Table pla;
        pla.setDatabaseName(pasta);
        pla.setTableName("TbPla");
        pla.open();
        for (int i = 0; i < 1000; ++i) {
            pla.append();
            pla.field("CDE_PLA").setString(conta(i));
            pla.field("NOM_PLA").setString("CONTA " + conta(i));
            pla.post();
        }
    }
    base.closeAll();
    sqlite3* h = nullptr;
    sqlite3_open((pasta + "/Dados.db").toUtf8().constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, HVD_LCT, PLA_LCT, ENC_LCT, "
                       "VIN_LCT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 0, ?7)",
                       -1, &s, nullptr);
    std::mt19937 gerador(7);
    std::uniform_int_distribution<int> contaAleatoria(0, 999);
    for (int i = 1; i <= entradas; ++i) {
        const bool vinculada = i % 10 == 0; // a counter-entry of the entry before it
        const QByteArray data = QDate(2024, 1, 1).addDays((i - (vinculada ? 1 : 0)) * 365 / entradas)
                                    .toString(Qt::ISODate)
                                    .toLatin1();
        const QByteArray d = conta(contaAleatoria(gerador)).toLatin1();
        const QByteArray c = conta(contaAleatoria(gerador)).toLatin1();
        const QByteArray historico = QStringLiteral("HISTORICO DO LANCAMENTO %1").arg(i).toLatin1();
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 5, (i % 100000) / 100.0 + 1);
        sqlite3_bind_text(s, 6, historico.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 7, vinculada ? i - 1 : 0);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return g_empresas[entradas] = pasta;
}

void diaryEngine(benchmark::State& state) {
    const int entradas = int(state.range(0));
    livros::Parametros p;
    p.escopo.pastaEmpresa = empresa(entradas);
    p.escopo.pastaPlano = p.escopo.pastaEmpresa;
    p.escopo.inicio = QDate(2024, 1, 1);
    p.escopo.fim = QDate(2024, 12, 31);
    p.cabecalho.empresa = QStringLiteral("EMPRESA DE TESTE LTDA");
    p.cabecalho.cnpj = QStringLiteral("12.345.678/0001-95");
    p.cabecalho.titulo = QStringLiteral("Livro Diário");
    p.cabecalho.periodo = QStringLiteral("01/01/2024 a 31/12/2024");
    const QString arquivo = g_dir->path() + QStringLiteral("/diario_%1.pdf").arg(entradas);
    for (auto _ : state) {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 10, 10),
                                      QPageLayout::Millimeter));
        livros::imprimeDiario(&pdf, p);
        db::Database::instance().closeAll();
    }
    state.counters["entries"] = entradas;
    state.counters["pdf_mb"] = double(QFileInfo(arquivo).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = PicoMemoriaMb();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_DiaryEngine", diaryEngine)
        ->Arg(10000)
        ->Arg(100000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
