/*
 * Tests the login session. The checks cover control files in the system folder that block access,
 * the backup marker and its lock, lookup of an operator by name and password hash, loading an
 * operator into the context, and the sorted operator list. They also cover the per-operator
 * session rows in TbOprLog, where a station holds its row by keeping it in Edit. The tests with
 * helper processes (sessao_station) show that this hold dies with its process and that
 * simultaneous logins after a crash each take their own row.
 */
#include "core/Sessao.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Senhas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/StationProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SessaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The minimum hashing setting keeps each operator() call quick, and ReiniciaContexto
        // clears the globals before the tables are built.
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        DiretorioRaiz = pasta.path() + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbOprLog"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        opr.setDatabaseName(sistema);
        opr.setTableName("TbOpr");
        opr.open();
        log.setDatabaseName(sistema);
        // The log cursor is left unopened, and TomaSessao is given unopened cursors throughout
        // these tests.
        log.setTableName("TbOprLog");
    }
    void TearDown() override {
        InstalaGanchoSessao({});
        opr.close();
        log.close();
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    void operador(int codigo, const QString& nome, const QString& senha, int nivel = 0) {
        opr.append();
        opr["cod_opr"].setInteger(codigo);
        opr["nom_opr"].setString(nome);
        // The password is stored as a hash made by senhas::gera, as login expects, together with
        // period 03/24 and batch 001/2024, which CarregaOperador copies into the context.
        opr["sen_opr"].setString(senhas::gera(senha));
        opr["niv_opr"].setInteger(nivel);
        opr["mes_opr"].setString("03");
        opr["ano_opr"].setString("24");
        opr["lot_opr"].setString("001/2024");
        opr.post();
    }

    testsupport::TempFolder pasta;
    QString sistema;
    db::Table opr, log;
    msg::ScriptedMessages mensagens;
};

TEST_F(SessaoTest, ArquivosDeControle) {
    EXPECT_TRUE(ArquivoDeControlePresente().isEmpty());
    // The files are checked in this order; the backup message is matched by its start because it
    // may carry more text.
    const struct {
        const char* arquivo;
        const char* mensagem;
    } casos[] = {
        {"Trava.bkp", "Arquivos Padrões em processo de Backup! Acesso negado."},
        {"Web.Ctr", "Arquivos em processo de envio para web! Acesso negado."},
        {"AtualProd.Ctr", "Arquivos em processo de Atualização de Produtos! Acesso negado."},
    };
    for (const auto& c : casos) {
        pasta.write(QString("Tabelas/") + c.arquivo, "");
        EXPECT_TRUE(ArquivoDeControlePresente().startsWith(QString::fromUtf8(c.mensagem))) << c.arquivo;
        QFile::remove(pasta.file(QString("Tabelas/") + c.arquivo));
    }
    // The first of the list wins when several are present.
    pasta.write("Tabelas/AtualProd.Ctr", "");
    pasta.write("Tabelas/Web.Ctr", "");
    EXPECT_EQ(ArquivoDeControlePresente(), "Arquivos em processo de envio para web! Acesso negado.");
}

