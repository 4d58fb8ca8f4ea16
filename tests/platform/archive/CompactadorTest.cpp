#include "platform/archive/Compactador.h"

#include "TestSupport.h"
#include "platform/os/Processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class Compactador : public ::testing::Test {
protected:
    void SetUp() override {
        pasta.write("Tabelas/TBLCT.DB", "lancamentos");
        pasta.write("Tabelas/TbEmp.Db", "empresas");
        pasta.write("Tabelas/TBLCT.MB", "memo");
        pasta.write("Tabelas/005/TBLCT.DB", "lancamentos 5");
        pasta.write("Tabelas/005/sub/X.txt", "x");
    }
    QString f(const QString& nome) const { return pasta.file(nome); }
    QStringList nomes(const QString& arquivo) const {
        QStringList n = compactador::entradas(arquivo).value_or(QStringList{"<ilegível>"});
        n.sort();
        return n;
    }
    // Runs 7-Zip directly, to build the archives an attacker would send.
    bool sete(const QStringList& args) const {
        return processo::executa(compactador::programa(), args, 60s, pasta.path()).sucesso();
    }

    testsupport::TempFolder pasta;
    QString erro;
};

TEST_F(Compactador, LowerCaseMasksMatchUpperCaseNamesAndFoldersKeepTheirNames) {
    const QString arq = f("copia.mbk");
    ASSERT_TRUE(compactador::adiciona(arq, f("Tabelas") + "/*.db", 60s, &erro)) << erro.toStdString();
    ASSERT_TRUE(compactador::adiciona(arq, f("Tabelas/005"), 60s, &erro)) << erro.toStdString();
    EXPECT_EQ(nomes(arq),
              QStringList({"005", "005/TBLCT.DB", "005/sub", "005/sub/X.txt", "TBLCT.DB", "TbEmp.Db"}));
}

TEST_F(Compactador, RoundTripOverwritesAndLeavesOtherFiles) {
    const QString arq = f("copia.mbk");
    ASSERT_TRUE(compactador::adiciona(arq, f("Tabelas") + "/*.db"));
    ASSERT_TRUE(compactador::adiciona(arq, f("Tabelas/005")));

    pasta.write("volta/tblct.db", "antigo"); // same file under another case
    pasta.write("volta/fica.txt", "fica");
    pasta.write("volta/005/outro.db", "fica também");
    ASSERT_TRUE(compactador::extrai(arq, f("volta"), {"*.DB", "-r-"}, 60s, &erro)) << erro.toStdString();
    EXPECT_EQ(pasta.read("volta/tblct.db"), "lancamentos") << "replaced where it was, not doubled";
    EXPECT_FALSE(QFile::exists(f("volta/TBLCT.DB")));
    EXPECT_EQ(pasta.read("volta/TbEmp.Db"), "empresas");
    EXPECT_EQ(pasta.read("volta/fica.txt"), "fica");
    EXPECT_FALSE(QFile::exists(f("volta/005/TBLCT.DB"))) << "-r- keeps to the top level";

    ASSERT_TRUE(compactador::extrai(arq, f("volta"), {"005"}, 60s, &erro)) << erro.toStdString();
    EXPECT_EQ(pasta.read("volta/005/TBLCT.DB"), "lancamentos 5");
    EXPECT_EQ(pasta.read("volta/005/sub/X.txt"), "x");
    EXPECT_EQ(pasta.read("volta/005/outro.db"), "fica também");

    QDir volta(f("volta"));
    EXPECT_TRUE(volta.entryList({".extracao-*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "no staging folder is left behind";
}

TEST_F(Compactador, FailuresAreFailures) {
    EXPECT_FALSE(compactador::adiciona(f("a.mbk"), f("Tabelas/nada.db"), 60s, &erro)) << "missing source";
    EXPECT_FALSE(erro.isEmpty());

    pasta.write("ruim.mbk", QByteArray("7z\xBC\xAF\x27\x1C", 6) + QByteArray(200, 'x'));
    EXPECT_FALSE(compactador::extrai(f("ruim.mbk"), f("volta"), {}, 60s, &erro)) << "corrupt archive";
    EXPECT_FALSE(compactador::entradas(f("ruim.mbk")).has_value());
    EXPECT_FALSE(compactador::extrai(f("nao-existe.mbk"), f("volta"))) << "missing archive";

    compactador::definePrograma("/nao/existe/7zz");
    EXPECT_FALSE(compactador::adiciona(f("b.mbk"), f("Tabelas/TBLCT.DB"))) << "archiver that cannot start";
    compactador::definePrograma({});
}

TEST_F(Compactador, OnlyNamesAndTheKnownSwitchesAreAccepted) {
    const QString arq = f("copia.mbk");
    ASSERT_TRUE(compactador::adiciona(arq, f("Tabelas/TBLCT.DB")));
    for (const char* ruim : {"-o/tmp", "-ao", "-p", "/etc/passwd", "../x", "-x!../y", "a/../../b"})
        EXPECT_FALSE(compactador::extrai(arq, f("volta"), {QString(ruim)})) << ruim;
    EXPECT_TRUE(compactador::extrai(arq, f("volta"), {"*.db", "-r-", "-x!TbStr*"}, 60s, &erro))
        << erro.toStdString();
}

TEST_F(Compactador, EntryNamesThatLeaveTheFolderRefuseTheWholeArchive) {
    // An entry renamed to climb out of the target folder.
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", "sobe.7z", "Tabelas/TBLCT.MB"}));
    ASSERT_TRUE(sete({"rn", "-bd", "-y", "sobe.7z", "Tabelas/TBLCT.MB", "../../fora.txt"}));
    EXPECT_FALSE(compactador::extrai(f("sobe.7z"), f("volta"), {}, 60s, &erro));
    EXPECT_TRUE(erro.contains("../../fora.txt")) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(f("fora.txt")));
    EXPECT_FALSE(QFile::exists(f("volta/fora.txt")));

    // An entry stored with its absolute path.
    ASSERT_TRUE(sete({"a", "-bd", "-y", "-spf", "--", "absoluto.7z", f("Tabelas/TBLCT.MB")}));
    EXPECT_FALSE(compactador::extrai(f("absoluto.7z"), f("volta"), {}, 60s, &erro));
    EXPECT_TRUE(erro.contains(f("Tabelas/TBLCT.MB"))) << erro.toStdString();

    // A link pointing outside.
    ASSERT_TRUE(QFile::link("/etc/passwd", f("ligacao")));
    ASSERT_TRUE(sete({"a", "-bd", "-y", "-snl", "--", "ligacao.7z", "ligacao"}));
    EXPECT_FALSE(compactador::extrai(f("ligacao.7z"), f("volta"), {}, 60s, &erro));
    EXPECT_TRUE(erro.contains("ligacao")) << erro.toStdString();
    EXPECT_FALSE(QFileInfo(f("volta/ligacao")).isSymLink());
}

TEST(CompactadorNomes, SafeEntryNames) {
    for (const char* bom : {"TBLCT.DB", "005/TBLCT.DB", "a..b", "..x/y", "Reports"})
        EXPECT_TRUE(compactador::nomeSeguro(bom)) << bom;
    for (const char* ruim :
         {"", "/etc/passwd", "\\x", "C:\\x", "..", "../x", "a/../../x", "a\\..\\x", "a/.."})
        EXPECT_FALSE(compactador::nomeSeguro(ruim)) << ruim;
}

} // namespace
