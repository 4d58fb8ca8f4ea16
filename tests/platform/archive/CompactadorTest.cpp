#include "platform/archive/Compactador.h"

#include "TestSupport.h"
#include "platform/os/Processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool sete(const QStringList& args, const QString& dentro = {}) const {
        return processo::executa(compactador::programa(), args, 60s, dentro.isEmpty() ? pasta.path() : dentro)
            .sucesso();
    }
    // Names left in `nome` (hidden ones too), sorted, joined by "|".
    std::string conteudo(const QString& nome) const {
        return QDir(f(nome))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
            .join(u'|')
            .toStdString();
    }
    std::string le(const QString& nome) const { return pasta.read(nome).toStdString(); }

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

TEST_F(Compactador, ALongListingIsCheckedWhole) {
    // A bad name listed first, then enough entries that the listing is far
    // longer than a short output buffer would keep.
    pasta.write("fonte/aaa.txt", "fora");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("longo.7z"), "aaa.txt"}, f("fonte")));
    for (int i = 0; i < 600; ++i)
        pasta.write(QString("fonte/f%1.txt").arg(i, 3, 10, QChar('0')), "x");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("longo.7z"), "f*.txt"}, f("fonte")));
    ASSERT_TRUE(sete({"rn", "-bd", "-y", "longo.7z", "aaa.txt", "../fora.txt"}));
    ASSERT_EQ(compactador::entradas(f("longo.7z")).value_or(QStringList{}).size(), 601);

    EXPECT_FALSE(compactador::extrai(f("longo.7z"), f("volta"), {}, 60s, &erro));
    EXPECT_TRUE(erro.contains("../fora.txt")) << erro.toStdString();
    EXPECT_TRUE(conteudo("volta").empty());
}

TEST_F(Compactador, ExtractionNeverFollowsALinkAlreadyInTheTargetFolder) {
    pasta.write("fonte/A.DB", "novo");
    pasta.write("fonte/ligada/arquivo", "invasor");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("ligada.7z"), "A.DB", "ligada"}, f("fonte")));

    pasta.write("volta/A.DB", "antigo");
    ASSERT_TRUE(QDir().mkpath(f("fora")));
    ASSERT_TRUE(QFile::link(f("fora"), f("volta/ligada")));
    EXPECT_FALSE(compactador::extrai(f("ligada.7z"), f("volta"), {}, 60s, &erro));
    EXPECT_TRUE(erro.contains("ligada")) << erro.toStdString();
    EXPECT_TRUE(conteudo("fora").empty()) << "nothing written through the link";
    EXPECT_EQ(le("volta/A.DB"), "antigo") << "a refused archive changes nothing";
    EXPECT_EQ(conteudo("volta"), "A.DB|ligada");
}

// Makes `caminho` a folder nothing can be moved into, even by root (read-only
// permissions, and the immutable flag when running as root); undone when the
// guard goes. `ativa` tells whether the file system let it happen.
class PastaProtegida {
public:
    explicit PastaProtegida(const QString& caminho) : caminho_(caminho) {
        ::chmod(QFile::encodeName(caminho_).constData(), 0555);
        if (::geteuid() == 0)
            processo::executa("/usr/bin/chattr", {"+i", caminho_}, 10s);
        QFile teste(caminho_ + "/teste");
        ativa = !teste.open(QIODevice::WriteOnly);
        teste.close();
        QFile::remove(caminho_ + "/teste");
    }
    ~PastaProtegida() {
        if (::geteuid() == 0)
            processo::executa("/usr/bin/chattr", {"-i", caminho_}, 10s);
        ::chmod(QFile::encodeName(caminho_).constData(), 0755);
    }
    bool ativa = false;

private:
    QString caminho_;
};

TEST_F(Compactador, ARefusedArchiveChangesNothing) {
    pasta.write("fonte/A.DB", "novo A");
    pasta.write("fonte/B.DB", "novo B");
    pasta.write("fonte/zz/x", "x");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("pasta.7z"), "A.DB", "B.DB", "zz"}, f("fonte")));
    pasta.write("fonte2/zz", "um arquivo");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("arquivo.7z"), "zz"}, f("fonte2")));
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("arquivo.7z"), "A.DB", "B.DB"}, f("fonte")));

    enum class Alvo { Arquivo, Pasta, PastaProtegida };
    const struct {
        const char* caso;
        const char* arquivo;
        Alvo zz; // what the target folder already holds under the name "zz"
    } casos[] = {
        {"a folder over a file", "pasta.7z", Alvo::Arquivo},
        {"a file over a folder", "arquivo.7z", Alvo::Pasta},
        {"a move that fails half-way", "pasta.7z", Alvo::PastaProtegida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(f("volta")).removeRecursively();
        pasta.write("volta/A.DB", "antigo");
        if (c.zz == Alvo::Arquivo)
            pasta.write("volta/zz", "fica");
        else
            pasta.write("volta/zz/y", "fica");
        std::optional<PastaProtegida> protecao;
        if (c.zz == Alvo::PastaProtegida) {
            protecao.emplace(f("volta/zz"));
            if (!protecao->ativa) {
                ADD_FAILURE() << "could not protect a folder here; case not run";
                continue;
            }
        }
        EXPECT_FALSE(compactador::extrai(f(c.arquivo), f("volta"), {}, 60s, &erro));
        EXPECT_FALSE(erro.isEmpty());
        protecao.reset();
        EXPECT_EQ(le("volta/A.DB"), "antigo");
        EXPECT_EQ(conteudo("volta"), "A.DB|zz") << "no new file, nothing left behind";
        if (c.zz == Alvo::Arquivo)
            EXPECT_EQ(le("volta/zz"), "fica");
        else
            EXPECT_EQ(conteudo("volta/zz"), "y");
    }
}

