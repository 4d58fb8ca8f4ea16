// scripts/run.sh prepares the INI next to the program before starting it:
// written when missing, given a data folder in [BD] LOCAL when it names none,
// and otherwise left byte for byte as it was.

#include "platform/ini/IniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class RunScriptTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;

    QString build() const { return pasta.path() + "/build"; }
    QString ini() const { return build() + "/bin/Contab.ini"; }
    QString dados() const { return build() + "/dados/"; }

    void SetUp() override {
        QDir().mkpath(build() + "/bin");
        // A stand-in for the program: it only says it ran.
        pasta.write("build/bin/Contab", "#!/bin/sh\necho iniciado \"$@\"\n");
        QFile::setPermissions(build() + "/bin/Contab", QFile::permissions(build() + "/bin/Contab") |
                                                           QFileDevice::ExeOwner);
    }

    // Runs the script on the stand-in; its output.
    QString roda() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start("bash", {QStringLiteral(CONTAB_SOURCE_DIR) + "/scripts/run.sh", build(), "DEBUG"});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
};

TEST_F(RunScriptTest, SemIniCriaUmQueNomeiaOsDados) {
    EXPECT_TRUE(roda().contains("iniciado DEBUG"));
    EXPECT_EQ(IniFile(ini()).readString("BD", "LOCAL"), dados());
    EXPECT_TRUE(QFileInfo(dados() + "Tabelas").isDir());
}

// An INI without a usable [BD] LOCAL gets the data folder; every line it
// had stays as it was.
TEST_F(RunScriptTest, IniSemLocalGanhaOLocalSemPerderNada) {
    const QByteArray programa = QDir(build() + "/bin").absolutePath().toUtf8();
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QList<QByteArray> mantidas;
        int chavesBD;
    } casos[] = {
        {"só a senha inicial", "[CONFIG]\r\nSENHAINICIAL=OUTRA\r\n", {"[CONFIG]\r", "SENHAINICIAL=OUTRA\r"}, 1},
        {"seção BD sem LOCAL",
         "[bd]\r\nOUTRA=1\r\n[CONFIG]\r\nENTIDADE=123\r\n",
         {"[bd]\r", "OUTRA=1\r", "[CONFIG]\r", "ENTIDADE=123\r"},
         2},
        {"LOCAL vazio", "[BD]\r\nlocal = \r\n[CONFIG]\r\nTRAVAMENTO=ATIVO", {"[BD]\r", "[CONFIG]\r", "TRAVAMENTO=ATIVO"}, 1},
        {"LOCAL na pasta do programa (um início sem LOCAL)",
         "[CONFIG]\r\nSENHAINICIAL=X\r\n[BD]\r\nLOCAL=" + programa + "/\r\n",
         {"[CONFIG]\r", "SENHAINICIAL=X\r", "[BD]\r"},
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pasta.write("build/bin/Contab.ini", c.conteudo);
        EXPECT_TRUE(roda().contains("iniciado DEBUG"));
        IniFile arquivo(ini());
        EXPECT_EQ(arquivo.readString("BD", "LOCAL"), dados());
        const QList<QByteArray> linhas = pasta.read("build/bin/Contab.ini").split('\n');
        for (const QByteArray& l : c.mantidas)
            EXPECT_TRUE(linhas.contains(l)) << l.toStdString();
        EXPECT_EQ(arquivo.keys("BD").size(), c.chavesBD);
    }
}

// An INI that names a data folder of its own is not touched.
TEST_F(RunScriptTest, IniComLocalFicaComoEstava) {
    const QByteArray conteudo = "[BD]\r\nLOCAL=/srv/contab/\r\n[CONFIG]\r\nSENHAINICIAL=X";
    pasta.write("build/bin/Contab.ini", conteudo);
    roda();
    EXPECT_EQ(pasta.read("build/bin/Contab.ini"), conteudo);
}

} // namespace
