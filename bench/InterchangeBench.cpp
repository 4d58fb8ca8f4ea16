// Importing an interchange file of 100,000 entries (each with a debit
// history line) into an empty company, against parsing the same file and a
// raw bulk insert of the same rows in one transaction of prepared statements
// on the same files and settings. The import reads the file twice (the whole
// file is checked before anything is written) and keeps one entry in memory
// at a time: its peak resident memory is reported for 10,000 and 100,000
// entries and must not grow with the file.
#include "core/Estrutura.h"
#include "interchange/Intercambio.h"
#include "platform/db/Database.h"
#include "platform/text/Encoding.h"
#include "libs/vispo/Vispo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "Pastas.h"
#include "RawSqlite.h"

namespace {

// An empty company folder with the tables the import writes.
QString empresa() {
    const QString f = NovaPasta(QStringLiteral("empresa"));
    CriaTabelas(f, {"TbPla", "TbPlaG", "TbReD", "TbHis", "TbCen", "TbLct", "TbTot", "TbCtl"});
    db::Database::instance().closeAll();
    return f;
}

// The folder holding a file of `n` entries, written once per size.
QString arquivo(int n) {
    const QString pasta = PastasDosBenchmarks().path() + QStringLiteral("/arquivo") + QString::number(n);
    if (QFile::exists(CaminhoArquivoIntercambio(pasta)))
        return pasta;
    QDir().mkpath(pasta);
    QFile f(CaminhoArquivoIntercambio(pasta));
    f.open(QIODevice::WriteOnly);
    const auto linha = [&](const QString& s) { f.write(encoding::toWindows1252(s) + "\r\n"); };
    linha(QStringLiteral("01/01/202431/12/202412345678000190"));
    linha(QStringLiteral("PF") + AlignText("1.1.01", 30) + AlignText("101", 10) + AlignText("CAIXA", 40) + "11" +
          AlignText("", 70));
    linha(QStringLiteral("PF") + AlignText("2.1.01", 30) + AlignText("201", 10) + AlignText("FORNECEDORES", 40) +
          "11" + AlignText("", 70));
    linha(QStringLiteral("HP") + AlignText("3", 10) + AlignText("PAGAMENTO", 40));
    for (int i = 0; i < n; ++i) {
        const QString data = QStringLiteral("%1/%2/2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        linha(QStringLiteral("LC") + data + AlignText("", 10) + AlignText("1.1.01", 30) + AlignText("", 11) +
              AlignText("3", 10) + AlignText("2.1.01", 30) + AlignText("", 11) + AlignText("", 10) +
              AlignText(QString::number(i % 1000) + ",50", 15) + AlignText("", 8) + AlignText("", 60));
        linha(QStringLiteral("VDPAGAMENTO DE FORNECEDOR %q$l%NOTA ") + QString::number(i));
    }
    return pasta;
}

void BM_InterchangeImportEngine(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString origem = arquivo(n);
    for (auto _ : state) {
        state.PauseTiming();
        PedidoImportacaoIntercambio p;
        p.pastaEmpresa = p.pastaCentral = empresa();
        p.pastaOrigem = origem;
        p.cnpj = QStringLiteral("12345678000190");
        state.ResumeTiming();
        const ResultadoIntercambio r = ImportaIntercambio(p);
        if (!r.concluido() || r.lancamentos != n)
            state.SkipWithError(r.mensagem.toUtf8().constData());
        state.PauseTiming();
        db::Database::instance().closeAll();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PicoMemoriaMb();
}

// The same file read line by line with the fields cut at their positions,
// and the entries inserted with the histories joined and decoded.
void BM_InterchangeImportRaw(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString origem = arquivo(n);
    for (auto _ : state) {
        state.PauseTiming();
        const QString pasta = empresa();
        state.ResumeTiming();
        sqlite3* h = rawOpen(pasta);
        exec(h, "BEGIN IMMEDIATE");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CHD_LCT, CFC_LCT, VAL_LCT, HVD_LCT, "
                              "ORL_LCT) VALUES (?, ?, ?, ?, ?, ?, ?, 'TXT')",
                           -1, &ins, nullptr);
        QFile f(CaminhoArquivoIntercambio(origem));
        f.open(QIODevice::ReadOnly);
        qint64 numero = 0;
        QString historico;
        bool pendente = false;
        QByteArray data, debito, credito, valor;
        qint64 chd = 0;
        const auto grava = [&] {
            if (!pendente)
                return;
            const QDate d = QDate::fromString(QString::fromLatin1(data), QStringLiteral("dd/MM/yyyy"));
            const QByteArray iso = d.toString(Qt::ISODate).toLatin1();
            const QByteArray hist = historico.replace(QStringLiteral("%q$l%"), QStringLiteral("\r\n")).toUtf8();
            sqlite3_bind_int64(ins, 1, ++numero);
            sqlite3_bind_text(ins, 2, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, debito.constData(), int(debito.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 4, chd);
            sqlite3_bind_text(ins, 5, credito.constData(), int(credito.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 6, QString::fromLatin1(valor).replace(u',', u'.').toDouble());
            sqlite3_bind_text(ins, 7, hist.constData(), int(hist.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            historico.clear();
        };
        f.readLine();
        while (!f.atEnd()) {
            QByteArray l = f.readLine();
            l.chop(2);
            if (l.startsWith("LC")) {
                grava();
                pendente = true;
                data = l.mid(2, 10);
                debito = l.mid(22, 30).trimmed();
                chd = l.mid(63, 10).trimmed().toLongLong();
                credito = l.mid(73, 30).trimmed();
                valor = l.mid(124, 15).trimmed();
            } else if (l.startsWith("VD")) {
                historico += encoding::fromWindows1252(l.mid(2));
            }
        }
        grava();
        sqlite3_finalize(ins);
        exec(h, "COMMIT");
        sqlite3_close(h);
        if (numero != n)
            state.SkipWithError("raw import incomplete");
    }
}

BENCHMARK(BM_InterchangeImportEngine)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterchangeImportRaw)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
