/*
 * Tests of the company data module TabEmpresa: most cases build companies through EmpresaFixture,
 * open one with abre, and then inspect the module's table list, folders, component names,
 * check-digit fill, lock handlers and totals upkeep. The tests read the fixture's verificadas list
 * as the tables checked, named as "folder/file", and its travas list as the lock calls made, named
 * "trava X" or "destrava X". Two local helpers write one entry row and read back the totals row
 * for a code. TabEmpresaNoSistema runs on the SistemaDeTeste folder with the program's own check
 * and semaphore, and the last case starts four station processes on one folder.
 */
#include "EmpresaFixture.h"
#include "SistemaDeTeste.h"

#include "core/CodigosConta.h"
#include "core/Inicio.h"
#include "core/RegistroTabelas.h"
#include "core/SelecaoEmpresa.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace {

// Appends one posted entry to the table named by tabela in pasta. The debit and credit reduced
// codes come from numero: entry 1 gets CRD_LCT 10 and CRC_LCT 11, which the check-digit test
// relies on. An empty lote leaves the entry outside any batch.
void lancamento(const QString& pasta, int numero, const QString& debito, const QString& credito, qint64 valor,
                const QString& lote = {}, const char* tabela = "TbLct") {
    db::Table t;
    t.setDatabaseName(pasta);
    t.setTableName(tabela);
    t.open();
    t.append();
    t.field("NUM_LCT").setInteger(numero);
    t.field("CFD_LCT").setString(debito);
    t.field("CFC_LCT").setString(credito);
    t.field("VAL_LCT").setMoney(Money::fromInt(valor));
    t.field("LOT_LCT").setString(lote);
    t.field("CRD_LCT").setInteger(numero * 10);
    t.field("CRC_LCT").setInteger(numero * 10 + 1);
    t.field("PLA_LCT").setInteger(1);
    t.post();
}

// Holds the result of totais; existe stays false when no row carried the code.
struct Totais {
    bool existe = false;
    Money debito, credito;
};

// Scans every row of TbTot rather than seeking by key. A second row with the same code fails the
// test through EXPECT_FALSE, and its values then replace the first row's.
Totais totais(const QString& pasta, const QString& codigo) {
    db::Table t;
    t.setDatabaseName(pasta);
    t.setTableName("TbTot");
    t.open();
    Totais r;
    for (t.first(); !t.eof(); t.next())
        if (t.field("COD_TOT").asString() == codigo) {
            EXPECT_FALSE(r.existe) << "linha repetida " << codigo.toStdString();
            r.existe = true;
            r.debito = t.field("DEB_TOT").asMoney();
            r.credito = t.field("CRE_TOT").asMoney();
        }
    return r;
}

} // namespace

TEST(TabEmpresa, NewCompanyGetsEveryTableInItsFolders) {
    EmpresaFixture f;
    f.empresa(1);
    ASSERT_TRUE(f.abre(1));
    ASSERT_NE(TabEmpresa, nullptr);
    // The module lists 61 tables, and only 59 of them are enabled because a company without a head
    // office skips the head office's two charts.
    EXPECT_EQ(TabEmpresa->TabelasDaEmpresa.size(), 61);
    EXPECT_FALSE(TemMatriz);
    // Without a head office, DiretorioMatriz falls back to the company's own folder.
    EXPECT_EQ(DiretorioMatriz, f.pastaDe(1));
    int habilitadas = 0;
    for (const TabelaDaEmpresa& t : TabEmpresa->TabelasDaEmpresa) {
        if (!t.habilitada)
            continue;
        ++habilitadas;
        EXPECT_TRUE(db::Database::instance().exists(t.pasta, t.arquivo)) << t.arquivo.toStdString();
    }
    EXPECT_EQ(habilitadas, 59); // the head office's two charts are skipped
    EXPECT_TRUE(db::Database::instance().exists(f.sistema(), "TbCep"));
    // Registered by the client and supplier windows: there from the first opening.
    EXPECT_TRUE(db::Database::instance().exists(f.pastaDe(1), "TbCor"));
    EXPECT_TRUE(db::Database::instance().exists(f.pastaDe(1), "TbISSD"));
    EXPECT_TRUE(db::Database::instance().exists(f.pastaDe(1), "TbUnidMed"));
    EXPECT_EQ(TabEmpresa->TbLcl.tableName(), QString("TbLcl"));
    // The plain TbLcl name is not among the verified tables here, while a working batch gets its
    // own TbLcl file in the batch test.
    EXPECT_FALSE(f.verificadas.contains("001/TbLcl"));

    // Every component opens on its table once a window gives it the folder.
    db::Table& tbDre = TabEmpresa->TBDREM2;
    // A component has no folder until one is set, so the folder is assigned before open.
    tbDre.setDatabaseName(DiretorioEmpresa);
    EXPECT_NO_THROW(tbDre.open());
}

