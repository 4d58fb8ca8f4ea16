// The commands of a statement model on fixture tables: storing lines with
// links, changing the origin, refusing cycles, pruning a pick, deleting a
// subtree by whole levels, clearing one line or the whole model, the
// deletion right of the clearing commands, a refused semaphore lock, the
// second file set, and what each of the six kinds changes.
#include "ModeloFixture.h"
#include "SemaforoCurto.h"

#include "core/Procura.h"
#include "core/Semaforo.h"

#include <gtest/gtest.h>

using namespace statementstest;
using namespace std::chrono_literals;

namespace {

// Each test gets a fresh EmpresaDeModelos (a temporary data folder, company 001 and the four chart
// accounts) and its own scripted message box. Members are destroyed in reverse order, so the
// message box goes first and the company, which closes every database and resets the context, goes
// last.
class ServicoModeloTest : public ::testing::Test {
protected:
    EmpresaDeModelos e;
    msg::ScriptedMessages mensagens;

    // Runs after each test body: any message the script reports as unexpected fails the test, and
    // the texts are joined with "|" into the failure output.
    void TearDown() override { EXPECT_TRUE(mensagens.unexpected().isEmpty()) << mensagens.unexpected().join("|").toStdString(); }

    // Codes and descriptions are read as Latin-1, and the origin defaults to OrigemNenhuma, so a
    // plain line has no links to check.
    static LinhaModelo linha(const char* codigo, const char* descricao, int origem = OrigemNenhuma) {
        return {QString::fromLatin1(codigo), QString::fromLatin1(descricao), origem};
    }
    // The DRE lines as "code|description|origin" and its links as "line|item".
    QStringList linhasDRE(const QString& t = "TbDREM") { return e.linhas(t, "COD_DREM, DES_DREM, ORG_DREM"); }
    // Both listings come from EmpresaDeModelos::linhas, which sorts by the first two columns, so
    // the expected lists are in code order whatever order the service wrote them in.
    QStringList vinculosDRE(const QString& t = "TbDRED") { return e.linhas(t, "COD_DRED, VIN_DRED"); }
};

TEST_F(ServicoModeloTest, InclusaoAlteracaoEOrigem) {
    ServicoModelo s = e.servico(DRE);
    // The description is given in lower case, and the listing below shows it stored as "RECEITAS":
    // Grava upper-cases descriptions.
    EXPECT_TRUE(s.Grava(u'i', linha("3.0.0", "receitas"), {}).feito());
    // Four keys become two links: " 1.1.02" loses its blank, the second "1.1.01" is a repeat and
    // "" is dropped.
    const ResultadoModelo r = s.Grava(u'i', linha("3.1.0", "VENDAS", OrigemPlano), {"1.1.01", " 1.1.02", "1.1.01", ""});
    ASSERT_TRUE(r.feito());
    EXPECT_FALSE(r.topo);
    EXPECT_EQ(r.codigoPai, "3.0.0");
    EXPECT_EQ(linhasDRE(), QStringList({"3.0.0|RECEITAS|0", "3.1.0|VENDAS|1"}));
    EXPECT_EQ(vinculosDRE(), QStringList({"3.1.0|1.1.01", "3.1.0|1.1.02"}));

    // Refusals: nothing written, the field to focus named.
    const struct {
        QChar modo;
        LinhaModelo linha;
        QStringList chaves;
        const char* mensagem;
        CampoFicha campo;
    } recusas[] = {
        {u'i', linha("3.2.0", " "), {}, "Preencha a descrição!", CampoFicha::Descricao},
        {u'i', linha("3.2.0", "X", OrigemPlano), {" "}, "Informe os vínculos com o Plano de Contas", CampoFicha::Grade},
        {u'i', linha("3.2.0", "X", OrigemDemonstrativo), {}, "Informe os vínculos com o Demonstrativo", CampoFicha::Grade},
        {u'i', linha("3.1.0", "X"), {}, "DRE já existente!", CampoFicha::Codigo},
        {u'i', linha("", "X"), {}, "Código incorreto:\r\nPrimeiro nível não pode ser zero!", CampoFicha::Codigo},
        {u'i', linha("4.1.0", "X"), {}, "Não existe código com nível superior para este DRE!", CampoFicha::Codigo},
    };
    // Each refusal is tried on the same service, after the two lines above are stored. 3.1.0
    // already exists, and 4.1.0 has no 4.0.0 above it.
    for (const auto& c : recusas) {
        // The message box is cleared first, so lastText is the refusal of this call alone.
        mensagens.clear();
        const ResultadoModelo x = s.Grava(c.modo, c.linha, c.chaves);
        EXPECT_EQ(x.estado, ResultadoModelo::Recusado) << c.mensagem;
        EXPECT_EQ(x.campo, c.campo) << c.mensagem;
        EXPECT_EQ(mensagens.lastText(), QString::fromUtf8(c.mensagem));
    }
    // Still two lines, so none of the six refused calls wrote anything.
    EXPECT_EQ(linhasDRE().size(), 2);

    // Altering to "Nenhum" removes every link; to "Demonstrativo" replaces them.
    ASSERT_TRUE(s.Grava(u'a', linha("3.1.0", "VENDAS LIQUIDAS"), {"1.1.01"}).feito());
    EXPECT_EQ(linhasDRE(), QStringList({"3.0.0|RECEITAS|0", "3.1.0|VENDAS LIQUIDAS|0"}));
    EXPECT_TRUE(vinculosDRE().isEmpty());
    // Given as 3.1.0 then 3.0.0, the links list back in code order only because the listing sorts
    // them.
    ASSERT_TRUE(s.Grava(u'i', linha("4.0.0", "RESULTADO", OrigemDemonstrativo), {"3.1.0", "3.0.0"}).feito());
    EXPECT_EQ(vinculosDRE(), QStringList({"4.0.0|3.0.0", "4.0.0|3.1.0"}));

    // A line never draws on itself, directly or through other lines.
    mensagens.clear();
    // 4.0.0 already draws on 3.1.0, so 3.1.0 drawing on 4.0.0 would close a cycle. The refusal
    // names 4.0.0 and puts the focus on the grid.
    EXPECT_EQ(s.Grava(u'a', linha("3.1.0", "VENDAS", OrigemDemonstrativo), {"4.0.0"}).campo, CampoFicha::Grade);
    EXPECT_EQ(mensagens.lastText(), "Vínculo circular: o item 4.0.0 do DRE já depende deste item!");
    // The line's own code in its keys is dropped without a refusal. Altering replaces the links,
    // so 4.0.0|3.1.0 from the insert above is gone too.
    EXPECT_TRUE(s.Grava(u'a', linha("4.0.0", "RESULTADO", OrigemDemonstrativo), {"4.0.0", "3.0.0"}).feito());
    EXPECT_EQ(vinculosDRE(), QStringList({"4.0.0|3.0.0"}));
}

// The parent is a line of the line table: a tree node that only shows the
// parent's code (an account linked to another line) does not count.
TEST_F(ServicoModeloTest, PaiConferidoNaTabelaDeLinhas) {
    // The chart gets an account whose code looks like a line code, so the tree holds a node that
    // shows "3.1.0".
    e.conta("3.1.0");
    ServicoModelo s = e.servico(DRE);
    ASSERT_TRUE(s.Grava(u'i', linha("4.0.0", "QUATRO", OrigemPlano), {"3.1.0"}).feito());
    EXPECT_EQ(s.Arvore()[0].filhos[0].texto, "3.1.0  CONTA 3.1.0");
    mensagens.clear();
    // 3.1.1 would need 3.1.0 as its parent, but 3.1.0 exists only as an account node, so the code
    // is refused.
    EXPECT_EQ(s.Grava(u'i', linha("3.1.1", "FILHA"), {}).campo, CampoFicha::Codigo);
    EXPECT_EQ(mensagens.lastText(), "Não existe código com nível superior para este DRE!");
    EXPECT_EQ(linhasDRE(), QStringList({"4.0.0|QUATRO|1"}));
}

// The tree read from the tables, with the grid of a stored line.
TEST_F(ServicoModeloTest, ArvoreEGradeDaLinha) {
    ServicoModelo s = e.servico(DRE);
    ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "RECEITAS"), {}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("3.1.0", "VENDAS", OrigemPlano), {"1.1.01", "2.1.01"}).feito());
    // The account is deleted straight from the chart after being linked, and the link row in
    // TbDRED is left in place.
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("DELETE FROM TbPla WHERE cde_pla = '2.1.01'");
    q.exec();
    // The tree shows only accounts that are still in the chart, so 3.1.0 keeps one child.
    const QList<NoArvore> arvore = s.Arvore();
    ASSERT_EQ(arvore.size(), 1);
    ASSERT_EQ(arvore[0].filhos.size(), 1);
    ASSERT_EQ(arvore[0].filhos[0].filhos.size(), 1);
    EXPECT_EQ(arvore[0].filhos[0].filhos[0].texto, "1.1.01  CONTA 1.1.01");
    // The grid keeps one row per stored link. The row for 2.1.01 is there with an empty key and no
    // name.
    const GradeVinculos g = s.GradeDaLinha(*s.Linha("3.1.0"));
    ASSERT_EQ(g.quantidade(), 2);
    EXPECT_EQ(g.linhas()[0].nome, "CONTA 1.1.01");
    EXPECT_TRUE(g.linhas()[1].chave.isEmpty()); // the missing account's row stays empty
}

