// The operator switch: the login's refusals (a session row held by another
// program, the company's level, a closed system folder), the session rows
// it holds and gives back, what it records in the operator's row, and the
// window's password tries.

#include "admin/TrocaOperador.h"
#include "admin/ui/UniSen.h"

#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Senhas.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "StationProcess.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// logLogin and logTroca are two handles on the same TbOprLog table. SetUp takes the login's
// session row through logLogin, and tabelas() hands all four tables to the switch.
class TrocaOperadorTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QString sistema;
    db::Table opr, emp, logLogin, logTroca;

    // There are two operators named ANA: code 1 with password A1 and code 4 with OUTRA. The switch
    // picks the one whose password matches. BIA last worked on company 2, and CAIO has level 5.
    // The password cost is set to its minimum and the switch's try counter is zeroed so each test
    // starts clean.
    void SetUp() override {
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        ZeraTentativasTroca();
        DiretorioRaiz = pasta.path() + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbOprLog", "TbEmp"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        for (auto [t, nome] : {std::pair{&opr, "TbOpr"}, {&emp, "TbEmp"}, {&logLogin, "TbOprLog"},
                               {&logTroca, "TbOprLog"}}) {
            t->setDatabaseName(sistema);
            t->setTableName(nome);
            t->open();
        }
        operador(1, "ANA", "A1", 0, 1, "");
        operador(2, "BIA", "B2", 3, 2, "001/2026", "N");
        operador(3, "CAIO", "C3", 5, 1, "");
        operador(4, "ANA", "OUTRA", 0, 1, "002/2026", "S");
        empresa(1, 3);
        empresa(2, 9);

        // ANA (code 1) logged in on company 1.
        ASSERT_EQ(TomaSessao(logLogin, 1), ResultadoSessao::Tomada);
        opr.locate("cod_opr", {1});
        CarregaOperador(opr);
        DefineEmpresaDeTrabalho(1, 0, DiretorioRaiz + "TABELAS\\001", DiretorioRaiz + "TABELAS\\001");
    }
    // The session hook and the window's table provider are cleared before the tables close, so
    // later tests do not inherit them.
    void TearDown() override {
        InstalaGanchoSessao({});
        TForSen::DefineTabelas({});
        for (db::Table* t : {&opr, &emp, &logLogin, &logTroca})
            t->close();
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    // Each operator gets a hashed password and the same period, 04/26. lan_opr defaults to "N".
    void operador(int codigo, const char* nome, const char* senha, int nivel, int empresa, const char* lote,
                  const char* lan = "N") {
        opr.append();
        opr["cod_opr"].setInteger(codigo);
        opr["nom_opr"].setString(nome);
        opr["sen_opr"].setString(senhas::gera(senha));
        opr["niv_opr"].setInteger(nivel);
        opr["emp_opr"].setInteger(empresa);
        opr["lot_opr"].setString(lote);
        opr["mes_opr"].setString("04");
        opr["ano_opr"].setString("26");
        opr["lan_opr"].setString(lan);
        opr.post();
    }
    void empresa(int codigo, int nivel) {
        emp.append();
        emp["cod_emp"].setInteger(codigo);
        emp["nom_emp"].setString(QString("EMPRESA %1").arg(codigo));
        emp["niv_emp"].setInteger(nivel);
        emp.post();
    }
    TabelasTroca tabelas() { return {opr, emp, logLogin, logTroca}; }
    // Runs the switch and keeps its message in ultimaMensagem for the checks that follow.
    ResultadoTroca troca(const char* nome, const char* senha) {
        QString mensagem;
        const ResultadoTroca r = TrocaOperador(tabelas(), nome, senha, &mensagem);
        ultimaMensagem = mensagem;
        return r;
    }
    // Another station tries to take the operator's session row.
    QString outraEstacao(int codigo) {
        testsupport::StationProcess estacao("sessao_station",
                                            {"sessao", DiretorioRaiz, QString::number(codigo)});
        const QString resposta = estacao.readLine();
        if (resposta == "tomada")
            estacao.writeLine("fim");
        estacao.process.waitForFinished();
        return resposta;
    }
    // Reads the column through its own table handle, separate from the fixture's opr.
    QVariant coluna(int codigo, const char* nome) {
        auto t = std::make_unique<db::Table>();
        t->setDatabaseName(sistema);
        t->setTableName("TbOpr");
        t->open();
        return t->lookup("cod_opr", {codigo}, nome);
    }
    QString ultimaMensagem;
};

// While the other process holds BIA's row, the switch returns JaLogado and ANA stays current. Once
// that process ends, the same switch succeeds.
TEST_F(TrocaOperadorTest, LinhaPresaPorOutroProcessoRecusa) {
    testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "2"});
    ASSERT_EQ(estacao.readLine(), "tomada");
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::JaLogado);
    EXPECT_EQ(ultimaMensagem, "Operador já está logado! Acesso negado.");
    EXPECT_EQ(CodigoOperador, 1);
    EXPECT_EQ(NomeOperador, "ANA");
    // The other station's end frees the row: the switch then goes through.
    estacao.writeLine("fim");
    estacao.process.waitForFinished();
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    EXPECT_EQ(CodigoOperador, 2);
}

