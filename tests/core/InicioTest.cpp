#include "core/Inicio.h"
#include "core/Contexto.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/ProgramaDeTeste.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A program folder of its own ("prog/Contab") in a temporary folder.
class InicioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciaContexto();
        CancelaTermino();
        QDir().mkpath(pasta.file("prog"));
        programa = pasta.file("prog/Contab");
        DefinePrograma(programa);
    }
    void TearDown() override {
        EncerraSessaoBanco();
        DefinePrograma({});
        RestauraPrimeiroArgumento();
        CancelaTermino();
        ReiniciaContexto();
    }
    QString prog() const { return pasta.file("prog") + "/"; }
    void criaTabelas(const QString& dados) { QDir().mkpath(dados + "/Tabelas"); }

    testsupport::TempFolder pasta;
    QString programa;
    msg::ScriptedMessages mensagens;
};

TEST_F(InicioTest, SemIniAPastaDoProgramaEhAPastaDeDadosENadaEhCriado) {
    criaTabelas(pasta.file("prog"));
    LeLocalBanco();
    EXPECT_EQ(DiretorioRaiz, prog());
    EXPECT_FALSE(QFileInfo::exists(programa + ".ini"));
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_FALSE(TerminoSolicitado());
    LeEntidade();
    EXPECT_TRUE(CodigoEntidade.isEmpty());
}

TEST_F(InicioTest, LocalVazioGravaAPastaDoProgramaEAvisaUmaVez) {
    criaTabelas(pasta.file("prog"));
    IniFile(programa + ".ini").writeString("BD", "LOCAL", "  ");
    LeLocalBanco();
    EXPECT_EQ(DiretorioRaiz, prog());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_EQ(mensagens.shown()[0].kind, msg::Kind::Warning);
    EXPECT_EQ(mensagens.lastText(),
              "Não foi especificado o local do banco de dados no arquivo de inicialização."
              "\r\nO sistema assumirá o seguinte local: \r\n" +
                  prog());
    EXPECT_EQ(IniFile(programa + ".ini").readString("bd", "local"), prog());

    LeLocalBanco();
    EXPECT_EQ(mensagens.count(), 1) << "the folder written back is read the next time";
    EXPECT_EQ(DiretorioRaiz, prog());
}

TEST_F(InicioTest, LocalSemBarraFinalGanhaABarraEEntidadeTemTresCaracteres) {
    const QString dados = pasta.file("Dados");
    criaTabelas(dados);
    IniFile ini(programa + ".ini");
    ini.writeString("BD", "LOCAL", dados);
    ini.writeString("CONFIG", "ENTIDADE", "  12345  ");
    LeLocalBanco();
    LeEntidade();
    EXPECT_EQ(DiretorioRaiz, dados + "\\");
    EXPECT_EQ(CodigoEntidade.str(), "123");
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(InicioTest, SemTabelasNaPastaDeDadosAAplicacaoTermina) {
    const QString dados = pasta.file("Vazia");
    QDir().mkpath(dados);
    IniFile(programa + ".ini").writeString("BD", "LOCAL", dados + "/");
    LeLocalBanco();
    EXPECT_TRUE(DiretorioRaiz.isEmpty());
    EXPECT_TRUE(TerminoSolicitado());
    ASSERT_EQ(mensagens.count(msg::Kind::Error), 1);
    EXPECT_EQ(mensagens.lastText(), "Tabelas do sistema não encontradas em: \r\n" + dados +
                                        "/Tabelas\r\n"
                                        "Impossível continuar a execução da aplicação!");
}

TEST_F(InicioTest, MarcadorDeSessao) {
    EXPECT_EQ(DiretorioTemp(), prog() + "Temp/");
    EXPECT_TRUE(QFileInfo(DiretorioTemp()).isDir());
    EXPECT_EQ(ArquivoMarcadorSessao(), prog() + "Temp/QV.log");
    EXPECT_EQ(ArquivoResultadoIntegridade(), prog() + "QVIntDB.log");

    // First start: written with the start time.
    ModoLiberar = 0;
    EXPECT_EQ(TrataMarcadorSessao(), EstadoMarcador::Gravado);
    EXPECT_TRUE(MarcadorSessaoExiste());
    // A run that crashed left its marker: kept with its old time for the recovery window.
    ASSERT_TRUE(GravaMarcadorSessao(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 59))));
    EXPECT_EQ(LeMarcadorSessao(), "11/12/26 09:30:59");
    EXPECT_EQ(TrataMarcadorSessao(), EstadoMarcador::SessaoAnterior);
    EXPECT_EQ(LeMarcadorSessao(), "11/12/26 09:30:59");
    // A maintenance start rewrites it without asking.
    ModoLiberar = 1;
    EXPECT_EQ(TrataMarcadorSessao(), EstadoMarcador::Gravado);
    EXPECT_NE(LeMarcadorSessao(), "11/12/26 09:30:59");
    ApagaMarcadorSessao();
    EXPECT_FALSE(MarcadorSessaoExiste());
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(InicioTest, MarcadorQueNaoPodeSerGravado) {
    // The marker's place taken by a folder.
    QDir().mkpath(prog() + "Temp/QV.log/x");
    ModoLiberar = 1;
    EXPECT_EQ(TrataMarcadorSessao(), EstadoMarcador::Falhou);
    EXPECT_EQ(mensagens.lastText(),
              "Impossível Criar Arquivo de Log de sessão.\r\nAplicação será encerrada.");
}