TEST_F(ServicoModeloTest, SeletorPodaPorTipo) {
    QStringList respostas;
    QString titulo;
    // The record picker is replaced by a lambda that records the title and hands back `respostas`
    // as the chosen keys. `respostas` is captured by reference, so each later assignment changes
    // what the next selection returns.
    InstalaSeletorRegistros([&](const QString& t, db::Dataset&, const QStringList&, const QStringList&, bool,
                                QStringList& chaves, const QString&) {
        titulo = t;
        chaves = respostas;
    });
    ServicoModelo dre = e.servico(DRE);
    ServicoModelo dvcc = e.servico(DVCC);
    // The same four codes are stored in both kinds, so the Demonstrativo pickers of DRE and DVCC
    // see the same lines but prune them by different rules.
    for (const char* c : {"3.0", "3.1", "3.2", "4.0"}) {
        ASSERT_TRUE(dre.Grava(u'i', linha(c, "L"), {}).feito());
        ASSERT_TRUE(dvcc.Grava(u'i', linha(c, "L"), {}).feito());
    }
    GradeVinculos g;
    // Accounts: 1.1.01 and 1.1.02 are under the synthetic 1.1.00 and are pruned. 9.9.99, which no
    // chart account has, is not kept either.
    respostas = {"1.1.01", "1.1.00", "1.1.02", "9.9.99"};
    EXPECT_TRUE(dre.SelecionaVinculos(OrigemPlano, "3.1", g));
    EXPECT_EQ(titulo, "Seleção de Contas Fiscais");
    EXPECT_EQ(g.chaves(), QStringList({"1.1.00"}));

    // DRE prunes by last character: with card 3.1 only the card itself is dropped from the four
    // codes.
    respostas = {"3.0", "3.1", "3.2", "4.0"};
    g.limpa();
    EXPECT_TRUE(dre.SelecionaVinculos(OrigemDemonstrativo, "3.1", g));
    EXPECT_EQ(titulo, "Seleciona D.R.E.");
    EXPECT_EQ(g.chaves(), QStringList({"3.0", "3.2", "4.0"}));
    // The grid is cleared before each pick because acrescenta adds to the rows already there. DVCC
    // prunes outside the group, so an analytic card keeps nothing.
    g.limpa();
    EXPECT_TRUE(dvcc.SelecionaVinculos(OrigemDemonstrativo, "3.1", g));
    EXPECT_EQ(titulo, "Seleciona DVCC");
    EXPECT_FALSE(g.temVinculos());
    // The synthetic card 3.0 keeps only the other group's 4.0.
    EXPECT_TRUE(dvcc.SelecionaVinculos(OrigemDemonstrativo, "3.0", g));
    EXPECT_EQ(g.chaves(), QStringList({"4.0"}));
    // An empty answer returns false, and so does OrigemNenhuma, which has nothing to pick.
    respostas.clear();
    EXPECT_FALSE(dvcc.SelecionaVinculos(OrigemDemonstrativo, "3.0", g));
    EXPECT_FALSE(dvcc.SelecionaVinculos(OrigemNenhuma, "3.0", g));
    // The default picker is put back, so that later tests do not reach this lambda.
    InstalaSeletorRegistros({});
}

