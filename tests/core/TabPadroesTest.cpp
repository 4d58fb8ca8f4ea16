/*
 * Tests the TabPadroes data module: the table semaphore taken and released by its company and
 * operator tables, how saving the working company reports the managerial chart, batch totals,
 * positioning on the working company and the logged operator, and loading a company's regime.
 * SetUp starts the system and TearDown undoes the semaphore settings, so every test begins from a
 * started system with no messages counted. Helpers insert companies, read who holds a table in the
 * system folder's semaphore file, and overwrite a record to fake another live operator.
 */
#include "SemaforoCurto.h"
#include "SistemaDeTeste.h"

#include "core/Presenca.h"
#include "platform/db/Table.h"

#include <QFile>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

class TabPadroesTeste : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
        // Cleared after the start so messages shown while starting don't count in the tests'
        // message checks.
        mensagens.clear();
    }
    void TearDown() override {
        // Clears what a test set through DefineSemaforoCurto, so its short retries don't carry
        // into the next test.
        DefineConfiguracaoSemaforo({});
        SistemaDeTeste::TearDown();
    }

    void novaEmpresa(int codigo, const QString& cfg = {}, const QString& tipo = {}) {
        db::Table& emp = TabPadroes->TbEmp;
        ASSERT_TRUE(emp.append());
        emp.field("cod_emp").setInteger(codigo);
        emp.field("nom_emp").setString(QString("EMPRESA %1").arg(codigo));
        emp.field("cfg_emp").setString(cfg);
        emp.field("tip_emp").setString(tipo);
        ASSERT_TRUE(emp.post());
    }
    // Holder of a table in the system folder's semaphore; -1 when it has no record.
    int dono(const QString& nome) {
        QFile f(ArquivoSemaforo(0));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return ProcuraSemaforo(nome, f.readAll());
    }
    // The record of a live station of another operator (its station marks
    // the operator present for the rest of the test).
    void outroOperadorSegura(const QString& nome, int operador) {
        // Pushed before the record is written so the holder counts as a live station; the vector
        // keeps the presence until the fixture is destroyed.
        presencas.push_back(std::make_unique<PresencaOperador>(operador));
        QFile f(ArquivoSemaforo(0));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        qsizetype pos = -1;
        // Fails the test when the name has no record yet; pos receives the record's offset so the
        // write below replaces it in place.
        ASSERT_GE(ProcuraSemaforo(nome, f.readAll(), &pos), 0);
        f.seek(pos);
        f.write(MontaRegistroSemaforo(nome + "=" + QString::number(operador)));
    }
    std::vector<std::unique_ptr<PresencaOperador>> presencas;
    // Builds a 95-character configuration of 'N' with one 1-based position set, e.g.
    // configuracao(27, 'S') puts 'S' at index 26; posicao must lie in 1..95.
    static QString configuracao(int posicao, QChar valor) {
        QString cfg(95, QLatin1Char('N'));
        cfg[posicao - 1] = valor;
        return cfg;
    }
};