TEST_F(InicioTest, ArgumentoLiberarEmQualquerCaixa) {
    for (const char* arg : {"liberar", "Liberar", "LIBERAR"}) {
        DefinePrimeiroArgumento(arg);
        EXPECT_EQ(ModoDoArgumento(), 1) << arg;
    }
    for (const char* arg : {"", "DEBUG", "liberarx"}) {
        DefinePrimeiroArgumento(arg);
        EXPECT_EQ(ModoDoArgumento(), 0) << arg;
    }
    DefinePrimeiroArgumento("debug");
    EXPECT_EQ(PrimeiroArgumento(), "DEBUG");
}

TEST_F(InicioTest, SenhaInicialVemDoIni) {
    EXPECT_EQ(SenhaInicialOperador(), "ZUVARU");
    IniFile(programa + ".ini").writeString("CONFIG", "SENHAINICIAL", "OUTRA");
    EXPECT_EQ(SenhaInicialOperador(), "OUTRA");
}

TEST_F(InicioTest, ArquivosDeControleDeixadosPorUmaExecucaoAnteriorSaoApagados) {
    criaTabelas(pasta.file("prog"));
    DiretorioRaiz = prog();
    QDir().mkpath(PastaPrivada());
    EXPECT_EQ(PastaPrivada(), prog() + "Temp/Contab/");
    pasta.write("prog/Temp/Contab/Pdoxusrs.lck", "x");
    IniciaSessaoBanco();
    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(PastaPrivada() + "Pdoxusrs.lck"));
}

// A private folder that cannot be made is not a copy already running: the
// failure's own text, not the control-file message.
TEST_F(InicioTest, PastaPrivadaQueNaoPodeSerCriadaTerminaComOProprioErro) {
    criaTabelas(pasta.file("prog"));
    DiretorioRaiz = prog();
    pasta.write("prog/Temp", "um arquivo no lugar da pasta");
    IniciaSessaoBanco();
    EXPECT_TRUE(TerminoSolicitado());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith(prog() + "Temp/Contab/Paradox.lck: "))
        << mensagens.lastText().toStdString();
    EXPECT_FALSE(mensagens.lastText().contains("arquivo de controle"));
}

