// A backup or restore run that dies leaves nobody locked out: a real
// process restoring an item is killed at each step of its swap, then the
// real program starts on the data folder and an operator logs in.
#include "admin/Backup.h"
#include "admin/BackupAntigo.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Inicio.h"
#include "core/SelecaoEmpresa.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/ScriptedMessages.h"

#include "ProgramaDeTeste.h"
#include "StationProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include "ConteudoPasta.h"

#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <memory>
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
        // The backups this test makes keep their folder in this program's INI.
        // The first start makes the system tables and the first operator.
        const Execucao primeira = executa();
        ASSERT_TRUE(primeira.linhas.contains("principal")) << primeira.texto().toStdString();

        DiretorioRaiz = dados;
        auto& banco = db::Database::instance();
        testsupport::CadastraEmpresaUm(dados);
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

    // A backup into `arquivo` of every one of `linhas`.
    static PedidoBackup pedido(const QString& arquivo, const QStringList& linhas) {
        PedidoBackup b;
        b.arquivo = arquivo;
        b.linhas = linhas;
        for (int i = 0; i < linhas.size(); ++i)
            b.selecionadas << i;
        return b;
    }
    // Backs up the standard files into `arquivo`.
    bool backupDosPadroes(const QString& arquivo) { return GeraBackup(pedido(arquivo, {LinhaPadroes}), {}); }
    // Company 1 renamed in the system tables (their connections closed after).
    void renomeiaEmpresaUm(const QString& nome) {
        {
            db::Table emp;
            emp.setDatabaseName(dados + "Tabelas");
            emp.setTableName("TbEmp");
            emp.open();
            emp.setIndexFieldNames("cod_emp");
            ASSERT_TRUE(emp.findKey({1}));
            ASSERT_EQ(emp.edit(), db::EditResult::Granted);
            emp["nom_emp"].setString(nome);
            emp.post();
        }
        db::Database::instance().closeAll();
    }
    // The whole program, started and left at its login window (its
    // password box showing) until a line is written to it.
    std::unique_ptr<testsupport::StationProcess> noLogin() {
        qputenv("ESPERA_LOGIN", "1");
        auto estacao = std::make_unique<testsupport::StationProcess>(
            "programa_station", QStringList{programa, "ZUVARU", "ZUVARU"});
        qunsetenv("ESPERA_LOGIN");
        QString linha;
        for (int i = 0; i < 20 && linha != "login"; ++i)
            linha = estacao->readLine(30000);
        EXPECT_EQ(linha, "login");
        if (linha != "login")
            estacao->process.kill();
        return estacao;
    }
    // What a station prints up to its end ("fim <code>").
    static QStringList ateOFim(testsupport::StationProcess& estacao) { return estacao.readUntil("fim"); }

    // A backup of `linha` into `arquivo` by a real process, killed once its
    // new archive is written and about to take the archive's name.
    void backupMorto(const QString& arquivo, const QString& linha, const QString& lista = {}) {
        QStringList args{"gera", dados, arquivo, linha, "arquivo pronto"};
        if (!lista.isEmpty())
            args << lista;
        testsupport::StationProcess backup("backup_station", args);
        ASSERT_EQ(backup.readLine(30000), "parado arquivo pronto");
        backup.process.kill(); // SIGKILL
        ASSERT_TRUE(backup.process.waitForFinished(5000));
    }
    // What dead backups may leave: custom stagings and provisional archives.
    QStringList sobras() const {
        QStringList s = QDir(pasta.path()).entryList({".*.parcial*"}, QDir::AllEntries | QDir::Hidden);
        if (QFileInfo::exists(dados + "BkpPers"))
            s << "BkpPers";
        return s;
    }

    QStringList restos() const {
        return QDir(dados).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    testsupport::TempFolder pasta;
    testsupport::ProgramaDeTeste prog{pasta};
    const QString dados = prog.dados;
    const QString programa = prog.programa;
    msg::ScriptedMessages mensagens;
};