// Excluir on a top line takes its whole-level subtree and the links those
// lines own; group 31 and other lines' links to deleted lines stay.
TEST_F(ServicoModeloTest, ExcluirPorNiveisInteiros) {
    ServicoModelo s = e.servico(DRE);
    ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "TRES"), {}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("3.1.0", "TRES UM", OrigemPlano), {"1.1.01"}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("31.0.0", "TRINTA E UM", OrigemDemonstrativo), {"3.1.0"}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("31.1.0", "TRINTA E UM UM", OrigemPlano), {"1.1.02"}).feito());

    // Answering No to the question leaves all four lines.
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(s.Exclui("3.0.0").feito());
    EXPECT_EQ(linhasDRE().size(), 4);

    mensagens.expect(msg::Answer::Yes);
    const ResultadoModelo r = s.Exclui("3.0.0");
    ASSERT_TRUE(r.feito());
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente excluir este item do DRE?");
    // Two lines (3.0.0, 3.1.0) and one link (3.1.0|1.1.01) go. PrefixoSubarvore("3.0.0") is "3",
    // and "31.0.0" is not inside it by whole levels.
    EXPECT_EQ(r.linhas, 2);
    EXPECT_EQ(r.vinculos, 1);
    EXPECT_EQ(linhasDRE(), QStringList({"31.0.0|TRINTA E UM|2", "31.1.0|TRINTA E UM UM|1"}));
    // 31.0.0 still links to the deleted 3.1.0: only the links owned by deleted lines are removed.
    EXPECT_EQ(vinculosDRE(), QStringList({"31.0.0|3.1.0", "31.1.0|1.1.02"}));
}

