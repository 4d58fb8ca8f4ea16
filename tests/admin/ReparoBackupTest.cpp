// A backup or restore run that dies leaves nobody locked out: a real
// process restoring an item is killed at each step of its swap, then the
// real program starts on the data folder and an operator logs in.
#include "admin/Backup.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/ScriptedMessages.h"

#include "StationProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include "ConteudoPasta.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The folder's tables (the logs of the structure check and of the operators
// left out), its connections closed for the next process.
Conteudo conteudoFechado(const QString& pasta) {
    const Conteudo c = conteudo(pasta, {QStringLiteral("TbVerEstru"), QStringLiteral("TbOprLog")});
    db::Database::instance().closeAll();
    return c;
}

struct Execucao {
    int codigo = -1;
    QStringList linhas;
    QString texto() const { return linhas.join("\n"); }
};

class ReparoBackup : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciaContexto();
        dados = pasta.file("dados") + "/";
        QDir().mkpath(dados + "Tabelas");
        QDir().mkpath(pasta.file("prog"));
        programa = pasta.file("prog/Contab");
        // The backups this test makes keep their folder in this program's INI.
        DefinePrograma(programa);
        IniFile(programa + ".ini").writeString("BD", "LOCAL", dados);
        // The first start makes the system tables and the first operator.
        const Execucao primeira = executa();
        ASSERT_TRUE(primeira.linhas.contains("principal")) << primeira.texto().toStdString();

        DiretorioRaiz = dados;
        auto& banco = db::Database::instance();
        {
            db::Table emp;
            emp.setDatabaseName(dados + "Tabelas");
            emp.setTableName("TbEmp");
            emp.open();
            emp.append();
            emp["cod_emp"].setInteger(1);
            emp["nom_emp"].setString("EMPRESA UM");
            emp["niv_emp"].setInteger(9);
            emp.post();
        }
        QDir().mkpath(dados + "Tabelas/001");
        banco.createTable(dados + "Tabelas/001", DicionarioDoPrograma().find("TbHis")->def);
        historicos(3);
        banco.closeAll();
        // A login in the company: what a login writes is written once.
        const Execucao segunda = executa();
        ASSERT_TRUE(segunda.linhas.contains("principal")) << segunda.texto().toStdString();
    }
    void TearDown() override {
        db::Database::instance().closeAll();
        DefinePrograma(QString());
        ReiniciaContexto();
    }

    // Histories 1 to n in company 1.
    void historicos(int n) {
        db::Table his;
        his.setDatabaseName(dados + "Tabelas/001");
        his.setTableName("TbHis");
        his.open();
        his.setIndexFieldNames("cod_his");
        for (int i = 1; i <= n; ++i) {
            if (his.findKey({i}))
                continue;
            his.append();
            his["cod_his"].setInteger(i);
            his["nom_his"].setString(QString("HISTORICO %1").arg(i));
            his.post();
        }
    }

    // The whole program: start-up, login of the first operator, main window, exit.
    Execucao executa() {
        QProcess p;
        p.setProgram(testsupport::testBinDir() + "/programa_station");
        p.setArguments({programa, "ZUVARU", "ZUVARU"});
        p.start();
        EXPECT_TRUE(p.waitForFinished(60000));
        Execucao e;
        e.codigo = p.exitCode();
        e.linhas = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return e;
    }

    QStringList restos() const {
        return QDir(dados).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    testsupport::TempFolder pasta;
    QString dados;
    QString programa;
    msg::ScriptedMessages mensagens;
};

// Each item restored by a real process killed at each step of its swap;
// then the real start-up and login: the data as it was before the restore
// (whole and readable), the main window reached, the marker gone.
TEST_F(ReparoBackup, ARestoreKilledAtEachStepOfItsSwapIsUndoneAtStartUp) {
    const QString arquivo = pasta.file("Copia.mbk");
    PedidoBackup b;
    b.arquivo = arquivo;
    b.linhas = {LinhaPadroes, "001 - EMPRESA UM"};
    b.selecionadas = {0, 1};
    ASSERT_TRUE(GeraBackup(b, {})) << mensagens.texts().join("\n").toStdString();
    // Written since the backup: what the restore replaces, and what the
    // repair must bring back whole.
    historicos(5);
    db::Database::instance().closeAll();
    const Conteudo sistema = conteudoFechado(dados + "Tabelas");
    const Conteudo empresa = conteudoFechado(dados + "Tabelas/001");

    const struct {
        const char* linha;
        const char* pasta;
        const Conteudo& antes;
    } itens[] = {{"000 - ARQUIVOS PADRÕES", "Tabelas", sistema}, {"001 - EMPRESA UM", "Tabelas/001", empresa}};
    for (const auto& item : itens) {
        for (const char* passo : {"diario", "reserva 1", "colocado 1", "concluido"}) {
            SCOPED_TRACE(std::string(item.linha) + " / " + passo);
            {
                testsupport::StationProcess restauracao("backup_station",
                                                        {"restaura", dados, arquivo, item.linha, passo});
                ASSERT_EQ(restauracao.readLine(30000), QString("parado ") + passo);
                restauracao.process.kill(); // SIGKILL
                ASSERT_TRUE(restauracao.process.waitForFinished(5000));
            }
            EXPECT_TRUE(QFileInfo::exists(dados + item.pasta + "/Trava.bkp"));

            const Execucao e = executa();
            EXPECT_EQ(e.codigo, 0) << e.texto().toStdString();
            EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains("foi desfeita: os dados anteriores a ela foram mantidos"))
                << e.texto().toStdString();
            EXPECT_FALSE(QFileInfo::exists(dados + item.pasta + "/Trava.bkp"));
            EXPECT_TRUE(restos().isEmpty());
            EXPECT_EQ(db::Database::instance().integrityCheck(dados + item.pasta), "ok");
            db::Database::instance().closeAll();
            EXPECT_EQ(conteudoFechado(dados + item.pasta), item.antes);
        }
    }
}

