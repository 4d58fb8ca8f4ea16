#include "admin/Backup.h"
#include "admin/Backup7z.h"

#include "tests/core/SistemaDeTeste.h"

#include "StationProcess.h"
#include "core/Sessao.h"
#include "platform/archive/Compactador.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtEndian>
#include "ConteudoPasta.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

class BackupServico : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        cadastraEmpresa(1, "ALFA");
        cadastraEmpresa(2, "BETA");
        criaTabelas(1);
        criaTabelas(2);
        pasta.write("Reports/Razao.rnf", "layout");
        DefineOperador(1, "ZUVARU", {}, 0);
        ASSERT_EQ(TomaSessao(TabPadroes->TbOprLog, 1), ResultadoSessao::Tomada);
        mensagens.clear();
    }
    void TearDown() override {
        compactador::definePrograma({});
        SistemaDeTeste::TearDown();
    }

    // One row appended to `tabela` of `pasta`, its fields as given.
    static void acrescentaLinha(const QString& pasta, const QString& tabela,
                                const QList<QPair<QString, QVariant>>& campos) {
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(tabela);
        t.open();
        t.append();
        for (const auto& [campo, valor] : campos)
            t.field(campo).setValue(valor);
        t.post();
    }
    void cadastraEmpresa(int codigo, const QString& nome) {
        acrescentaLinha(sistema(), "TbEmp", {{"cod_emp", codigo}, {"nom_emp", nome}});
    }
    void cadastraOperador(int codigo, const QString& nome, int empresa) {
        acrescentaLinha(sistema(), "TbOpr",
                        {{"cod_opr", codigo},
                         {"nom_opr", nome},
                         {"sen_opr", "x"},
                         {"niv_opr", 1},
                         {"emp_opr", empresa}});
    }
    // A company folder with a registry and a table whose name is in capitals.
    void criaTabelas(int codigo) {
        auto& banco = db::Database::instance();
        paths::mkpath(empresa(codigo));
        banco.createTable(empresa(codigo), DicionarioDoPrograma().find("TbHis")->def);
        db::TableDef maiusculas = DicionarioDoPrograma().find("TbCen")->def;
        maiusculas.name = "TBCEN";
        banco.createTable(empresa(codigo), maiusculas);
        db::Table his;
        his.setDatabaseName(empresa(codigo));
        his.setTableName("TbHis");
        his.open();
        for (int i = 1; i <= 3; ++i) {
            his.append();
            his.field("cod_his").setInteger(i);
            his.field("nom_his").setString(QString("HISTORICO %1 DA EMPRESA %2").arg(i).arg(codigo));
            his.post();
        }
        db::Table cen;
        cen.setDatabaseName(empresa(codigo));
        cen.setTableName("TBCEN");
        cen.open();
        cen.append();
        cen.field("cod_cen").setString("01");
        cen.field("nom_cen").setString("CENTRO");
        cen.post();
    }
    QDateTime ultimoBackup(int codigo) {
        db::Table emp;
        emp.setDatabaseName(sistema());
        emp.setTableName("TbEmp");
        emp.open();
        emp.setIndexFieldNames("cod_emp");
        return emp.findKey({codigo}) ? emp.field("bac_emp").asDateTime() : QDateTime();
    }
    QStringList linhas() { return ListaConteudo(TabPadroes->TbEmp); }
    QStringList marcadores() const {
        QStringList m;
        QDirIterator it(pasta.path(), {"Trava.bkp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            m << it.next();
        return m;
    }
    PedidoBackup pedido(const QString& arquivo, QList<int> selecionadas) {
        PedidoBackup p;
        p.arquivo = arquivo;
        p.linhas = linhas();
        p.selecionadas = selecionadas;
        return p;
    }
    // A restore of line `linha` of the archive's content.
    static PedidoRestauracao restauracao(const QString& arquivo, const InformacaoArquivo& info, int linha) {
        PedidoRestauracao r;
        r.arquivo = arquivo;
        r.linhas = info.linhas;
        r.selecionadas = {linha};
        r.versaoArquivo = info.versao;
        return r;
    }
    // A history `codigo` named `nome` appended to company `empresaCodigo`'s TbHis.
    void acrescentaHistorico(int empresaCodigo, int codigo, const QString& nome) {
        acrescentaLinha(empresa(empresaCodigo), "TbHis", {{"cod_his", codigo}, {"nom_his", nome}});
    }
    // A table the backups did not see, in company `codigo`.
    void criaTabelaNova(int codigo) {
        db::TableDef nova = DicionarioDoPrograma().find("TbCen")->def;
        nova.name = "TbNova";
        db::Database::instance().createTable(empresa(codigo), nova);
        db::Database::instance().closeFolder(empresa(codigo));
    }
};

TEST_F(BackupServico, ContentListAndCodes) {
    EXPECT_EQ(linhas(), QStringList({"000 - ARQUIVOS PADRÕES", "001 - ALFA", "002 - BETA"}));
    const struct {
        const char* linha;
        int codigo;
    } casos[] = {{"000 - ARQUIVOS PADRÕES", 0}, {"005 - X", 5}, {"999", 999}, {"05 - X", -1},
                 {"-01 - X", -1}, {"1e2 - X", -1}, {"", -1}, {"../", -1}};
    for (const auto& c : casos)
        EXPECT_EQ(CodigoDaLinha(c.linha), c.codigo) << c.linha;
}

TEST_F(BackupServico, SevenZipRoundTripIntoAnEmptyDataFolder) {
    const Conteudo sistemaAntes = conteudo(sistema());
    const Conteudo alfa = conteudo(empresa(1));
    const Conteudo beta = conteudo(empresa(2));
    const QString arquivo = pasta.file("Backup/Copia.mbk");
    const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);

    ASSERT_TRUE(GeraBackup(pedido(arquivo, {0, 1, 2}), ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    EXPECT_TRUE(marcadores().isEmpty());
    // The system module is back, with the operator's session row held again.
    ASSERT_NE(TabPadroes, nullptr);
    EXPECT_EQ(TabPadroes->TbOprLog.state(), db::State::Edit);
    EXPECT_GE(ultimoBackup(1), inicio);
    EXPECT_GE(ultimoBackup(2), inicio);
    EXPECT_FALSE(QFileInfo::exists(pasta.file("Backup/Copia.ID")));

    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"000 - ARQUIVOS PADRÕES", "001 - ALFA", "002 - BETA"}));
    EXPECT_EQ(info.versao, VersaoDicionario);
    EXPECT_TRUE(info.titulo.startsWith("Backup em "));

    testsupport::TempFolder novo;
    DiretorioRaiz = novo.path() + "\\";
    PedidoRestauracao r;
    r.arquivo = arquivo;
    r.linhas = info.linhas;
    r.selecionadas = {0, 1, 2};
    r.versaoArquivo = info.versao;
    ASSERT_TRUE(RestauraBackup(r, {})) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(conteudo(novo.path() + "/Tabelas"), sistemaAntes);
    EXPECT_EQ(conteudo(novo.path() + "/Tabelas/001"), alfa);
    EXPECT_EQ(conteudo(novo.path() + "/Tabelas/002"), beta);
    EXPECT_EQ(novo.read("Reports/Razao.rnf"), "layout");
    EXPECT_TRUE(conteudo(novo.path() + "/Tabelas/001").contains("TBCEN"));
    EXPECT_FALSE(QFileInfo::exists(novo.file("Copia.ID")));
    EXPECT_TRUE(QDir(novo.path()).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(BackupServico, CustomListStagesOnlyTheChosenTables) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TBHIS\r\nTABELA_2=TbCen\r\nTABELA_4=TbLct\r\n");
    EXPECT_EQ(backup7z::TabelasPersonalizadas(pasta.file("Programa/BkpPers.ini")), QStringList({"TBHIS", "TbCen"}));
    db::Database::instance().createTable(empresa(1), DicionarioDoPrograma().find("TbLct")->def);
    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma()));
    EXPECT_FALSE(QFileInfo::exists(pasta.file("BkpPers")));

    QTemporaryDir saida;
    ASSERT_TRUE(compactador::extrai(pasta.file("Copia.mbk"), saida.path(), {"001"}));
    QStringList tabelas = db::Database::instance().list(saida.path() + "/001", "*");
    tabelas.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tabelas, QStringList({"TBCEN.db", "TbHis.db"}));
    db::Database::instance().closeFolder(saida.path() + "/001");
}

