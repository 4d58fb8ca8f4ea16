// The login's steps without the start window: the control files, the typed
// password, a backup marker whose run is over, the session row.

#include "core/EntradaOperador.h"

#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Inicio.h"
#include "core/Senhas.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "AcessoSupport.h"
#include "StationProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EntradaOperadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        QDir().mkpath(pasta.file("prog"));
        DefinePrograma(pasta.file("prog/Contab"));
        DiretorioRaiz = pasta.file("dados") + "/";
        const QString sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbOprLog"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&log, "TbOprLog"}, {&outraEstacao, "TbOprLog"}}) {
            t->setDatabaseName(sistema);
            t->setTableName(nome);
            t->open();
        }
        testsupport::gravaOperador(1, "ZUVARU", "ZUVARU", 0);
        testsupport::gravaOperador(2, "ANA", "SEGREDO", 2);
    }
    void TearDown() override {
        InstalaGanchoSessao({});
        for (db::Table* t : {&opr, &log, &outraEstacao})
            t->close();
        db::Database::instance().closeAll();
        DefinePrograma({});
        ReiniciaContexto();
    }
    EntradaOperador entra(const QString& nome, const QString& senha) {
        return EntraOperador(opr, log, nome, senha, [this](int codigo) { limpas << codigo; });
    }

    testsupport::TempFolder pasta;
    db::Table opr, log, outraEstacao;
    msg::ScriptedMessages mensagens;
    QList<int> limpas;
};

TEST_F(EntradaOperadorTest, SenhaSessaoEContexto) {
    EntradaOperador r = entra("ANA", "NAO");
    EXPECT_EQ(r.resultado, ResultadoEntrada::SenhaIncorreta);
    EXPECT_EQ(r.mensagem, "A senha digitada está incorreta! Acesso negado.");
    EXPECT_EQ(CodigoOperador, 0);

    // Another station holds ANA's session row.
    ASSERT_EQ(TomaSessao(outraEstacao, 2), ResultadoSessao::Tomada);
    r = entra("ANA", "SEGREDO");
    EXPECT_EQ(r.resultado, ResultadoEntrada::JaLogado);
    EXPECT_EQ(r.mensagem, "Operador já está logado! Acesso negado.");
    EXPECT_TRUE(limpas.isEmpty());
    outraEstacao.close();

    r = entra("ANA", "SEGREDO");
    EXPECT_EQ(r.resultado, ResultadoEntrada::Entrou);
    EXPECT_TRUE(r.mensagem.isEmpty());
    EXPECT_EQ(CodigoOperador, 2);
    EXPECT_EQ(NomeOperador, "ANA");
    EXPECT_EQ(NivelOperador, 2);
    EXPECT_EQ(limpas, QList<int>{2});
    EXPECT_TRUE(mensagens.unexpected().isEmpty());
}

// A control file refuses the login before the password is checked.
TEST_F(EntradaOperadorTest, ArquivoDeControleFechaAPasta) {
    pasta.write("dados/Tabelas/Web.Ctr", "");
    const EntradaOperador r = entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(r.resultado, ResultadoEntrada::PastaFechada);
    EXPECT_EQ(r.mensagem, ArquivoDeControlePresente());
    EXPECT_FALSE(r.mensagem.isEmpty());
    EXPECT_EQ(CodigoOperador, 0);
    EXPECT_TRUE(limpas.isEmpty());
}

// A backup marker whose run is over: refused to a level other than 0, offered
// to level 0 (No keeps it, Yes clears it and the login goes on).
TEST_F(EntradaOperadorTest, MarcadorAbandonadoSoParaONivelZero) {
    pasta.write("dados/Tabelas/trava.bkp", "");
    const QString marcador = pasta.file("dados/Tabelas/trava.bkp");
    EntradaOperador r = entra("ANA", "SEGREDO");
    EXPECT_EQ(r.resultado, ResultadoEntrada::PastaFechada);
    EXPECT_TRUE(r.mensagem.contains("Um operador de nível 0 pode liberar o acesso"));
    EXPECT_EQ(mensagens.count(), 0);

    mensagens.expect(msg::Answer::No);
    r = entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(r.resultado, ResultadoEntrada::PastaFechada);
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    EXPECT_TRUE(QFileInfo::exists(marcador));
    EXPECT_EQ(CodigoOperador, 0);

    mensagens.expect(msg::Answer::Yes);
    r = entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(r.resultado, ResultadoEntrada::Entrou);
    EXPECT_FALSE(QFileInfo::exists(marcador));
    EXPECT_EQ(CodigoOperador, 1);
}