// A run still alive holds its lock: its marker is never offered for
// clearing, and the login says the run goes on.
TEST_F(ReparoBackup, ALiveRunsMarkerIsNeverOffered) {
    const QString arquivo = pasta.file("Copia.mbk");
    PedidoBackup b;
    b.arquivo = arquivo;
    b.linhas = {LinhaPadroes};
    b.selecionadas = {0};
    ASSERT_TRUE(GeraBackup(b, {}));
    db::Database::instance().closeAll();
    const Conteudo sistema = conteudoFechado(dados + "Tabelas");

    testsupport::StationProcess restauracao("backup_station",
                                            {"restaura", dados, arquivo, "000 - ARQUIVOS PADRÕES", "diario"});
    ASSERT_EQ(restauracao.readLine(30000), "parado diario");

    EXPECT_TRUE(LeSituacaoMarcador(dados + "Tabelas").emAndamento);
    EXPECT_FALSE(LiberaMarcadorAbandonado(dados + "Tabelas"));
    const Execucao e = executa();
    EXPECT_EQ(e.codigo, 1);
    EXPECT_FALSE(e.linhas.contains("principal"));
    EXPECT_TRUE(e.texto().contains("msg: Arquivos Padrões em processo de Backup! Acesso negado.|"
                                   "Backup/restauração iniciado por "))
        << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains("ainda em andamento"));
    EXPECT_FALSE(e.texto().contains("Excluir o arquivo de controle"));
    EXPECT_TRUE(QFileInfo::exists(dados + "Tabelas/Trava.bkp"));

    // The run goes on to its end: the marker goes with it.
    restauracao.writeLine("");
    QStringList saida;
    for (QString linha; !linha.startsWith("fim") && saida.size() < 20;) {
        linha = restauracao.readLine(30000);
        saida << linha;
    }
    EXPECT_TRUE(saida.contains("msg: Restauração concluída com sucesso!")) << saida.join("\n").toStdString();
    EXPECT_TRUE(saida.contains("fim 0"));
    EXPECT_FALSE(QFileInfo::exists(dados + "Tabelas/Trava.bkp"));
    EXPECT_EQ(conteudoFechado(dados + "Tabelas"), sistema);
}

// A marker nobody's lock proves over (an empty file another program may
// have left) is offered to the level-0 operator at login, with who left it.
TEST_F(ReparoBackup, AMarkerOfUnknownOriginIsOfferedToLevelZeroAtLogin) {
    pasta.write("dados/Tabelas/Trava.bkp", "");
    const Execucao e = executa();
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(e.texto().contains("msg: Arquivos Padrões em processo de Backup! Acesso negado.|"
                                   "Arquivo de controle deixado por (desconhecido).|"
                                   "Nenhum backup ou restauração está em andamento"))
        << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains("Excluir o arquivo de controle e entrar no sistema?"));
    EXPECT_TRUE(QFileInfo::exists(dados + "Tabelas/Trava.bkp")); // answered No
    // The refused start's session marker would bring the recovery window.
    QFile::remove(pasta.file("prog/Temp/QV.log"));

    // A marker its own run left, that run dead: cleared at start-up.
    DiretorioRaiz = dados;
    NomeOperador = "JOSE";
    ASSERT_TRUE(GravaMarcadorBackup(dados + "Tabelas/Trava.bkp"));
    const Execucao depois = executa();
    EXPECT_TRUE(depois.linhas.contains("principal")) << depois.texto().toStdString();
    EXPECT_TRUE(depois.texto().contains("O backup/restauração interrompido dos arquivos padrões (JOSE em "));
    EXPECT_FALSE(QFileInfo::exists(dados + "Tabelas/Trava.bkp"));
}

} // namespace