// The backup marker's message says whether its run goes on (its lock is
// held) or is over (a level-0 operator may clear it at login).
TEST_F(SessaoTest, MarcadorDeBackupVivoOuAbandonado) {
    NomeOperador = "JOSE";
    TravaDeBackup trava;
    // TravaDeBackup takes the lock that marks a backup run as in progress; the marker records
    // NomeOperador and the given time.
    ASSERT_TRUE(trava.toma(sistema));
    ASSERT_TRUE(GravaMarcadorBackup(pasta.file("Tabelas/Trava.bkp"), QDateTime({2026, 2, 1}, {10, 0})));
    SituacaoMarcador s = LeSituacaoMarcador(sistema);
    EXPECT_TRUE(s.existe && s.emAndamento && s.comTrava);
    EXPECT_EQ(s.autor(), "JOSE em 01/02/2026 10:00:00");
    EXPECT_EQ(ArquivoDeControlePresente(), "Arquivos Padrões em processo de Backup! Acesso negado.\r\n"
                                           "Backup/restauração iniciado por JOSE em 01/02/2026 10:00:00 ainda em "
                                           "andamento.\r\nAguarde o seu término e entre novamente.");
    EXPECT_FALSE(MarcadorPadroesAbandonado());
    // While the lock is held the marker is not abandoned, so it cannot be released.
    EXPECT_FALSE(LiberaMarcadorAbandonado(sistema));

    // Dropping the lock makes the same marker read as abandoned, and the message then offers a
    // level-0 operator the release.
    trava.solta(); // the run died
    s = LeSituacaoMarcador(sistema);
    EXPECT_TRUE(s.existe && !s.emAndamento);
    EXPECT_TRUE(ArquivoDeControlePresente().contains("Um operador de nível 0 pode liberar o acesso"));
    EXPECT_TRUE(MarcadorPadroesAbandonado());
    pasta.write("Tabelas/Web.Ctr", "");
    // Another program's control file blocks the offer even though the marker is abandoned.
    EXPECT_FALSE(MarcadorPadroesAbandonado()) << "another program's control file is never offered";
    QFile::remove(pasta.file("Tabelas/Web.Ctr"));
    EXPECT_TRUE(LiberaMarcadorAbandonado(sistema));
    EXPECT_FALSE(LeSituacaoMarcador(sistema).existe);
    EXPECT_TRUE(ArquivoDeControlePresente().isEmpty());
}

TEST_F(SessaoTest, SenhaConferidaEmMaiusculasContraOHash) {
    operador(1, "ZUVARU", "ZUVARU");
    operador(2, "ANA", "SEGREDO", 2);
    operador(3, "ANA", "OUTRA", 5);

    // The typed password is upper-cased before being checked against the hash, and the two ANA
    // rows are told apart by password alone.
    EXPECT_TRUE(LocalizaOperadorPorSenha(opr, "ANA", "segredo"));
    EXPECT_EQ(opr["cod_opr"].asInteger(), 2);
    EXPECT_TRUE(LocalizaOperadorPorSenha(opr, "ANA", "OUTRA"));
    EXPECT_EQ(opr["cod_opr"].asInteger(), 3);
    EXPECT_FALSE(LocalizaOperadorPorSenha(opr, "ANA", "ZUVARU"));
    EXPECT_FALSE(LocalizaOperadorPorSenha(opr, "ana", "SEGREDO")) << "the name matches exactly";
    EXPECT_FALSE(LocalizaOperadorPorSenha(opr, "ZUVARU", ""));
    EXPECT_TRUE(LocalizaOperadorPorSenha(opr, "ZUVARU", "zuvaru"));
    EXPECT_EQ(opr["cod_opr"].asInteger(), 1);
}

TEST_F(SessaoTest, OperadorCarregadoNoContexto) {
    operador(7, "BETO", "X", 3);
    ASSERT_TRUE(LocalizaOperadorPorSenha(opr, "BETO", "X"));
    CarregaOperador(opr);
    EXPECT_EQ(CodigoOperador, 7);
    EXPECT_EQ(NomeOperador, "BETO");
    EXPECT_EQ(NivelOperador, 3);
    EXPECT_TRUE(senhas::confere("X", SenhaOperador));
    EXPECT_EQ(MesPeriodo.str(), "03");
    EXPECT_EQ(AnoPeriodo.str(), "24");
    EXPECT_EQ(LoteAtual.str(), "001/2024");
}

TEST_F(SessaoTest, ListaOrdenadaComOUsuarioDaRedePreSelecionado) {
    operador(1, "ZUVARU", "A");
    operador(2, "carla", "A");
    operador(3, "BRUNO", "A");
    // Names are sorted ignoring case. A network user that matches no name selects index 0, while
    // "Carla" matches "carla" ignoring case.
    ListaOperadores l = MontaListaOperadores(opr, "nobody");
    EXPECT_EQ(l.nomes, QStringList({"BRUNO", "carla", "ZUVARU"}));
    EXPECT_EQ(l.selecionado, 0);
    l = MontaListaOperadores(opr, "Carla");
    EXPECT_EQ(l.selecionado, 1);
}

