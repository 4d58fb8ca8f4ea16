/*
 * Exercises CopiaEntreEmpresas from company 1 into company 2: whole-table and chosen-account
 * copies, runs cut short by a throwing hook or a killed station process, and each refusal check.
 * The refusal checks run as a parameterised table. Every request is built by pedido, which marks
 * option indexes. The copy helper queues a Yes answer before calling, because a run reaching
 * confirmation consumes one. TearDown clears the interruption hook so a throwing hook never
 * reaches the next test.
 */
#include "tests/interchange/CopiaFixture.h"

#include "interchange/Copia.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "tests/support/StationProcess.h"

using msg::Answer;

namespace {

// Marks each listed option by index; an empty list leaves nothing marked, which the NadaMarcado
// guard relies on.
PedidoCopia pedido(int destino, std::initializer_list<OpcaoCopia> opcoes) {
    PedidoCopia p;
    p.destino = destino;
    for (OpcaoCopia o : opcoes)
        p.marcadas[int(o)] = true;
    return p;
}

} // namespace

class Copia : public CopiaFixture {
protected:
    // The hook is reset before the base teardown so a throwing hook cannot affect later tests.
    void TearDown() override {
        DefineInterrupcaoCopia({});
        CopiaFixture::TearDown();
    }
    ResultadoCopia copia(const PedidoCopia& p) {
        mensagens.expect(Answer::Yes);
        return CopiaEntreEmpresas(p);
    }
    // Looks only in the destination, company 2.
    bool existe(const QString& tabela) { return db::Database::instance().exists(empresa(2), tabela); }
};

TEST_F(Copia, WholeTablesArriveWithoutSignaturesAndNamesIntact) {
    EXPECT_EQ(copia(pedido(2, {OpcaoCopia::Fiscal, OpcaoCopia::Dre, OpcaoCopia::Red, OpcaoCopia::Hist})),
              ResultadoCopia::Concluida);
    EXPECT_EQ(mensagens.lastText(), "Cópia concluída!");
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 4);
    EXPECT_EQ(valor(empresa(2), "SELECT NOM_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toString(),
              "D'AVILA & FILHOS");
    // Each source account has ASS_OPR 7; a destination sum of 0 means every copied row lost its
    // signature.
    EXPECT_EQ(valor(empresa(2), "SELECT SUM(ASS_OPR) FROM TbPla").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT SUM(ASS_OPR) FROM TbDreM").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbDreD").toInt(), 1);
    EXPECT_EQ(valor(empresa(2), "SELECT NOM_HIS FROM TbHis").toString(), "PAGO A 'FULANO'");
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbReD").toInt(), 1);
    // The source keeps its signatures, and no temporary table is left behind.
    EXPECT_EQ(valor(empresa(1), "SELECT SUM(ASS_OPR) FROM TbPla").toInt(), 28);
    EXPECT_TRUE(db::Database::instance().list(empresa(2), "*_Copia*").isEmpty());
}