TEST_F(ServicoModeloTest, LimparELimparTudo) {
    ServicoModelo s = e.servico(DRE);
    mensagens.clear();
    // On an empty model Limpar Tudo is refused with a message of its own.
    EXPECT_FALSE(s.LimpaTudo().feito());
    EXPECT_EQ(mensagens.lastText(), "Não existe item para ser limpado!");
    ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "TRES", OrigemPlano), {"1.1.01", "1.1.02"}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("4.0.0", "QUATRO", OrigemPlano), {"2.1.01"}).feito());
    ASSERT_TRUE(s.Grava(u'i', linha("5.0.0", "CINCO"), {}).feito());

    // 5.0.0 has no links, so Limpar refuses before any question.
    EXPECT_FALSE(s.Limpa("5.0.0").feito());
    EXPECT_EQ(mensagens.lastText(), "Não existe vínculos para limpar!");
    mensagens.expect(msg::Answer::Yes);
    const ResultadoModelo r = s.Limpa("3.0.0");
    ASSERT_TRUE(r.feito());
    // Both links of 3.0.0 go, and the 4.0.0 link and every line stay.
    EXPECT_EQ(r.vinculos, 2);
    EXPECT_EQ(vinculosDRE(), QStringList({"4.0.0|2.1.01"}));
    EXPECT_EQ(linhasDRE().first(), "3.0.0|TRES|1"); // the origin stays

    // Answering No to Limpar Tudo leaves both tables as they were.
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(s.LimpaTudo().feito());
    mensagens.expect(msg::Answer::Yes);
    ASSERT_TRUE(s.LimpaTudo().feito());
    EXPECT_EQ(mensagens.lastText(), "Deseja realmente limpar o DRE?");
    EXPECT_TRUE(linhasDRE().isEmpty());
    EXPECT_TRUE(vinculosDRE().isEmpty());
}

// Limpar and Limpar Tudo need the deletion right of the kind's module, as Excluir does.
TEST_F(ServicoModeloTest, ComandosDeExclusaoVerificamODireito) {
    ServicoModelo s = e.servico(DMPL);
    ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "TRES", OrigemPlano), {"1.1.01"}).feito());
    // Operator level 5 gets this rights string for the DMPL module. The three commands being
    // refused below shows the level lacks the deletion right.
    testsupport::gravaNivel(1, 5, "CAD_DMPL", "SSNS");
    NivelOperador = 5;
    DefineLiberacaoAcesso({});
    EXPECT_FALSE(s.Limpa("3.0.0").feito());
    EXPECT_FALSE(s.LimpaTudo().feito());
    EXPECT_FALSE(s.Exclui("3.0.0").feito());
    // No question was asked: the right is checked before confirmation.
    EXPECT_EQ(mensagens.count(msg::Kind::Question), 0);
    EXPECT_EQ(e.linhas("TbDmplM", "COD_DMPLM, ORG_DMPLM"), QStringList({"3.0.0|1"}));
    EXPECT_EQ(e.linhas("TbDmplD", "COD_DMPLD, VIN_DMPLD"), QStringList({"3.0.0|1.1.01"}));
}