TEST(TabEmpresa, CentralAndHeadOfficeFolders) {
    EmpresaFixture f;
    f.empresa(3);
    f.empresa(5);
    // The arguments after the code give the company holding the registries and then the head
    // office, as the comments on these lines say.
    f.empresa(9, 5);     // head office keeping its registries in 005
    f.empresa(7, 3, 9);  // branch of 9, registries in 003
    f.empresa(8, 0, 42); // head office without a row
    ASSERT_TRUE(f.abre(7));
    EXPECT_TRUE(TemMatriz);
    // Company 7's head office is 9, and 9 keeps its registries in 005, so the head office folder
    // is 005 rather than 009.
    EXPECT_EQ(DiretorioMatriz, f.pastaDe(5));
    EXPECT_TRUE(f.verificadas.contains("005/TbPla"));
    EXPECT_TRUE(f.verificadas.contains("005/TbPlaG"));
    EXPECT_TRUE(f.verificadas.contains("003/TbCli"));
    EXPECT_TRUE(f.verificadas.contains("003/TbPla"));
    EXPECT_TRUE(f.verificadas.contains("007/TbLct"));
    EXPECT_TRUE(f.verificadas.contains("Tabelas/TbCep"));
    // Opening a company leaves TbEmp positioned on its row.
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 7);

    f.verificadas.clear();
    // Company 8 names head office 42, which has no row: TemMatriz is still true, but the head
    // office folder falls back to 008.
    ASSERT_TRUE(f.abre(8));
    EXPECT_TRUE(TemMatriz);
    EXPECT_EQ(DiretorioMatriz, f.pastaDe(8));
    EXPECT_EQ(TabPadroes->TbEmp.field("cod_emp").asInteger(), 8);
}

TEST(TabEmpresa, WorkingBatchTableIsVerifiedAndNamed) {
    EmpresaFixture f;
    f.empresa(1);
    LoteAtual = "001/2024";
    ASSERT_TRUE(f.abre(1));
    // With LoteAtual "001/2024" the batch table name drops the slash, so TbLcl plus "001" plus
    // "2024" gives TbLcl0012024.
    EXPECT_TRUE(f.verificadas.contains("001/TbLcl0012024"));
    EXPECT_EQ(TabEmpresa->TbLcl.tableName(), QString("TbLcl0012024"));
    // An empty batch gives the bare TbLcl name.
    EXPECT_EQ(NomeTabelaLote(""), QString("TbLcl"));
}

