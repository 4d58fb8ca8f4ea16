#include "admin/Restauracao.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

class Restauracao : public ::testing::Test {
protected:
    void SetUp() override {
        dados.write("Tabelas/A.db", "A anterior");
        dados.write("Tabelas/B.db", "B anterior");
    }
    QStringList restos() const {
        return QDir(dados.path()).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    testsupport::TempFolder dados;
};

TEST_F(Restauracao, StagingIsPrivateAndSwapsInWhole) {
    {
        AreaRestauracao area(dados.path());
        ASSERT_TRUE(area.valida());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(area.pasta()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        QDir().mkpath(area.pasta() + "/Tabelas/005");
        QDir().mkpath(area.pasta() + "/TABELAS");
        auto grava = [&](const QString& rel, const QByteArray& b) {
            QFile f(area.pasta() + "/" + rel);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(b);
        };
        grava("TABELAS/a.db", "A novo"); // matched to the live spelling
        grava("Tabelas/005/C.db", "C novo");
        grava("Tabelas/Semaforo.trv", "control file: never restored");
        grava("Tabelas/Trava.bkp", "");
        EXPECT_TRUE(area.verifica());
        QStringList aplicados;
        ASSERT_TRUE(area.aplica(nullptr, &aplicados));
        EXPECT_EQ(aplicados, QStringList({"TABELAS/a.db", "Tabelas/005/C.db"}));
    }
    EXPECT_EQ(dados.read("Tabelas/A.db"), "A novo");
    EXPECT_EQ(dados.read("Tabelas/B.db"), "B anterior");
    EXPECT_EQ(dados.read("Tabelas/005/C.db"), "C novo");
    EXPECT_FALSE(QFileInfo::exists(dados.file("Tabelas/Semaforo.trv")));
    EXPECT_FALSE(QFileInfo::exists(dados.file("Tabelas/Trava.bkp")));
    EXPECT_TRUE(restos().isEmpty());
}

TEST_F(Restauracao, AFailureHalfWayPutsEveryFileBack) {
    dados.write("Tabelas/Z", "a file where the archive has a folder");
    {
        AreaRestauracao area(dados.path());
        QDir().mkpath(area.pasta() + "/Tabelas/Z");
        QFile a(area.pasta() + "/Tabelas/A.db");
        a.open(QIODevice::WriteOnly);
        a.write("A novo");
        a.close();
        QFile x(area.pasta() + "/Tabelas/Z/X.db");
        x.open(QIODevice::WriteOnly);
        x.write("X novo");
        x.close();
        QString erro;
        EXPECT_FALSE(area.aplica(&erro));
        EXPECT_FALSE(erro.isEmpty());
    }
    EXPECT_EQ(dados.read("Tabelas/A.db"), "A anterior");
    EXPECT_EQ(dados.read("Tabelas/Z"), "a file where the archive has a folder");
    EXPECT_TRUE(restos().isEmpty());
}

TEST_F(Restauracao, ASwapKilledHalfWayIsUndoneByTheNextRun) {
    // What a process killed in the middle of its swap leaves: its journal,
    // A already replaced (the earlier A in the reserve), C not moved yet.
    const QString pasta = dados.file(".Restauracao-morto");
    dados.write(".Restauracao-morto/.diario", "S Tabelas/A.db\nN Tabelas/C.db\nS Tabelas/B.db\n");
    dados.write(".Restauracao-morto/.reserva/Tabelas/A.db", "A anterior");
    dados.write("Tabelas/A.db", "A novo");
    dados.write(".Restauracao-morto/Tabelas/C.db", "C novo");
    dados.write(".Restauracao-morto/Tabelas/B.db", "B novo");
    // And one killed while still extracting: no journal.
    dados.write(".Restauracao-extraindo/Tabelas/A.db", "A parcial");

    EXPECT_EQ(RecuperaRestauracoes(dados.path()), 2);
    EXPECT_EQ(dados.read("Tabelas/A.db"), "A anterior");
    EXPECT_EQ(dados.read("Tabelas/B.db"), "B anterior");
    EXPECT_FALSE(QFileInfo::exists(dados.file("Tabelas/C.db")));
    EXPECT_FALSE(QFileInfo::exists(pasta));
    EXPECT_TRUE(restos().isEmpty());

    // A staging folder whose owner is alive is left alone.
    AreaRestauracao viva(dados.path());
    EXPECT_EQ(RecuperaRestauracoes(dados.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(viva.pasta()));
}

// The repair of one item touches only that item's files; the rest of the
// journal waits, with its reserve, for the other items' repair.
TEST_F(Restauracao, TheRepairOfOneItemTouchesOnlyItsFolder) {
    dados.write(".Restauracao-morto/.diario", "S Tabelas/Dados.db\nS Tabelas/005/Dados.db\n");
    dados.write(".Restauracao-morto/.reserva/Tabelas/Dados.db", "sistema anterior");
    dados.write(".Restauracao-morto/.reserva/Tabelas/005/Dados.db", "005 anterior");
    dados.write("Tabelas/Dados.db", "sistema novo");
    dados.write("Tabelas/005/Dados.db", "005 novo");
    EXPECT_EQ(ItensInterrompidos(dados.path()), QList<int>({0, 5}));

    EXPECT_EQ(RecuperaRestauracoes(dados.path(), {5}), 1);
    EXPECT_EQ(dados.read("Tabelas/005/Dados.db"), "005 anterior");
    EXPECT_EQ(dados.read("Tabelas/Dados.db"), "sistema novo");
    EXPECT_EQ(ItensInterrompidos(dados.path()), QList<int>({0}));

    EXPECT_EQ(RecuperaRestauracoes(dados.path(), {0}), 1);
    EXPECT_EQ(dados.read("Tabelas/Dados.db"), "sistema anterior");
    EXPECT_TRUE(ItensInterrompidos(dados.path()).isEmpty());
    EXPECT_TRUE(restos().isEmpty());
}

TEST_F(Restauracao, LinksInTheStagingAreRefused) {
    AreaRestauracao area(dados.path());
    QDir().mkpath(area.pasta() + "/Tabelas");
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(area.pasta() + "/Tabelas/L.db").constData()), 0);
    QString erro;
    EXPECT_FALSE(area.verifica(&erro));
    EXPECT_TRUE(erro.contains("L.db"));
}

} // namespace