TEST_F(SessaoTest, LinhaDeSessaoCriadaSeguraERemovida) {
    // A taken session leaves the row in Edit; that edit is the hold another cursor runs into.
    EXPECT_EQ(TomaSessao(log, 4), ResultadoSessao::Tomada);
    EXPECT_EQ(log.state(), db::State::Edit);
    // Another cursor (as another station would) is refused.
    db::Table outro;
    outro.setDatabaseName(sistema);
    outro.setTableName("TbOprLog");
    EXPECT_EQ(TomaSessao(outro, 4), ResultadoSessao::JaLogado);
    EXPECT_EQ(TomaSessao(outro, 5), ResultadoSessao::Tomada) << "another operator has a row of its own";
    // Cancelling the second cursor's edit releases operator 5's row, which is left in the table.
    outro.cancel();

    // Removal deletes operator 4's row and returns the cursor to Browse; rows are keyed by
    // operator code and "QV".
    RemoveSessao(log, 4);
    EXPECT_EQ(log.state(), db::State::Browse);
    log.setIndexFieldNames("cod_opr;sis_opr");
    EXPECT_FALSE(log.findKey({4, "QV"}));
    EXPECT_TRUE(log.findKey({5, "QV"}));
}

// The exit removes the operator's row even when the cursor no longer holds
// it (its edit cancelled, or standing on another row); a row another station
// holds stays.
TEST_F(SessaoTest, LinhaDeSessaoProcuradaQuandoOCursorNaoASegura) {
    // A fresh cursor is used so the check does not depend on where log stands.
    auto existe = [&](int codigo) {
        db::Table t;
        t.setDatabaseName(sistema);
        t.setTableName("TbOprLog");
        t.open();
        t.setIndexFieldNames("cod_opr;sis_opr");
        return t.findKey({codigo, "QV"});
    };
    ASSERT_EQ(TomaSessao(log, 4), ResultadoSessao::Tomada);
    log.cancel();
    // After the cancel the cursor no longer holds row 4, yet the row is still found and deleted.
    RemoveSessao(log, 4);
    EXPECT_FALSE(existe(4)) << "edit lost";

    ASSERT_EQ(TomaSessao(log, 5), ResultadoSessao::Tomada);
    ASSERT_EQ(TomaSessao(log, 6), ResultadoSessao::Tomada) << "the cursor now holds row 6";
    // The cursor now stands on row 6, so RemoveSessao has to find row 5 by key.
    RemoveSessao(log, 5);
    EXPECT_FALSE(existe(5)) << "another row held";
    EXPECT_TRUE(existe(6));

    db::Table outro;
    outro.setDatabaseName(sistema);
    outro.setTableName("TbOprLog");
    ASSERT_EQ(TomaSessao(outro, 7), ResultadoSessao::Tomada);
    // Row 7 is in Edit on another cursor; removing it neither throws nor deletes it.
    EXPECT_NO_THROW(RemoveSessao(log, 7));
    EXPECT_TRUE(existe(7)) << "held by another station";
    outro.cancel();

    // Operator 8 has no row, so nothing is deleted.
    RemoveSessao(log, 8);
    EXPECT_TRUE(existe(6)) << "no row of its own: nothing deleted";
}

// The same operator on a second station: refused while that station lives,
// accepted once it is killed (its lock dies with it).
TEST_F(SessaoTest, MesmoOperadorEmOutroProcesso) {
    QProcess estacao;
    estacao.setProgram(testsupport::testBinDir() + "/sessao_station");
    estacao.setArguments({"sessao", DiretorioRaiz, "1"});
    estacao.start();
    // The station prints "tomada" once it holds operator 1's row.
    ASSERT_TRUE(estacao.waitForReadyRead(10000));
    ASSERT_EQ(estacao.readLine().trimmed(), "tomada");

    EXPECT_EQ(TomaSessao(log, 1), ResultadoSessao::JaLogado);
    EXPECT_EQ(TomaSessao(log, 2), ResultadoSessao::Tomada);
    log.cancel();

    // Killing the station releases its hold, and operator 1 can then take the row.
    estacao.kill();
    ASSERT_TRUE(estacao.waitForFinished(5000));
    EXPECT_EQ(TomaSessao(log, 1), ResultadoSessao::Tomada);
}