TEST_F(Copia, ChosenAccountsCarryCheckDigitAndApostrophes) {
    PedidoCopia p = pedido(2, {OpcaoCopia::Fiscal, OpcaoCopia::Gerencial});
    // Of the three chosen codes, 9.9 is not in the chart and only produces a message. "1.1.01" and
    // "1" arrive, giving a count of 2; their parent 1.1 is not copied.
    p.planos[0] = {true, {"1.1.01", "9.9", "1"}};
    // The managerial account 9 has ASS_OPR 5 in the source; it is expected at 0 in the
    // destination.
    p.planos[2] = {true, {"9"}};
    EXPECT_EQ(copia(p), ResultadoCopia::Concluida);
    EXPECT_TRUE(mensagens.texts().contains("Plano de Contas 9.9 não encontrado."));
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 2);
    EXPECT_EQ(valor(empresa(2), "SELECT NOM_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toString(),
              "D'AVILA & FILHOS");
    // The source row holds DIG_PLA 0, yet the destination must hold the digit for reduced code 3.
    EXPECT_EQ(valor(empresa(2), "SELECT DIG_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toInt(),
              DigitoVerificador(3));
    EXPECT_EQ(valor(empresa(2), "SELECT DAT_PLA FROM TbPla WHERE CDE_PLA = '1.1.01'").toString(), "2024-05-06");
    EXPECT_EQ(valor(empresa(2), "SELECT SUM(ASS_OPR) FROM TbPla").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT ASS_OPR FROM TbPlaG WHERE CDE_PLA = '9'").toInt(), 0);
}

TEST_F(Copia, InterruptedHalfwayLeavesDestinationAsItWas) {
    // The destination already has an empty DRE model and a chart table
    // (a table with rows would refuse the copy before it starts).
    for (const char* t : {"TbPla", "TbDreM", "TbDreD"})
        ASSERT_TRUE(VerificaEstrutura(t, t, empresa(2), DiretorioRaiz));
    // The hook receives each table name and throws only at TbDreD, so tables handled before it
    // have already been written when the run stops.
    DefineInterrupcaoCopia([](const QString& tabela) {
        if (tabela.compare("TbDreD", Qt::CaseInsensitive) == 0)
            throw db::Error("interrompida");
    });
    EXPECT_EQ(copia(pedido(2, {OpcaoCopia::Fiscal, OpcaoCopia::Dre})), ResultadoCopia::Falhou);
    // TbPla is expected empty even though it was handled before the throw.
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbDreM").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbDreD").toInt(), 0);
    EXPECT_TRUE(db::Database::instance().list(empresa(2), "*_Copia*").isEmpty());
    // Histories were not requested, so their table must not be created.
    EXPECT_FALSE(existe("TbHis"));
}

// The same with a real process killed while its write unit is open.
TEST_F(Copia, KilledHalfwayLeavesDestinationAsItWas) {
    for (const char* t : {"TbPla", "TbDreM", "TbDreD"})
        ASSERT_TRUE(VerificaEstrutura(t, t, empresa(2), DiretorioRaiz));
    db::Database::instance().closeFolder(empresa(2));
    testsupport::StationProcess estacao("copia_station", {DiretorioRaiz});
    // Blocks until the station reports it is copying; on failure the station's error output is
    // shown.
    ASSERT_EQ(estacao.readLine(), "copiando") << estacao.process.readAllStandardError().toStdString();
    estacao.process.kill();
    // The kill is confirmed within 10000 ms before the destination is read.
    ASSERT_TRUE(estacao.process.waitForFinished(10000));
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 0);
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbDreD").toInt(), 0);
    EXPECT_TRUE(db::Database::instance().list(empresa(2), "*_Copia*").isEmpty());
    // A run left alone completes.
    testsupport::StationProcess outra("copia_station", {DiretorioRaiz});
    ASSERT_EQ(outra.readLine(), "copiando");
    // The second station continues only after receiving "segue" and reports "fim" when done. The
    // destination then holds the four accounts and the one DRE link with its value.
    outra.writeLine("segue");
    EXPECT_EQ(outra.readLine(), "fim");
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 4);
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbDreD").toInt(), 1);
    EXPECT_EQ(valor(empresa(2), "SELECT VIN_DRED FROM TbDreD").toString(), "3.1");
}

// Every guard refuses before anything is written.
struct Guarda {
    // Names the case in the trace output.
    const char* nome;
    // Optional preparation run against the fixture before the copy; empty for guards that need no
    // extra data.
    std::function<void(CopiaFixture&)> prepara;
    PedidoCopia pedido;
    // When true a Yes answer is queued, and pendingAnswers must then reach 0, proving the question
    // was asked.
    bool confirma; // the confirmation is asked before this guard
    ResultadoCopia esperado;
    const char* mensagem;
};

class GuardasCopia : public Copia, public ::testing::WithParamInterface<int> {};