#include "StationProcess.h"

namespace {

// A real process killed after the first file of its swap is in place: the
// data folder is half-replaced until the next run puts the rest back.
TEST_F(Restauracao, AProcessKilledInItsSwapLeavesThePreviousDataWhole) {
    testsupport::StationProcess estacao("backup_station", {"troca", dados.path()});
    ASSERT_EQ(estacao.readLine(), "movido");
    estacao.process.kill();
    ASSERT_TRUE(estacao.process.waitForFinished(5000));
    EXPECT_EQ(dados.read("Tabelas/A.db"), "A.db novo"); // half-way indeed

    EXPECT_EQ(RecuperaRestauracoes(dados.path()), 1);
    EXPECT_EQ(dados.read("Tabelas/A.db"), "A anterior");
    EXPECT_EQ(dados.read("Tabelas/B.db"), "B anterior");
    EXPECT_TRUE(restos().isEmpty());
}

} // namespace

namespace {

// The sweep of staging folders takes only dead runs' folders with no swap to
// undo: a live run's, one whose journal still holds the previous data, and
// one just created (not yet held by its run) all stay.
TEST_F(Restauracao, TheSweepTakesOnlyDeadRunsFoldersWithNothingToUndo) {
    AreaRestauracao viva(dados.path());
    ASSERT_TRUE(viva.valida());
    dados.write(".Restauracao-morta/Tabelas/Dados.db", "extraido");
    dados.write(".Restauracao-comdiario/.diario", "N Tabelas/Novo.db\n");
    dados.write(".RestauracaoNova-recente/x", "");
    dados.write(".RestauracaoNova-antiga/x", "");
    const QString antiga = dados.file(".RestauracaoNova-antiga");
    const qint64 ontem = QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch();
    const struct utimbuf tempos{ontem, ontem};
    ASSERT_EQ(::utime(QFile::encodeName(antiga).constData(), &tempos), 0);

    EXPECT_EQ(RemoveAreasAbandonadas(dados.path()), 2);
    EXPECT_TRUE(QFileInfo::exists(viva.pasta()));
    EXPECT_FALSE(QFileInfo::exists(dados.file(".Restauracao-morta")));
    EXPECT_TRUE(QFileInfo::exists(dados.file(".Restauracao-comdiario/.diario")));
    EXPECT_TRUE(QFileInfo::exists(dados.file(".RestauracaoNova-recente")));
    EXPECT_FALSE(QFileInfo::exists(antiga));
    // The live run's folder is named only once its run holds it.
    EXPECT_TRUE(QFileInfo(viva.pasta()).fileName().startsWith(".Restauracao-"));
}

} // namespace