// Each item restored by a real process killed at each step of its swap;
// then the real start-up and login: the data as it was before the restore
// (whole and readable), the main window reached, the marker gone.
TEST_F(ReparoBackup, ARestoreKilledAtEachStepOfItsSwapIsUndoneAtStartUp) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {LinhaPadroes, "001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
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

// A station already at its login window when a restore of the standard
// files dies in the middle of its swap: its login runs the repair before
// anything else, and enters the data as it was before the restore, never
// a mix of the archive's files and the live ones.
TEST_F(ReparoBackup, AStationWaitingAtItsLoginRepairsASwapKilledMeanwhile) {
    pasta.write("dados/Reports/A.rnf", "A do backup");
    pasta.write("dados/Reports/B.rnf", "B do backup");
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(backupDosPadroes(arquivo)) << mensagens.texts().join("\n").toStdString();
    // Written since the backup: what the restore replaces.
    pasta.write("dados/Reports/A.rnf", "A de hoje");
    pasta.write("dados/Reports/B.rnf", "B de hoje");
    renomeiaEmpresaUm("EMPRESA UM DE HOJE");
    const Conteudo sistema = conteudoFechado(dados + "Tabelas");

    // The swap moves Reports/A.rnf, Reports/B.rnf, then Tabelas/Dados.db:
    // killed with A from the archive and the rest live, and with the live
    // database moved aside and the archive's not yet in its place.
    for (const char* passo : {"colocado 1", "reserva 3"}) {
        SCOPED_TRACE(passo);
        const auto estacaoNoLogin = noLogin();
        testsupport::StationProcess& estacao = *estacaoNoLogin;
        ASSERT_EQ(estacao.process.state(), QProcess::Running);
        {
            testsupport::StationProcess restauracao("backup_station",
                                                    {"restaura", dados, arquivo, "000 - ARQUIVOS PADRÕES", passo});
            ASSERT_EQ(restauracao.readLine(30000), QString("parado ") + passo);
            restauracao.process.kill(); // SIGKILL
            ASSERT_TRUE(restauracao.process.waitForFinished(5000));
        }
        EXPECT_TRUE(LeSituacaoMarcador(dados + "Tabelas").restauracaoPendente);

        estacao.writeLine("");
        const QStringList saida = ateOFim(estacao);
        const QString texto = saida.join("\n");
        EXPECT_TRUE(saida.contains("principal")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("A restauração interrompida dos arquivos padrões foi desfeita")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("Excluir o arquivo de controle")) << texto.toStdString();
        EXPECT_TRUE(saida.contains("fim 0")) << texto.toStdString();
        ASSERT_TRUE(estacao.process.waitForFinished(10000));

        EXPECT_FALSE(QFileInfo::exists(dados + "Tabelas/Trava.bkp"));
        EXPECT_TRUE(restos().isEmpty());
        EXPECT_EQ(pasta.read("dados/Reports/A.rnf"), "A de hoje");
        EXPECT_EQ(pasta.read("dados/Reports/B.rnf"), "B de hoje");
        EXPECT_EQ(db::Database::instance().integrityCheck(dados + "Tabelas"), "ok");
        db::Database::instance().closeAll();
        EXPECT_EQ(conteudoFechado(dados + "Tabelas"), sistema);
    }
}

// A station at its login window while a restore of the standard files
// runs to its end enters the restored files, not the ones it had opened
// before: what it shows comes from the archive, and what it writes stays.
TEST_F(ReparoBackup, AStationWaitingAtItsLoginEntersTheRestoredFiles) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(backupDosPadroes(arquivo)) << mensagens.texts().join("\n").toStdString();
    renomeiaEmpresaUm("EMPRESA UM DE HOJE");

    const auto estacao = noLogin();
    {
        testsupport::StationProcess restauracao("backup_station",
                                                {"restaura", dados, arquivo, "000 - ARQUIVOS PADRÕES", "nenhum"});
        const QStringList fim = ateOFim(restauracao);
        ASSERT_TRUE(fim.contains("fim 0")) << fim.join("\n").toStdString();
    }
    estacao->writeLine("");
    const QStringList saida = ateOFim(*estacao);
    EXPECT_TRUE(saida.contains("painel0=001 - EMPRESA UM")) << saida.join("\n").toStdString();
    EXPECT_TRUE(saida.contains("fim 0")) << saida.join("\n").toStdString();
    // The next start finds the restored company as the station left it.
    const Execucao depois = executa();
    EXPECT_TRUE(depois.linhas.contains("painel0=001 - EMPRESA UM")) << depois.texto().toStdString();
    EXPECT_EQ(db::Database::instance().integrityCheck(dados + "Tabelas"), "ok");
}