// The components name the tables where the company's settings put them:
// from the creation on, before any window opened one, and, for the
// libraries, as the settings stand at each call (a chart choice saved in
// the company window does not rebuild the module). A window holding a
// component on another table keeps it; the library gets the place.
TEST(TabEmpresa, ComponentsNameWhereTheSettingsPutTheirTables) {
    // Company 7 keeps its registries in 003, so the registries go to the central folder, the entry
    // tables go to 007 and TbCep goes to the system folder.
    EmpresaFixture f;
    f.empresa(3);
    f.empresa(7, 3); // registries in 003
    ASSERT_TRUE(f.abre(7));
    const QString empresa = f.pastaDe(7), central = f.pastaDe(3), sistema = f.sistema();
    const struct {
        const char* componente;
        QString pasta;
        const char* principal;  // its table with the main chart
        const char* secundario; // with the secondary chart
    } casos[] = {
        {"TbHis", central, "TbHis", "TbHis"},     {"TbPla", central, "TbPla", "TbPla2"},
        {"TbPlaG", central, "TbPlaG", "TbPlaG2"}, {"TbCen", central, "TbCen", "TbCen"},
        {"TbSer", central, "TbIte", "TbIte"},     {"TbLan", empresa, "TbLct", "TbLct"},
        {"TbNpg", empresa, "TbNpg", "TbNpg"},     {"TbEnc", empresa, "TbEnc", "TbEnc"},
        {"TbDREM", empresa, "TbDREM", "TbDREM2"}, {"TBDELPAD", empresa, "TbDELPAD", "TbDELPAD2"},
        {"TbDFCD", empresa, "TbDFCD", "TbDFCD2"}, {"TbCep", sistema, "TbCep", "TbCep"},
    };
    // Compares only the folder path and the lowercased table name without extension, so
    // differences in case or file suffix do not fail a case.
    const auto onde = [](const db::Table* t) {
        return db::Database::folderPath(t->databaseName()) + "|" +
               t->tableName().section('.', 0, 0).toLower();
    };
    const auto esperado = [](const QString& pasta, const char* arquivo) {
        return db::Database::folderPath(pasta) + "|" + QString(arquivo).toLower();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.componente);
        db::Table* t = TabEmpresa->componente(c.componente);
        ASSERT_NE(t, nullptr);
        // Right after creation, with the main chart, every component already names its main table,
        // before any window has opened it.
        EXPECT_EQ(onde(t), esperado(c.pasta, c.principal));
        EXPECT_NO_THROW(t->open());
        t->close();
    }
    EXPECT_EQ(TabEmpresa->lugarDe("TbPlaM"), std::nullopt) << "the chart windows place the head office's";

    // A window holds the chart's cursor on the main chart while the company
    // changes to the secondary one.
    ASSERT_TRUE(CriaRegistroTabelas());
    // Registers window ForPla as holding the TbPla component on the central folder's main chart.
    ASSERT_TRUE(AbreTabelasForm("ForPla", {{&TabEmpresa->TbPla, "TbPla", central}}));
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    // Plano '1' selects the secondary chart, the same setting that makes the check-digit test work
    // on TbPla2.
    cfg.defineCaractere(PosCfg::Plano, u'1');
    db::Table& emp = TabPadroes->TbEmp;
    // TbEmp must sit on company 7 and be in edit state before its cfg_emp can be rewritten.
    ASSERT_TRUE(emp.findKey({7}));
    ASSERT_EQ(emp.edit(), db::EditResult::Granted);
    emp.field("cfg_emp").setString(cfg.codifica());
    ASSERT_TRUE(emp.post());
    // Reloads the company's settings without rebuilding the module.
    AtualizaEmpresaDeTrabalho();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.componente);
        // The library lookup now gives the secondary names: for example, TbPla becomes TbPla2 and
        // TbDREM becomes TbDREM2, while TbHis and TbCep keep theirs.
        EXPECT_EQ(onde(TabEmpresa->paraBiblioteca(c.componente)), esperado(c.pasta, c.secundario));
    }
    EXPECT_EQ(onde(&TabEmpresa->TbPla), esperado(central, "TbPla")) << "the window's cursor stays as it is";
    EXPECT_TRUE(TabEmpresa->TbPla.isOpen());
    // Releases the window and then the registry, the reverse of their creation.
    FechaTabelasForm("ForPla");
    DestroiRegistroTabelas();
}

TEST(TabEmpresa, MaintenanceStartReleasesTheSignaturesOfEveryVerifiedTable) {
    EmpresaFixture f;
    f.empresa(1);
    QStringList limpas;
    ServicosTabEmpresa s;
    // The stub check always passes, so no real structure work runs, and the signature release only
    // records the file name it was given.
    s.verificaEstrutura = [](const QString&, const QString&, const QString&, const QString&) { return true; };
    s.limpaAssinaturas = [&](const QString& arquivo, const QString&, const QString&, const QString&) {
        limpas << arquivo;
    };
    InstalaServicosTabEmpresa(s);
    // The "liberar" first argument makes this opening release signatures. It is restored right
    // after, so later openings run normally.
    DefinePrimeiroArgumento("liberar");
    EXPECT_TRUE(f.abre(1));
    RestauraPrimeiroArgumento();
    // One release per enabled table, 59 as in the first test, including the secondary chart's
    // TbDFCD2.
    EXPECT_EQ(limpas.size(), 59);
    EXPECT_TRUE(limpas.contains("TbDFCD2"));
}