TEST_F(BackupServico, FailuresAreFailuresAndLeaveTheDataWhole) {
    const Conteudo alfa = conteudo(empresa(1));
    // No archiver.
    compactador::definePrograma("/nao/existe/7zz");
    EXPECT_FALSE(GeraBackup(pedido(pasta.file("Copia.mbk"), {1}), ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Arquivo de compactação de backup não existe!");
    compactador::definePrograma({});

    // The archiver fails: no stamp, no marker, the earlier "archive" untouched.
    QDir().mkpath(pasta.file("Ruim.mbk"));
    EXPECT_FALSE(GeraBackup(pedido(pasta.file("Ruim.mbk"), {1}), ServicosBackupDoPrograma()));
    EXPECT_TRUE(mensagens.lastText().endsWith("Backup cancelado ou com falha!")) << mensagens.lastText().toStdString();
    EXPECT_FALSE(ultimoBackup(1).isValid() && ultimoBackup(1).date().year() > 1900);
    EXPECT_TRUE(QFileInfo(pasta.file("Ruim.mbk")).isDir());
    EXPECT_TRUE(marcadores().isEmpty());

    // A corrupt archive restores nothing.
    pasta.write("Corrupto.mbk", QByteArray("7z\xBC\xAF\x27\x1C", 6) + QByteArray(500, 'x'));
    PedidoRestauracao r;
    r.arquivo = pasta.file("Corrupto.mbk");
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
    EXPECT_TRUE(mensagens.lastText().endsWith("Restauração cancelada ou com falhas!")) << mensagens.lastText().toStdString();
    EXPECT_EQ(conteudo(empresa(1)), alfa);
    EXPECT_TRUE(marcadores().isEmpty());

    // A content line that is not ours is refused before anything is locked.
    r.linhas = {"../x - ALFA"};
    EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Conteúdo inválido no backup: ../x - ALFA");
}

TEST_F(BackupServico, OldFormatBringsADeletedRowBackAndRechecksTheStructure) {
    const QString arquivo = pasta.file("Copia.bck");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {1}), ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    const Conteudo alfa = conteudo(empresa(1));
    {
        db::Table his;
        his.setDatabaseName(empresa(1));
        his.setTableName("TbHis");
        his.open();
        his.setIndexFieldNames("cod_his");
        ASSERT_TRUE(his.findKey({2}));
        his.remove();
        db::Table ver;
        ver.setDatabaseName(sistema());
        ver.setTableName("TbVerEstru");
        ver.open();
        for (const char* chave : {"TBHIS.DB", "TBCEN.DB"}) {
            ver.append();
            ver.field("tab_est").setString(ChaveVerEstru(empresa(1), chave, DiretorioRaiz));
            ver.field("ver_est").setInteger(VersaoDicionario);
            ver.post();
        }
        ver.append();
        ver.field("tab_est").setString(ChaveVerEstru(empresa(2), "TBHIS.DB", DiretorioRaiz));
        ver.field("ver_est").setInteger(VersaoDicionario);
        ver.post();
    }
    ASSERT_NE(conteudo(empresa(1)), alfa);

    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"001 - ALFA"}));
    const QDateTime carimbo = ultimoBackup(1);
    PedidoRestauracao r;
    r.arquivo = arquivo;
    r.linhas = info.linhas;
    r.selecionadas = {0};
    r.versaoArquivo = info.versao;
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(conteudo(empresa(1)), alfa);
    EXPECT_EQ(ultimoBackup(1), carimbo); // a restore writes no stamp

    db::Table ver;
    ver.setDatabaseName(sistema());
    ver.setTableName("TbVerEstru");
    ver.open();
    QStringList chaves;
    for (ver.first(); !ver.eof(); ver.next())
        chaves << ver.field("tab_est").asString();
    EXPECT_FALSE(chaves.contains(ChaveVerEstru(empresa(1), "TBHIS.DB", DiretorioRaiz)));
    EXPECT_FALSE(chaves.contains(ChaveVerEstru(empresa(1), "TBCEN.DB", DiretorioRaiz)));
    EXPECT_TRUE(chaves.contains(ChaveVerEstru(empresa(2), "TBHIS.DB", DiretorioRaiz)));
}

TEST_F(BackupServico, ProbeRefusesItemsAnotherStationWorksIn) {
    cadastraOperador(2, "MARIA", 5);
    testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "2"});
    ASSERT_EQ(estacao.readLine(), "tomada");

    const QString aviso = "\r\nNão poderá ser feito o backup/restauração enquanto \r\nhouverem outros operadores no sistema.";
    const struct {
        int codigo;
        bool travado;
        QString mensagem;
    } casos[] = {
        {5, false, "O operador MARIA está usando a empresa 005 atualmente." + aviso},
        {6, true, {}},
        {0, false, "O operador MARIA está usando o sistema atualmente." + aviso},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.clear();
        TravaConteudo trava({});
        EXPECT_EQ(trava.Trava(c.codigo), c.travado);
        EXPECT_EQ(mensagens.lastText(), c.mensagem);
        EXPECT_EQ(QFileInfo::exists(MarcadorBackup(c.codigo)), c.travado);
        trava.Destrava();
        EXPECT_FALSE(QFileInfo::exists(MarcadorBackup(c.codigo)));
    }

    // Once that station is gone, the standard files may be locked.
    estacao.process.kill();
    estacao.process.waitForFinished(5000);
    TravaConteudo trava({});
    EXPECT_TRUE(trava.Trava(0));
}

TEST_F(BackupServico, BackupTakesTheLoginAndTheSwitchedOperatorsSessionsAgain) {
    // MARIA switched in on the switch's own cursor: the working operator is
    // hers, while the login's row stays ZUVARU's.
    cadastraOperador(2, "MARIA", 1);
    ASSERT_EQ(TomaSessao(TabPadroes->TbOprLog1, 2), ResultadoSessao::Tomada);
    DefineOperador(2, "MARIA", {}, 0);

    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Copia.mbk"), {0}), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");

    // Another station is refused both operators' sessions.
    for (const char* operador : {"1", "2"}) {
        SCOPED_TRACE(operador);
        testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, operador});
        EXPECT_EQ(estacao.readLine(), "ja logado");
    }
}

TEST_F(BackupServico, StaleMarkerIsClearedOnlyByLevelZeroAfterAConfirmation) {
    pasta.write("Tabelas/001/Trava.bkp", "JOSE\n01/02/2026 10:00:00\nestacao\n");
    DefineOperador(1, "ZUVARU", {}, 1);
    {
        TravaConteudo trava({});
        EXPECT_FALSE(trava.Trava(1));
        EXPECT_EQ(mensagens.lastText(), "Já está sendo processado backup/restauração desta empresa!");
    }
    DefineOperador(1, "ZUVARU", {}, 0);
    mensagens.expect(msg::Answer::No);
    {
        TravaConteudo trava({});
        EXPECT_FALSE(trava.Trava(1));
        EXPECT_TRUE(mensagens.lastText().contains("JOSE em 01/02/2026 10:00:00"));
    }
    EXPECT_TRUE(QFileInfo::exists(MarcadorBackup(1)));
    mensagens.expect(msg::Answer::Yes);
    TravaConteudo trava({});
    EXPECT_TRUE(trava.Trava(1));
    trava.Destrava();
    EXPECT_FALSE(QFileInfo::exists(MarcadorBackup(1)));
}

} // namespace

namespace {

TEST_F(BackupServico, OlderDictionaryInTheArchiveKeepsTheLiveDictionaryTables) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {0}), ServicosBackupDoPrograma()));
    qint64 linhasStrD = 0;
    {
        db::Table strd;
        strd.setDatabaseName(sistema());
        strd.setTableName("TbStrD");
        strd.open();
        strd.last();
        strd.remove();
        linhasStrD = strd.recordCount();
    }
    cadastraEmpresa(3, "GAMA");

    PedidoRestauracao r;
    r.arquivo = arquivo;
    r.linhas = {"000 - ARQUIVOS PADRÕES"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario - 1;
    mensagens.expect(msg::Answer::Yes);
    mensagens.expect(msg::Answer::Yes); // company 3 leaves the list
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    const QString pergunta = "Versão do Dicionário de Dados (TbStr) no backup é menor que \r\no esperado "
                             "pelo sistema. Esta tabela não "
                             "será restaurada!\r\nConfirma a restauração?";
    ASSERT_TRUE(mensagens.texts().contains(pergunta));
    // Yes goes on to replace the company's standard tables: Enter keeps them.
    for (const auto& mostrada : mensagens.shown())
        if (mostrada.text == pergunta)
            EXPECT_EQ(mostrada.defaultAnswer, msg::Answer::No);
    db::Table strd;
    strd.setDatabaseName(sistema());
    strd.setTableName("TbStrD");
    strd.open();
    EXPECT_EQ(strd.recordCount(), linhasStrD);
    EXPECT_EQ(linhas(), QStringList({"000 - ARQUIVOS PADRÕES", "001 - ALFA", "002 - BETA"}));
}

TEST_F(BackupServico, AMarkerThatCannotGoIsReportedAndTheModulesComeBack) {
    int criacoes = 0;
    ServicosBackup s;
    s.criaPadroes = [&criacoes] {
        ++criacoes;
        return true;
    };
    TravaConteudo trava(s);
    ASSERT_TRUE(trava.Trava(0));
    // A marker that cannot be deleted (a folder with something in it).
    QFile::remove(MarcadorBackup(0));
    pasta.write("Tabelas/Trava.bkp/preso", "x");
    trava.Destrava();
    EXPECT_EQ(criacoes, 1);
    EXPECT_TRUE(mensagens.lastText().startsWith(
        "Não foi possível excluir arquivo de controle de travamento.\r\nAbandone o sistema e apaque o arquivo: \r\n"));
}

} // namespace

