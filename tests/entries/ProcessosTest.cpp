#include "tests/entries/LancamentosFixture.h"
#include "tests/support/StationProcess.h"

#include <QSet>

#include <memory>

using namespace entriestest;

namespace {

// Every main entry has its two counter-entries, every counter-entry its main
// entry, the numbers run 1..n without a gap, and the totals equal a recount.
void confereDiario(const EmpresaDeLancamentos& e) {
    EXPECT_EQ(db::Database::instance().integrityCheck(e.empresa), "ok");
    const QList<Lancamento> d = e.diario();
    QHash<qint64, int> filhas;
    for (int i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].numero, i + 1);
        if (d[i].vinculo != 0)
            ++filhas[d[i].vinculo];
    }
    for (const Lancamento& l : d) {
        if (l.vinculo == 0)
            EXPECT_EQ(filhas.value(l.numero), 2) << l.numero;
        else
            EXPECT_EQ(d.value(int(l.vinculo) - 1).vinculo, 0) << l.numero;
    }
    if (!d.isEmpty())
        EXPECT_EQ(divergencias(e), QString());
}

} // namespace

// Eight processes saving 250 entries each on one company folder: distinct,
// consecutive numbers, each save's three rows together, totals equal to the
// recount.
TEST(ProcessosLancamentos, EightStationsSaveDistinctConsecutiveNumbers) {
    EmpresaDeLancamentos e;
    db::Database::instance().closeAll();
    const int estacoes = 8, gravacoes = 250;
    std::vector<std::unique_ptr<testsupport::StationProcess>> s;
    for (int i = 0; i < estacoes; ++i)
        s.push_back(std::make_unique<testsupport::StationProcess>(
            "lancamentos_station", QStringList{e.empresa, QString::number(gravacoes)}));
    QSet<qint64> vistos;
    for (auto& p : s) {
        ASSERT_EQ(p->readLine(), "pronto");
        for (int i = 0; i < gravacoes; ++i) {
            const QStringList numeros = p->readLine(300000).split(u' ');
            ASSERT_EQ(numeros.size(), 3);
            const qint64 n = numeros[0].toLongLong();
            EXPECT_EQ(numeros[1].toLongLong(), n + 1);
            EXPECT_EQ(numeros[2].toLongLong(), n + 2);
            for (const QString& x : numeros)
                EXPECT_FALSE(vistos.contains(x.toLongLong())) << x.toStdString();
            for (const QString& x : numeros)
                vistos.insert(x.toLongLong());
        }
        ASSERT_TRUE(p->process.waitForFinished(300000));
        EXPECT_EQ(p->process.exitCode(), 0) << p->process.readAllStandardError().toStdString();
    }
    EXPECT_EQ(vistos.size(), estacoes * gravacoes * 3);
    confereDiario(e);
    EXPECT_EQ(e.totais().debito, Money::fromInt(estacoes * gravacoes));
}

// A station killed while saving leaves no partial entry and an intact
// database; another station saving meanwhile goes on.
TEST(ProcessosLancamentos, KilledStationLeavesNoPartialEntry) {
    EmpresaDeLancamentos e;
    db::Database::instance().closeAll();
    testsupport::StationProcess morta("lancamentos_station", {e.empresa, "0"});
    testsupport::StationProcess viva("lancamentos_station", {e.empresa, "0"});
    ASSERT_EQ(morta.readLine(), "pronto");
    ASSERT_EQ(viva.readLine(), "pronto");
    for (int i = 0; i < 15; ++i)
        ASSERT_FALSE(morta.readLine(60000).isEmpty());
    morta.process.kill(); // SIGKILL, most likely inside a write unit
    ASSERT_TRUE(morta.process.waitForFinished());
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(viva.readLine(60000).isEmpty());
    viva.process.kill();
    ASSERT_TRUE(viva.process.waitForFinished());
    confereDiario(e);
}
