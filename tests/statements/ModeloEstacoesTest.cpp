// A statement model changed by another station while this one waits for the
// kind's semaphore names: the checks that read the model (the cycle of
// links, the subtree of a deletion) are made again once the names are held.
#include "ModeloFixture.h"

#include "core/Semaforo.h"
#include "tests/entries/EstacaoProcesso.h"

#include <gtest/gtest.h>

#include <functional>

using namespace statementstest;

namespace {

LinhaModelo linha(const char* codigo, const char* descricao, int origem = OrigemNenhuma) {
    return {QString::fromLatin1(codigo), QString::fromLatin1(descricao), origem};
}

TEST(ModeloEstacoes, TheModelIsCheckedAgainOnceItIsHeld) {
    const struct {
        const char* nome;
        QList<QByteArray> outra; // what the other station does while it holds the names
        std::function<ResultadoModelo(ServicoModelo&)> aqui;
        ResultadoModelo::Estado estado;
        const char* aviso;
        QStringList linhas, vinculos;
    } casos[] = {
        {"a link that would close a cycle",
         {"sql UPDATE TbDREM SET ORG_DREM = \"2\" WHERE COD_DREM = \"3.0.0\"",
          "sql INSERT INTO TbDRED (COD_DRED, VIN_DRED) VALUES (\"3.0.0\", \"4.0.0\")"},
         [](ServicoModelo& s) { return s.Grava(u'a', linha("4.0.0", "QUATRO", OrigemDemonstrativo), {"3.0.0"}); },
         ResultadoModelo::Recusado,
         "Vínculo circular: o item 3.0.0 do DRE já depende deste item!",
         {"3.0.0|TRES|2", "3.1.0|TRES UM|0", "4.0.0|QUATRO|0"},
         {"3.0.0|4.0.0"}},
        {"a line added under the line being deleted",
         {"sql INSERT INTO TbDREM (COD_DREM, DES_DREM, ORG_DREM, ASS_OPR) VALUES (\"3.2.0\", \"TRES DOIS\", \"0\", 0)"},
         [](ServicoModelo& s) { return s.Exclui("3.0.0"); },
         ResultadoModelo::Feito,
         "Deseja realmente excluir este item do DRE?",
         {"4.0.0|QUATRO|0"},
         {}},
    };
    for (const auto& c : casos) {
        EmpresaDeModelos e;
        msg::ScriptedMessages mensagens;
        ServicoModelo s = e.servico(DRE);
        ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "TRES"), {}).feito());
        ASSERT_TRUE(s.Grava(u'i', linha("3.1.0", "TRES UM"), {}).feito());
        ASSERT_TRUE(s.Grava(u'i', linha("4.0.0", "QUATRO"), {}).feito());
        db::Database::instance().closeAll();
        TravamentoAtivo = true;
        DefineConfiguracaoSemaforo({});

        // The other station holds the names, changes the model a moment
        // later and lets go; this one asks meanwhile and waits its turn.
        entriestest::Estacao outra(e.folder.path(), 2);
        QByteArray comandos = "trava TbDREM TbDred\npausa 300\n";
        for (const QByteArray& passo : c.outra)
            comandos += passo + '\n';
        outra.writeLine(comandos + "destrava TbDREM TbDred");
        ASSERT_EQ(outra.readLine(), "travado 0") << c.nome;
        mensagens.expect(msg::Answer::Yes);
        const ResultadoModelo r = c.aqui(s);
        EXPECT_EQ(r.estado, c.estado) << c.nome;
        EXPECT_EQ(mensagens.lastText(), QString::fromUtf8(c.aviso)) << c.nome;
        EXPECT_EQ(outra.readLine(), "pronto 0") << c.nome;
        for (int i = 0; i < c.outra.size(); ++i)
            EXPECT_EQ(outra.readLine(), "feito 1 0") << c.nome;
        EXPECT_EQ(outra.readLine(), "liberado 0") << c.nome;

        EXPECT_EQ(e.linhas("TbDREM", "COD_DREM, DES_DREM, ORG_DREM"), c.linhas) << c.nome;
        EXPECT_EQ(e.linhas("TbDRED", "COD_DRED, VIN_DRED"), c.vinculos) << c.nome;
        TravamentoAtivo = false;
    }
}

} // namespace
