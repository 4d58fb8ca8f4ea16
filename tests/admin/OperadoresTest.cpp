// The operator registry's rules: identity by code (names may repeat), who
// may alter whom, the last level-0 operator, the new code and the inherited
// settings, and the session rows another program holds.

#include "admin/Operadores.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Senhas.h"
#include "core/Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "AcessoSupport.h"
#include "StationProcess.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class OperadoresTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QString sistema;

    void SetUp() override {
        senhas::usaCustoMinimo(true);
        ReiniciaContexto();
        DiretorioRaiz = pasta.path() + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbOprLog", "TbNiv", "TbMod"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        operador(1, "ANA", "A1", 0, "T1");
        operador(2, "BIA", "B2", 3, "T2");
        operador(5, "BIA", "OUTRA", 3, "T5");
        testsupport::gravaNivel(1, 3, "CAD_CLI", "NNNS");
    }
    void TearDown() override {
        InstalaGanchoSessao({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    void operador(int codigo, const char* nome, const char* senha, int nivel, const char* tema) {
        auto t = AbreTabelaSistema("TbOpr");
        t->append();
        t->field("cod_opr").setInteger(codigo);
        t->field("nom_opr").setString(nome);
        t->field("sen_opr").setString(senhas::gera(senha));
        t->field("niv_opr").setInteger(nivel);
        for (const QString& c : ConfiguracoesHerdadas())
            t->field(c).setString(QString(tema).left(1) + c.left(2).toUpper());
        t->field("tpf_opr").setString(tema);
        t->field("mes_opr").setString("04");
        t->post();
    }
    QVariant coluna(int codigo, const char* campo) {
        auto t = AbreTabelaSistema("TbOpr");
        return t->lookup("cod_opr", {codigo}, campo);
    }
};

// Name and password make a pair; only a second row with the same pair is refused.
TEST_F(OperadoresTest, IdentidadePeloParDeNomeESenha) {
    const struct {
        const char* nome;
        const char* senha;
        int alvo; // row under alteration, 0 when including
        bool duplicado;
    } casos[] = {
        {"BIA", "B2", 0, true},     // same name, same password
        {"BIA", "b2", 0, true},     // typed in small letters: the boxes force capitals
        {"BIA", "NOVA", 0, false},  // same name, another password
        {"CAIO", "B2", 0, false},   // another name, same password
        {"BIA", "B2", 2, false},    // the row's own pair while altering it
        {"BIA", "OUTRA", 2, true},  // the other BIA's pair while altering row 2
    };
    for (const auto& c : casos)
        EXPECT_EQ(OperadorDuplicado(sistema, c.nome, c.senha, c.alvo), c.duplicado) << c.nome << "/" << c.senha;
}

// An operator above level 0 alters only his own row, found by code (the
// other BIA shares his name), and never his own level; level 0 alters anyone.
TEST_F(OperadoresTest, QuemAlteraQuem) {
    const struct {
        int atual, nivelAtual, alvo, nivelNovo;
        RecusaOperador esperado;
    } casos[] = {
        {2, 3, 2, 3, RecusaOperador::Nenhuma},
        {2, 3, 5, 3, RecusaOperador::AcessoNaoAutorizado}, // same name, another row
        {2, 3, 1, 0, RecusaOperador::AcessoNaoAutorizado},
        {2, 3, 2, 0, RecusaOperador::ProprioNivel},
        {1, 0, 2, 0, RecusaOperador::Nenhuma},
        {1, 0, 1, 3, RecusaOperador::UltimoNivelZero}, // the only level-0 operator
    };
    for (const auto& c : casos)
        EXPECT_EQ(VerificaAlteracao(sistema, c.atual, c.nivelAtual, c.alvo, c.nivelNovo), c.esperado)
            << c.atual << "->" << c.alvo;
    EXPECT_EQ(MensagemRecusa(RecusaOperador::AcessoNaoAutorizado), "Acesso não autorizado!");
}

TEST_F(OperadoresTest, UltimoNivelZeroNaoSaiNemMudaDeNivel) {
    EXPECT_EQ(VerificaExclusao(sistema, 0, 1), RecusaOperador::UltimoNivelZero);
    EXPECT_EQ(VerificaExclusao(sistema, 3, 5), RecusaOperador::AcessoNaoAutorizado);
    EXPECT_EQ(VerificaExclusao(sistema, 0, 5), RecusaOperador::Nenhuma);
    operador(7, "CHEFE", "C", 0, "T7");
    EXPECT_EQ(VerificaExclusao(sistema, 0, 1), RecusaOperador::Nenhuma);
    EXPECT_EQ(VerificaAlteracao(sistema, 1, 0, 1, 3), RecusaOperador::Nenhuma);
}

TEST_F(OperadoresTest, FichaIncompletaOuNivelInexistente) {
    const struct {
        FichaOperador ficha;
        RecusaOperador esperado;
    } casos[] = {
        {{"CAIO", "", "", {}, "C", std::nullopt}, RecusaOperador::NivelObrigatorio},
        {{"", "", "", {}, "C", 3}, RecusaOperador::DadosIncompletos},
        {{"CAIO", "", "", {}, " ", 3}, RecusaOperador::DadosIncompletos},
        {{"CAIO", "", "", {}, "C", 4}, RecusaOperador::NivelNaoCadastrado},
        {{"CAIO", "", "", {}, "C", 3}, RecusaOperador::Nenhuma},
        {{"CAIO", "", "", {}, "C", NivelDaCaixa("000")}, RecusaOperador::Nenhuma}, // three zeros are level 0
        {{"BIA", "", "", {}, "B2", 3}, RecusaOperador::JaCadastrado},
    };
    for (const auto& c : casos)
        EXPECT_EQ(VerificaFicha(sistema, c.ficha, 0), c.esperado) << c.ficha.nome.toStdString();
}

// The level box read once by the window, and Enter on it.
TEST_F(OperadoresTest, CaixaDeNivel) {
    const struct {
        const char* texto;
        std::optional<int> nivel;
        RecusaOperador recusa;
    } casos[] = {
        {"", std::nullopt, RecusaOperador::NivelInvalido},
        {"  ", std::nullopt, RecusaOperador::NivelInvalido},
        {"000", 0, RecusaOperador::Nenhuma},
        {"3", 3, RecusaOperador::Nenhuma},
        {" 3 ", 3, RecusaOperador::Nenhuma},
        {"4", 4, RecusaOperador::NivelNaoCadastrado},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(NivelDaCaixa(c.texto), c.nivel) << c.texto;
        EXPECT_EQ(RecusaDoNivel(sistema, NivelDaCaixa(c.texto)), c.recusa) << c.texto;
    }
    EXPECT_EQ(MensagemRecusa(RecusaOperador::NivelInvalido), "Nível inválido!");
    EXPECT_EQ(MensagemRecusa(RecusaOperador::NivelNaoCadastrado), "Nível não cadastrado!");
}

// The new code is one above the highest, freed codes below it stay free; the
// 14 settings come from the first row of the table's order; the rest starts fixed.
TEST_F(OperadoresTest, InclusaoNumeraEHerdaAsConfiguracoes) {
    auto opr = AbreTabelaSistema("TbOpr");
    opr->setIndexFieldNames("nom_opr;sen_opr");
    const FichaOperador ficha{"CAIO", "FISCAL", "2201", QDate(1990, 5, 17), "senha", 3};
    const InclusaoCadastro r = IncluiOperador(*opr, ficha);
    ASSERT_EQ(r.resultado, ResultadoInclusao::Incluido) << r.erro.toStdString();
    EXPECT_EQ(r.codigo.toInt(), 6);
    EXPECT_EQ(coluna(6, "nom_opr").toString(), "CAIO");
    EXPECT_TRUE(senhas::confere("SENHA", coluna(6, "sen_opr").toString()));
    EXPECT_EQ(coluna(6, "niv_opr").toInt(), 3);
    EXPECT_EQ(coluna(6, "nas_opr").toString(), "1990-05-17");
    EXPECT_EQ(coluna(6, "lan_opr").toString(), "N");
    EXPECT_EQ(coluna(6, "ldn_opr").toInt(), 1);
    EXPECT_EQ(coluna(6, "emp_opr").toInt(), 0);
    EXPECT_TRUE(coluna(6, "mes_opr").isNull());
    EXPECT_TRUE(coluna(6, "imp_opr").isNull());
    // ANA is first by name and password.
    for (const QString& c : ConfiguracoesHerdadas())
        EXPECT_EQ(coluna(6, c.toLatin1()).toString(), coluna(1, c.toLatin1()).toString()) << c.toStdString();
    EXPECT_EQ(coluna(6, "tpf_opr").toString(), "T1");

    // Level 0 needs no level row; an empty birth date stays empty.
    opr->setIndexFieldNames("cod_opr");
    opr->refresh();
    const InclusaoCadastro outra = IncluiOperador(*opr, {"DINO", "", "", {}, "D", 0});
    ASSERT_EQ(outra.resultado, ResultadoInclusao::Incluido);
    EXPECT_EQ(outra.codigo.toInt(), 7);
    EXPECT_EQ(coluna(7, "niv_opr").toInt(), 0);
    EXPECT_TRUE(coluna(7, "nas_opr").isNull());

    RecusaOperador recusa;
    EXPECT_EQ(IncluiOperador(*opr, {"BIA", "", "", {}, "B2", 3}, &recusa).resultado, ResultadoInclusao::Falhou);
    EXPECT_EQ(recusa, RecusaOperador::JaCadastrado);
    EXPECT_EQ(MensagemRecusa(recusa), "Operador já cadastrado!");
}

TEST_F(OperadoresTest, InclusaoSegueAOrdemEscolhida) {
    auto opr = AbreTabelaSistema("TbOpr");
    // By company, the second BIA (code 5) comes first.
    auto linhas = AbreTabelaSistema("TbOpr");
    for (linhas->first(); !linhas->eof(); linhas->next()) {
        linhas->edit();
        linhas->field("emp_opr").setInteger(linhas->field("cod_opr").asInteger() == 5 ? 1 : 9);
        linhas->post();
    }
    opr->setIndexFieldNames("emp_opr");
    ASSERT_EQ(IncluiOperador(*opr, {"CAIO", "", "", {}, "C", 3}).resultado, ResultadoInclusao::Incluido);
    EXPECT_EQ(coluna(6, "tpf_opr").toString(), "T5");
}

// A session row held by another process refuses the deletion, whatever its
// application code; a row nobody holds does not, and the probe leaves it free.
TEST_F(OperadoresTest, ExclusaoRecusadaComSessaoEmOutroProcesso) {
    auto log = AbreTabelaSistema("TbOprLog");
    log->append();
    log->field("cod_opr").setInteger(5);
    log->field("sis_opr").setString("FP"); // another program of the suite
    log->post();
    log.reset();
    EXPECT_FALSE(OperadorEmUso(sistema, 5));
    EXPECT_EQ(VerificaExclusao(sistema, 0, 5), RecusaOperador::Nenhuma);

    testsupport::StationProcess estacao("sessao_station", {"sessao", DiretorioRaiz, "5"});
    ASSERT_EQ(estacao.readLine(), "tomada");
    EXPECT_TRUE(OperadorEmUso(sistema, 5));
    EXPECT_EQ(VerificaExclusao(sistema, 0, 5), RecusaOperador::EmUso);
    EXPECT_EQ(MensagemRecusa(RecusaOperador::EmUso), "Operador em uso. Exclusão impossível!");
    EXPECT_FALSE(OperadorEmUso(sistema, 2));
    estacao.writeLine("fim");
    EXPECT_EQ(estacao.readLine(), "fim");
    estacao.process.waitForFinished();
    EXPECT_FALSE(OperadorEmUso(sistema, 5));
}

// The in-use test takes nothing: the operator's login while it tests his
// row (left by a station that died) goes through.
TEST_F(OperadoresTest, TesteDeUsoNaoSeguraALinha) {
    auto outra = AbreTabelaSistema("TbOprLog");
    ASSERT_EQ(TomaSessao(*outra, 5), ResultadoSessao::Tomada);
    outra->cancel();
    std::optional<ResultadoSessao> login;
    InstalaGanchoSessao([&](const QString& passo) {
        if (passo == "sondada" && !login)
            login = TomaSessao(*outra, 5);
    });
    OperadorEmUso(sistema, 5);
    InstalaGanchoSessao({});
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(*login, ResultadoSessao::Tomada);
}

} // namespace