// BIA's row, left by a station that died, held for a moment by another
// station's login sweeping it: the switch waits for it instead of refusing.
TEST_F(TrocaOperadorTest, VarreduraDeOutraEstacaoNaoRecusa) {
    {
        // The killed station leaves BIA's session row behind.
        testsupport::StationProcess morta("sessao_station", {"sessao", DiretorioRaiz, "2"});
        ASSERT_EQ(morta.readLine(), "tomada");
        morta.process.kill();
        morta.process.waitForFinished();
    }
    // The sweeping station answers "retida" while it holds the row, and keeps holding it until it
    // receives "segue".
    testsupport::StationProcess varredura("sessao_station", {"varre", DiretorioRaiz});
    ASSERT_EQ(varredura.readLine(), "retida");
    bool solta = false;
    // The hook reports the switch's steps. On the first "ocupada" it releases the sweep once, and
    // solta stops a second write, so the switch only succeeds if it waits rather than refusing.
    InstalaGanchoSessao([&](const QString& passo) {
        if (passo == "ocupada" && !solta) {
            solta = true;
            varredura.writeLine("segue");
        }
    });
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado) << ultimaMensagem.toStdString();
    InstalaGanchoSessao({});
    EXPECT_EQ(CodigoOperador, 2);
    EXPECT_EQ(varredura.readLine(), "varrido");
    EXPECT_EQ(outraEstacao(2), "ja logado");
    EXPECT_EQ(outraEstacao(1), "ja logado") << "the sweep leaves the login's live row";
}

// The second switch gives back BIA's row, so code 2 is free again, and holds code 4's row instead.
TEST_F(TrocaOperadorTest, DuasTrocasDevolvemAPrimeiraLinha) {
    ASSERT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    EXPECT_EQ(outraEstacao(2), "ja logado");
    ASSERT_EQ(troca("ANA", "OUTRA"), ResultadoTroca::Trocado);
    EXPECT_EQ(CodigoOperador, 4);
    EXPECT_EQ(outraEstacao(2), "tomada");
    EXPECT_EQ(outraEstacao(4), "ja logado");
    // The login's row stays held through every switch.
    EXPECT_EQ(outraEstacao(1), "ja logado");
}

// Switching back to the login operator takes no new row, because the login's row already covers
// code 1, and it frees BIA's row. Switching to BIA twice in a row keeps her row held.
TEST_F(TrocaOperadorTest, LinhasDestaEstacaoNaoSaoDeOutra) {
    ASSERT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    // Back to the operator who logged in: the login holds that row.
    EXPECT_EQ(troca("ANA", "A1"), ResultadoTroca::Trocado);
    EXPECT_EQ(CodigoOperador, 1);
    EXPECT_EQ(outraEstacao(1), "ja logado");
    EXPECT_EQ(outraEstacao(2), "tomada"); // the switched-in row was given back
    // Twice to the same operator: the switch's own row.
    ASSERT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    EXPECT_EQ(outraEstacao(2), "ja logado");
}

// Level 5 is refused on company 1, whose level is 3, while levels 0 and 3 pass. No session row is
// taken and emp_opr stays unchanged.
TEST_F(TrocaOperadorTest, NivelDaEmpresaRecusa) {
    EXPECT_EQ(troca("CAIO", "C3"), ResultadoTroca::NivelNaoPermitido);
    EXPECT_EQ(ultimaMensagem, "Operador com Nível não permitido para acessar esta empresa!");
    EXPECT_EQ(CodigoOperador, 1);
    EXPECT_EQ(outraEstacao(3), "tomada"); // no session row was taken
    EXPECT_EQ(coluna(3, "emp_opr").toInt(), 1);
}

// "B2" is BIA's password, so ANA with B2 is refused: the password is only checked against
// operators with the given name.
TEST_F(TrocaOperadorTest, SenhaInvalida) {
    EXPECT_EQ(troca("BIA", "ERRADA"), ResultadoTroca::SenhaInvalida);
    EXPECT_EQ(ultimaMensagem, "Senha Inválida!");
    EXPECT_EQ(troca("ANA", "B2"), ResultadoTroca::SenhaInvalida);
    EXPECT_EQ(CodigoOperador, 1);
}

