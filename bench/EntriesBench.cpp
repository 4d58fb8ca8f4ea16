// The journal engine against plain SQLite on the same files and settings:
//   saving an entry with two counter-entries (numbers, three rows, totals,
//   one write unit) / three prepared inserts and one update in one
//   transaction, into an empty journal and into journals of 100,000 and
//   1,000,000 entries (bench/DiarioGerado.h)
//   the totals recalculation of 1,000,000 entries in 20 batches / the
//   equivalent grouped SQL sums and updates
#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "entries/GravacaoLancamento.h"
#include "entries/Lancamento.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include "DiarioGerado.h"
#include "RawSqlite.h"

namespace {

constexpr int Entries = 1000000;
constexpr int Batches = 20;

// A new folder (repetitions run a benchmark again) with the save's tables.
QString company(const char* name) {
    const QString f = NovaPasta(QLatin1String(name));
    CriaTabelas(f, {"TbLct", "TbTot", "TbCtl", "TbPla"});
    return f;
}

// The company a save benchmark writes into: a new folder with an empty
// journal, or a copy of the generated company of `entries` entries (its
// journal and chart), with the totals and the batches' tables.
QString saveCompany(const char* name, int entries) {
    if (entries == 0)
        return company(name);
    const QString from = diariogerado::empresa(entries);
    const QString f = NovaPasta(QLatin1String(name));
    db::Database::instance().closeAll();
    QFile::copy(from + QStringLiteral("/Dados.db"), f + QStringLiteral("/Dados.db"));
    CriaTabelas(f, {"TbTot", "TbCtl"});
    return f;
}

// The accounts of the saved entry: analytic accounts of the generated chart.
const char* const Debit = "1.1.01.001";
const char* const Credits[] = {"1.1.01.002", "1.1.01.003"};

CartaoLancamento card() {
    CartaoLancamento c;
    c.data = QDate(2024, 3, 15);
    c.valor = Money::fromInt(1);
    c.contaFiscalDebito = QLatin1String(Debit);
    c.historicoVariavelDebito = QStringLiteral("PAGAMENTO DE FORNECEDOR");
    for (const char* conta : Credits) {
        LinhaContraPartida g;
        g.data = c.data;
        g.valor = Money::fromUnits(5000);
        g.contaFiscalCredito = QLatin1String(conta);
        g.historicoVariavel = QStringLiteral("PAGAMENTO DE FORNECEDOR");
        c.contraPartidas << g;
    }
    return c;
}

void BM_EntrySaveEngine(benchmark::State& state) {
    const QString f = saveCompany("save_engine", int(state.range(0)));
    AmbienteLancamento a;
    a.pastaEmpresa = a.pastaCentral = f;
    a.operador = 1;
    ServicoLancamentos s(a);
    const CartaoLancamento c = card();
    for (auto _ : state)
        if (!s.gravaNovo(c).gravado())
            state.SkipWithError("save refused");
}

void BM_EntrySaveRaw(benchmark::State& state) {
    const QString f = saveCompany("save_raw", int(state.range(0)));
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(f);
    exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (NULL, 0, 0)");
    const QStringList cols = ColunasDoLancamento();
    const QByteArray insertSql = ("INSERT INTO TbLct (" + cols.join(", ") + ") VALUES (?" +
                                  QString(", ?").repeated(int(cols.size()) - 1) + ")")
                                     .toUtf8();
    sqlite3_stmt *begin = nullptr, *commit = nullptr, *next = nullptr, *ins = nullptr, *upd = nullptr;
    sqlite3_prepare_v2(h, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(h, "COMMIT", -1, &commit, nullptr);
    // The next number above every number and link: two lookups of the
    // highest key, each at the end of its index.
    sqlite3_prepare_v2(h,
                       "SELECT max(ifnull((SELECT max(NUM_LCT) FROM TbLct), 0), "
                       "ifnull((SELECT max(VIN_LCT) FROM TbLct), 0)) + 1",
                       -1, &next, nullptr);
    sqlite3_prepare_v2(h, insertSql.constData(), -1, &ins, nullptr);
    sqlite3_prepare_v2(h, "UPDATE TbTot SET DEB_TOT = DEB_TOT + ?, CRE_TOT = CRE_TOT + ? WHERE COD_TOT IS NULL", -1,
                       &upd, nullptr);
    const QByteArray hist = "PAGAMENTO DE FORNECEDOR";
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_step(next);
        qint64 n = sqlite3_column_int64(next, 0);
        sqlite3_reset(next);
        for (int row = 0; row < 3; ++row) {
            sqlite3_bind_int64(ins, 1, n + row);                                  // NUM_LCT
            sqlite3_bind_text(ins, 2, "2024-03-15", -1, SQLITE_STATIC);           // DAT_LCT
            sqlite3_bind_text(ins, row == 0 ? 3 : 7, row == 0 ? Debit : Credits[row - 1], -1,
                              SQLITE_STATIC);                                     // CFD/CFC
            sqlite3_bind_text(ins, 6, hist.constData(), -1, SQLITE_STATIC);       // HVD_LCT
            sqlite3_bind_double(ins, 10, row == 0 ? 1.0 : 0.5);                   // VAL_LCT
            sqlite3_bind_int64(ins, 24, 1);                                       // PLA_LCT
            sqlite3_bind_int64(ins, 25, row == 0 ? 0 : n);                        // VIN_LCT
            // The integers the engine's row holds as 0 (history codes,
            // source record, signature, reduced codes, closing, digits).
            for (int zero : {5, 8, 12, 13, 18, 19, 22, 23, 26, 27})
                sqlite3_bind_int64(ins, zero, 0);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            sqlite3_clear_bindings(ins);
        }
        sqlite3_bind_double(upd, 1, 1.0);
        sqlite3_bind_double(upd, 2, 1.0);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_finalize(next);
    sqlite3_finalize(ins);
    sqlite3_finalize(upd);
    sqlite3_close(h);
}

// A million entries in 20 batches, half of them with a debit account, every
// one with a credit account; the batches registered, their own tables empty.
QString bigCompany(const char* name) {
    const QString f = company(name);
    db::Database::instance().closeAll();
    sqlite3* h = rawOpen(f);
    exec(h, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TbLct (NUM_LCT, DAT_LCT, CFD_LCT, CFC_LCT, VAL_LCT, LOT_LCT) "
                          "VALUES (?, '2024-03-15', ?, '2.1.01', ?, ?)", -1, &ins, nullptr);
    for (int i = 1; i <= Entries; ++i) {
        const QByteArray lote = QStringLiteral("%1/2024").arg(i % Batches + 1, 3, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int64(ins, 1, i);
        if (i % 2)
            sqlite3_bind_text(ins, 2, "1.1.01", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(ins, 2);
        sqlite3_bind_double(ins, 3, (i % 100000) / 100.0);
        sqlite3_bind_text(ins, 4, lote.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    for (int b = 1; b <= Batches; ++b)
        exec(h, QStringLiteral("INSERT INTO TbCtl (NUM_LOT) VALUES ('%1/2024')")
                    .arg(b, 3, 10, QLatin1Char('0'))
                    .toUtf8()
                    .constData());
    exec(h, "COMMIT");
    sqlite3_close(h);
    return f;
}

void BM_RecalculationEngine(benchmark::State& state) {
    static const QString f = bigCompany("recalc_engine");
    for (auto _ : state)
        if (!RecalculaTotais(f).isEmpty())
            state.SkipWithError("recalculation failed");
}

void BM_RecalculationRaw(benchmark::State& state) {
    static const QString f = bigCompany("recalc_raw");
    sqlite3* h = rawOpen(f);
    for (auto _ : state) {
        exec(h, "BEGIN IMMEDIATE");
        exec(h, "DELETE FROM TbTot");
        exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) SELECT NULL, "
                "total(CASE WHEN CFD_LCT <> '' THEN VAL_LCT END), total(CASE WHEN CFC_LCT <> '' THEN VAL_LCT END) "
                "FROM TbLct");
        exec(h, "INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) SELECT LOT_LCT, "
                "total(CASE WHEN CFD_LCT <> '' THEN VAL_LCT END), total(CASE WHEN CFC_LCT <> '' THEN VAL_LCT END) "
                "FROM TbLct WHERE LOT_LCT <> '' GROUP BY LOT_LCT");
        exec(h, "COMMIT");
    }
    sqlite3_close(h);
}

// The login's clean-up of the operator's dead signatures over a data root
// whose company 001 holds the generated journal of `entries` entries (a copy:
// the clean-up writes), one entry of it left signed by a station that died.
QString loginRoot(int entries) {
    const QString root = NovaPasta(QStringLiteral("login"));
    QDir().mkpath(root + QStringLiteral("/Tabelas/001"));
    db::Database::instance().closeAll();
    QFile::copy(diariogerado::empresa(entries) + QStringLiteral("/Dados.db"),
                root + QStringLiteral("/Tabelas/001/Dados.db"));
    CriaTabelas(root + QStringLiteral("/Tabelas"), {"TbOpr"});
    return root;
}

constexpr const char* SignOne = "UPDATE TbLct SET ASS_OPR = 1 WHERE NUM_LCT = 5";

// The login clean-up timed after `sign` left `signedRows` rows signed by a
// station that died.
void loginCleanupEngine(benchmark::State& state, const char* sign, int signedRows) {
    const QString root = loginRoot(int(state.range(0)));
    const QString company = root + QStringLiteral("/Tabelas/001");
    DiretorioRaiz = root + u'/';
    LimpaAssinaturasDoOperador(1); // the first login after an upgrade, untimed
    for (auto _ : state) {
        state.PauseTiming();
        db::Query q;
        q.setDatabaseName(company);
        q.setSql(QLatin1String(sign));
        if (q.exec() != signedRows)
            state.SkipWithError("signing failed");
        state.ResumeTiming();
        if (!LimpaAssinaturasDoOperador(1))
            state.SkipWithError("clean-up failed");
    }
    DiretorioRaiz.clear();
    db::Database::instance().closeAll();
}

void BM_LoginSignatureCleanupEngine(benchmark::State& state) {
    loginCleanupEngine(state, SignOne, 1);
}

// The same result on plain SQLite: the operator's signed rows found with one
// prepared statement (by the clean-up's index once the engine has made it),
// each cleared.
void BM_LoginSignatureCleanupRaw(benchmark::State& state) {
    const QString root = loginRoot(int(state.range(0)));
    sqlite3* h = rawOpen(root + QStringLiteral("/Tabelas/001"));
    exec(h, "CREATE INDEX IF NOT EXISTS Assinadas ON TbLct(ASS_OPR) WHERE ASS_OPR <> 0");
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid FROM TbLct WHERE ASS_OPR = ?1 AND ASS_OPR <> 0", -1, &find, nullptr);
    sqlite3_prepare_v2(h, "UPDATE TbLct SET ASS_OPR = 0 WHERE rowid = ?1 AND ASS_OPR = ?2", -1, &clear,
                       nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        exec(h, SignOne);
        state.ResumeTiming();
        sqlite3_bind_int64(find, 1, 1);
        std::vector<sqlite3_int64> rows;
        while (sqlite3_step(find) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(find, 0));
        sqlite3_reset(find);
        for (const sqlite3_int64 r : rows) {
            sqlite3_bind_int64(clear, 1, r);
            sqlite3_bind_int64(clear, 2, 1);
            sqlite3_step(clear);
            sqlite3_reset(clear);
        }
    }
    sqlite3_finalize(find);
    sqlite3_finalize(clear);
    sqlite3_close(h);
}

// A station that died holding a thousand rows (a batch being reopened): the
// next login of its operator clears them all, in one commit.
constexpr const char* SignThousand = "UPDATE TbLct SET ASS_OPR = 1 WHERE rowid <= 1000";

void BM_LoginDeadSignaturesEngine(benchmark::State& state) {
    loginCleanupEngine(state, SignThousand, 1000);
}

// The best plain SQLite does for the same result: one UPDATE ... WHERE through
// the index of the signed rows.
void BM_LoginDeadSignaturesRaw(benchmark::State& state) {
    const QString root = loginRoot(int(state.range(0)));
    sqlite3* h = rawOpen(root + QStringLiteral("/Tabelas/001"));
    exec(h, "CREATE INDEX IF NOT EXISTS Assinadas ON TbLct(ASS_OPR) WHERE ASS_OPR <> 0");
    for (auto _ : state) {
        state.PauseTiming();
        exec(h, SignThousand);
        state.ResumeTiming();
        exec(h, "UPDATE TbLct SET ASS_OPR = 0 WHERE ASS_OPR = 1 AND ASS_OPR <> 0"); // by the index
    }
    sqlite3_close(h);
}

} // namespace

BENCHMARK(BM_LoginDeadSignaturesEngine)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoginDeadSignaturesRaw)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoginSignatureCleanupEngine)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_LoginSignatureCleanupRaw)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The same number of saves on both sides, so both journals end the same size.
BENCHMARK(BM_EntrySaveEngine)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_EntrySaveRaw)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_RecalculationEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecalculationRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::Database::instance().closeAll();
    return 0;
}