// The login's repair runs before anything is offered: a marker it clears
// never reaches the question. A dead run's marker that says a restore's swap
// began is never offered, nor deleted by the offer's own path: the folder
// stays closed until the repair has undone the swap.
TEST_F(EntradaOperadorTest, OReparoVemAntesDeQualquerOferta) {
    const QString sistema = DiretorioRaiz + "Tabelas";
    NomeOperador = "JOSE";
    ASSERT_TRUE(GravaMarcadorBackup(pasta.file("dados/Tabelas/Trava.bkp")));
    ASSERT_TRUE(MarcaRestauracaoPendente(pasta.file("dados/Tabelas/Trava.bkp")));
    NomeOperador.clear();

    // Without a repair (or one that could not undo the swap): refused, nothing asked.
    QStringList passos;
    InstalaReparoDoLogin([&passos] { passos << "reparo"; });
    EntradaOperador r = entra("ZUVARU", "ZUVARU");
    EXPECT_EQ(passos, QStringList{"reparo"});
    EXPECT_EQ(r.resultado, ResultadoEntrada::PastaFechada);
    EXPECT_TRUE(r.mensagem.contains("ainda precisa ser desfeita")) << r.mensagem.toStdString();
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_FALSE(LiberaMarcadorAbandonado(sistema));
    EXPECT_TRUE(QFileInfo::exists(pasta.file("dados/Tabelas/Trava.bkp")));

    // The repair undoes the swap and deletes the marker: the login goes on unasked.
    InstalaReparoDoLogin([&] {
        passos << "reparo";
        QFile::remove(pasta.file("dados/Tabelas/Trava.bkp"));
    });
    r = entra("ZUVARU", "ZUVARU");
    InstalaReparoDoLogin({});
    EXPECT_EQ(r.resultado, ResultadoEntrada::Entrou) << r.mensagem.toStdString();
    EXPECT_EQ(passos.size(), 2);
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_EQ(CodigoOperador, 1);
}

// Only a live session refuses the login. ANA's row is left by a station that
// died; meanwhile another station holds it for good (her session, alive), or
// only for a moment: its own login sweeping the rows of dead stations, or a
// test of whether her session lives. That station goes on once the login
// finds the row held.
TEST_F(EntradaOperadorTest, SoUmaSessaoVivaRecusaOLogin) {
    const struct {
        const char* caso;
        QStringList estacao;   // the other station's arguments after the data folder
        const char* segurando; // what it says once it holds or tests the row
        bool momento;          // it goes on when told to
        ResultadoEntrada resultado;
    } casos[] = {
        {"sessao viva", {"sessao", "2"}, "tomada", false, ResultadoEntrada::JaLogado},
        {"varredura", {"varre"}, "retida", true, ResultadoEntrada::Entrou},
        {"sondagem", {"sonda", "2"}, "sondando", true, ResultadoEntrada::Entrou},
        {"linha morta", {}, nullptr, false, ResultadoEntrada::Entrou},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // ANA's row, held by no one.
        log.close();
        ASSERT_EQ(TomaSessao(outraEstacao, 2), ResultadoSessao::Tomada);
        outraEstacao.cancel();

        std::unique_ptr<testsupport::StationProcess> outra;
        if (!c.estacao.isEmpty()) {
            QStringList argumentos = c.estacao;
            argumentos.insert(1, DiretorioRaiz);
            outra = std::make_unique<testsupport::StationProcess>("sessao_station", argumentos);
            ASSERT_EQ(outra->readLine().toStdString(), c.segurando);
        }
        bool solta = false;
        InstalaGanchoSessao([&](const QString& passo) {
            if (passo == "ocupada" && c.momento && !solta) {
                solta = true;
                outra->writeLine("segue");
            }
        });
        const EntradaOperador r = entra("ANA", "SEGREDO");
        InstalaGanchoSessao({});
        EXPECT_EQ(r.resultado, c.resultado) << r.mensagem.toStdString();
        if (c.resultado == ResultadoEntrada::JaLogado) {
            EXPECT_EQ(r.mensagem, "Operador já está logado! Acesso negado.");
        } else {
            EXPECT_EQ(log.state(), db::State::Edit);
            EXPECT_EQ(log.field("cod_opr").asInteger(), 2);
        }
    }
}

} // namespace