// BIA's emp_opr was 2, not the current company 1, so her batch is cleared both in LoteAtual and in
// her row, and emp_opr is rewritten to 1. Her month, year and level are loaded.
// TextoPeriodoDaTroca gives "04/26" for "N" and "26" for "S".
TEST_F(TrocaOperadorTest, LoteSoFicaQuandoEDaEmpresa) {
    // BIA last worked on company 2: her batch is not this company's.
    ASSERT_EQ(troca("BIA", "B2"), ResultadoTroca::Trocado);
    EXPECT_TRUE(LoteAtual.isEmpty());
    EXPECT_EQ(coluna(2, "lot_opr").toString(), "");
    EXPECT_EQ(coluna(2, "emp_opr").toInt(), 1);
    EXPECT_EQ(MesPeriodo.str(), "04");
    EXPECT_EQ(AnoPeriodo.str(), "26");
    EXPECT_EQ(NivelOperador, 3);
    EXPECT_EQ(TextoPeriodoDaTroca("N"), "04/26");

    // The second ANA worked on company 1: her batch stays.
    ASSERT_EQ(troca("ANA", "OUTRA"), ResultadoTroca::Trocado);
    EXPECT_EQ(LoteAtual.str(), "002/2026");
    EXPECT_EQ(coluna(4, "lot_opr").toString(), "002/2026");
    EXPECT_EQ(TextoPeriodoDaTroca("S"), "26");
}

// With no working company, the switched-in row stores a null or zero company and no batch.
TEST_F(TrocaOperadorTest, SemEmpresaGravaEmpresaVazia) {
    LimpaEmpresaDeTrabalho();
    ASSERT_EQ(troca("ANA", "OUTRA"), ResultadoTroca::Trocado);
    EXPECT_TRUE(coluna(4, "emp_opr").isNull() || coluna(4, "emp_opr").toInt() == 0);
    EXPECT_TRUE(LoteAtual.isEmpty());
}

// A Trava.bkp file in the system folder refuses the switch before any table is checked. Once that
// file is gone, a closed TbEmp refuses with a result of its own.
TEST_F(TrocaOperadorTest, PastaFechadaOuTabelasFechadasRecusam) {
    pasta.write("Tabelas/Trava.bkp", "");
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::ArquivosFechados);
    EXPECT_EQ(ultimaMensagem, "Atenção. Está sendo processado backup dos arquivos padrões. Acesso negado!");
    QFile::remove(pasta.file("Tabelas/Trava.bkp"));
    emp.close();
    EXPECT_EQ(troca("BIA", "B2"), ResultadoTroca::TabelasFechadas);
    EXPECT_EQ(CodigoOperador, 1);
}

// The station user "bia" preselects BIA even though the case differs. The third wrong password
// closes the window. The try count outlives the window and is only zeroed by ZeraTentativasTroca
// in SetUp.
TEST_F(TrocaOperadorTest, JanelaFechaNaTerceiraSenhaErrada) {
    TForSen::DefineTabelas([this] { return std::optional<TabelasTroca>(tabelas()); });
    TForSen::DefineUsuarioEstacao("bia");
    TForSen w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Ed_Nome->currentText(), "BIA");
    for (int i = 1; i <= 3; ++i) {
        w.Ed_senha->setText("ERRADA");
        w.BtSen1->click();
        EXPECT_EQ(mensagens.lastText(), "Senha Inválida!");
        EXPECT_EQ(w.isVisible(), i < 3) << i;
    }
    EXPECT_EQ(CodigoOperador, 1);

    // Reopened, the window gives no new tries: even the right password is refused.
    TForSen outra;
    // "b2" is the right password even though it is stored as "B2", as JanelaTrocaEFecha shows. It
    // is still refused because the three tries are used up.
    outra.show();
    QApplication::processEvents();
    outra.Ed_Nome->setCurrentIndex(outra.Ed_Nome->findText("BIA"));
    outra.Ed_senha->setText("b2");
    outra.BtSen1->click();
    EXPECT_TRUE(mensagens.lastText().startsWith("Troca de operador bloqueada")) << mensagens.lastText().toStdString();
    EXPECT_FALSE(outra.isVisible());
    EXPECT_EQ(CodigoOperador, 1);
    EXPECT_EQ(outra.Tentativas(), 3);
}

// A successful switch closes the window without showing any message box.
TEST_F(TrocaOperadorTest, JanelaTrocaEFecha) {
    TForSen::DefineTabelas([this] { return std::optional<TabelasTroca>(tabelas()); });
    TForSen::DefineUsuarioEstacao("ninguem");
    TForSen w;
    w.show();
    QApplication::processEvents();
    w.Ed_Nome->setCurrentIndex(w.Ed_Nome->findText("BIA"));
    w.Ed_senha->setText("b2");
    w.BtSen1->click();
    EXPECT_EQ(CodigoOperador, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mensagens.count(), 0);
}

// With the lock file present, the window refuses as soon as it is shown and hides itself without
// switching.
TEST_F(TrocaOperadorTest, JanelaRecusaComPastaFechadaSemEncerrar) {
    pasta.write("Tabelas/trava.bkp", "");
    TForSen::DefineTabelas([this] { return std::optional<TabelasTroca>(tabelas()); });
    TForSen w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(mensagens.lastText(), "Atenção. Está sendo processado backup dos arquivos padrões. Acesso negado!");
    EXPECT_FALSE(w.isVisible());
}

} // namespace