namespace {

// The archiver's percentages reach the caller while a run goes on.
TEST_F(BackupServico, SevenZipRunsReportTheirProgress) {
    QByteArray dados(6 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : dados)
        c = char(QRandomGenerator::global()->bounded(256));
    pasta.write("Tabelas/001/Grande.db", dados);
    QList<int> percentuais;
    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.progresso = [&percentuais](const QString&, int percentual) {
        percentuais << percentual;
        return true;
    };
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma()));
    ASSERT_FALSE(percentuais.isEmpty());
    for (int x : percentuais) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 100);
    }
}

} // namespace

namespace {

// A custom backup archives only its listed tables: restored, those come
// back as archived and every other table of the company stays as it is.
TEST_F(BackupServico, ACustomBackupRestoredLeavesTheOtherTablesWhole) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    // What a killed run left in the staging never reaches the archive.
    QDir().mkpath(pasta.file("BkpPers/001"));
    db::TableDef lixo = DicionarioDoPrograma().find("TbCen")->def;
    lixo.name = "Lixo";
    db::Database::instance().createTable(pasta.file("BkpPers/001"), lixo);
    db::Database::instance().closeFolder(pasta.file("BkpPers/001"));

    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    const Conteudo arquivado = conteudo(empresa(1));
    {
        QTemporaryDir saida;
        ASSERT_TRUE(compactador::extrai(pasta.file("Copia.mbk"), saida.path(), {"001"}));
        EXPECT_EQ(db::Database::instance().list(saida.path() + "/001", "*"), QStringList({"TbHis.db"}));
        db::Database::instance().closeFolder(saida.path() + "/001");
    }

    // Written after the backup, in the listed table and in another one.
    acrescentaHistorico(1, 9, "NOVO");
    db::Table cen;
    cen.setDatabaseName(empresa(1));
    cen.setTableName("TBCEN");
    cen.open();
    cen.append();
    cen.field("cod_cen").setString("02");
    cen.field("nom_cen").setString("OUTRO CENTRO");
    cen.post();
    cen.close();
    const Conteudo depois = conteudo(empresa(1));

    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(pasta.file("Copia.mbk"), info));
    EXPECT_TRUE(info.personalizado);
    EXPECT_TRUE(info.titulo.contains("Backup Personalizado")) << info.titulo.toStdString();
    PedidoRestauracao r;
    r.arquivo = pasta.file("Copia.mbk");
    r.linhas = info.linhas;
    r.selecionadas = {0};
    r.versaoArquivo = info.versao;
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    const Conteudo restaurado = conteudo(empresa(1));
    EXPECT_EQ(restaurado["TbHis"], arquivado["TbHis"]);
    EXPECT_EQ(restaurado["TBCEN"], depois["TBCEN"]);
    EXPECT_EQ(restaurado.keys(), depois.keys());
    EXPECT_TRUE(QDir(pasta.path()).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A station whose working company has the item as its central company
// works in the item's folder: the item cannot be locked under it.
TEST_F(BackupServico, ProbeCountsStationsWhoseCompanyHasTheItemAsCentral) {
    cadastraEmpresa(7, "FILIAL");
    {
        db::Table emp;
        emp.setDatabaseName(sistema());
        emp.setTableName("TbEmp");
        emp.open();
        ASSERT_TRUE(emp.locate("cod_emp", {7}));
        ASSERT_EQ(emp.edit(), db::EditResult::Granted);
        emp.field("cen_emp").setInteger(2);
        emp.post();
    }
    cadastraOperador(3, "JOAO", 7);
    testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "3"});
    ASSERT_EQ(estacao.readLine(), "tomada");
    const QString aviso = "\r\nNão poderá ser feito o backup/restauração enquanto \r\nhouverem outros operadores no sistema.";
    const struct {
        int codigo;
        bool travado;
    } casos[] = {{2, false}, {7, false}, {1, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.clear();
        TravaConteudo trava({});
        EXPECT_EQ(trava.Trava(c.codigo), c.travado);
        if (!c.travado)
            EXPECT_EQ(mensagens.lastText(), "O operador JOAO está usando a empresa 007 atualmente." + aviso);
        trava.Destrava();
    }
}

// A company without its folder, or with a folder and no tables, has
// nothing to back up: the backup fails and stamps nothing.
TEST_F(BackupServico, ABackupOfACompanyWithoutTablesFails) {
    cadastraEmpresa(3, "SEM PASTA");
    cadastraEmpresa(4, "SEM TABELAS");
    QDir().mkpath(pasta.file("Tabelas/004"));
    for (int posicao : {3, 4}) {
        SCOPED_TRACE(posicao);
        mensagens.clear();
        EXPECT_FALSE(GeraBackup(pedido(pasta.file("Copia.mbk"), {1, posicao}), ServicosBackupDoPrograma()));
        EXPECT_TRUE(mensagens.lastText().endsWith("Backup cancelado ou com falha!")) << mensagens.lastText().toStdString();
        EXPECT_TRUE(mensagens.texts().join("\n").contains("não tem tabelas para copiar"));
        EXPECT_FALSE(QFileInfo::exists(pasta.file("Copia.mbk")));
        EXPECT_FALSE(ultimoBackup(1).isValid() && ultimoBackup(1).date().year() > 1900);
        EXPECT_TRUE(marcadores().isEmpty());
    }
}

