// The year-end closing engine against plain SQLite on the same files and
// settings: closing two result groups of a company with 1,000,000 entries
// (the groups' balances, the TbEnc rows, one closing entry per account, the
// totals, one write unit under the locks) / the equivalent grouped SQL sums
// and inserts in one transaction. Each iteration's closing is taken out
// again, outside the timing, before the next.
#include "core/Estrutura.h"
#include "entries/Encerramento.h"
#include "entries/Lancamento.h"
#include "platform/db/Database.h"
#include "Pastas.h"
#include "RawSqlite.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int Entries = 1000000;
constexpr int AccountsPerGroup = 200;

QTemporaryDir* g_dir = nullptr;

QString folder(const char* name) {
    static int serial = 0;
    // The serial gives each call its own folder. Example: folder("closing_raw") →
    // ".../closing_raw2" on the second call.
    const QString f = g_dir->path() + u'/' + QLatin1String(name) + QString::number(++serial);
    QDir().mkpath(f);
    return f;
}

// Example: account(3, 7) → "3.1.007".
QByteArray account(int group, int n) {
    return QStringLiteral("%1.1.%2").arg(group).arg(n, 3, 10, QLatin1Char('0')).toUtf8();
}

// A company of a million entries over 2024: revenues of group 3 credited
// against cash, expenses of group 4 debited against it, 200 accounts each.
QString bigCompany(const char* name) {
    const QString f = folder(name);
    for (const char* t : {"TbLct", "TbTot", "TbCtl", "TbPla", "TbEnc"})
        db::Database::instance().createTable(f, DicionarioDoPrograma().find(QLatin1String(t))->def);
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(f);
    exec(h, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, PLA_LCT) "
                          "VALUES (?, ?, ?, ?, ?, 1)", -1, &ins, nullptr);
    const QDate inicio(2024, 1, 1);
    for (int i = 1; i <= Entries; ++i) {
        // Odd i: debit cash 1.1.01, credit a 3.x account. Even i: debit a 4.x account, credit
        // cash. Example: i = 1 → 3.1.002; i = 200 → 4.1.001.
        const bool receita = i % 2;
        const QByteArray conta = account(receita ? 3 : 4, i % AccountsPerGroup + 1);
        const QByteArray data = inicio.addDays(i % 366).toString(Qt::ISODate).toUtf8();
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, receita ? "1.1.01" : conta.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, receita ? conta.constData() : "1.1.01", -1, SQLITE_TRANSIENT);
        // Amounts cycle every 100,000 rows. Example: i = 123456 → 23456 / 100 = 234.56.
        sqlite3_bind_double(ins, 5, (i % 100000) / 100.0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // The two result groups and the profit and loss accounts the closing posts to.
    exec(h, "INSERT INTO TbPla (cde_pla, cdr_pla, nom_pla) VALUES ('3', 3, 'RECEITAS'), ('4', 4, 'DESPESAS'), "
            "('2.3.01', 231, 'LUCROS'), ('2.3.02', 232, 'PREJUIZOS')");
    // The totals row starts with the sum of every amount on both sides.
    exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) SELECT NULL, total(VAL_LCT), total(VAL_LCT) FROM TbLct");
    exec(h, "COMMIT");
    sqlite3_close(h);
    return f;
}

void peakMemory(benchmark::State& state) {
    state.counters["peak_rss_MB"] = PicoMemoriaMb();
}

void BM_ClosingEngine(benchmark::State& state) {
    // Static, so the million-row company is built once per process and reused on every run.
    static const QString f = bigCompany("closing_engine");
    AmbienteEncerramento a;
    a.pastaEmpresa = a.pastaCentral = f;
    ServicoEncerramento s(a);
    CartaoEncerramento c;
    c.inicio = QDate(2024, 1, 1);
    c.fim = c.dataLancamentos = QDate(2024, 12, 31);
    c.contaLucro = QStringLiteral("2.3.01");
    c.contaPrejuizo = QStringLiteral("2.3.02");
    c.grupos = {QStringLiteral("3"), QStringLiteral("4")};
    for (auto _ : state) {
        const RespostaEncerramento r = s.encerra(c);
        // On a refusal the loop stops, since later iterations would fail the same way.
        if (!r.gravado()) {
            state.SkipWithError("closing refused");
            break;
        }
        state.PauseTiming();
        // Each closing is undone by its numbers while the timing is paused, so the next iteration
        // closes the same data again.
        for (qint64 n : r.encerramentos)
            s.CancelaEncerramento(n);
        state.ResumeTiming();
    }
    peakMemory(state);
}