// Another operator holding the links' semaphore: the operator gives up and
// nothing at all is written (neither the line nor its links), and nothing is deleted.
TEST_F(ServicoModeloTest, TravaRecusadaNaoGravaNada) {
    ServicoModelo s = e.servico(DRE);
    ASSERT_TRUE(s.Grava(u'i', linha("3.0.0", "TRES", OrigemPlano), {"1.1.01"}).feito());
    // Locking is switched on only for this test and off again at its end, because it is global
    // state.
    TravamentoAtivo = true;
    DefineSemaforoCurto(2, 1ms, 20ms);
    ServicosSemaforo servicos;
    // Every component is taken as belonging to company 1, the working company of the fixture.
    servicos.empresaDoComponente = [](const QString&) -> std::optional<int> { return 1; };
    InstalaServicosSemaforo(servicos);
    // Operator 9 takes the links' name, then the code returns to 1, so the service meets a name
    // held by someone else.
    CodigoOperador = 9;
    ASSERT_TRUE(TravaTabelas({"TbDred"}));
    CodigoOperador = 1;

    // Each answer No is the operator giving up the wait, and the command then fails.
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(s.Grava(u'i', linha("3.1.0", "TRES UM", OrigemPlano), {"1.1.02"}).feito());
    mensagens.expect(msg::Answer::No);
    EXPECT_FALSE(s.Grava(u'a', linha("3.0.0", "TRES", OrigemPlano), {"1.1.02"}).feito());
    // Exclui asks twice: first the deletion question, then the wait question.
    mensagens.expect(msg::Answer::Yes); // the deletion question
    mensagens.expect(msg::Answer::No);  // gives up waiting
    EXPECT_FALSE(s.Exclui("3.0.0").feito());
    // Every scripted answer was used, so each command asked exactly the questions expected.
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    EXPECT_EQ(linhasDRE(), QStringList({"3.0.0|TRES|1"}));
    EXPECT_EQ(vinculosDRE(), QStringList({"3.0.0|1.1.01"}));
    // The lines' own name was given back on each exit.
    CodigoOperador = 9;
    // Only operator 9, the holder, releases the name.
    DestravaTabelas({"TbDred"});
    CodigoOperador = 1;
    EXPECT_TRUE(s.Grava(u'i', linha("3.1.0", "TRES UM", OrigemPlano), {"1.1.02"}).feito());

    // The semaphore services and configuration are reset so that later tests run unlocked.
    InstalaServicosSemaforo({});
    DefineConfiguracaoSemaforo({});
    TravamentoAtivo = false;
}

// Position 73 = "1": reads and writes go to the "2" files and "TbPla2"; the plain files stay untouched.
TEST_F(ServicoModeloTest, SegundoConjuntoDeArquivos) {
    // The account exists only in the second chart.
    e.conta("7.1.01", "TbPla2");
    ServicoModelo simples = e.servico(DRE);
    // Position 73 of cfg_emp set to '1' selects the second file set. The plain service is kept to
    // show its tables stay empty.
    ServicoModelo segundo = e.servico(DRE, u'1');
    EXPECT_EQ(segundo.arquivos().plano, "TbPla2");
    ASSERT_TRUE(segundo.Grava(u'i', linha("7.0.0", "SETE", OrigemPlano), {"7.1.01"}).feito());
    EXPECT_EQ(linhasDRE("TbDREM2"), QStringList({"7.0.0|SETE|1"}));
    EXPECT_EQ(vinculosDRE("TbDRED2"), QStringList({"7.0.0|7.1.01"}));
    EXPECT_TRUE(linhasDRE().isEmpty());
    EXPECT_TRUE(vinculosDRE().isEmpty());
    // The tree takes the account's name from TbPla2.
    EXPECT_EQ(segundo.Arvore()[0].filhos[0].texto, "7.1.01  CONTA 7.1.01");
    EXPECT_TRUE(simples.Arvore().isEmpty());
}