TEST_F(InicioTest, BancoQueNaoAbreTerminaAAplicacao) {
    criaTabelas(pasta.file("prog"));
    pasta.write("prog/Tabelas/Dados.db", QByteArray(4096, 'x'));
    DiretorioRaiz = prog();
    IniciaSessaoBanco();
    EXPECT_TRUE(TerminoSolicitado());
    ASSERT_GE(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro na inicialização do BDE."))
        << mensagens.lastText().toStdString();
}

// A second copy started from the same program folder stops at the private
// folder's control files; once the first copy has ended it starts.
TEST_F(InicioTest, SegundaCopiaDaMesmaPastaDoProgramaRecusada) {
    criaTabelas(pasta.file("prog"));
    DiretorioRaiz = prog();
    IniciaSessaoBanco();
    ASSERT_FALSE(TerminoSolicitado());

    auto copia = [&](QProcess& p) {
        p.setProgram(testsupport::testBinDir() + "/sessao_station");
        p.setArguments({"copia", programa, DiretorioRaiz});
        p.start();
        EXPECT_TRUE(p.waitForStarted(5000));
    };
    QProcess segunda;
    copia(segunda);
    ASSERT_TRUE(segunda.waitForFinished(10000));
    const QString saida = QString::fromUtf8(segunda.readAllStandardOutput());
    EXPECT_EQ(segunda.exitCode(), 1);
    EXPECT_TRUE(saida.startsWith("recusado\n")) << saida.toStdString();
    EXPECT_TRUE(saida.contains(
        "Erro na inicialização do sistema.\r\nNão foi possível apagar arquivo de controle: " + prog() +
        "Temp/Contab/Paradox.lck\r\n"
        "Verifique se a aplicação já está em uso no mesmo computador.\r\n"
        "Se estiver, feche e deixe apenas uma cópia aberta por computador.\r\n"
        "Caso o problema persista contate o suporte técnico."))
        << saida.toStdString();

    EncerraSessaoBanco();
    QProcess terceira;
    copia(terceira);
    ASSERT_TRUE(terceira.waitForReadyRead(10000));
    EXPECT_EQ(terceira.readLine().trimmed(), "iniciado");
    terceira.write("\n");
    terceira.closeWriteChannel();
    ASSERT_TRUE(terceira.waitForFinished(10000));
    EXPECT_EQ(terceira.exitCode(), 0);
}

// ---- The whole program, as an operator drives it -------------------------

struct Execucao {
    int codigo = -1;
    QStringList linhas;
};

class ProgramaTest : public InicioTest {
protected:
    void SetUp() override {
        InicioTest::SetUp();
        dados = pasta.file("dados") + "/";
        QDir().mkpath(dados + "Tabelas");
        IniFile(programa + ".ini").writeString("BD", "LOCAL", dados);
    }
    Execucao executa(const QString& operador, const QString& senhas, const QString& argumento = {},
                     int itemRecuperacao = 0) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("RECUPERACAO_ITEM", QString::number(itemRecuperacao));
        p.setProcessEnvironment(ambiente);
        p.setProgram(testsupport::testBinDir() + "/programa_station");
        p.setArguments({programa, operador, senhas, argumento});
        p.start();
        EXPECT_TRUE(p.waitForFinished(60000));
        Execucao e;
        e.codigo = p.exitCode();
        e.linhas = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return e;
    }
    int sessoes() {
        db::Table log;
        log.setDatabaseName(dados + "Tabelas");
        log.setTableName("TbOprLog");
        log.open();
        const int n = int(log.recordCount());
        log.close();
        db::Database::instance().closeAll();
        return n;
    }
    // Company 1 in the system folder, with its last backup when given.
    void cadastraEmpresaUm(const QDateTime& ultimoBackup = {}) { testsupport::CadastraEmpresaUm(dados, ultimoBackup); }
    QString dados;
};