TEST_F(Compactador, LinksInsideTheArchiveAreRefused) {
    pasta.write("fonte/dados.txt", "dados");
    ASSERT_TRUE(QFile::link("/etc/passwd", f("fonte/simbolica")));
    ASSERT_EQ(::link(QFile::encodeName(f("fonte/dados.txt")).constData(),
                     QFile::encodeName(f("fonte/dura")).constData()),
              0);
    const struct {
        const char* tipo;
        const char* ligacao;
        const char* opcao;
    } casos[] = {
        {"-t7z", "simbolica", "-snl"},
        {"-ttar", "simbolica", "-snl"},
        {"-ttar", "dura", "-snh"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.ligacao);
        const QString arq = f(QString("ligacao%1.mbk").arg(c.tipo));
        QFile::remove(arq);
        ASSERT_TRUE(sete({"a", "-bd", "-y", c.tipo, c.opcao, "--", arq, "dados.txt", c.ligacao}, f("fonte")));
        EXPECT_FALSE(compactador::extrai(arq, f("volta"), {}, 60s, &erro));
        EXPECT_TRUE(erro.contains(c.ligacao)) << erro.toStdString();
        EXPECT_TRUE(conteudo("volta").empty());
    }
}

TEST_F(Compactador, TheExtractedSizeIsBounded) {
    pasta.write("fonte/grande.bin", QByteArray(2'000'000, '\0'));
    pasta.write("fonte/pequeno.txt", "abc");
    ASSERT_TRUE(sete({"a", "-bd", "-y", "--", f("bomba.7z"), "grande.bin", "pequeno.txt"}, f("fonte")));

    EXPECT_FALSE(compactador::extrai(f("bomba.7z"), f("volta"), {}, 60s, &erro, {.bytes = 1'000'000}));
    EXPECT_TRUE(erro.contains("1000000")) << erro.toStdString();
    EXPECT_TRUE(conteudo("volta").empty());
    EXPECT_FALSE(compactador::extrai(f("bomba.7z"), f("volta"), {}, 60s, &erro, {.entradas = 1}));
    EXPECT_TRUE(conteudo("volta").empty());
    EXPECT_TRUE(compactador::extrai(f("bomba.7z"), f("volta"), {"*.txt"}, 60s, &erro, {.bytes = 1'000'000}))
        << "only what is selected counts: " << erro.toStdString();
    EXPECT_TRUE(
        compactador::extrai(f("bomba.7z"), f("volta"), {}, 60s, &erro, {.bytes = 3'000'000, .entradas = 2}))
        << erro.toStdString();
    EXPECT_EQ(QFileInfo(f("volta/grande.bin")).size(), 2'000'000);

    // Two gzip members read as one stream, listed with the size the last
    // member declares: only the bytes actually written tell the truth.
    ASSERT_TRUE(sete({"a", "-bd", "-y", "-tgzip", "--", f("grande.gz"), "grande.bin"}, f("fonte")));
    ASSERT_TRUE(sete({"a", "-bd", "-y", "-tgzip", "--", f("pequeno.gz"), "pequeno.txt"}, f("fonte")));
    pasta.write("mentira.gz", pasta.read("grande.gz") + pasta.read("pequeno.gz"));
    EXPECT_FALSE(compactador::extrai(f("mentira.gz"), f("volta2"), {}, 60s, &erro, {.bytes = 1'000'000}));
    EXPECT_TRUE(erro.contains("1000000")) << erro.toStdString();
    EXPECT_TRUE(conteudo("volta2").empty());
}

TEST(CompactadorNomes, SafeEntryNames) {
    for (const char* bom : {"TBLCT.DB", "005/TBLCT.DB", "a..b", "..x/y", "Reports"})
        EXPECT_TRUE(compactador::nomeSeguro(bom)) << bom;
    for (const char* ruim :
         {"", "/etc/passwd", "\\x", "C:\\x", "..", "../x", "a/../../x", "a\\..\\x", "a/.."})
        EXPECT_FALSE(compactador::nomeSeguro(ruim)) << ruim;
}

} // namespace