TEST_F(TabPadroesTeste, LockHandlersTakeAndReleaseTheSemaphore) {
    // Locking on for operator 5, with short semaphore retries so the refused edit below ends
    // quickly.
    TravamentoAtivo = true;
    CodigoOperador = 5;
    DefineSemaforoCurto(1, 1ms, 50ms);

    db::Table& emp = TabPadroes->TbEmp;
    ASSERT_TRUE(emp.append());
    EXPECT_EQ(dono("TbEmp"), 5) << "an insertion takes the company table";
    emp.field("cod_emp").setInteger(1);
    emp.field("nom_emp").setString("EMPRESA 1");
    ASSERT_TRUE(emp.post());
    // 0 rather than -1: after the post the record stays in the file with no holder.
    EXPECT_EQ(dono("TbEmp"), 0);
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    EXPECT_EQ(dono("TbEmp"), 5);
    emp.cancel();
    EXPECT_EQ(dono("TbEmp"), 0);

    db::Table& opr = TabPadroes->TbOpr;
    opr.first();
    ASSERT_EQ(opr.edit(), db::EditResult::Granted);
    EXPECT_EQ(dono("TbOpr"), 5);
    EXPECT_EQ(opr.field("cod_opr").asInteger(), 1) << "still on the row being edited";
    // Taking the lock must not leave the table on another index.
    EXPECT_EQ(opr.indexFieldNames().toLower(), "nom_opr;sen_opr");
    opr.field("dep_opr").setString("Contábil");
    ASSERT_TRUE(opr.post());
    EXPECT_EQ(dono("TbOpr"), 0);

    // Another operator holds the operators: after the question the edit is given up.
    ASSERT_TRUE(opr.append());
    opr.field("cod_opr").setInteger(9);
    opr.field("nom_opr").setString("MARIA");
    opr.field("dep_opr").setString("Fiscal");
    ASSERT_TRUE(opr.post());
    // The name is upper-case here, yet dono("TbOpr") finds holder 9 below, so the lookup ignores
    // case.
    outroOperadorSegura("TBOPR", 9);
    // The scripted "No" answers the question shown on the refusal; the message names the holder
    // from row 9 inserted above.
    mensagens.expect(msg::Answer::No);
    opr.first();
    EXPECT_EQ(opr.edit(), db::EditResult::Aborted);
    EXPECT_EQ(opr.state(), db::State::Browse);
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().contains("Operador MARIA do departamento Fiscal\r\n"))
        << mensagens.lastText().toStdString();
    // A refused edit leaves the other operator's record untouched.
    EXPECT_EQ(dono("TbOpr"), 9);
}

TEST_F(TabPadroesTeste, SavingTheWorkingCompanySwitchesTheManagerialChart) {
    QList<bool> avisos;
    // Records every call, so the list shows when the module reports the chart switch and with
    // which value.
    TabPadroes->habilitaPlanoGerencial = [&](bool h) { avisos << h; };
    DefineEmpresaDeTrabalho(1, 1, empresa(1), empresa(1));
    // Position 27 of cfg_emp is the flag; only company 1, the working one, reports it, giving one
    // true.
    novaEmpresa(1, configuracao(27, 'S'));
    novaEmpresa(2, configuracao(27, 'N'));
    EXPECT_EQ(avisos, QList<bool>{true}) << "another company's row leaves the item alone";

    db::Table& emp = TabPadroes->TbEmp;
    ASSERT_TRUE(emp.locate("cod_emp", {1}));
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    emp.field("cfg_emp").setString(configuracao(27, 'N'));
    emp.post();
    // Saving the working company with 'N' reports false.
    EXPECT_EQ(avisos, (QList<bool>{true, false}));
}

TEST_F(TabPadroesTeste, BatchTotals) {
    DefineEmpresaDeTrabalho(1, 1, empresa(1), empresa(1));
    ASSERT_TRUE(VerificaEstrutura("TbCtl", "TbCtl", empresa(1), DiretorioRaiz));
    ASSERT_TRUE(VerificaEstrutura("TbTot", "TbTot", empresa(1), DiretorioRaiz));
    {
        db::Table ctl;
        ctl.setDatabaseName(empresa(1));
        ctl.setTableName("TbCtl");
        ctl.open();
        ctl.append();
        ctl.field("NUM_LOT").setString("001/2024");
        ctl.post();
    }
    // Both a blank mask and an empty lot land on the empty-key row: debit 10, credit 12345 units.
    EXPECT_TRUE(TabPadroes->AtualizaTotaisLote("D", "   /    ", Money::fromInt(10)));
    EXPECT_TRUE(TabPadroes->AtualizaTotaisLote("C", "", Money::fromUnits(12345)));
    // Two debits of 7 add to 14; type "X" returns true but adds to neither column, so the credit
    // stays zero.
    EXPECT_TRUE(TabPadroes->AtualizaTotaisLote("D", "001/2024", Money::fromInt(7)));
    EXPECT_TRUE(TabPadroes->AtualizaTotaisLote("D", "001/2024", Money::fromInt(7)));
    EXPECT_TRUE(TabPadroes->AtualizaTotaisLote("X", "001/2024", Money::fromInt(7)));
    EXPECT_EQ(mensagens.count(), 0);
    // An unknown lot fails with a message and creates no row, leaving two rows.
    EXPECT_FALSE(TabPadroes->AtualizaTotaisLote("D", "002/2024", Money::fromInt(1)));
    EXPECT_EQ(mensagens.texts(), QStringList{"Lote não encontrado: 002/2024"});

    db::Table tot;
    tot.setDatabaseName(empresa(1));
    tot.setTableName("TbTot");
    tot.open();
    EXPECT_EQ(tot.recordCount(), 2);
    ASSERT_TRUE(tot.findKey({QString()}));
    EXPECT_EQ(tot.field("DEB_TOT").asMoney(), Money::fromInt(10));
    EXPECT_EQ(tot.field("CRE_TOT").asMoney(), Money::fromUnits(12345));
    ASSERT_TRUE(tot.findKey({"001/2024"}));
    EXPECT_EQ(tot.field("DEB_TOT").asMoney(), Money::fromInt(14));
    EXPECT_EQ(tot.field("CRE_TOT").asMoney(), Money());
}