// A first start on an empty data folder: the system tables and the first
// operator are created, a wrong password is refused, the right one reaches
// the main window without a company (company-bound items disabled), and the
// exit window removes the marker and the session row.
TEST_F(ProgramaTest, PrimeiroInicioAteAJanelaPrincipalESaida) {
    const Execucao e = executa("ZUVARU", "ERRADA,ZUVARU");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(e.linhas.contains("msg: A senha digitada está incorreta! Acesso negado."))
        << e.linhas.join("\n").toStdString();
    EXPECT_TRUE(e.linhas.contains("msg: Não há empresas para selecionar!"));
    EXPECT_TRUE(e.linhas.contains("principal"));
    EXPECT_TRUE(e.linhas.contains("painel0="));
    EXPECT_TRUE(e.linhas.contains("painel2=ZUVARU"));
    EXPECT_TRUE(e.linhas.contains("CadPla=0 LanMen=0 Arqmen=1"));
    // A fresh install has its phrase file: the phrase of the day shows.
    EXPECT_TRUE(e.linhas.contains("frase"));
    EXPECT_FALSE(e.linhas.contains("msg: Arquivo de Frases não encontrado!"));
    EXPECT_TRUE(e.linhas.contains("saida"));
    EXPECT_FALSE(MarcadorSessaoExiste());
    EXPECT_EQ(sessoes(), 0);
}

// With a company registered the login opens it: its folder, the company data
// module, the status panel and the company-bound menu.
TEST_F(ProgramaTest, LoginAbreAEmpresaDoOperador) {
    ASSERT_EQ(executa("ZUVARU", "ZUVARU").codigo, 0);
    cadastraEmpresaUm();
    const Execucao e = executa("ZUVARU", "ZUVARU");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(e.linhas.contains("painel0=001 - EMPRESA UM")) << e.linhas.join("\n").toStdString();
    EXPECT_TRUE(e.linhas.contains("CadPla=1 LanMen=1 Arqmen=1"))
        << "the chart and the entries follow the company";
    EXPECT_TRUE(QFileInfo(dados + "Tabelas/001").isDir());
    db::Table opr;
    opr.setDatabaseName(dados + "Tabelas");
    opr.setTableName("TbOpr");
    opr.open();
    EXPECT_EQ(opr["emp_opr"].asInteger(), 1);
    opr.close();
    db::Database::instance().closeAll();
}

// A company whose last backup is long past: the exit window, then the backup
// warning with the date of that backup; closing the warning ends the run.
TEST_F(ProgramaTest, SaidaComBackupAtrasadoMostraAviso) {
    ASSERT_EQ(executa("ZUVARU", "ZUVARU").codigo, 0);
    cadastraEmpresaUm(QDateTime(QDate(2020, 1, 2), QTime(8, 0)));
    const Execucao e = executa("ZUVARU", "ZUVARU");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(e.linhas.contains("painel0=001 - EMPRESA UM")) << e.linhas.join("\n").toStdString();
    EXPECT_TRUE(e.linhas.contains("saida"));
    EXPECT_TRUE(e.linhas.contains("aviso 02/01/2020")) << e.linhas.join("\n").toStdString();
    EXPECT_EQ(e.linhas.last(), "fim 0");
    EXPECT_FALSE(MarcadorSessaoExiste());
    EXPECT_EQ(sessoes(), 0);
}

// A marker left by a run that did not end: the recovery window shows that
// run's start; entering without the check goes on, "Encerrar" ends first.
TEST_F(ProgramaTest, MarcadorDeixadoAbreARecuperacao) {
    ASSERT_TRUE(GravaMarcadorSessao(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 59))));
    Execucao e = executa("ZUVARU", "ZUVARU", {}, 3);
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(
        e.linhas.contains("recuperacao O sistema não foi encerrado corretamente na sessão iniciada em "
                          "11/12/26 09:30:59"))
        << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(e.linhas.contains("principal"));
    EXPECT_TRUE(e.linhas.filter("msg:").isEmpty()) << "ended before the start window";
    EXPECT_EQ(LeMarcadorSessao(), "11/12/26 09:30:59");

    e = executa("ZUVARU", "ZUVARU", {}, 2);
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(e.linhas.contains("principal")) << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(MarcadorSessaoExiste()) << "a clean exit removes it";
}