void BM_ClosingRaw(benchmark::State& state) {
    static const QString f = bigCompany("closing_raw");
    sqlite3* h = rawOpen(f);
    sqlite3_stmt *deb = nullptr, *cre = nullptr, *ins = nullptr, *enc = nullptr, *next = nullptr;
    // Per-account sums for the group's first character. NULL PLA_LCT is named explicitly, since
    // NULL <> 2 does not select the row.
    sqlite3_prepare_v2(h, "SELECT CFD_LCT, SUM(VAL_LCT) FROM TbLct WHERE DAT_LCT BETWEEN '2024-01-01' AND "
                          "'2024-12-31' AND substr(CFD_LCT, 1, 1) = ? AND (PLA_LCT IS NULL OR PLA_LCT <> 2) "
                          "GROUP BY CFD_LCT", -1, &deb, nullptr);
    sqlite3_prepare_v2(h, "SELECT CFC_LCT, SUM(VAL_LCT) FROM TbLct WHERE DAT_LCT BETWEEN '2024-01-01' AND "
                          "'2024-12-31' AND substr(CFC_LCT, 1, 1) = ? AND (PLA_LCT IS NULL OR PLA_LCT <> 2) "
                          "GROUP BY CFC_LCT", -1, &cre, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, LOT_LCT, ENC_LCT, PLA_LCT) "
                          "VALUES (?, '2024-12-31', ?, ?, ?, '0', ?, 1)", -1, &ins, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO TbEnc (num_enc, tpc_enc, gru_enc, ini_enc, fim_enc, dle_enc, cla_enc, cpa_enc) "
                          "VALUES (?, 'F', ?, '2024-01-01', '2024-12-31', '2024-12-31', '2.3.01', '2.3.02')",
                       -1, &enc, nullptr);
    sqlite3_prepare_v2(h, "SELECT max(ifnull(max(NUM_LCT),0), ifnull(max(VIN_LCT),0)) + 1 FROM TbLct", -1, &next,
                       nullptr);
    for (auto _ : state) {
        exec(h, "BEGIN IMMEDIATE");
        double total = 0;
        sqlite3_step(next);
        qint64 numero = sqlite3_column_int64(next, 0);
        // Resetting lets the next iteration step the statement again and see the new highest
        // number.
        sqlite3_reset(next);
        for (int g = 0; g < 2; ++g) {
            const char* grupo = g == 0 ? "3" : "4";
            // One TbEnc row per group, numbered 1 and 2. The same number goes into ENC_LCT of that
            // group's closing entries.
            sqlite3_bind_int64(enc, 1, g + 1);
            sqlite3_bind_text(enc, 2, grupo, -1, SQLITE_STATIC);
            sqlite3_step(enc);
            sqlite3_reset(enc);
            QHash<QByteArray, double> saldos; // credit - debit
            for (sqlite3_stmt* q : {deb, cre}) {
                sqlite3_bind_text(q, 1, grupo, -1, SQLITE_STATIC);
                while (sqlite3_step(q) == SQLITE_ROW)
                    saldos[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] +=
                        (q == cre ? 1 : -1) * sqlite3_column_double(q, 1);
                sqlite3_reset(q);
            }
            double liquido = 0;
            for (double v : std::as_const(saldos))
                liquido += v;
            // The sign of the group's net picks the contra account: zero or more goes to 2.3.01,
            // less than zero to 2.3.02.
            const char* contra = liquido >= 0 ? "2.3.01" : "2.3.02";
            for (auto it = saldos.cbegin(); it != saldos.cend(); ++it) {
                // A credit balance is closed by debiting the account and crediting the contra
                // account; a debit balance the other way. Example: +500.00 on 3.1.002 → debit
                // 3.1.002, credit 2.3.01, 500.00.
                const bool credor = it.value() >= 0;
                sqlite3_bind_int64(ins, 1, numero++);
                sqlite3_bind_text(ins, 2, credor ? it.key().constData() : contra, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 3, credor ? contra : it.key().constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(ins, 4, std::abs(it.value()));
                sqlite3_bind_int64(ins, 5, g + 1);
                sqlite3_step(ins);
                sqlite3_reset(ins);
                total += std::abs(it.value());
            }
        }
        // Both sides of the totals rise by the sum of all closing amounts, written into the SQL
        // with 4 decimals.
        const QByteArray upd =
            QStringLiteral("UPDATE TbTot SET DEB_TOT = DEB_TOT + %1, CRE_TOT = CRE_TOT + %1 WHERE COD_TOT IS NULL")
                .arg(total, 0, 'f', 4)
                .toUtf8();
        exec(h, upd.constData());
        exec(h, "COMMIT");
        state.PauseTiming();
        exec(h, "BEGIN IMMEDIATE");
        // Undoing removes the entries that carry a closing number, then every TbEnc row, outside
        // the timing.
        exec(h, "DELETE FROM TbLct WHERE ENC_LCT > 0");
        exec(h, "DELETE FROM TbEnc");
        exec(h, "COMMIT");
        state.ResumeTiming();
    }
    for (sqlite3_stmt* st : {deb, cre, ins, enc, next})
        sqlite3_finalize(st);
    sqlite3_close(h);
    peakMemory(state);
}

} // namespace

BENCHMARK(BM_ClosingEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClosingRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the engine's connections before the temporary folder is deleted on return.
    db::Database::instance().closeAll();
    return 0;
}