TEST(TabEmpresa, CheckDigitsAreFilledOnceInTheChartInUse) {
    EmpresaFixture f;
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    cfg.defineMarcado(PosCfg::DVCR, true);
    cfg.defineCaractere(PosCfg::Plano, u'1');
    // DVCR turns the digit fill on, and Plano '1' makes TbPla2 the chart in use.
    f.empresa(1, 0, 0, cfg.codifica());
    ASSERT_TRUE(f.abre(1));
    // The module is released here; the rows below are written through plain tables, and the second
    // abre then runs the fill.
    LiberaTabEmpresa();
    // A chart without digits and two entries.
    {
        db::Table pla;
        pla.setDatabaseName(f.pastaDe(1));
        pla.setTableName("TbPla2");
        pla.open();
        // Two accounts with reduced codes 123 and 7 and no digits yet.
        for (int r : {123, 7}) {
            pla.append();
            pla.field("CDE_PLA").setString(QString("1.1.%1").arg(r));
            pla.field("CDR_PLA").setInteger(r);
            pla.post();
        }
    }
    // Entry 1 gets reduced codes 10 and 11 from the helper, so its digits must be those of 10 and
    // 11.
    lancamento(f.pastaDe(1), 1, "1.1.123", "1.1.7", 10);
    // Clearing the list keeps only the second opening's lock calls.
    f.travas.clear();
    ASSERT_TRUE(f.abre(1));
    db::Table pla;
    pla.setDatabaseName(f.pastaDe(1));
    pla.setTableName("TbPla2");
    pla.open();
    for (pla.first(); !pla.eof(); pla.next())
        EXPECT_EQ(pla.field("DIG_PLA").asInteger(), DigitoVerificador(int(pla.field("CDR_PLA").asInteger())));
    db::Table lct;
    lct.setDatabaseName(f.pastaDe(1));
    lct.setTableName("TbLct");
    lct.open();
    lct.first();
    EXPECT_EQ(lct.field("DDV_LCT").asInteger(), DigitoVerificador(10));
    EXPECT_EQ(lct.field("DCV_LCT").asInteger(), DigitoVerificador(11));
    EXPECT_TRUE(f.travas.contains("trava TbPla"));
    EXPECT_TRUE(f.travas.contains("destrava TbLct"));

    // Once some account has a digit, nothing is written again.
    pla.first();
    ASSERT_EQ(pla.edit(), db::EditResult::Granted);
    pla.field("DIG_PLA").setInteger(0);
    pla.post();
    pla.close();
    lct.close();
    f.travas.clear();
    ASSERT_TRUE(f.abre(1));
    EXPECT_TRUE(f.travas.isEmpty());
}