// Cancel while the archiver works: it is stopped, no archive, no stamp.
TEST_F(BackupServico, CancelDuringASevenZipBackupStopsIt) {
    QByteArray dados(48 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : dados)
        c = char(QRandomGenerator::global()->bounded(256));
    pasta.write("Tabelas/001/Grande.db", dados);
    int chamadas = 0;
    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.progresso = [&chamadas](const QString&, int) { return ++chamadas < 2; };
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(GeraBackup(p, ServicosBackupDoPrograma()));
    EXPECT_EQ(mensagens.lastText(), "Backup cancelado pelo operador: nenhum arquivo de backup foi gravado.");
    EXPECT_FALSE(QFileInfo::exists(pasta.file("Copia.mbk")));
    EXPECT_TRUE(QDir(pasta.path()).entryList({".Copia*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(ultimoBackup(1).isValid() && ultimoBackup(1).date().year() > 1900);
    EXPECT_TRUE(marcadores().isEmpty());
}

// An old-format archive made in a data folder whose own path holds a
// folder named "Tabelas" restores into that data folder.
TEST_F(BackupServico, OldFormatRoundTripUnderAPathHoldingTabelas) {
    testsupport::TempFolder outra;
    PedidoBackup p = pedido(pasta.file("Copia.bck"), {1});
    encerra();
    DiretorioRaiz = outra.path() + "/Tabelas/escritorio/";
    QDir().mkpath(outra.file("Tabelas/escritorio/Tabelas"));
    criaTabelas(1);
    const Conteudo antes = conteudo(empresa(1));
    ASSERT_TRUE(GeraBackup(p, {})) << mensagens.texts().join("\n").toStdString();
    {
        db::Table his;
        his.setDatabaseName(empresa(1));
        his.setTableName("TbHis");
        his.open();
        his.setIndexFieldNames("cod_his");
        ASSERT_TRUE(his.findKey({2}));
        his.remove();
    }
    db::Database::instance().closeAll();
    PedidoRestauracao r;
    r.arquivo = pasta.file("Copia.bck");
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    ASSERT_TRUE(RestauraBackup(r, {})) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Restauração concluída com sucesso!");
    EXPECT_EQ(conteudo(empresa(1)), antes);
    EXPECT_FALSE(QFileInfo::exists(outra.file("Tabelas/escritorio/Tabelas/escritorio")));
}

// Restores bounded by the data folder's free space, in both formats, and
// by what an old archive declares; refused in words, the data folder as
// it was, no staging left.
TEST_F(BackupServico, RestoresThatDoNotFitAreRefusedInWords) {
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Copia.mbk"), {1}), ServicosBackupDoPrograma()));
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Copia.bck"), {1}), ServicosBackupDoPrograma()));
    const Conteudo alfa = conteudo(empresa(1));
    auto restaura = [&](const QString& arquivo) {
        mensagens.clear();
        PedidoRestauracao r;
        r.arquivo = arquivo;
        r.linhas = {"001 - ALFA"};
        r.selecionadas = {0};
        r.versaoArquivo = VersaoDicionario;
        return RestauraBackup(r, ServicosBackupDoPrograma());
    };
    auto semRestos = [&] {
        QDirIterator it(pasta.path(), {".Restauracao-*", ".extracao-*", ".anterior-*"},
                        QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
        return !it.hasNext();
    };

    compactador::defineEspacoLivre([](const QString&) { return qint64(4096); });
    for (const char* nome : {"Copia.mbk", "Copia.bck"}) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(restaura(pasta.file(nome)));
        EXPECT_TRUE(mensagens.texts().join("\n").contains("não cabe no espaço livre do disco"))
            << mensagens.texts().join("\n").toStdString();
        EXPECT_TRUE(mensagens.lastText().endsWith("Restauração cancelada ou com falhas!")) << mensagens.lastText().toStdString();
        EXPECT_EQ(conteudo(empresa(1)), alfa);
        EXPECT_TRUE(semRestos());
        EXPECT_TRUE(marcadores().isEmpty());
    }
    compactador::defineEspacoLivre({});

    // An old archive whose content passes the total it declares.
    QByteArray bck = pasta.read("Copia.bck");
    const qint32 titulo = qFromLittleEndian<qint32>(bck.constData());
    qToLittleEndian<qint32>(0, bck.data() + 4 + titulo);
    pasta.write("Mentira.bck", bck);
    QFile::copy(pasta.file("Copia001.ID"), pasta.file("Mentira001.ID"));
    EXPECT_FALSE(restaura(pasta.file("Mentira.bck")));
    EXPECT_TRUE(mensagens.texts().join("\n").contains("O backup contém mais dados do que declara"))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(conteudo(empresa(1)), alfa);
    EXPECT_TRUE(semRestos());
}

// A zip of empty entries whose names are stored as given (bytes in the
// Windows code page, without the UTF-8 flag), as a Windows program writes it.
QByteArray zipDoWindows(const QList<QByteArray>& nomes) {
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    QByteArray locais, central;
    for (const QByteArray& nome : nomes) {
        const quint32 posicao = quint32(locais.size());
        u32(locais, 0x04034b50);
        for (quint16 v : {20, 0, 0, 0, 0x21})
            u16(locais, v); // version, flags, stored, time, date
        for (quint32 v : {0u, 0u, 0u})
            u32(locais, v); // CRC and sizes of an empty file
        u16(locais, quint16(nome.size()));
        u16(locais, 0);
        locais += nome;
        u32(central, 0x02014b50);
        for (quint16 v : {20, 20, 0, 0, 0, 0x21})
            u16(central, v);
        for (quint32 v : {0u, 0u, 0u})
            u32(central, v);
        for (quint16 v : {quint16(nome.size()), quint16(0), quint16(0), quint16(0), quint16(0)})
            u16(central, v);
        u32(central, nome.endsWith('/') ? 0x10 : 0);
        u32(central, posicao);
        central += nome;
    }
    QByteArray zip = locais + central;
    u32(zip, 0x06054b50);
    for (quint16 v : {quint16(0), quint16(0), quint16(nomes.size()), quint16(nomes.size())})
        u16(zip, v);
    u32(zip, quint32(central.size()));
    u32(zip, quint32(locais.size()));
    u16(zip, 0);
    return zip;
}

// A 7-Zip archive holding a name that is not UTF-8 (a zip made on Windows)
// is refused naming the entry; nothing written, no staging left.
TEST_F(BackupServico, AnArchiveWithANameThatIsNotUtf8IsRefused) {
    const Conteudo alfa = conteudo(empresa(1));
    pasta.write("Windows.mbk", zipDoWindows({"001/", "001/\xE9lat.db"}));

    PedidoRestauracao r;
    r.arquivo = pasta.file("Windows.mbk");
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
    EXPECT_TRUE(mensagens.texts().join("\n").contains("não é UTF-8 válido no arquivo compactado: 001/\\xe9lat.db"))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(mensagens.lastText().endsWith("Restauração cancelada ou com falhas!")) << mensagens.lastText().toStdString();
    EXPECT_EQ(conteudo(empresa(1)), alfa);
    QDirIterator it(pasta.path(), {".Restauracao-*", ".extracao-*"}, QDir::Dirs | QDir::Hidden,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

} // namespace

namespace {

// The start-up repair renames no file of an item while another station
// works in it; once that station is gone, the swap is undone and the marker
// its dead run left is cleared.
TEST_F(BackupServico, StartUpRepairWaitsForTheStationsAtWorkInTheItem) {
    cadastraOperador(2, "MARIA", 1);
    // A restore of the standard files killed after it put a new file in place.
    pasta.write(".Restauracao-morto/.diario", "N Tabelas/Novo.db\n");
    pasta.write("Tabelas/Novo.db", "novo");
    NomeOperador = "JOSE";
    ASSERT_TRUE(GravaMarcadorBackup(MarcadorBackup(0)));
    NomeOperador = "ZUVARU";
    {
        testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "2"});
        ASSERT_EQ(estacao.readLine(), "tomada");
        ReparaBackupsInterrompidos();
        EXPECT_TRUE(QFileInfo::exists(pasta.file("Tabelas/Novo.db")));
        EXPECT_TRUE(QFileInfo::exists(MarcadorBackup(0)));
        EXPECT_TRUE(mensagens.lastText().startsWith("A restauração interrompida dos arquivos padrões não pôde ser desfeita"))
            << mensagens.lastText().toStdString();
        // Until it is undone the folder stays closed, and its marker is never offered.
        EXPECT_TRUE(LeSituacaoMarcador(sistema()).restauracaoPendente);
        EXPECT_FALSE(MarcadorPadroesAbandonado());
        EXPECT_TRUE(ArquivoDeControlePresente().contains("ainda precisa ser desfeita"));
        estacao.process.kill();
        estacao.process.waitForFinished(5000);
    }
    mensagens.clear();
    ReparaBackupsInterrompidos();
    EXPECT_FALSE(QFileInfo::exists(pasta.file("Tabelas/Novo.db")));
    EXPECT_FALSE(QFileInfo::exists(MarcadorBackup(0)));
    EXPECT_TRUE(mensagens.lastText().contains("A restauração interrompida dos arquivos padrões foi desfeita"));
    EXPECT_TRUE(mensagens.lastText().contains("dos arquivos padrões (JOSE em "));
    EXPECT_TRUE(QDir(pasta.path()).entryList({".Restauracao-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A custom list that names no table of the company backs up nothing: the
// backup is refused, naming the list and what it could not find, writes no
// archive and leaves the date of the last backup alone. A name written with
// the table file's extension names that table.
TEST_F(BackupServico, ACustomBackupHoldingNoTableOfTheCompanyIsRefused) {
    const QString lista = pasta.file("Programa/BkpPers.ini");
    const QString arquivo = pasta.file("Copia.mbk");
    const QDateTime antes = ultimoBackup(1);
    const struct {
        const char* conteudo;
        QStringList nomeados; // in the refusal
    } casos[] = {{"[TABELAS]\r\nTABELA_1=TbHsi\r\n", {"TbHsi"}},
                 {"[TABELAS]\r\nTABELA_1=TbHis.mb\r\nTABELA_2=TbLct\r\n", {"TbHis.mb", "TbLct"}},
                 {"[TABELAS]\r\n", {}},
                 {"[OUTRA]\r\nTABELA_1=TbHis\r\n", {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo);
        pasta.write("Programa/BkpPers.ini", c.conteudo);
        mensagens.clear();
        PedidoBackup p = pedido(arquivo, {1});
        p.personalizado = true;
        p.listaPersonalizada = lista;
        EXPECT_FALSE(GeraBackup(p, ServicosBackupDoPrograma()));
        const QString textos = mensagens.texts().join("\n");
        EXPECT_FALSE(textos.contains("Backup concluído com sucesso!"));
        EXPECT_TRUE(textos.contains(QDir::toNativeSeparators(lista))) << textos.toStdString();
        EXPECT_TRUE(textos.contains("001")) << textos.toStdString();
        for (const QString& nome : c.nomeados)
            EXPECT_TRUE(textos.contains(nome)) << textos.toStdString();
        EXPECT_FALSE(QFileInfo::exists(arquivo));
        EXPECT_FALSE(QFileInfo::exists(pasta.file("BkpPers")));
        EXPECT_EQ(ultimoBackup(1), antes);
        EXPECT_TRUE(marcadores().isEmpty());
    }

    // "TbHis.db" is the file of table TbHis: backed up, the unknown name told.
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis.db\r\nTABELA_2=TbNada\r\n");
    mensagens.clear();
    PedidoBackup p = pedido(arquivo, {1});
    p.personalizado = true;
    p.listaPersonalizada = lista;
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(mensagens.texts().join("\n").contains("TbNada")) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.lastText(), "Backup concluído com sucesso!");
    QTemporaryDir saida;
    ASSERT_TRUE(compactador::extrai(arquivo, saida.path(), {"001"}));
    EXPECT_EQ(db::Database::instance().list(saida.path() + "/001", "*"), QStringList({"TbHis.db"}));
    db::Database::instance().closeFolder(saida.path() + "/001");
}

// A whole-company restore is a point in time: a table created after the
// backup (a batch's own entry table) goes with the rest of the database;
// a file of the folder that the archive does not hold stays.
TEST_F(BackupServico, AWholeCompanyRestoreIsAPointInTime) {
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {1}), ServicosBackupDoPrograma()));
    const Conteudo alfa = conteudo(empresa(1));
    db::TableDef lote = DicionarioDoPrograma().find("TbLct")->def;
    lote.name = "TbLcl0010001";
    db::Database::instance().createTable(empresa(1), lote);
    pasta.write("Tabelas/001/Notas.txt", "nota");
    db::Database::instance().closeFolder(empresa(1));

    PedidoRestauracao r;
    r.arquivo = arquivo;
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(conteudo(empresa(1)), alfa);
    EXPECT_FALSE(db::Database::instance().exists(empresa(1), "TbLcl0010001"));
    EXPECT_EQ(pasta.read("Tabelas/001/Notas.txt"), "nota");
}

// Two backups to the day's archive: the second one updates it, and its header
// keeps offering every item the archive holds, each restorable.
TEST_F(BackupServico, ASecondBackupToTheSameArchiveKeepsEveryItemOffered) {
    cadastraEmpresa(3, "GAMA");
    criaTabelas(3);
    const QString arquivo = pasta.file("Backup/" + NomeBackupDoDia(QDate::currentDate()));
    ASSERT_EQ(linhas().size(), 4);
    // What the first backup holds (its stamp is written after the archive).
    const Conteudo sistemaAntes = conteudo(sistema());
    const Conteudo alfa = conteudo(empresa(1));
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {0, 1}), ServicosBackupDoPrograma()));
    // Written after the first backup: the second one's copy of company 2 holds it.
    db::Table his;
    his.setDatabaseName(empresa(2));
    his.setTableName("TbHis");
    his.open();
    his.append();
    his.field("cod_his").setInteger(7);
    his.field("nom_his").setString("DEPOIS DO PRIMEIRO");
    his.post();
    his.close();
    const Conteudo beta = conteudo(empresa(2));
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {2}), ServicosBackupDoPrograma()));

    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"000 - ARQUIVOS PADRÕES", "001 - ALFA", "002 - BETA"}));
    EXPECT_FALSE(info.personalizado);
    // A third one of company 1 again: its newer line wins, nothing doubles.
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {1}), ServicosBackupDoPrograma()));
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"000 - ARQUIVOS PADRÕES", "001 - ALFA", "002 - BETA"}));

    // Each line restores what was backed up.
    for (int i = 0; i < info.linhas.size(); ++i) {
        SCOPED_TRACE(info.linhas[i].toStdString());
        testsupport::TempFolder novo;
        DiretorioRaiz = novo.path() + "\\";
        PedidoRestauracao r;
        r.arquivo = arquivo;
        r.linhas = info.linhas;
        r.selecionadas = {i};
        r.versaoArquivo = info.versao;
        mensagens.clear();
        EXPECT_TRUE(RestauraBackup(r, {})) << mensagens.texts().join("\n").toStdString();
        DiretorioRaiz = pasta.path() + "\\";
        const QString restaurada = novo.path() + QStringList{"/Tabelas", "/Tabelas/001", "/Tabelas/002"}[i];
        EXPECT_EQ(conteudo(restaurada), (QList<Conteudo>{sistemaAntes, alfa, beta}[i]));
        db::Database::instance().closeFolder(restaurada);
    }
}