namespace {
// The process ids whose parent is `pai`.
QList<qint64> filhos(qint64 pai) {
    QList<qint64> ids;
    for (const QString& nome : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = nome.toLongLong(&numero);
        QFile stat("/proc/" + nome + "/stat");
        if (!numero || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const QByteArray linha = stat.readAll();
        const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
        if (campos.size() > 1 && campos[1].toLongLong() == pai)
            ids << id;
    }
    return ids;
}
// True while process `id` runs (a zombie waiting for its reaper does not).
bool vivo(qint64 id) {
    QFile stat("/proc/" + QString::number(id) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = stat.readAll();
    const QByteArray estado = linha.mid(linha.lastIndexOf(')') + 2, 1);
    return estado != "Z" && estado != "X";
}
} // namespace

// A restore killed while the archiver extracts: the archiver dies with it,
// and what it staged goes at the next start, or at the next backup.
TEST_F(ReparoBackup, ARestoreKilledWhileTheArchiverExtractsLeavesNothingBehind) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {LinhaPadroes, "001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    const Conteudo empresa = conteudoFechado(dados + "Tabelas/001");
    // The archiver of the restore's extraction lingers once it has written its files.
    const QString lento = pasta.file("7zz-lento");
    pasta.write("7zz-lento", "#!/bin/sh\ncase \"$1 $*\" in\n  x*.Restauracao-*) /usr/bin/7zz \"$@\"; exec sleep 120 ;;\n"
                             "esac\nexec /usr/bin/7zz \"$@\"\n");
    QFile(lento).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto mataExtraindo = [&] {
        qputenv("SETEZIP", lento.toUtf8());
        testsupport::StationProcess restauracao("backup_station",
                                                {"restaura", dados, arquivo, "001 - EMPRESA UM", "extraindo"});
        qunsetenv("SETEZIP");
        ASSERT_EQ(restauracao.readLine(30000), "parado extraindo");
        const QList<qint64> arquivador = filhos(restauracao.process.processId());
        ASSERT_EQ(arquivador.size(), 1);
        ASSERT_TRUE(vivo(arquivador[0]));
        EXPECT_EQ(restos().size(), 1);
        restauracao.process.kill(); // SIGKILL
        ASSERT_TRUE(restauracao.process.waitForFinished(5000));
        // The archiver does not outlive the program that started it.
        QElapsedTimer relogio;
        relogio.start();
        while (vivo(arquivador[0]) && relogio.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_FALSE(vivo(arquivador[0]));
        EXPECT_EQ(restos().size(), 1);
        EXPECT_TRUE(QFileInfo::exists(dados + "Tabelas/001/Trava.bkp"));
    };

    // The next start.
    mataExtraindo();
    const Execucao e = executa();
    EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
    EXPECT_TRUE(restos().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dados + "Tabelas/001/Trava.bkp"));

    // The next backup.
    mataExtraindo();
    DiretorioRaiz = dados;
    EXPECT_TRUE(GeraBackup(pedido(pasta.file("Outra.mbk"), {"001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(restos().isEmpty());
    db::Database::instance().closeAll();
    EXPECT_EQ(conteudoFechado(dados + "Tabelas/001"), empresa);
}

// A backup killed just before its new archive takes the archive's name
// leaves the previous archive whole under that name: offered by the restore
// page and restored as it was; the next start removes what the dead run left,
// and the next backup to that name writes it anew.
TEST_F(ReparoBackup, ABackupKilledBeforeItsArchiveTakesItsNameLeavesTheLastGoodOne) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {"001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    const Conteudo copiado = conteudoFechado(dados + "Tabelas/001");
    historicos(5);
    db::Database::instance().closeAll();
    const Conteudo hoje = conteudoFechado(dados + "Tabelas/001");

    backupMorto(arquivo, "001 - EMPRESA UM");
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info)) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(info.linhas, QStringList({"001 - EMPRESA UM"}));
    PedidoRestauracao r;
    r.arquivo = arquivo;
    r.linhas = info.linhas;
    r.selecionadas = {0};
    r.versaoArquivo = info.versao;
    ASSERT_TRUE(RestauraBackup(r, {})) << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    EXPECT_EQ(conteudoFechado(dados + "Tabelas/001"), copiado);
    EXPECT_FALSE(sobras().isEmpty());

    const Execucao e = executa();
    EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(", ").toStdString();

    // The next backup to the name holds what the company holds then.
    historicos(5);
    db::Database::instance().closeAll();
    DiretorioRaiz = dados;
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {"001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
    ASSERT_TRUE(RestauraBackup(r, {})) << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    EXPECT_EQ(conteudoFechado(dados + "Tabelas/001"), hoje);
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(", ").toStdString();
}

// An old-format archive (its archive and its header, two files) replaced
// by a backup killed at chosen points of putting the new one in place: the
// next start leaves, under that name, the old pair or the new one, whole,
// and no provisional folder.
TEST_F(ReparoBackup, AnOldFormatArchiveIsReplacedInOneStep) {
    const QString arquivo = pasta.file("prog/Backup/Copia.bck");
    const QString cabecalho = pasta.file("prog/Backup/Copia001.ID");
    QDir().mkpath(pasta.file("prog/Backup"));
    ASSERT_TRUE(backupDosPadroes(arquivo)) << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    const auto le = [](const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray velho = le(arquivo);
    const QByteArray velhoCabecalho = le(cabecalho);
    const auto provisorios = [&] {
        return QDir(pasta.file("prog/Backup")).entryList({".*.parcial*"}, QDir::AllEntries | QDir::Hidden);
    };
    for (const char* passo : {"arquivo pronto", "marcado pronto", "no lugar 1"}) {
        SCOPED_TRACE(passo);
        {
            testsupport::StationProcess backup("backup_station", {"gera", dados, arquivo, "001 - EMPRESA UM", passo});
            ASSERT_EQ(backup.readLine(30000), QString("parado ") + passo);
            backup.process.kill(); // SIGKILL
            ASSERT_TRUE(backup.process.waitForFinished(5000));
        }
        const Execucao e = executa();
        EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
        EXPECT_TRUE(provisorios().isEmpty()) << provisorios().join(", ").toStdString();
        QStringList linhas;
        ASSERT_TRUE(backupantigo::TBackupFile::ReadContentList(arquivo, linhas));
        if (le(arquivo) == velho) {
            EXPECT_TRUE(le(cabecalho) == velhoCabecalho);
            EXPECT_EQ(linhas, QStringList({LinhaPadroes}));
        } else {
            // The new one, whole: its header, and its company restores.
            EXPECT_EQ(linhas, QStringList({"001 - EMPRESA UM"}));
            testsupport::TempFolder outra;
            backupantigo::TBackupFile leitura;
            EXPECT_GT(leitura.RestoreFiles(arquivo, {"Tabelas\\001"}, true, outra.path() + "/"), 0);
        }
        // The pair as it stands is the old one for the next point.
        {
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            f.write(velho);
            QFile h(cabecalho);
            h.open(QIODevice::WriteOnly);
            h.write(velhoCabecalho);
        }
    }
}

// A custom restore of the standard files and a company killed while the
// standard files are swapped in: the company's tables were put back before
// (in their own write unit) and stay so; the standard files are undone.
// The next start says both, as they are.
TEST_F(ReparoBackup, AKilledRestoreOfSeveralItemsIsToldAsItIs) {
    pasta.write("prog/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const QString arquivo = pasta.file("Pers.mbk");
    PedidoBackup p = pedido(arquivo, {LinhaPadroes, "001 - EMPRESA UM"});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("prog/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, {})) << mensagens.texts().join("\n").toStdString();
    db::Database::instance().closeAll();
    const Conteudo copiada = conteudoFechado(dados + "Tabelas/001");
    historicos(5);
    db::Database::instance().closeAll();
    const Conteudo sistema = conteudoFechado(dados + "Tabelas");
    {
        testsupport::StationProcess restauracao(
            "backup_station", {"restaura", dados, arquivo, LinhaPadroes + "|001 - EMPRESA UM", "reserva 1"});
        ASSERT_EQ(restauracao.readLine(30000), "parado reserva 1");
        restauracao.process.kill(); // SIGKILL
        ASSERT_TRUE(restauracao.process.waitForFinished(5000));
    }
    const Execucao e = executa();
    EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains("A restauração interrompida dos arquivos padrões foi desfeita"))
        << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains("A restauração da empresa 001 foi concluída antes da interrupção"))
        << e.texto().toStdString();
    EXPECT_FALSE(e.texto().contains("da empresa 001 foi desfeita")) << e.texto().toStdString();
    EXPECT_TRUE(restos().isEmpty());
    EXPECT_EQ(conteudoFechado(dados + "Tabelas"), sistema);
    EXPECT_EQ(conteudoFechado(dados + "Tabelas/001"), copiada);
    // Said once: the next start has nothing to tell.
    const Execucao outra = executa();
    EXPECT_FALSE(outra.texto().contains("antes da interrupção")) << outra.texto().toStdString();
}

// A custom backup killed while its archive is written leaves its staging of
// the company's tables and its provisional archive: both go at the next
// start, and at the login of a station that waited at its login window.
TEST_F(ReparoBackup, AKilledCustomBackupsLeftoversGoAtStartUpAndAtLogin) {
    pasta.write("prog/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const QString arquivo = pasta.file("Pers.mbk");
    IniFile(programa + ".ini").writeString("Backup", "Caminho", pasta.path() + "/");

    backupMorto(arquivo, "001 - EMPRESA UM", pasta.file("prog/BkpPers.ini"));
    EXPECT_TRUE(QFileInfo(dados + "BkpPers/001").isDir());
    EXPECT_FALSE(sobras().isEmpty());
    const Execucao e = executa();
    EXPECT_TRUE(e.linhas.contains("principal")) << e.texto().toStdString();
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(", ").toStdString();

    const auto estacao = noLogin();
    backupMorto(arquivo, "001 - EMPRESA UM", pasta.file("prog/BkpPers.ini"));
    EXPECT_TRUE(QFileInfo(dados + "BkpPers/001").isDir());
    estacao->writeLine("");
    const QStringList saida = ateOFim(*estacao);
    EXPECT_TRUE(saida.contains("principal")) << saida.join("\n").toStdString();
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(", ").toStdString();
}

// A station already logged in selects a company whose restore died in the
// middle of its swap: the selection repairs it as the login does, says so,
// and opens the company with its data as it was before the restore.
TEST_F(ReparoBackup, SelectingACompanyWhoseRestoreDiedRepairsItFirst) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {"001 - EMPRESA UM"}), {}))
        << mensagens.texts().join("\n").toStdString();
    historicos(5);
    db::Database::instance().closeAll();
    const Conteudo antes = conteudoFechado(dados + "Tabelas/001");
    {
        testsupport::StationProcess restauracao(
            "backup_station", {"restaura", dados, arquivo, "001 - EMPRESA UM", "colocado 1"});
        ASSERT_EQ(restauracao.readLine(30000), "parado colocado 1");
        restauracao.process.kill(); // SIGKILL
        ASSERT_TRUE(restauracao.process.waitForFinished(5000));
    }
    ASSERT_TRUE(EmpresaEmBackup(1));

    // This process: the operator at work, in no company yet.
    mensagens.clear();
    db::Table emp, opr;
    for (db::Table* t : {&emp, &opr}) {
        t->setDatabaseName(dados + "Tabelas");
        t->setTableName(t == &emp ? "TbEmp" : "TbOpr");
        t->open();
    }
    emp.setIndexFieldNames("cod_emp");
    ASSERT_TRUE(emp.findKey({1}));
    ASSERT_TRUE(opr.locate("cod_opr", {1}));
    DefineOperador(1, "ZUVARU", opr["sen_opr"].asString(), 0);
    ServicosSelecao servicos;
    servicos.reparaBackup = [](int codigo) { ReparaBackupsInterrompidos({codigo}); };
    EXPECT_TRUE(SelecionaEmpresa({emp, opr}, servicos)) << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(
        mensagens.texts().join("\n").contains("A restauração interrompida da empresa 001 foi desfeita"))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(CodigoEmpresa, 1);
    EXPECT_FALSE(EmpresaEmBackup(1));
    EXPECT_TRUE(restos().isEmpty());
    emp.close();
    opr.close();
    db::Database::instance().closeAll();
    EXPECT_EQ(conteudoFechado(dados + "Tabelas/001"), antes);
}

// A run still alive holds its lock: its marker is never offered for
// clearing, and the login says the run goes on.
TEST_F(ReparoBackup, ALiveRunsMarkerIsNeverOffered) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(backupDosPadroes(arquivo));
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