TEST(TabEmpresa, ARefusedLockEndsTheCheckDigitFillSilently) {
    EmpresaFixture f;
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    cfg.defineMarcado(PosCfg::DVCR, true);
    // Without a Plano setting the fill works on the main chart TbPla.
    f.empresa(1, 0, 0, cfg.codifica());
    ASSERT_TRUE(f.abre(1));
    LiberaTabEmpresa();
    {
        db::Table pla;
        pla.setDatabaseName(f.pastaDe(1));
        pla.setTableName("TbPla");
        pla.open();
        pla.append();
        pla.field("CDE_PLA").setString("1.1");
        pla.field("CDR_PLA").setInteger(123);
        pla.post();
    }
    lancamento(f.pastaDe(1), 1, "1.1", "1.1", 10);

    // The entries are held by another operator: the chart keeps its new
    // digits, the entries are left as they were, and no message is shown.
    msg::ScriptedMessages mensagens;
    // Refuses the entries' lock only. The chart is still filled, and the entries stay untouched
    // and in Browse state.
    f.recusaTrava = "TbLct";
    ASSERT_TRUE(f.abre(1));
    EXPECT_EQ(mensagens.count(), 0);
    db::Table pla;
    pla.setDatabaseName(f.pastaDe(1));
    pla.setTableName("TbPla");
    pla.open();
    pla.first();
    EXPECT_EQ(pla.field("DIG_PLA").asInteger(), DigitoVerificador(123));
    db::Table lct;
    lct.setDatabaseName(f.pastaDe(1));
    lct.setTableName("TbLct");
    lct.open();
    lct.first();
    EXPECT_EQ(lct.field("DDV_LCT").asInteger(), 0);
    EXPECT_EQ(lct.state(), db::State::Browse);
    pla.close();
    lct.close();

    // An account has its digit now: a later creation does not resume.
    f.recusaTrava.clear();
    f.travas.clear();
    ASSERT_TRUE(f.abre(1));
    EXPECT_TRUE(f.travas.isEmpty());
}

TEST(TabEmpresa, LockHandlersTakeAndReleaseTheirNames) {
    EmpresaFixture f;
    f.empresa(1);
    ASSERT_TRUE(f.abre(1));
    TTabEmpresa& m = *TabEmpresa;

    // Appending and posting on TbTit takes its lock and then releases it, in that order.
    m.TbTit.setDatabaseName(DiretorioEmpresa);
    m.TbTit.open();
    ASSERT_TRUE(m.TbTit.append());
    m.TbTit.field("C01_tit").setString("Campo");
    m.TbTit.post();
    EXPECT_EQ(f.travas, QStringList({"trava TbTit", "destrava TbTit"}));

    f.travas.clear();
    m.TbDRED.setDatabaseName(DiretorioEmpresa);
    m.TbDRED.open();
    m.TbDRED.append();
    m.TbDRED.field("COD_DRED").setString("01");
    m.TbDRED.field("VIN_DRED").setString("1.1");
    m.TbDRED.post();
    // Editing TbDRED and then cancelling takes no lock, while remove locks and unlocks under the
    // name TbDred.
    ASSERT_EQ(m.TbDRED.edit(), db::EditResult::Granted);
    m.TbDRED.cancel();
    EXPECT_TRUE(f.travas.isEmpty());
    EXPECT_EQ(m.TbDRED.remove(), db::EditResult::Granted);
    EXPECT_EQ(f.travas, QStringList({"trava TbDred", "destrava TbDred"}));

    // A refused lock gives the change up silently.
    f.travas.clear();
    // With its lock refused, edit returns Aborted and the cursor stays in Browse without a
    // message.
    f.recusaTrava = "TbTit";
    EXPECT_EQ(m.TbTit.edit(), db::EditResult::Aborted);
    EXPECT_EQ(m.TbTit.state(), db::State::Browse);

    // The semaphore finds each component's folder.
    m.TbCli.setDatabaseName(DiretorioCentral);
    // The component name is matched without regard to case. The central folder gives company 1,
    // the system folder gives 0, and an unknown component gives nullopt.
    EXPECT_EQ(m.empresaDoComponente("TBCLI"), std::optional<int>(1));
    m.TbCep.setDatabaseName(f.sistema());
    EXPECT_EQ(m.empresaDoComponente("tbcep"), std::optional<int>(0));
    EXPECT_EQ(m.empresaDoComponente("TbNada"), std::nullopt);
}