// What each kind changes: files, module, window, description width, flags, listing.
TEST_F(ServicoModeloTest, SeisTipos) {
    struct Caso {
        int tipo;
        const char* sigla;
        const char* linhas2;
        const char* vinculos2;
        const char* arvore;
        int largura;
        bool saldoAnterior;
        bool titulo;
        bool listagem;
        RegraPoda poda;
    };
    const Caso casos[] = {
        {DRE, "DRE", "TbDREM2", "TbDRED2", "TreeView_DRE", 40, false, false, true, RegraPoda::UltimoCaractere},
        {DELPA, "DELPA", "TbDelpaM2", "TbDelpaD2", "TreeView_Delpa", 40, true, false, true, RegraPoda::ForaDoGrupo},
        {DOAR, "DOAR", "TbDoarM2", "TbDoarD2", "TreeView_Doar", 40, true, true, true, RegraPoda::ForaDoGrupo},
        {DMPL, "DMPL", "TbDmplM2", "TbDmplD2", "TreeView_Dmpl", 40, true, false, true, RegraPoda::ForaDoGrupo},
        {DVCC, "DVCC", "TbDvccM2", "TbDvccD2", "TreeView_Dvcc", 40, false, false, true, RegraPoda::ForaDoGrupo},
        {DFC, "DFC", "TbDFCM2", "TbDFCD2", "TreeView_DFC", 80, false, false, false, RegraPoda::UltimoCaractere},
    };
    // The table below must cover every kind there is.
    ASSERT_EQ(Modelos().size(), 6);
    for (const Caso& c : casos) {
        const TipoModelo& m = Modelo(c.tipo);
        SCOPED_TRACE(c.sigla);
        EXPECT_EQ(m.tipo, c.tipo);
        EXPECT_EQ(m.sigla, c.sigla);
        EXPECT_EQ(m.modulo, QString("CAD_") + c.sigla);
        EXPECT_EQ(m.classe, QString("TFor") + c.sigla);
        EXPECT_EQ(m.legenda, QString("Cadastro do ") + c.sigla);
        EXPECT_EQ(m.arvore, c.arvore);
        EXPECT_EQ(m.larguraDescricao, c.largura);
        EXPECT_EQ(m.saldoAnterior, c.saldoAnterior);
        EXPECT_EQ(m.marcaTitulo, c.titulo);
        EXPECT_EQ(m.listagem, c.listagem);
        EXPECT_EQ(m.poda, c.poda);
        const ArquivosModelo a2 = ArquivosDoModelo(m, configuracao(u'1'));
        EXPECT_EQ(a2.linhas, c.linhas2);
        EXPECT_EQ(a2.vinculos, c.vinculos2);
        // A kind's second file set is its plain line table's name plus "2".
        EXPECT_EQ(ArquivosDoModelo(m, configuracao(u'0')).linhas + "2", a2.linhas);
        // With position 73 set to '2', the chart is the plain TbPla.
        EXPECT_EQ(ArquivosDoModelo(m, configuracao(u'2')).plano, "TbPla");

        // The description is cut to the kind's width; the flags are stored as the kind has them.
        ServicoModelo s = e.servico(c.tipo);
        LinhaModelo l = linha("3.0.0", "");
        // 90 lower-case characters: the stored text is upper-cased and cut to the kind's width
        // (40, or 80 for DFC).
        l.descricao = QString(90, u'x');
        l.saldoAnterior = false;
        l.soEncerramento = true; // not stored without the previous year's balance
        l.titulo = true;
        // The first line asks for soEncerramento with saldoAnterior off, and the flag is not kept.
        ASSERT_TRUE(s.Grava(u'i', l, {}).feito());
        l.codigo = "4.0.0";
        l.saldoAnterior = true;
        ASSERT_TRUE(s.Grava(u'i', l, {}).feito());
        const QList<LinhaModelo> lidas = s.Linhas();
        ASSERT_EQ(lidas.size(), 2);
        EXPECT_EQ(lidas[0].descricao, QString(c.largura, u'X'));
        EXPECT_FALSE(lidas[0].soEncerramento);
        // The flags are kept only by kinds that have saldoAnterior (DELPA, DOAR, DMPL). The title
        // mark is kept only by DOAR, the one kind with marcaTitulo.
        EXPECT_EQ(lidas[1].saldoAnterior, c.saldoAnterior);
        EXPECT_EQ(lidas[1].soEncerramento, c.saldoAnterior);
        EXPECT_EQ(lidas[1].titulo, c.titulo);
        // For those kinds the ENC column holds "N" for the first line and "S" for the second.
        if (c.saldoAnterior)
            EXPECT_EQ(e.linhas(m.tabelaLinhas, m.campoLinha("COD") + ", " + m.campoLinha("ENC")),
                      QStringList({"3.0.0|N", "4.0.0|S"}));
    }
}

} // namespace
