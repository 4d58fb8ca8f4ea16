/*
 * Tests company selection. Each test rebuilds the context with the TbOpr and TbEmp system tables
 * in a temporary folder and one operator, ANA, at level 2 with batch 004/2024. The ServicosSelecao
 * callbacks record every UI step in `passos`. A test places the TbEmp cursor on a company and
 * calls SelecionaEmpresa, SelecionaEmpresaDoBotao or AbreEmpresaDoOperador. It then checks the
 * context globals, the folders on disk, the operator row's emp_opr and lot_opr, the recorded steps
 * and the scripted messages. The last test uses EmpresaFixture to check that rebuilding the
 * company module leaves the previous company's batch table behind.
 */
#include "core/SelecaoEmpresa.h"
#include "EmpresaFixture.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class SelecaoEmpresaTest : public ::testing::Test {
protected:
    // ReiniciaContexto comes first so that globals such as CodigoEmpresa or LoteAtual set by an
    // earlier test cannot leak into this one.
    void SetUp() override {
        ReiniciaContexto();
        // The root ends with "/", so the expected company folders read DiretorioRaiz +
        // "TABELAS\\007", and the folders on disk are checked under Tabelas/.
        DiretorioRaiz = pasta.path() + "/";
        sistema = DiretorioRaiz + "Tabelas";
        QDir().mkpath(sistema);
        // Both tables are created from their dictionary definitions, so the fields the selection
        // reads (cod_emp, cen_emp, niv_emp, emp_opr, lot_opr) exist as the program defines them.
        const Dicionario d = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbEmp"})
            db::Database::instance().createTable(sistema, d.find(nome)->def);
        for (db::Table* t : {&emp, &opr}) {
            t->setDatabaseName(sistema);
            // One loop opens both cursors; the ternary gives each one its own table name.
            t->setTableName(t == &emp ? "TbEmp" : "TbOpr");
            t->open();
        }
        // Operator 1 is written with level 2 and a working batch; the selection must later record
        // the company in this row and clear its batch.
        opr.append();
        opr["cod_opr"].setInteger(1);
        opr["nom_opr"].setString("ANA");
        opr["niv_opr"].setInteger(2);
        opr["lot_opr"].setString("004/2024");
        opr.post();
        // The context is made to agree with the row just written, because the selection looks the
        // operator up by code 1 and compares the level 2 with the company's.
        DefineOperador(1, "ANA", QString(), 2);
        LoteAtual = "004/2024";

        // The step records DiretorioEmpresa at the moment of the call, so the expected list shows
        // which folder the module was rebuilt for.
        servicos.recriaModuloEmpresa = [this] { passos << "modulo " + DiretorioEmpresa; };
        servicos.mostraEmpresa = [this](const QString& t) { painel0 = t; };
        servicos.limpaPainelLote = [this] { passos << "painel3"; };
        servicos.habilitaMenus = [this](bool on) { passos << (on ? "menus on" : "menus off"); };
        // The return value lets a test simulate a window that refuses to close; a false return
        // must stop the change of company.
        servicos.fechaOutrasJanelas = [this] {
            passos << "fecha";
            return fechaJanelas;
        };
    }
    void TearDown() override {
        // The cursors are closed before Database::closeAll so that no open table outlives the
        // database.
        emp.close();
        opr.close();
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    // A central code of 0 means the company has no central company. The default level 9 admits the
    // level-2 operator, while level 1 refuses them (see NivelDoOperadorRecusa).
    void empresa(int codigo, const QString& nome, int central = 0, int nivel = 9) {
        emp.append();
        emp["cod_emp"].setInteger(codigo);
        emp["nom_emp"].setString(nome);
        emp["cen_emp"].setInteger(central);
        emp["niv_emp"].setInteger(nivel);
        emp.post();
    }
    void vaiPara(int codigo) {
        // The selection functions work on the TbEmp row the cursor stands on, so each test
        // positions it by key first.
        emp.setIndexFieldNames("cod_emp");
        ASSERT_TRUE(emp.findKey({codigo}));
    }
    int empOpr() {
        // refresh re-reads the table so that the emp_opr written by the selection, through the
        // same cursor, is what gets returned.
        opr.refresh();
        EXPECT_TRUE(opr.locate("cod_opr", {1}));
        return int(opr["emp_opr"].asInteger());
    }
    TabelasSelecao tabelas() { return {emp, opr}; }

    testsupport::TempFolder pasta;
    QString sistema;
    db::Table emp, opr;
    msg::ScriptedMessages mensagens;
    ServicosSelecao servicos;
    QStringList passos;
    // It starts as "antes" so the empty-table test can tell that mostraEmpresa cleared the panel
    // to an empty text rather than leaving it untouched.
    QString painel0 = "antes";
    bool fechaJanelas = true;
};