TEST(TabEmpresa, PostThroughTbLanRewritesTheTotals) {
    EmpresaFixture f;
    f.empresa(1);
    LoteAtual = "001/2024";
    ASSERT_TRUE(f.abre(1));
    // Entry 1 is a 100 debit with no batch, entry 2 moves 50 inside 001/2024, and entry 3 is a 7
    // credit in 002/2024.
    lancamento(DiretorioEmpresa, 1, "1.1", "", 100);
    lancamento(DiretorioEmpresa, 2, "1.1", "2.1", 50, "001/2024");
    lancamento(DiretorioEmpresa, 3, "", "2.1", 7, "002/2024");

    TTabEmpresa& m = *TabEmpresa;
    m.TbTot.setDatabaseName(DiretorioEmpresa);
    m.TbLan.setDatabaseName(DiretorioEmpresa);
    m.TbLan.open();
    m.TbLan.first();
    ASSERT_EQ(m.TbLan.edit(), db::EditResult::Granted);
    // The first row, entry 1, goes from 100 to 200. The company then totals 200 + 50 = 250 in
    // debits and 50 + 7 = 57 in credits.
    m.TbLan.field("VAL_LCT").setMoney(Money::fromInt(200));
    m.TbLan.post();
    // With a working batch set, the lock is taken under TbLcl. After LoteAtual is cleared below,
    // it is taken under TbLct.
    EXPECT_EQ(f.travas.mid(0, 2), QStringList({"trava TbLcl", "destrava TbLcl"}));

    const Totais empresa = totais(DiretorioEmpresa, "");
    ASSERT_TRUE(empresa.existe);
    EXPECT_EQ(empresa.debito, Money::fromInt(250));
    EXPECT_EQ(empresa.credito, Money::fromInt(57));
    // The batch row counts only its own entry, 50 on each side.
    const Totais lote = totais(DiretorioEmpresa, "001/2024");
    ASSERT_TRUE(lote.existe);
    EXPECT_EQ(lote.debito, Money::fromInt(50));
    EXPECT_EQ(lote.credito, Money::fromInt(50));

    // The batch shows its state and its totals.
    m.TbCtl.setDatabaseName(DiretorioEmpresa);
    m.TbCtl.open();
    m.TbCtl.append();
    m.TbCtl.field("NUM_LOT").setString("001/2024");
    m.TbCtl.field("STA_LOT").setString("A");
    m.TbCtl.post();
    // Status, TotDeb and TotCred are read back after refresh: "A" shows as Aberto, and TotCred
    // displays 50 as "50,00".
    m.TbCtl.refresh();
    EXPECT_EQ(m.TbCtl.field("Status").asString(), QString("Aberto"));
    EXPECT_EQ(m.TbCtl.field("TotDeb").asMoney(), Money::fromInt(50));
    EXPECT_EQ(m.TbCtl.field("TotCred").displayText(), QString("50,00"));

    // A second change rewrites the same rows, never adds another.
    LoteAtual = "";
    f.travas.clear();
    m.TbLan.first();
    // Removing the 200 entry leaves a company debit of 50. The batch row is unchanged, and totais
    // would flag any duplicate row.
    ASSERT_EQ(m.TbLan.remove(), db::EditResult::Granted);
    EXPECT_EQ(f.travas.mid(0, 2), QStringList({"trava TbLct", "destrava TbLct"}));
    EXPECT_EQ(totais(DiretorioEmpresa, "").debito, Money::fromInt(50));
    EXPECT_EQ(totais(DiretorioEmpresa, "001/2024").debito, Money::fromInt(50));
}

TEST(TabEmpresa, TotalsUpkeepSwitchedOff) {
    EmpresaFixture f;
    ConfiguracaoEmpresa cfg = ConfiguracaoEmpresa::novaEmpresa();
    // With Recalcula off, AtualizaTotais writes no company row.
    cfg.defineMarcado(PosCfg::Recalcula, false);
    f.empresa(1, 0, 0, cfg.codifica());
    ASSERT_TRUE(f.abre(1));
    lancamento(DiretorioEmpresa, 1, "1.1", "", 100);
    TabEmpresa->AtualizaTotais();
    EXPECT_FALSE(totais(DiretorioEmpresa, "").existe);
}

// With the program's own structure check and semaphore.
class TabEmpresaNoSistema : public SistemaDeTeste {};