TEST_F(TabPadroesTeste, PositioningOnTheWorkingCompanyAndTheLoggedOperator) {
    // Inserted out of order so positioning can't rely on the first or last row.
    for (int codigo : {3, 1, 2})
        novaEmpresa(codigo);
    db::Table& emp = TabPadroes->TbEmp;
    // PosicionaEmpresa matches DiretorioEmpresa against each company's folder; an unknown or empty
    // folder fails.
    DiretorioEmpresa = empresa(2);
    EXPECT_TRUE(PosicionaEmpresa());
    EXPECT_EQ(emp.field("cod_emp").asInteger(), 2);
    DiretorioEmpresa = empresa(1);
    EXPECT_TRUE(PosicionaEmpresa());
    EXPECT_EQ(emp.field("cod_emp").asInteger(), 1);
    DiretorioEmpresa = empresa(9);
    EXPECT_FALSE(PosicionaEmpresa());
    DiretorioEmpresa.clear();
    EXPECT_FALSE(PosicionaEmpresa());

    // The operator is found by code: two operators may share a name, and the
    // password kept at login may be out of date.
    db::Table& opr = TabPadroes->TbOpr;
    opr.first();
    const QString senha = opr.field("sen_opr").asString();
    for (const auto& [codigo, nome] : {std::pair{2, "ANA"}, std::pair{3, "ZUVARU"}}) {
        ASSERT_TRUE(opr.append());
        opr.field("cod_opr").setInteger(codigo);
        opr.field("nom_opr").setString(nome);
        ASSERT_TRUE(opr.post());
    }
    const struct {
        int codigo;
        const char* senha;
        bool achado;
    } casos[] = {{1, "", true}, {3, "", true}, {2, "", true}, {3, "SENHA ANTIGA", true}, {9, "", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.clear();
        opr.first();
        CodigoOperador = c.codigo;
        // Every case uses the name ZUVARU, yet codes 1 and 2 are found, proving the search goes by
        // code.
        NomeOperador = "ZUVARU";
        // An empty case password uses the first row's current password; "SENHA ANTIGA" is still
        // found.
        SenhaOperador = *c.senha ? QString(c.senha) : senha;
        EXPECT_EQ(PosicionaOperador(), c.achado);
        if (c.achado) {
            EXPECT_EQ(opr.field("cod_opr").asInteger(), c.codigo);
            EXPECT_EQ(mensagens.count(), 0);
        } else {
            EXPECT_EQ(mensagens.texts(), QStringList{"Operador não encontrado : ZUVARU"});
        }
    }
}

TEST_F(TabPadroesTeste, CompanyRegime) {
    // Position 29 of cfg_emp holds the profit type; tip_emp becomes TipoEmpresa.
    novaEmpresa(3, configuracao(29, 'R'), "M");
    novaEmpresa(4, configuracao(29, 'P'), "");
    TabPadroes->CarregaRegimeEmpresa(3);
    EXPECT_EQ(TipoLucroEmpresa, QChar('R'));
    EXPECT_TRUE(LucroReal);
    EXPECT_EQ(TipoEmpresa, QChar('M'));
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 3);
    // Company 99 doesn't exist, so the values loaded for company 3 stay.
    TabPadroes->CarregaRegimeEmpresa(99);
    EXPECT_EQ(TipoLucroEmpresa, QChar('R')) << "an unknown company changes nothing";
    TabPadroes->CarregaRegimeEmpresa(4);
    EXPECT_EQ(TipoLucroEmpresa, QChar('P'));
    EXPECT_FALSE(LucroReal);
}