// Built once on first call; the instantiation's range must match its size.
const std::vector<Guarda>& guardas() {
    static const std::vector<Guarda> lista{
        {"NadaMarcado", {}, pedido(2, {}), false, ResultadoCopia::NadaMarcado, "Marque as tabelas que deseja copiar!"},
        {"MesmaEmpresa", {}, pedido(1, {OpcaoCopia::Fiscal}), false, ResultadoCopia::MesmaEmpresa,
         "A empresa destino não pode ser a mesma empresa selecionada atualmente!"},
        {"OutraMatriz",
         [](CopiaFixture& f) { f.empresaNova(3, 1); }, pedido(3, {OpcaoCopia::Fiscal}), true,
         ResultadoCopia::OutraMatriz, "Não é possível copiar dados entre empresas que não pertencem à mesma Matriz"},
        {"ComLotes",
         [](CopiaFixture& f) {
             ASSERT_TRUE(VerificaEstrutura("TbCtl", "TbCtl", f.pastaEmpresa(2), DiretorioRaiz));
             f.sql(f.pastaEmpresa(2), "INSERT INTO TbCtl (NUM_LOT) VALUES ('001/2024')");
         },
         pedido(2, {OpcaoCopia::Hist}), true, ResultadoCopia::ComLotes,
         "Já existem lotes cadastrados na empresa indicada\r\no que pode indicar que já foram feitos lançamentos na "
         "mesma.\r\nImpossível copiar!"},
        {"ComLancamentos",
         [](CopiaFixture& f) {
             ASSERT_TRUE(VerificaEstrutura("TbLct", "TbLct", f.pastaEmpresa(2), DiretorioRaiz));
             f.sql(f.pastaEmpresa(2), "INSERT INTO TbLct (NUM_LCT) VALUES (1)");
         },
         pedido(2, {OpcaoCopia::Hist}), true, ResultadoCopia::ComLancamentos,
         "Já existem lançamentos na empresa indicada.\r\nImpossível copiar!"},
        {"TabelaComRegistros",
         [](CopiaFixture& f) {
             ASSERT_TRUE(VerificaEstrutura("TbHis", "TbHis", f.pastaEmpresa(2), DiretorioRaiz));
             f.sql(f.pastaEmpresa(2), "INSERT INTO TbHis (COD_HIS) VALUES (9)");
         },
         // The income/expense option tests the histories too, after its own table.
         pedido(2, {OpcaoCopia::Fiscal, OpcaoCopia::Red}), true, ResultadoCopia::TabelaComRegistros,
         "Já existem históricos padrões na empresa indicada.\r\nImpossível copiar!"},
        {"SegundaTabelaComRegistros",
         [](CopiaFixture& f) {
             // The statement's lines are empty, its links are not: both would be replaced.
             ASSERT_TRUE(VerificaEstrutura("TbDreM", "TbDreM", f.pastaEmpresa(2), DiretorioRaiz));
             ASSERT_TRUE(VerificaEstrutura("TbDreD", "TbDreD", f.pastaEmpresa(2), DiretorioRaiz));
             f.sql(f.pastaEmpresa(2), "INSERT INTO TbDreD (COD_DRED, VIN_DRED) VALUES ('09', '9.9')");
         },
         pedido(2, {OpcaoCopia::Fiscal, OpcaoCopia::Dre}), true, ResultadoCopia::TabelaComRegistros,
         "Já existem items de DRE na empresa indicada.\r\nImpossível copiar!"},
    };
    return lista;
}