TEST_F(SelecaoEmpresaTest, PastasComEmpresaCentral) {
    // Codes are padded to three digits, and longer codes keep their first three: 1234 gives "123".
    EXPECT_EQ(CodigoEmTresDigitos(7), "007");
    EXPECT_EQ(CodigoEmTresDigitos(1234), "123");
    empresa(3, "CENTRAL");
    // Company 7 names 3 as its central company, so both folders are derived and created: 007 for
    // the working company and 003 for the central one.
    empresa(7, "FILIAL", 3);
    vaiPara(7);
    ASSERT_TRUE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    EXPECT_EQ(CodigoEmpresa, 7);
    EXPECT_EQ(CodigoCentral, 3);
    EXPECT_EQ(DiretorioEmpresa, DiretorioRaiz + "TABELAS\\007");
    EXPECT_EQ(DiretorioCentral, DiretorioRaiz + "TABELAS\\003");
    EXPECT_TRUE(QFileInfo(pasta.file("Tabelas/007")).isDir());
    EXPECT_TRUE(QFileInfo(pasta.file("Tabelas/003")).isDir());
    // The panel text is the three-digit code, " - ", then the company name.
    EXPECT_EQ(painel0, "007 - FILIAL");
    // The data module is rebuilt only after the other windows closed, for the new company.
    EXPECT_EQ(passos,
              QStringList({"menus off", "fecha", "modulo " + DiretorioRaiz + "TABELAS\\007", "painel3"}));
    // A successful selection shows no message.
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(SelecaoEmpresaTest, SemEmpresaCentralAsDuasPastasSaoAMesma) {
    empresa(7, "SOZINHA");
    vaiPara(7);
    ASSERT_TRUE(SelecionaEmpresa(tabelas(), servicos));
    // With cen_emp 0 the company is its own central company, so the code and folder are shared.
    EXPECT_EQ(CodigoCentral, 7);
    EXPECT_EQ(DiretorioCentral, DiretorioEmpresa);
    EXPECT_EQ(DiretorioEmpresa.right(3), "007");
}

TEST_F(SelecaoEmpresaTest, SelecaoGravaEmpOprEEsvaziaOLote) {
    empresa(5, "CINCO");
    vaiPara(5);
    ASSERT_TRUE(SelecionaEmpresa(tabelas(), servicos));
    // Selecting a company discards the working batch, both in LoteAtual and in the operator's
    // lot_opr, and leaves the operator cursor posted in Browse.
    EXPECT_TRUE(LoteAtual.isEmpty());
    EXPECT_EQ(empOpr(), 5);
    EXPECT_TRUE(opr["lot_opr"].asString().isEmpty());
    EXPECT_EQ(opr.state(), db::State::Browse);

    // The same company again: refused, nothing touched.
    passos.clear();
    // Pressing the button again for the company already selected is refused before any step runs,
    // so menus and windows are untouched.
    EXPECT_FALSE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    EXPECT_EQ(mensagens.lastText(), "Esta empresa já está selecionada!");
    EXPECT_TRUE(passos.isEmpty());
}

TEST_F(SelecaoEmpresaTest, NivelDoOperadorRecusa) {
    // Cases checked: (0,0) and (2,2) are allowed, while (1,0) and (2,1) are refused.
    EXPECT_TRUE(NivelPermiteEmpresa(0, 0));
    EXPECT_FALSE(NivelPermiteEmpresa(1, 0));
    EXPECT_TRUE(NivelPermiteEmpresa(2, 2));
    EXPECT_FALSE(NivelPermiteEmpresa(2, 1));

    empresa(1, "RESTRITA", 0, 1);
    vaiPara(1);
    // The level is checked before the menus are turned off, so a refusal leaves no trace in the
    // steps, the globals or emp_opr.
    EXPECT_FALSE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    EXPECT_EQ(mensagens.lastText(), "Operador com Nível não permitido para acessar esta empresa!");
    EXPECT_TRUE(passos.isEmpty()) << "menu untouched, no window closed";
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_EQ(empOpr(), 0);
}

TEST_F(SelecaoEmpresaTest, OperadorSemLinhaRecusaASelecao) {
    // The logged operator's row is gone (deleted at another station): the
    // level cannot be checked, so the company is not opened.
    empresa(1, "UM");
    vaiPara(1);
    // Operator code 2 has no row in TbOpr, so the level cannot be read and the message names the
    // operator instead.
    DefineOperador(2, "BETO", QString(), 0);
    EXPECT_FALSE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    EXPECT_EQ(mensagens.texts(), QStringList{"Operador não encontrado : BETO"});
    EXPECT_TRUE(passos.isEmpty()) << "menu untouched, no window closed";
    EXPECT_EQ(CodigoEmpresa, 0);
    // The batch stays as it was, because a refused selection leaves the context alone.
    EXPECT_EQ(LoteAtual.str(), "004/2024");
}

TEST_F(SelecaoEmpresaTest, MarcadorDeBackupRecusaEMantemAEmpresaAnterior) {
    empresa(1, "UM");
    empresa(2, "DOIS");
    vaiPara(1);
    ASSERT_TRUE(SelecionaEmpresa(tabelas(), servicos));
    // The marker of a folder that did not exist yet: it is created, then refused.
    QDir().mkpath(pasta.file("Tabelas/002"));
    pasta.write("Tabelas/002/trava.bkp", "");
    vaiPara(2);
    passos.clear();
    painel0 = "001 - UM";
    // The marker is found only after the menus are off and the windows closed, so the refusal
    // turns the menus back on and keeps company 001, its panel text and emp_opr.
    EXPECT_FALSE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    EXPECT_EQ(mensagens.lastText(), "Empresa está em processo de backup. Seleção não disponível!");
    EXPECT_EQ(CodigoEmpresa, 1);
    EXPECT_EQ(DiretorioEmpresa.right(3), "001");
    EXPECT_EQ(painel0, "001 - UM");
    EXPECT_EQ(passos, QStringList({"menus off", "fecha", "menus on"}))
        << "the working company keeps its menu";
    EXPECT_EQ(empOpr(), 1);
}

TEST_F(SelecaoEmpresaTest, PastaQueNaoPodeSerCriada) {
    empresa(8, "OITO");
    // A plain file stands where folder 008 should be, so creating the folder fails and the
    // selection is abandoned with CodigoEmpresa still 0.
    pasta.write("Tabelas/008", "um arquivo no lugar da pasta");
    vaiPara(8);
    EXPECT_FALSE(SelecionaEmpresa(tabelas(), servicos));
    EXPECT_EQ(mensagens.lastText(), "Não foi possível criar o diretório da empresa!");
    EXPECT_EQ(CodigoEmpresa, 0);
}

TEST_F(SelecaoEmpresaTest, JanelaQueNaoFechaImpedeATroca) {
    empresa(1, "UM");
    vaiPara(1);
    fechaJanelas = false;
    EXPECT_FALSE(SelecionaEmpresaDoBotao(tabelas(), servicos));
    // The sequence stops right after "fecha": the module is not rebuilt, and the menus come back
    // on for the current state.
    EXPECT_EQ(passos, QStringList({"menus off", "fecha", "menus on"}));
    EXPECT_EQ(CodigoEmpresa, 0);
}

TEST_F(SelecaoEmpresaTest, TabelaDeEmpresasVazia) {
    // A working company is set first, so the test shows that an empty company table resets it:
    // code 0, empty folder, empty panel.
    DefineEmpresaDeTrabalho(4, 0, "x", "x");
    EXPECT_FALSE(AbreEmpresaDoOperador(tabelas(), servicos));
    EXPECT_EQ(mensagens.lastText(), "Não há empresas para selecionar!");
    EXPECT_EQ(CodigoEmpresa, 0);
    EXPECT_TRUE(DiretorioEmpresa.isEmpty());
    EXPECT_TRUE(painel0.isEmpty());
}

TEST_F(SelecaoEmpresaTest, EmpresaDoOperadorNoLogin) {
    empresa(9, "NOVE");
    empresa(4, "QUATRO");
    // No last company: the first in code order.
    PosicionaEmpresaDoOperador(tabelas(), 0);
    EXPECT_EQ(emp["cod_emp"].asInteger(), 4);
    EXPECT_EQ(mensagens.count(), 0);
    // A last company that no longer exists.
    PosicionaEmpresaDoOperador(tabelas(), 6);
    EXPECT_EQ(mensagens.lastText(), "Empresa selecionada não encontrada!\r\nSelecione outra para trabalho.");
    EXPECT_EQ(emp["cod_emp"].asInteger(), 4);
    // The last company in backup: warned here, refused by the opening.
    QDir().mkpath(pasta.file("Tabelas/009"));
    pasta.write("Tabelas/009/Trava.bkp", "");
    // The backup marker only warns at positioning, and the cursor still stands on 9;
    // AbreEmpresaDoOperador is what refuses it until the marker is removed.
    PosicionaEmpresaDoOperador(tabelas(), 9);
    EXPECT_EQ(mensagens.lastText(),
              "A empresa selecionada está em processo de backup!\r\nEmpresa temporariamente não disponível.");
    EXPECT_EQ(emp["cod_emp"].asInteger(), 9);
    EXPECT_FALSE(AbreEmpresaDoOperador(tabelas(), servicos));
    EXPECT_EQ(CodigoEmpresa, 0);
    QFile::remove(pasta.file("Tabelas/009/Trava.bkp"));
    // Once the marker is gone the same opening succeeds and records company 9 in the operator row.
    EXPECT_TRUE(AbreEmpresaDoOperador(tabelas(), servicos));
    EXPECT_EQ(CodigoEmpresa, 9);
    EXPECT_EQ(empOpr(), 9);
}

} // namespace