TEST_F(ProgramaTest, ArquivoDeControleTerminaComCodigo1) {
    pasta.write("dados/Tabelas/Web.Ctr", "");
    const Execucao e = executa("ZUVARU", "ZUVARU");
    EXPECT_EQ(e.codigo, 1) << e.linhas.join("\n").toStdString();
    EXPECT_TRUE(e.linhas.contains("msg: Arquivos em processo de envio para web! Acesso negado."));
    EXPECT_FALSE(e.linhas.contains("principal"));
    EXPECT_TRUE(MarcadorSessaoExiste()) << "the marker stays";
}

// A start that cannot reach its data ends with code 1 and leaves no marker,
// so the next start is not taken for the recovery of a crashed run.
TEST_F(ProgramaTest, InicioSemDadosTerminaComCodigo1SemMarcador) {
    IniFile(programa + ".ini").writeString("BD", "LOCAL", pasta.file("sem-tabelas") + "/");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const Execucao e = executa("ZUVARU", "ZUVARU");
        EXPECT_EQ(e.codigo, 1) << e.linhas.join("\n").toStdString();
        EXPECT_TRUE(e.linhas.filter("msg: Tabelas do sistema não encontradas em: ").size() == 1)
            << e.linhas.join("\n").toStdString();
        EXPECT_TRUE(e.linhas.filter("recuperacao").isEmpty());
        EXPECT_FALSE(e.linhas.contains("principal"));
        EXPECT_FALSE(MarcadorSessaoExiste());
    }
}

// A system folder whose database cannot be opened: the same.
TEST_F(ProgramaTest, BancoQueNaoAbreTerminaComCodigo1SemMarcador) {
    pasta.write("dados/Tabelas/Dados.db", QByteArray(4096, 'x'));
    const Execucao e = executa("ZUVARU", "ZUVARU");
    EXPECT_EQ(e.codigo, 1) << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(e.linhas.filter("msg: Erro na inicialização do BDE.").isEmpty())
        << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(MarcadorSessaoExiste());
}

// A second copy refused by the program folder's lock ends there: the running
// copy's marker is its own, so no recovery window is offered for it and the
// marker stays as that copy wrote it.
TEST_F(ProgramaTest, SegundaCopiaRecusadaNaoOfereceARecuperacao) {
    DiretorioRaiz = dados;
    IniciaSessaoBanco(); // the copy still running
    ASSERT_FALSE(TerminoSolicitado());
    ASSERT_TRUE(GravaMarcadorSessao(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 59))));
    const Execucao e = executa("ZUVARU", "ZUVARU");
    EXPECT_EQ(e.codigo, 1) << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(e.linhas.filter("Não foi possível apagar arquivo de controle").isEmpty())
        << e.linhas.join("\n").toStdString();
    EXPECT_TRUE(e.linhas.filter("recuperacao").isEmpty()) << e.linhas.join("\n").toStdString();
    EXPECT_FALSE(e.linhas.contains("principal"));
    EXPECT_EQ(LeMarcadorSessao(), "11/12/26 09:30:59");
}

TEST_F(ProgramaTest, TresSenhasErradasEncerram) {
    const Execucao e = executa("ZUVARU", "A,B,C");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_EQ(e.linhas.count("msg: A senha digitada está incorreta! Acesso negado."), 3);
    EXPECT_FALSE(e.linhas.contains("principal"));
    EXPECT_FALSE(MarcadorSessaoExiste());
}

TEST_F(ProgramaTest, DebugEntraComASenhaInicialDoIni) {
    IniFile(programa + ".ini").writeString("CONFIG", "SENHAINICIAL", "INICIAL");
    // Ok pressed on what the debug start filled in: the setting, which the
    // first operator also got as its password.
    const Execucao e = executa("ZUVARU", "-", "debug");
    EXPECT_EQ(e.codigo, 0);
    EXPECT_TRUE(e.linhas.contains("principal")) << e.linhas.join("\n").toStdString();
}

} // namespace
