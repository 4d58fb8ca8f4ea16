// The rights override without its window: the granting operator's password
// against the stored hashes of his name, his level against the module, and
// the name preselected for the station.

#include "admin/LiberacaoAcesso.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Senhas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The fixture creates the module, level and operator tables in a temporary system folder, with
// minimal password cost switched on before any operator is written. It adds two operators both
// named JOAO with different passwords and levels, and gives levels 3 and 5 different rights on
// CAD_PLA.
class LiberacaoAcessoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;

    void SetUp() override {
        senhas::usaCustoMinimo(true);
        QDir(pasta.path()).mkpath("Tabelas");
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbMod", "TbNiv", "TbOpr"})
            db::Database::instance().createTable(pasta.path() + "/Tabelas", dic.find(nome)->def);
        testsupport::gravaOperador(1, "SUPERVISOR", "CHEFE", 0);
        testsupport::gravaOperador(2, "JOAO", "JOAO1", 3);
        testsupport::gravaOperador(3, "maria", "M", 5);
        testsupport::gravaOperador(4, "JOAO", "OUTRA", 5); // a second operator of the same name
        testsupport::gravaNivel(1, 3, "CAD_PLA", "NNNS");
        testsupport::gravaNivel(2, 5, "CAD_PLA", "SSNS");
        testsupport::gravaModulo("CAD_PLA");
        opr = AbreTabelaSistema("TbOpr");
        niv = AbreTabelaSistema("TbNiv");
    }
    // The table cursors are released before closeAll, and the context is reset last so the next
    // test starts clean.
    void TearDown() override {
        opr.reset();
        niv.reset();
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }

    std::unique_ptr<db::Table> opr;
    std::unique_ptr<db::Table> niv;
};

// Every row with the typed name is tried. The second JOAO's password therefore finds row 4 at
// level 5 and is granted, while the first JOAO's password matches row 2 but its level lacks the
// right. Another operator's password, an empty name or an unknown name all give SenhaInvalida.
// When a password matched, the operator table's current row must be that operator; a codigo of 0
// skips this check.
TEST_F(LiberacaoAcessoTest, SenhaENivelDoOperadorQueLibera) {
    const struct {
        const char* nome;
        const char* senha;
        int operacao;
        ResultadoLiberacao esperado;
        int codigo; // the row left current when the password matched
    } casos[] = {
        {"SUPERVISOR", "CHEFE", Exclusao, ResultadoLiberacao::Liberado, 1},
        {"SUPERVISOR", "chefe", Exclusao, ResultadoLiberacao::SenhaInvalida, 0}, // typed text is upper-cased by the window
        {"JOAO", "OUTRA", Alteracao, ResultadoLiberacao::Liberado, 4},           // the second JOAO's level 5
        {"JOAO", "JOAO1", Alteracao, ResultadoLiberacao::NivelNaoPermitido, 2},
        {"JOAO", "M", Pesquisa, ResultadoLiberacao::SenhaInvalida, 0},           // another operator's password
        {"", "CHEFE", Pesquisa, ResultadoLiberacao::SenhaInvalida, 0},
        {"NINGUEM", "X", Pesquisa, ResultadoLiberacao::SenhaInvalida, 0},
    };
    for (const auto& c : casos) {
        // The operator table is passed by reference and the call leaves it positioned, which is
        // why cod_opr is read from it afterwards.
        const ResultadoLiberacao r = ConfereLiberacao(*opr, *niv, c.nome, c.senha, "CAD_PLA", c.operacao);
        EXPECT_EQ(r, c.esperado) << c.nome << " " << c.senha;
        if (c.codigo != 0)
            EXPECT_EQ(opr->field("cod_opr").asInteger(), c.codigo) << c.nome << " " << c.senha;
    }
    EXPECT_EQ(MensagemLiberacao(ResultadoLiberacao::SenhaInvalida), "Senha Inválida!");
    EXPECT_EQ(MensagemLiberacao(ResultadoLiberacao::NivelNaoPermitido),
              "Acesso não permitido para este nível de senha!");
    EXPECT_EQ(MensagemLiberacao(ResultadoLiberacao::Liberado), "");
}

// Indexing by cod_opr fixes the list order, and the names keep their stored case. "MARIA" selects
// index 2 and "joao" selects 3, the later of the two JOAO rows, so the match ignores case and a
// later duplicate wins. An empty or unknown name gives 0, and an empty table gives -1.
TEST_F(LiberacaoAcessoTest, NomeDaEstacaoPreSelecionadoNaOrdemDaTabela) {
    opr->setIndexFieldNames("cod_opr");
    const struct {
        const char* usuario;
        int selecionado;
    } casos[] = {{"MARIA", 2}, {"joao", 3}, {"", 0}, {"ninguem", 0}};
    for (const auto& c : casos) {
        const ListaOperadores l = OperadoresDaLiberacao(*opr, c.usuario);
        EXPECT_EQ(l.nomes, (QStringList{"SUPERVISOR", "JOAO", "maria", "JOAO"}));
        EXPECT_EQ(l.selecionado, c.selecionado) << c.usuario;
    }
    // The loop has no next(): each remove must leave the cursor on the following row until eof is
    // reached.
    for (opr->first(); !opr->eof();)
        ASSERT_EQ(opr->remove(), db::EditResult::Granted);
    EXPECT_EQ(OperadoresDaLiberacao(*opr, "MARIA").selecionado, -1);
}

} // namespace