// An archive updated by a whole backup keeps a custom item it held: it stays
// partial, so that item is put back table by table, never swapped whole
// over tables it does not hold.
TEST_F(BackupServico, AnArchiveKeepingACustomItemStaysPartial) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const QString arquivo = pasta.file("Copia.mbk");
    PedidoBackup p = pedido(arquivo, {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {2}), ServicosBackupDoPrograma()));
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"001 - ALFA", "002 - BETA"}));
    EXPECT_TRUE(info.personalizado);

    criaTabelaNova(1);
    ASSERT_TRUE(RestauraBackup(restauracao(arquivo, info, 0), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(db::Database::instance().exists(empresa(1), "TbNova"));
    EXPECT_TRUE(db::Database::instance().exists(empresa(1), "TBCEN"));
}

// What dead runs left is swept by the start-up (and login) repair, and only
// that: a company staged by a custom backup whose run is gone, a folder
// where an archive was being written by a run that is gone, and an older
// version's provisional archive (the only copy when the archive is missing).
TEST_F(BackupServico, TheRepairSweepsOnlyWhatDeadBackupsLeft) {
    IniFile(ArquivoIniPrograma()).writeString("Backup", "Caminho", pasta.file("Backup") + "/");
    for (const char* empresa : {"001", "002", "005"})
        pasta.write(QString("BkpPers/%1/Dados.db").arg(empresa), "copia");
    pasta.write("Backup/.Morto.mbk.parcial/Dados.lck", "");
    pasta.write("Backup/.Morto.mbk.parcial/Morto.mbk.tmp", "pela metade");
    pasta.write("Backup/.Vivo.mbk.parcial/Dados.lck", "");
    pasta.write("Backup/Velho.mbk", "o arquivo");
    pasta.write("Backup/.Velho.mbk.parcial", "a copia");
    pasta.write("Backup/.Unico.mbk.parcial", "a unica copia");
    pasta.write("Backup/.Outro.mbk.parcial.tmp", "pela metade");
    // Live runs: a custom backup of company 2, and the writing of Vivo.mbk.
    TravaDeBackup empresa2, vivo;
    ASSERT_TRUE(empresa2.toma(empresa(2)));
    ASSERT_TRUE(vivo.toma(pasta.file("Backup/.Vivo.mbk.parcial")));

    ReparaBackupsInterrompidos();
    EXPECT_EQ(QDir(pasta.file("BkpPers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"002"}));
    EXPECT_EQ(QDir(pasta.file("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".Vivo.mbk.parcial", "Unico.mbk", "Velho.mbk"}));
    EXPECT_EQ(pasta.read("Backup/Velho.mbk"), "o arquivo");
    EXPECT_EQ(pasta.read("Backup/Unico.mbk"), "a unica copia");

    // Once their runs are over, what they left goes too.
    empresa2.solta();
    vivo.solta();
    ReparaBackupsInterrompidos();
    EXPECT_FALSE(QFileInfo::exists(pasta.file("BkpPers")));
    EXPECT_EQ(QDir(pasta.file("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Unico.mbk", "Velho.mbk"}));
}

// What an older version's killed old-format runs left beside their pieces
// (visible "<piece>.parcial" files) goes at start-up once an hour old, when
// the piece of that name is there; one without its piece may be the only
// copy and stays, and so does a fresh one (a run may still be writing it).
TEST_F(BackupServico, AnOlderVersionsOldFormatLeftoversGoBesideTheirPieces) {
    IniFile(ArquivoIniPrograma()).writeString("Backup", "Caminho", pasta.file("Backup") + "/");
    // An old-format archive begins with its title's length.
    const QByteArray arquivo = QByteArray("\x05\0\0\0Title", 9) + QByteArray(8, '\0');
    const struct {
        const char* nome;
        bool comPeca;
        bool antigo;
        bool fica;
    } casos[] = {{"Velho.bck", true, true, false},
                 {"Velho001.ID", true, true, false},
                 {"Unico.bck", false, true, true},
                 {"Recente.bck", true, false, true},
                 {"Notas.txt", true, true, true}}; // not a piece of an archive
    for (const auto& c : casos) {
        if (c.comPeca)
            pasta.write(QString("Backup/") + c.nome, QString(c.nome).endsWith(".bck") ? arquivo : "texto qualquer");
        pasta.write(QString("Backup/") + c.nome + ".parcial", "a copia");
        QFile f(pasta.file(QString("Backup/") + c.nome + ".parcial"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (c.antigo)
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    ReparaBackupsInterrompidos();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(QFileInfo::exists(pasta.file(QString("Backup/") + c.nome + ".parcial")), c.fica);
        EXPECT_EQ(QFileInfo::exists(pasta.file(QString("Backup/") + c.nome)), c.comPeca);
    }
}

// A custom backup into an archive that holds a whole copy of the same
// company asks before replacing it (default No): No writes nothing; Yes makes
// that company's item custom while the archive's other whole copies stay
// whole (a restore of them is a point in time).
TEST_F(BackupServico, ACustomCopyOverAWholeOneIsAskedFirst) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const QString arquivo = pasta.file("Copia.mbk");
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {1, 2}), ServicosBackupDoPrograma()));
    const QByteArray inteiro = pasta.read("Copia.mbk");
    const Conteudo beta = conteudo(empresa(2));
    PedidoBackup p = pedido(arquivo, {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");

    mensagens.clear();
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(GeraBackup(p, ServicosBackupDoPrograma()));
    ASSERT_GE(mensagens.count(), 2);
    const auto& pergunta = mensagens.shown()[mensagens.count() - 2];
    EXPECT_TRUE(pergunta.text.contains("já contém a cópia completa de:\r\n001 - ALFA\r\n"))
        << pergunta.text.toStdString();
    EXPECT_FALSE(pergunta.text.contains("002"));
    EXPECT_EQ(pergunta.defaultAnswer, msg::Answer::No);
    EXPECT_EQ(mensagens.lastText(), "Backup cancelado pelo operador: nenhum arquivo de backup foi gravado.");
    EXPECT_EQ(pasta.read("Copia.mbk"), inteiro);
    EXPECT_TRUE(marcadores().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.file("BkpPers")));

    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, QStringList({"001 - ALFA", "002 - BETA"}));
    EXPECT_TRUE(info.personalizado);
    // Another custom copy over the custom one asks nothing.
    mensagens.clear();
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();

    // Company 2's whole copy restored: a table made since then goes.
    criaTabelaNova(2);
    ASSERT_TRUE(RestauraBackup(restauracao(arquivo, info, 1), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(conteudo(empresa(2)), beta);
}

// Restoring the standard files brings back the archive's company list: the
// companies registered since the backup are named and the operator asked
// first (default No, nothing restored); their folders stay on disk.
TEST_F(BackupServico, RestoringTheStandardFilesNamesTheCompaniesThatLeaveTheList) {
    for (const char* nome : {"Copia.mbk", "Copia.bck"})
        ASSERT_TRUE(GeraBackup(pedido(pasta.file(nome), {0}), ServicosBackupDoPrograma())) << nome;
    cadastraEmpresa(3, "GAMA");
    criaTabelas(3);
    const Conteudo sistemaAgora = conteudo(sistema());
    for (const char* nome : {"Copia.mbk", "Copia.bck"}) {
        SCOPED_TRACE(nome);
        PedidoRestauracao r;
        r.arquivo = pasta.file(nome);
        r.linhas = {LinhaPadroes};
        r.selecionadas = {0};
        r.versaoArquivo = VersaoDicionario;

        mensagens.clear();
        mensagens.expect(msg::Answer::No);
        EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
        ASSERT_GE(mensagens.count(), 2);
        const auto& pergunta = mensagens.shown()[mensagens.count() - 2];
        EXPECT_TRUE(pergunta.text.contains("sairão da lista de empresas")) << pergunta.text.toStdString();
        EXPECT_TRUE(pergunta.text.contains("\r\n003 - GAMA\r\n")) << pergunta.text.toStdString();
        EXPECT_FALSE(pergunta.text.contains("001 - ALFA"));
        EXPECT_EQ(pergunta.defaultAnswer, msg::Answer::No);
        EXPECT_EQ(mensagens.lastText(), "Restauração cancelada ou com falhas!");
        EXPECT_EQ(conteudo(sistema()), sistemaAgora);
        EXPECT_TRUE(marcadores().isEmpty());
    }

    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    PedidoRestauracao r;
    r.arquivo = pasta.file("Copia.mbk");
    r.linhas = {LinhaPadroes};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    ASSERT_TRUE(RestauraBackup(r, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(linhas().join(", ").toStdString(), "000 - ARQUIVOS PADRÕES, 001 - ALFA, 002 - BETA");
    EXPECT_TRUE(QFileInfo(pasta.file("Tabelas/003")).isDir());
}

// The standard files restored with a company: the question about what
// leaves comes before anything of either is put back, names the companies
// and the operators registered since the archive and says the last-backup
// dates go back; No leaves the company's tables and the system files byte
// for byte as they were, whatever the archive.
TEST_F(BackupServico, NoToWhatLeavesLeavesEveryFileAsItWas) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const struct {
        const char* nome;
        bool personalizado;
    } casos[] = {{"Pers.mbk", true}, {"Inteiro.mbk", false}, {"Antigo.bck", false}};
    for (const auto& c : casos) {
        PedidoBackup p = pedido(pasta.file(c.nome), {0, 1});
        p.personalizado = c.personalizado;
        p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
        ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << c.nome << mensagens.texts().join("\n").toStdString();
    }
    // Since the archives: a company, an operator and rows of company 1.
    cadastraEmpresa(3, "GAMA");
    criaTabelas(3);
    cadastraOperador(7, "RESTRITO", 0);
    for (int i = 10; i < 210; ++i)
        acrescentaHistorico(1, i, QString("DEPOIS DO BACKUP %1").arg(i));
    db::Database::instance().closeFolder(empresa(1));
    const Conteudo sistemaAntes = conteudo(sistema());
    const Conteudo empresaAntes = conteudo(empresa(1));
    db::Database::instance().closeFolder(empresa(1));
    const QByteArray bytesSistema = pasta.read("Tabelas/Dados.db");
    const QByteArray bytesEmpresa = pasta.read("Tabelas/001/Dados.db");

    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        InformacaoArquivo info;
        ASSERT_TRUE(LeInformacaoArquivo(pasta.file(c.nome), info));
        ASSERT_EQ(info.linhas, QStringList({LinhaPadroes, "001 - ALFA"}));
        PedidoRestauracao r = restauracao(pasta.file(c.nome), info, 0);
        r.selecionadas = {0, 1};
        mensagens.expect(msg::Answer::No);
        EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
        EXPECT_TRUE(mensagens.unexpected().isEmpty());
        ASSERT_GE(mensagens.count(), 2);
        const auto& pergunta = mensagens.shown()[mensagens.count() - 2];
        EXPECT_EQ(pergunta.defaultAnswer, msg::Answer::No);
        for (const char* parte : {"\r\n003 - GAMA\r\n", "RESTRITO", "último backup"})
            EXPECT_TRUE(pergunta.text.contains(QString::fromUtf8(parte))) << pergunta.text.toStdString();
        EXPECT_EQ(mensagens.lastText(), "Restauração cancelada ou com falhas!");
        EXPECT_TRUE(conteudo(empresa(1)) == empresaAntes);
        EXPECT_TRUE(conteudo(sistema()) == sistemaAntes);
        db::Database::instance().closeFolder(empresa(1));
        EXPECT_TRUE(pasta.read("Tabelas/Dados.db") == bytesSistema);
        EXPECT_TRUE(pasta.read("Tabelas/001/Dados.db") == bytesEmpresa);
        EXPECT_TRUE(marcadores().isEmpty());
    }
}

// Two stations back up different companies into one archive name at the
// same time: the second waits while the first writes, then reads the
// archive's header under its lock, so both companies stay offered.
TEST_F(BackupServico, TwoStationsBackingUpIntoOneArchiveKeepBothCompanies) {
    const QString arquivo = pasta.file("Copia.mbk");
    testsupport::StationProcess primeira("backup_station",
                                         {"gera", pasta.path(), arquivo, "001 - ALFA", "arquivo pronto"});
    ASSERT_EQ(primeira.readLine(30000), "parado arquivo pronto");
    testsupport::StationProcess segunda("backup_station",
                                        {"gera", pasta.path(), arquivo, "002 - BETA", "aguardando arquivo"});
    ASSERT_EQ(segunda.readLine(30000), "parado aguardando arquivo");
    segunda.writeLine("");
    primeira.writeLine("");
    const QStringList umaSaida = primeira.readUntil("fim");
    const QStringList outraSaida = segunda.readUntil("fim");
    ASSERT_FALSE(umaSaida.isEmpty());
    ASSERT_FALSE(outraSaida.isEmpty());
    EXPECT_EQ(umaSaida.last(), "fim 0") << umaSaida.join("\n").toStdString();
    EXPECT_EQ(outraSaida.last(), "fim 0") << outraSaida.join("\n").toStdString();
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info)) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(info.linhas, QStringList({"001 - ALFA", "002 - BETA"}));
    EXPECT_TRUE(QDir(pasta.path()).entryList({".*.parcial*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// An archive is read by what it holds: copied under another name it keeps
// its header under the first name, and still offers its items, which
// restore; one holding several headers of other names says so in words.
TEST_F(BackupServico, ARenamedArchiveOffersItsItems) {
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Bkp13-12.mbk"), {0, 1}), ServicosBackupDoPrograma()));
    const Conteudo arquivado = conteudo(empresa(1));
    db::Database::instance().closeFolder(empresa(1));
    ASSERT_TRUE(QFile::copy(pasta.file("Bkp13-12.mbk"), pasta.file("Pre2.mbk")));
    mensagens.clear();
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(pasta.file("Pre2.mbk"), info)) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(info.linhas, QStringList({LinhaPadroes, "001 - ALFA"}));
    EXPECT_TRUE(info.titulo.startsWith("Backup em " + QDate::currentDate().toString("dd/MM/yyyy") + " "))
        << info.titulo.toStdString();
    EXPECT_EQ(info.versao, VersaoDicionario);

    // Its company comes back from it.
    acrescentaHistorico(1, 50, "DEPOIS");
    db::Database::instance().closeFolder(empresa(1));
    ASSERT_TRUE(RestauraBackup(restauracao(pasta.file("Pre2.mbk"), info, 1), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(conteudo(empresa(1)), arquivado);

    // A second header of another name: which is the archive's is not guessed.
    pasta.write("Outro.ID", "[CABECALHO]\r\nData=01/01/2020\r\n[LISTA]\r\n000=002 - BETA\r\n");
    ASSERT_TRUE(QFile::copy(pasta.file("Pre2.mbk"), pasta.file("Dois.mbk")));
    ASSERT_TRUE(compactador::adiciona(pasta.file("Dois.mbk"), pasta.file("Outro.ID")));
    mensagens.clear();
    EXPECT_FALSE(LeInformacaoArquivo(pasta.file("Dois.mbk"), info));
    EXPECT_TRUE(info.linhas.isEmpty());
    ASSERT_EQ(mensagens.count(), 1);
    for (const char* parte : {"Bkp13-12.ID", "Outro.ID", "Dois.ID"})
        EXPECT_TRUE(mensagens.lastText().contains(parte)) << mensagens.lastText().toStdString();
}

// What dead runs left in hidden staging folders goes at start-up and at
// login whether or not the folder still has its lock file (a run killed
// while it removed its folder may have taken that first); what a live run
// writes stays.
TEST_F(BackupServico, DeadStagingFoldersGoWithOrWithoutTheirLockFile) {
    IniFile(ArquivoIniPrograma()).writeString("Backup", "Caminho", pasta.file("Backup") + "/");
    pasta.write("Backup/.Morto.mbk.parcial/Morto.mbk", "pela metade");
    pasta.write("Backup/.Vivo.mbk.parcial/Vivo.mbk", "sendo gravado");
    pasta.write(".Restauracao-morta/Tabelas/Dados.db", "extraido pela metade");
    backup7z::TravaDoArquivo vivo;
    ASSERT_TRUE(vivo.toma(pasta.file("Backup/Vivo.mbk")));
    const auto backup = [this] {
        return QDir(pasta.file("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    ReparaBackupsInterrompidos();
    EXPECT_EQ(backup(), QStringList({".Vivo.mbk.parcial"}));
    EXPECT_EQ(pasta.read("Backup/.Vivo.mbk.parcial/Vivo.mbk"), "sendo gravado");
    EXPECT_FALSE(QFileInfo::exists(pasta.file(".Restauracao-morta")));

    vivo.solta();
    ReparaBackupsInterrompidos();
    EXPECT_TRUE(backup().isEmpty()) << backup().join(", ").toStdString();
}

// A file that is not an old-format archive is told in one box, in words,
// on the restore page and by a restore; so is a refused backup.
TEST_F(BackupServico, ARefusalIsToldInOneBox) {
    pasta.write("Lixo.bck", "isto nao e um backup");
    InformacaoArquivo info;
    EXPECT_FALSE(LeInformacaoArquivo(pasta.file("Lixo.bck"), info));
    EXPECT_TRUE(info.linhas.isEmpty());
    ASSERT_EQ(mensagens.count(), 1) << mensagens.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(mensagens.lastText().startsWith("Não foi possível obter informações sobre o arquivo!\r\n"));
    EXPECT_TRUE(mensagens.lastText().contains("Lixo001.ID")) << mensagens.lastText().toStdString();

    pasta.write("Lixo001.ID", "[CABECALHO]\r\nVersaoStr=1\r\n[LISTA]\r\n000=001 - ALFA\r\n");
    const Conteudo alfa = conteudo(empresa(1));
    mensagens.clear();
    PedidoRestauracao r;
    r.arquivo = pasta.file("Lixo.bck");
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    r.versaoArquivo = VersaoDicionario;
    EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
    ASSERT_EQ(mensagens.count(), 1) << mensagens.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(mensagens.lastText().endsWith("\r\nRestauração cancelada ou com falhas!")) << mensagens.lastText().toStdString();
    EXPECT_EQ(conteudo(empresa(1)), alfa);

    // A backup the archiver refuses (a folder where the archive goes).
    QDir().mkpath(pasta.file("Ruim.mbk"));
    mensagens.clear();
    EXPECT_FALSE(GeraBackup(pedido(pasta.file("Ruim.mbk"), {1}), ServicosBackupDoPrograma()));
    ASSERT_EQ(mensagens.count(), 1) << mensagens.texts().join("\n---\n").toStdString();
    EXPECT_TRUE(mensagens.lastText().endsWith("\r\nBackup cancelado ou com falha!")) << mensagens.lastText().toStdString();
}

// A damaged archive (zeroed, zeroed in its middle, cut short, a text
// given the name, empty) is refused in words, without the archiver's
// lines: a backup does not write over it, a restore takes nothing from it.
TEST_F(BackupServico, ADamagedArchiveIsRefusedWithItsReason) {
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Copia.mbk"), {1}), ServicosBackupDoPrograma()));
    const QByteArray copia = pasta.read("Copia.mbk");
    const Conteudo alfa = conteudo(empresa(1));
    // The middle of the packed data zeroed: the archive still lists (its
    // index, at the end, is whole) but nothing in it decompresses.
    QByteArray zeradoNoMeio = copia;
    const qint64 dados = qFromLittleEndian<qint64>(copia.constData() + 12);
    ASSERT_GT(dados, 64);
    zeradoNoMeio.replace(32 + dados / 4, dados / 2, QByteArray(dados / 2, '\0'));
    const struct {
        const char* nome;
        QByteArray conteudo;
    } casos[] = {{"Zerado.mbk", QByteArray(4096, '\0')},
                 {"ZeradoNoMeio.mbk", zeradoNoMeio},
                 {"Vazio.mbk", QByteArray()},
                 {"Texto.mbk", "Lista de compras\r\narroz\r\nfeijao\r\n"},
                 {"Cortado.mbk", copia.left(copia.size() / 2)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        pasta.write(c.nome, c.conteudo);
        auto confere = [&](const char* etapa) {
            const QString textos = mensagens.texts().join("\n");
            EXPECT_TRUE(textos.contains("não é um arquivo de backup válido"))
                << etapa << textos.toStdString();
            EXPECT_TRUE(textos.contains(pasta.file(c.nome))) << etapa << textos.toStdString();
            EXPECT_FALSE(textos.contains("Copyright")) << etapa << textos.toStdString();
            EXPECT_FALSE(textos.contains("locale=")) << etapa << textos.toStdString();
            // Words only: none of the archiver's own lines, one box.
            for (const char* cru : {"ERROR", "Open ERROR", "Can not", "Is not archive", "7-Zip", "Scanning",
                                    "Data Error", "terminou com código"})
                EXPECT_FALSE(textos.contains(cru)) << etapa << textos.toStdString();
            EXPECT_FALSE(textos.contains(compactador::programa())) << etapa << textos.toStdString();
            EXPECT_EQ(mensagens.count(), 1) << etapa << textos.toStdString();
            EXPECT_EQ(pasta.read(c.nome), c.conteudo);
            EXPECT_TRUE(marcadores().isEmpty());
        };
        mensagens.clear();
        EXPECT_FALSE(GeraBackup(pedido(pasta.file(c.nome), {1}), ServicosBackupDoPrograma()));
        confere("backup: ");
        mensagens.clear();
        PedidoRestauracao r;
        r.arquivo = pasta.file(c.nome);
        r.linhas = {"001 - ALFA"};
        r.selecionadas = {0};
        r.versaoArquivo = VersaoDicionario;
        EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
        confere("restore: ");
        EXPECT_EQ(conteudo(empresa(1)), alfa);
        // The restore page says why it offers nothing.
        mensagens.clear();
        InformacaoArquivo info;
        EXPECT_FALSE(LeInformacaoArquivo(pasta.file(c.nome), info));
        confere("restore page: ");
    }
}

// A custom backup removes only its own staging: another run's company
// staged beside it stays while that run holds its company.
TEST_F(BackupServico, ACustomBackupLeavesAnotherRunsStaging) {
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    pasta.write("BkpPers/002/Dados.db", "a copia da outra estacao");
    TravaDeBackup outra;
    ASSERT_TRUE(outra.toma(empresa(2)));
    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    ASSERT_TRUE(GeraBackup(p, ServicosBackupDoPrograma())) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(QDir(pasta.file("BkpPers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"002"}));
    EXPECT_EQ(pasta.read("BkpPers/002/Dados.db"), "a copia da outra estacao");
}

// An archive holds one header, whatever its name: backed up into under
// another name and renamed back, then backed up into again, it offers (and
// restores) every company it holds. An archive an older version left with
// two headers (the one named after it older) is read as one.
TEST_F(BackupServico, RenamingAnArchiveBackAndForthHidesNoCompany) {
    const Conteudo sistemaAntes = conteudo(sistema());
    const Conteudo alfa = conteudo(empresa(1));
    const Conteudo beta = conteudo(empresa(2));
    db::Database::instance().closeFolder(empresa(1));
    db::Database::instance().closeFolder(empresa(2));
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Bkp13-12.mbk"), {0, 1}), ServicosBackupDoPrograma()));
    ASSERT_TRUE(QFile::rename(pasta.file("Bkp13-12.mbk"), pasta.file("Pre2.mbk")));
    ASSERT_TRUE(GeraBackup(pedido(pasta.file("Pre2.mbk"), {2}), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    ASSERT_TRUE(QFile::rename(pasta.file("Pre2.mbk"), pasta.file("Bkp13-12.mbk")));
    const QString arquivo = pasta.file("Bkp13-12.mbk");
    const QStringList todas{LinhaPadroes, "001 - ALFA", "002 - BETA"};
    InformacaoArquivo info;
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info)) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(info.linhas, todas);
    ASSERT_TRUE(GeraBackup(pedido(arquivo, {1}), ServicosBackupDoPrograma()));
    ASSERT_TRUE(LeInformacaoArquivo(arquivo, info));
    EXPECT_EQ(info.linhas, todas);
    const auto cabecalhos = [&] {
        QStringList c = compactador::entradas(arquivo).value_or(QStringList());
        c.removeIf([](const QString& n) { return !n.endsWith(".ID", Qt::CaseInsensitive); });
        return c;
    };
    EXPECT_EQ(cabecalhos(), QStringList({"Bkp13-12.ID"}));
    for (int i = 0; i < info.linhas.size(); ++i) {
        SCOPED_TRACE(info.linhas[i].toStdString());
        testsupport::TempFolder novo;
        DiretorioRaiz = novo.path() + "\\";
        mensagens.clear();
        EXPECT_TRUE(RestauraBackup(restauracao(arquivo, info, i), {})) << mensagens.texts().join("\n").toStdString();
        DiretorioRaiz = pasta.path() + "\\";
        const QString restaurada = novo.path() + QStringList{"/Tabelas", "/Tabelas/001", "/Tabelas/002"}[i];
        EXPECT_EQ(conteudo(restaurada), (QList<Conteudo>{sistemaAntes, alfa, beta}[i]));
        db::Database::instance().closeFolder(restaurada);
    }

    // What an older version left: the header named after the archive is
    // the older one, and lists company 1 only.
    ASSERT_TRUE(QFile::copy(arquivo, pasta.file("Velho.mbk")));
    pasta.write("Velho.ID", "[CABECALHO]\r\nData=01/01/2020\r\nHora=08:00:00\r\nVersaoStr=" +
                                QByteArray::number(VersaoDicionario) + "\r\n[LISTA]\r\n001=001 - ALFA\r\n");
    ASSERT_TRUE(compactador::adiciona(pasta.file("Velho.mbk"), pasta.file("Velho.ID")));
    ASSERT_TRUE(LeInformacaoArquivo(pasta.file("Velho.mbk"), info)) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(info.linhas, todas);
    EXPECT_EQ(info.titulo.left(20), "Backup em " + QDate::currentDate().toString("dd/MM/yyyy"));
}

// A custom copy over an earlier custom copy of the same company made with
// another table list: a question (default No) names the tables that would
// leave the archive; No keeps the archive byte for byte, Yes replaces the
// copy. A list that keeps every table asks nothing.
TEST_F(BackupServico, ACustomCopyDroppingTablesOfAnEarlierOneIsAskedFirst) {
    pasta.write("Programa/Duas.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\nTABELA_2=TbCen\r\n");
    pasta.write("Programa/Uma.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    const QString arquivo = pasta.file("Copia.mbk");
    auto personalizado = [&](const char* lista) {
        PedidoBackup p = pedido(arquivo, {1});
        p.personalizado = true;
        p.listaPersonalizada = pasta.file(QString("Programa/") + lista);
        return p;
    };
    ASSERT_TRUE(GeraBackup(personalizado("Duas.ini"), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    const QByteArray antes = pasta.read("Copia.mbk");

    mensagens.clear();
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(GeraBackup(personalizado("Uma.ini"), ServicosBackupDoPrograma()));
    ASSERT_EQ(mensagens.count(), 2) << mensagens.texts().join("\n---\n").toStdString();
    const auto& pergunta = mensagens.shown()[0];
    EXPECT_TRUE(pergunta.text.contains("001 - ALFA: TBCEN")) << pergunta.text.toStdString();
    EXPECT_FALSE(pergunta.text.contains("TbHis")) << pergunta.text.toStdString();
    EXPECT_EQ(pergunta.defaultAnswer, msg::Answer::No);
    EXPECT_EQ(mensagens.lastText(), "Backup cancelado pelo operador: nenhum arquivo de backup foi gravado.");
    EXPECT_TRUE(pasta.read("Copia.mbk") == antes);
    EXPECT_TRUE(marcadores().isEmpty());

    mensagens.clear();
    mensagens.expect(msg::Answer::Yes);
    ASSERT_TRUE(GeraBackup(personalizado("Uma.ini"), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    const auto cabecalho = backup7z::LeCabecalho(arquivo);
    ASSERT_TRUE(cabecalho.has_value());
    EXPECT_EQ(cabecalho->tabelasPersonalizadas.value(1), QStringList({"TbHis"}));
    // The copy itself holds only that table (read as an older header, which did not say).
    EXPECT_EQ(backup7z::TabelasDaCopia(arquivo, backup7z::Cabecalho{}, 1), QStringList({"TbHis"}));

    // Back to both tables: nothing leaves, nothing is asked.
    mensagens.clear();
    ASSERT_TRUE(GeraBackup(personalizado("Duas.ini"), ServicosBackupDoPrograma()))
        << mensagens.texts().join("\n").toStdString();
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
    EXPECT_EQ(mensagens.count(), 1) << mensagens.texts().join("\n---\n").toStdString();
}

// A backup waiting for another station's run on the same archive says so
// while it waits; a sound archive without its header is said in words on
// the restore page.
TEST_F(BackupServico, AWaitAndAMissingHeaderAreSaidInWords) {
    const QString arquivo = pasta.file("Copia.mbk");
    backup7z::TravaDoArquivo outra;
    ASSERT_TRUE(outra.toma(arquivo));
    QStringList textos;
    PedidoBackup p = pedido(arquivo, {1});
    p.progresso = [&textos](const QString& texto, int) {
        textos << texto;
        return false; // the operator gives up waiting
    };
    EXPECT_FALSE(GeraBackup(p, ServicosBackupDoPrograma()));
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.first(), backup7z::TextoAguardando);
    EXPECT_FALSE(textos.join("\n").contains("Compactando")) << textos.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    pasta.write("Solto.txt", "um arquivo qualquer");
    ASSERT_TRUE(compactador::adiciona(pasta.file("SemCabecalho.mbk"), pasta.file("Solto.txt")));
    mensagens.clear();
    InformacaoArquivo info;
    EXPECT_FALSE(LeInformacaoArquivo(pasta.file("SemCabecalho.mbk"), info));
    EXPECT_TRUE(info.linhas.isEmpty());
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().contains("não contém o cabeçalho do backup (SemCabecalho.ID)"))
        << mensagens.lastText().toStdString();
}

// Paths in the boxes are spelled one way, whatever separators the name
// they come from was written with.
TEST_F(BackupServico, PathsInMessagesUseOneSeparator) {
    // A custom backup whose staging cannot be made (a file where its folder goes).
    pasta.write("Programa/BkpPers.ini", "[TABELAS]\r\nTABELA_1=TbHis\r\n");
    pasta.write("BkpPers", "um arquivo");
    PedidoBackup p = pedido(pasta.file("Copia.mbk"), {1});
    p.personalizado = true;
    p.listaPersonalizada = pasta.file("Programa/BkpPers.ini");
    EXPECT_FALSE(GeraBackup(p, ServicosBackupDoPrograma()));
    // A restore from a name typed with backslashes.
    PedidoRestauracao r;
    r.arquivo = pasta.path() + "\\Falta\\Copia.mbk";
    r.linhas = {"001 - ALFA"};
    r.selecionadas = {0};
    EXPECT_FALSE(RestauraBackup(r, ServicosBackupDoPrograma()));
    const QString textos = mensagens.texts().join("\n");
    EXPECT_TRUE(textos.contains(pasta.file("BkpPers/001"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains("Arquivo não encontrado: " + pasta.file("Falta/Copia.mbk")))
        << textos.toStdString();
    EXPECT_FALSE(textos.contains("\\")) << textos.toStdString();
}

// The archive name typed on the backup page: the keys it takes, when it names
// a folder only, and the check Enter makes; the default title and file name.
TEST(NomeBackup, TypedNameRules) {
    for (const QChar c : QStringLiteral("Az09-:\\/"))
        EXPECT_TRUE(CaractereDoNomeBackup(c)) << QString(c).toStdString();
    for (const QChar c : QStringLiteral(" ._áÇ*?"))
        EXPECT_FALSE(CaractereDoNomeBackup(c)) << QString(c).toStdString();

    const struct {
        const char* texto;
        bool pasta;
    } pastas[] = {{"C:", true}, {"C:\\Bkp\\", true}, {"/tmp/", true}, {"C:\\Bkp01-03.mbk", false}, {"", false}};
    for (const auto& c : pastas)
        EXPECT_EQ(NomeBackupNomeiaPasta(QString::fromUtf8(c.texto)), c.pasta) << c.texto;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString nome;
        NomeBackup esperado;
        const char* mensagem;
    } nomes[] = {
        {QString(), NomeBackup::Vazio, "Arquivo inválido!"},
        {QStringLiteral("   "), NomeBackup::Vazio, "Arquivo inválido!"},
        {dir.filePath("falta/Copia.mbk"), NomeBackup::SemDiretorio, "Diretório não encontrado!"},
        {dir.filePath("Copia.mbk") + "  ", NomeBackup::Valido, ""},
    };
    for (const auto& c : nomes) {
        EXPECT_EQ(VerificaNomeBackup(c.nome), c.esperado) << c.nome.toStdString();
        EXPECT_EQ(MensagemNomeBackup(c.esperado), QString::fromUtf8(c.mensagem));
    }

    EXPECT_EQ(TituloBackupPadrao(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9))), "Backup em 07/03/2026 08:05:09");
    EXPECT_EQ(NomeBackupDoDia(QDate(2026, 3, 7)), "Bkp07-03.mbk");
}

} // namespace