// The company data module is rebuilt for the new company without the working
// batch of the previous one: no table of that batch appears in the new folder.
TEST(SelecaoEmpresaModulo, OLoteDaEmpresaAnteriorNaoVaiParaANovaPasta) {
    EmpresaFixture f;
    f.empresa(1);
    f.empresa(2);
    auto& base = db::Database::instance();
    base.createTable(f.sistema(), DicionarioDoPrograma().find("TbOpr")->def);
    db::Table opr;
    opr.setDatabaseName(f.sistema());
    opr.setTableName("TbOpr");
    opr.open();
    opr.append();
    opr["cod_opr"].setInteger(1);
    opr["nom_opr"].setString("ANA");
    opr["emp_opr"].setInteger(1);
    opr["lot_opr"].setString("004/2024");
    opr.post();
    DefineOperador(1, "ANA", QString(), 0);
    LoteAtual = "004/2024";
    // Opening company 1 while batch 004/2024 is current creates that batch's table, TbLcl0042024,
    // in company 1's folder.
    ASSERT_TRUE(f.abre(1));
    ASSERT_TRUE(base.exists(f.pastaDe(1), "TbLcl0042024"));

    ServicosSelecao servicos;
    QString loteAoRecriar = "nao recriado";
    // The callback records the batch at the moment the module is rebuilt and then really rebuilds
    // it, so the test sees what RecriaTabEmpresa finds.
    servicos.recriaModuloEmpresa = [&] {
        loteAoRecriar = LoteAtual.str();
        ASSERT_TRUE(RecriaTabEmpresa());
    };
    // This is the TbEmp cursor of the standard-tables module rather than a test-owned cursor, so
    // the selection runs on the program's own tables.
    db::Table& emp = TabPadroes->TbEmp;
    emp.setIndexFieldNames("cod_emp");
    ASSERT_TRUE(emp.findKey({2}));
    // The list is cleared so that only the tables checked during this selection count.
    f.verificadas.clear();
    msg::ScriptedMessages mensagens;
    ASSERT_TRUE(SelecionaEmpresa({emp, opr}, servicos));
    // The batch must already be empty when the module is rebuilt; otherwise the rebuild would
    // check or create the old batch's table in folder 002.
    EXPECT_EQ(loteAoRecriar, QString());
    EXPECT_FALSE(f.verificadas.contains("002/TbLcl0042024"));
    EXPECT_FALSE(base.exists(f.pastaDe(2), "TbLcl0042024"));
    // With no batch, the entry table keeps its plain name.
    EXPECT_EQ(TabEmpresa->TbLcl.tableName(), QString("TbLcl"));
    EXPECT_TRUE(base.exists(f.pastaDe(1), "TbLcl0042024")) << "the batch stays with its company";
    opr.close();
}