// Every guard must return its result and leave its message as the last one shown. It must also
// leave TbPla absent in the destination.
TEST_P(GuardasCopia, RefusesAndWritesNothing) {
    const Guarda& g = guardas()[GetParam()];
    SCOPED_TRACE(g.nome);
    if (g.prepara)
        g.prepara(*this);
    mensagens.clear();
    if (g.confirma)
        mensagens.expect(Answer::Yes);
    EXPECT_EQ(CopiaEntreEmpresas(g.pedido), g.esperado);
    EXPECT_EQ(mensagens.lastText(), QString::fromUtf8(g.mensagem));
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    EXPECT_FALSE(existe("TbPla"));
}
// Range(0, 7) yields indexes 0 to 6, one for each of the seven guards; adding a guard means
// widening the range.
INSTANTIATE_TEST_SUITE_P(Todas, GuardasCopia, ::testing::Range(0, 7));

// Answering No stops the copy before TbPla is created.
TEST_F(Copia, DeclinedConfirmationWritesNothing) {
    mensagens.expect(Answer::No);
    EXPECT_EQ(CopiaEntreEmpresas(pedido(2, {OpcaoCopia::Fiscal})), ResultadoCopia::NaoConfirmada);
    EXPECT_FALSE(existe("TbPla"));
}

// A station working in the destination, or in a company whose central company
// the destination is, keeps the copy out.
class EmUsoCopia : public Copia, public ::testing::WithParamInterface<int> {};

TEST_P(EmUsoCopia, OperatorWorkingInDestinationRefuses) {
    // With 2, the other operator works in the destination itself. With 4, a branch is added whose
    // CEN_EMP is 2.
    const int empresaDoOperador = GetParam();
    if (empresaDoOperador != 2)
        sql(sistema(), "INSERT INTO TbEmp (COD_EMP, NOM_EMP, CEN_EMP) VALUES (:P0, 'FILIAL', 2)", {empresaDoOperador});
    db::Table& opr = TabPadroes->TbOpr;
    ASSERT_TRUE(opr.append());
    opr.field("cod_opr").setInteger(5);
    opr.field("nom_opr").setString("OUTRO");
    opr.field("emp_opr").setInteger(empresaDoOperador);
    ASSERT_TRUE(opr.post());
    // Another session holds operator 5's row.
    db::Table sessao;
    sessao.setDatabaseName(sistema());
    sessao.setTableName("TbOprLog");
    sessao.open();
    ASSERT_TRUE(sessao.append());
    sessao.field("cod_opr").setInteger(5);
    sessao.field("sis_opr").setString("QV");
    ASSERT_TRUE(sessao.post());
    // Keeping operator 5's session row in edit is what the copy sees as another operator at work.
    // cancel releases it after the check.
    ASSERT_EQ(sessao.edit(), db::EditResult::Granted);
    mensagens.expect(Answer::Yes);
    EXPECT_EQ(CopiaEntreEmpresas(pedido(2, {OpcaoCopia::Fiscal})), ResultadoCopia::EmUso);
    EXPECT_EQ(mensagens.lastText(), "Empresa destino está em uso por outro operador!");
    sessao.cancel();
    EXPECT_FALSE(existe("TbPla"));
}
INSTANTIATE_TEST_SUITE_P(DestinoOuFilial, EmUsoCopia, ::testing::Values(2, 4));

// A destination table held open by another connection makes the copy return TabelaBloqueada, with
// an error message starting with the fixed prefix.
TEST_F(Copia, DestinationTableHeldOpenRefuses) {
    ASSERT_TRUE(VerificaEstrutura("TbPla", "TbPla", empresa(2), DiretorioRaiz));
    db::Table aberta;
    aberta.setDatabaseName(empresa(2));
    aberta.setTableName("TbPla");
    aberta.open();
    mensagens.expect(Answer::Yes);
    EXPECT_EQ(CopiaEntreEmpresas(pedido(2, {OpcaoCopia::Fiscal})), ResultadoCopia::TabelaBloqueada);
    EXPECT_TRUE(mensagens.lastText().startsWith("Erro.\r\nNão foi possível abrir tabela: \r\n"));
    // The table is closed first, and the count then shows nothing was written.
    aberta.close();
    EXPECT_EQ(valor(empresa(2), "SELECT COUNT(*) FROM TbPla").toInt(), 0);
}