TEST_F(TabEmpresaNoSistema, RealCheckCreatesTheTablesAndLocksUseTheComponentsFolders) {
    ASSERT_TRUE(inicia());
    db::Table& emp = TabPadroes->TbEmp;
    // Company 1 has no central company, and company 2 uses company 1 as its central one.
    for (const auto& [codigo, central] : {std::pair{1, 0}, std::pair{2, 1}}) {
        emp.append();
        emp.field("cod_emp").setInteger(codigo);
        emp.field("nom_emp").setString("EMPRESA");
        emp.field("cen_emp").setInteger(central);
        emp.field("cfg_emp").setString(ConfiguracaoEmpresa::novaEmpresa().codifica());
        emp.post();
    }
    // TbEmp is positioned on company 2 before the working company is set and the module is
    // created.
    ASSERT_TRUE(emp.locate("cod_emp", {2}));
    DefineEmpresaDeTrabalho(2, 1, empresa(2), empresa(1));
    ASSERT_TRUE(CriaTabEmpresa());
    for (const TabelaDaEmpresa& t : TabEmpresa->TabelasDaEmpresa) {
        if (t.habilitada) {
            EXPECT_TRUE(db::Database::instance().exists(t.pasta, t.arquivo)) << t.arquivo.toStdString();
        }
    }
    // The charts are created in the central company's folder only.
    EXPECT_TRUE(db::Database::instance().exists(empresa(1), "TbPla"));
    EXPECT_FALSE(db::Database::instance().exists(empresa(2), "TbPla"));

    // Turns on real locking for operator 4, so the semaphore file records 4 for a held table and 0
    // once it is released.
    TravamentoAtivo = true;
    CodigoOperador = 4;
    TTabEmpresa& m = *TabEmpresa;
    m.TbTit.setDatabaseName(DiretorioEmpresa);
    m.TbTit.open();
    ASSERT_TRUE(m.TbTit.append());
    const auto semaforo = [](int empresa) {
        QFile f(ArquivoSemaforo(empresa));
        // An unreadable semaphore file gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(ProcuraSemaforo("TBTIT", semaforo(2)), 4);
    m.TbTit.post();
    EXPECT_EQ(ProcuraSemaforo("TBTIT", semaforo(2)), 0);

    m.TbHis.setDatabaseName(DiretorioCentral);
    m.TbHis.open();
    m.TbHis.append();
    m.TbHis.field("cod_his").setInteger(1);
    m.TbHis.post();
    ASSERT_EQ(m.TbHis.edit(), db::EditResult::Granted);
    // TbHis sits in the central folder, so its lock goes to company 1's semaphore file, not
    // company 2's.
    EXPECT_EQ(ProcuraSemaforo("TBHIS", semaforo(1)), 4); // the central company's file
    m.TbHis.cancel();
    EXPECT_EQ(ProcuraSemaforo("TBHIS", semaforo(1)), 0);
    TravamentoAtivo = false;
    LiberaTabEmpresa();
}

TEST(TabEmpresa, StationsKeepingTheTotalsTogetherLeaveOneCompanyRow) {
    testsupport::TempFolder raiz;
    const QString pasta = raiz.path() + "/Tabelas/001";
    paths::mkpath(pasta);
    for (const char* nome : {"TbLct", "TbTot"})
        db::Database::instance().createTable(pasta, DicionarioDoPrograma().find(nome)->def);
    lancamento(pasta, 1, "1.1", "2.1", 30);
    // Closes this process's handles before the stations open the same folder.
    db::Database::instance().closeAll();

    QList<QProcess*> estacoes;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess;
        p->setProgram(testsupport::testBinDir() + "/totais_station");
        p->setArguments({pasta, "15"});
        p->start();
        estacoes << p;
    }
    for (QProcess* p : estacoes) {
        // Each station must finish within 60 seconds and exit with code 0; its standard error is
        // shown otherwise.
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    db::Table tot;
    tot.setDatabaseName(pasta);
    tot.setTableName("TbTot");
    tot.open();
    // After all four stations, TbTot holds exactly one row, the company row, with the single
    // entry's 30 on both sides.
    EXPECT_EQ(tot.recordCount(), 1);
    const Totais empresa = totais(pasta, "");
    EXPECT_EQ(empresa.debito, Money::fromInt(30));
    EXPECT_EQ(empresa.credito, Money::fromInt(30));
}