// Between the login's finding its row and its edit, another station's login
// sweeps the row (its station died) and another operator's new row takes its
// row id, that operator's station not yet holding it or holding it already:
// the login holds its own row, and the other operator's row stays his.
TEST_F(SessaoTest, OLoginSoSeguraASuaPropriaLinha) {
    for (const bool outroSegura : {false, true}) {
        SCOPED_TRACE(outroSegura ? "held by its station" : "not yet held");
        // Operator 4's row, left by a station that died: the table's last row.
        ASSERT_EQ(TomaSessao(log, 4), ResultadoSessao::Tomada);
        const qint64 rowid = log.rowId();
        log.close();
        db::Table outra;
        outra.setDatabaseName(sistema);
        outra.setTableName("TbOprLog");
        outra.open();
        outra.setIndexFieldNames("cod_opr;sis_opr");
        bool feito = false;
        // The hook runs at the "achada" step, between TomaSessao finding row 4 and editing it. It
        // runs once: it deletes row 4 through another cursor and inserts operator 5, and that row
        // reuses the deleted row's id.
        InstalaGanchoSessao([&](const QString& passo) {
            if (passo != "achada" || feito)
                return;
            feito = true;
            ASSERT_TRUE(outra.findKey({4, "QV"}));
            ASSERT_EQ(outra.remove(), db::EditResult::Granted);
            outra.append();
            outra["cod_opr"].setInteger(5);
            outra["sis_opr"].setString("QV");
            outra.post();
            ASSERT_EQ(outra.rowId(), rowid) << "the new row takes the swept row's id";
            // In the second pass the other cursor also holds the new row, so an edit by row id
            // alone would clash with it or take operator 5's row.
            if (outroSegura)
                ASSERT_EQ(outra.edit(), db::EditResult::Granted);
        });
        EXPECT_EQ(TomaSessao(log, 4), ResultadoSessao::Tomada);
        InstalaGanchoSessao({});
        EXPECT_TRUE(feito);
        EXPECT_EQ(log.state(), db::State::Edit);
        // The login ends up holding a row with operator 4's own key, whichever way the other row
        // was held.
        EXPECT_EQ(log["cod_opr"].asInteger(), 4);
        EXPECT_EQ(log["sis_opr"].asString(), "QV");
        // Operator 5's row was not taken by the login, so his own cursor can still take it.
        EXPECT_EQ(TomaSessao(outra, 5), ResultadoSessao::Tomada) << "operator 5's row is free for his station";
        EXPECT_EQ(outra["cod_opr"].asInteger(), 5);
        RemoveSessao(outra, 5);
        RemoveSessao(log, 4);
    }
}

// A power cut: every station dies at once and every operator logs in again
// at once, each login sweeping the rows the other dead stations left while
// the others take theirs back. No login is refused, and each station holds
// its own operator's row.
TEST_F(SessaoTest, TodasAsEstacoesMortasEntramDeNovoAoMesmoTempo) {
    // Eight stations log in at once, over ten rounds.
    constexpr int estacoes = 8;
    constexpr int voltas = 10;
    for (int i = 1; i <= estacoes; ++i)
        operador(i, QString("OPR%1").arg(i), "SEGREDO");
    for (int volta = 1; volta <= voltas; ++volta) {
        SCOPED_TRACE(volta);
        std::vector<std::unique_ptr<testsupport::StationProcess>> vivas;
        for (int i = 1; i <= estacoes; ++i)
            vivas.push_back(std::make_unique<testsupport::StationProcess>(
                "sessao_station", QStringList{"entra", DiretorioRaiz, QString("OPR%1").arg(i), "SEGREDO"}));
        for (const auto& estacao : vivas)
            ASSERT_EQ(estacao->readLine(), "pronto");
        for (const auto& estacao : vivas)
            estacao->writeLine("entra");
        for (int i = 1; i <= estacoes; ++i)
            EXPECT_EQ(vivas[i - 1]->readLine(60000).toStdString(), QString("entrou %1 QV").arg(i).toStdString());
        for (int i = 1; i <= estacoes; ++i)
            EXPECT_TRUE(SessaoViva(sistema, i)) << i;
        for (const auto& estacao : vivas)
            estacao->process.kill(); // SIGKILL, all at once
        for (const auto& estacao : vivas)
            estacao->process.waitForFinished();
    }
}

} // namespace
