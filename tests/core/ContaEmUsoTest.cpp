/*
 * Tests for the guards that decide whether an account may be deleted: ContaEmUso for the fiscal
 * chart and ContaGerencialEmUso for the managerial one. GuardaFixture builds companies 1 to 3,
 * with company 2 keeping its registries in company 1's folder. It writes entries, batch tables,
 * statement lines and registry rows that name accounts in separate groups, so each case meets one
 * kind of reference. Each call is checked for its answer and for the warnings captured by a
 * ScriptedMessages created just before it. The last test writes one row per account column, then
 * checks the named account, its group and a free sibling.
 */
#include "EmpresaFixture.h"

#include "core/ContaEmUso.h"
#include "platform/messages/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// Opens a table in a folder, creating it first from the program dictionary when it is missing.
// dicionario names the definition to copy when the file name differs, as for a batch table. Tables
// are kept in a std::list so earlier references stay valid as more tables are added.
db::Table& tabela(std::list<db::Table>& abertas, const QString& pasta, const QString& nome,
                  const QString& dicionario = {}) {
    auto& base = db::Database::instance();
    paths::mkpath(pasta);
    if (!base.exists(pasta, nome)) {
        db::TableDef def = DicionarioDoPrograma().find(dicionario.isEmpty() ? nome : dicionario)->def;
        def.name = nome;
        base.createTable(pasta, def);
    }
    db::Table& t = abertas.emplace_back();
    t.setDatabaseName(pasta);
    t.setTableName(nome);
    t.open();
    return t;
}

// Appends one row with the given column values and posts it.
void linha(db::Table& t, const QList<QPair<QString, QVariant>>& valores) {
    t.append();
    for (const auto& [campo, valor] : valores)
        t.field(campo).setValue(valor);
    t.post();
}

class GuardaFixture : public EmpresaFixture {
public:
    GuardaFixture() {
        empresa(1);
        empresa(2, 1); // keeps its registries (and chart) in 001
        empresa(3);
        EXPECT_TRUE(abre(1));
        const QString p1 = pastaDe(1), p2 = pastaDe(2), p3 = pastaDe(3);
        std::list<db::Table> t;

        // Company 1 entries on charts 1 and 2; group 50 is there to tell group "5" from group
        // "50".
        db::Table& lct1 = tabela(t, p1, "TbLct");
        int n = 0;
        for (const auto& [debito, plano] :
             QList<QPair<QString, int>>{{"1.1.01", 1}, {"50.1.01", 1}, {"6.1.01", 2}})
            linha(lct1, {{"NUM_LCT", ++n}, {"CFD_LCT", debito}, {"PLA_LCT", plano}});
        // Imports leave the chart number 0 or empty: main-chart entries.
        linha(lct1, {{"NUM_LCT", ++n}, {"CFC_LCT", "13.1.01"}, {"PLA_LCT", 0}});
        // No PLA_LCT value is set, so the chart number stays empty.
        linha(lct1, {{"NUM_LCT", ++n}, {"CFD_LCT", "14.1.01"}});
        linha(tabela(t, p2, "TbLct"),
              {{"NUM_LCT", 1}, {"CFC_LCT", "2.1.05"}, {"CGD_LCT", "1.2.03"}, {"PLA_LCT", 1}});
        // Lot 001/2024 in company 2's lot table, with its entries in TbLcl0012024, built on the
        // TbLcl definition.
        linha(tabela(t, p2, "TbCtl"), {{"NUM_LOT", "001/2024"}});
        linha(tabela(t, p2, "TbLcl0012024", "TbLcl"),
              {{"NUM_LCT", 1}, {"CFD_LCT", "3.1.07"}, {"PLA_LCT", 2}});
        linha(tabela(t, p3, "TbLct"), {{"NUM_LCT", 1}, {"CFD_LCT", "4.1.01"}, {"PLA_LCT", 1}});

        db::Table& drem = tabela(t, p1, "TbDreM");
        db::Table& dred = tabela(t, p1, "TbDreD");
        for (const auto& [cod, org] : QList<QPair<QString, QString>>{{"01", "2"}, {"02", "1"}, {"03", "2"}})
            linha(drem, {{"COD_DREM", cod}, {"ORG_DREM", org}});
        linha(dred, {{"COD_DRED", "01"}, {"VIN_DRED", "7.1.01"}});
        linha(dred, {{"COD_DRED", "02"}, {"VIN_DRED", "7.1.01"}});
        linha(dred, {{"COD_DRED", "03"}, {"VIN_DRED", "7.2.01"}});
        // A cash-flow link in company 1's folder and a DELPA link in company 2's.
        linha(tabela(t, p1, "TbDfcM"), {{"COD_DFCM", "01"}, {"ORG_DFCM", "1"}});
        linha(tabela(t, p1, "TbDfcD"), {{"COD_DFCD", "01"}, {"VIN_DFCD", "8.1.01"}});
        linha(tabela(t, p2, "TbDelpaM"), {{"COD_DELPAM", "01"}, {"ORG_DELPAM", "1"}});
        linha(tabela(t, p2, "TbDelpaD"), {{"COD_DELPAD", "01"}, {"VIN_DELPAD", "11.1.01"}});

        // Client 5 and bank 3 both name 9.1.01, and cost center 001 names 12.1.01.
        linha(tabela(t, p1, "TbCli"), {{"cod_cli", 5}, {"ccn_cli", "9.1.01"}});
        linha(tabela(t, p1, "TbBan"), {{"cod_ban", 3}, {"ccj_ban", "9.1.01"}});
        linha(tabela(t, p1, "TbCen"), {{"cod_cen", "001"}, {"con_cen", "12.1.01"}});
    }
};

// Messages for an account with entries and for a group whose analytic accounts have entries.
const QString Lancamentos = "Existem lançamentos para esta conta. Exclusão impossível!";
const QString Analiticas = "Existem lançamentos para as contas analíticas deste conta. Exclusão impossível!";

} // namespace

TEST(ContaEmUso, CaseTable) {
    GuardaFixture f;
    struct Caso {
        const char* conta;
        bool emUso;
        QStringList mensagens;
    };
    // A group such as "1.1.00" is refused with the analytic message when an account under it has
    // entries. "5.0.00" shows that "50.1.01" is not under group 5.
    const QList<Caso> casos = {
        {"1.1.01", true, {Lancamentos}},
        {"1.1.00", true, {Analiticas}},
        {"2.1.05", true, {Lancamentos}}, // entries of another company sharing the chart
        {"3.1.07", true, {Lancamentos}}, // ...in one of its batch tables
        {"4.1.01", false, {}},           // a company with its own chart
        {"5.0.00", false, {}},           // group 5 does not hold 50.1.01
        {"50.0.00", true, {Analiticas}},
        {"6.1.01", false, {}}, // entry made with the second chart
        {"7.1.01", true, {"Conta está vinculada ao DRE. Exclusão impossível!"}}, // the second link counts
        {"7.2.01", false, {}}, // the only line linking it takes other lines
        {"8.1.01", false, {}}, // cash-flow links do not protect
        {"9.1.01",
         true,
         {"Conta está vinculada ao cliente 5. \r\nExclusão impossível!",
          "Conta está vinculada ao banco 3. \r\nExclusão impossível!"}},
        {"9.0.00",
         true,
         {"Conta está vinculada ao cliente 5. \r\nExclusão impossível!",
          "Conta está vinculada ao banco 3. \r\nExclusão impossível!"}},
        {"9.1.02", false, {}},
        {"11.1.01", true, {"Conta está vinculada ao DELPA. Exclusão impossível!"}},
        {"12.1.01", true, {"Conta está vinculada ao centro de custos 001. \r\nExclusão impossível!"}},
        {"13.1.01", true, {Lancamentos}}, // chart number 0
        {"14.1.01", true, {Lancamentos}}, // chart number empty
        {"14.0.00", true, {Analiticas}},
    };
    // A fresh ScriptedMessages per case keeps each case's warnings apart; when there are two
    // messages, client before bank is part of the expectation.
    for (const Caso& c : casos) {
        msg::ScriptedMessages script;
        EXPECT_EQ(ContaEmUso(c.conta), c.emUso) << c.conta;
        EXPECT_EQ(script.texts(), c.mensagens) << c.conta;
    }
}

TEST(ContaEmUso, SecondChartSetLooksAtItsOwnEntriesAndStatements) {
    GuardaFixture f;
    // Sets company 1's chart position to "1" so the guard uses the second chart set.
    db::Table& emp = TabPadroes->TbEmp;
    emp.setIndexFieldNames("cod_emp");
    ASSERT_TRUE(emp.findKey({1}));
    ConfiguracaoEmpresa cfg(emp.field("cfg_emp").asString());
    cfg.defineCaractere(PosCfg::Plano, u'1');
    emp.edit();
    emp.field("cfg_emp").setString(cfg.codifica());
    emp.post();

    msg::ScriptedMessages script;
    // "6.1.01" was entered with chart 2 and now counts. Chart 1 entries, and those with chart 0 or
    // an empty chart number, no longer do.
    EXPECT_TRUE(ContaEmUso("6.1.01"));
    EXPECT_FALSE(ContaEmUso("1.1.01"));
    EXPECT_TRUE(ContaEmUso("3.1.07")); // batch tables count in both sets
    EXPECT_FALSE(ContaEmUso("7.1.01"));
    EXPECT_FALSE(ContaEmUso("13.1.01")); // chart number 0 is the main chart
    EXPECT_FALSE(ContaEmUso("14.1.01"));
}

TEST(ContaEmUso, ManagerialAccounts) {
    GuardaFixture f;
    msg::ScriptedMessages script;
    // The managerial guard finds "1.2.03" in company 2's CGD_LCT column, and "1.2.00" is refused
    // as that account's group.
    EXPECT_TRUE(ContaGerencialEmUso("1.2.03"));
    EXPECT_TRUE(ContaGerencialEmUso("1.2.00"));
    EXPECT_FALSE(ContaGerencialEmUso("1.3.00"));
    EXPECT_EQ(script.texts(), QStringList({Lancamentos, Analiticas}));
    // "10.1" is not under prefix "1" because the match is made on whole levels.
    EXPECT_FALSE(ContaNoPrefixo("1", "10.1"));
    EXPECT_TRUE(ContaNoPrefixo("1.1", "1.1.01"));
    // Trailing all-zero levels are dropped to give the prefix.
    EXPECT_EQ(PrefixoDaConta("1.1.01.000"), QString("1.1.01"));
}

TEST(ContaEmUso, TheManagerialGuardAnswersAlikeWhicheverGuardRanBefore) {
    GuardaFixture f;
    msg::ScriptedMessages script;
    const QStringList contas{"1.2.03", "1.2.00", "1.3.00", "1.2.04"};
    QList<bool> sozinho;
    for (const QString& c : contas)
        sozinho << ContaGerencialEmUso(c);
    EXPECT_EQ(sozinho, QList<bool>({true, true, false, false}));
    // A fiscal guard call runs before each managerial one. The answers must equal those gathered
    // alone, so nothing the fiscal guard leaves behind may change the managerial result.
    for (const char* antes : {"1.1.01", "3.1.07", "1.1.00"}) {
        for (int i = 0; i < contas.size(); ++i) {
            ContaEmUso(antes);
            EXPECT_EQ(ContaGerencialEmUso(contas[i]), sozinho[i]) << antes << " " << i;
        }
    }
}

namespace {

// One account per column that holds a code of a chart: the guard refuses it
// and says where it is named.
struct Referencia {
    // Table file name that receives the row.
    const char* tabela;
    char pasta; // '1', '2' company folders sharing the chart; 'f' the branch's central folder
    // Key column and value that identify the row.
    const char* chave;
    QVariant valorChave;
    // Column that receives the account code.
    const char* coluna;
    QList<QPair<QString, QVariant>> outros; // further columns of the row
    QString mensagem;                       // "" : the row does not protect the account
};

// Builds the refusal text for a link. For example, recusada("ao cliente 21") gives "Conta está
// vinculada ao cliente 21. \r\nExclusão impossível!".
QString recusada(const QString& onde) {
    return "Conta está vinculada " + onde + ". \r\nExclusão impossível!";
}

} // namespace

TEST(ContaEmUso, EveryColumnThatHoldsAnAccountOfTheChart) {
    GuardaFixture f;
    f.empresa(4, 0, 1); // a branch of company 1 with its own chart
    // The 24 fiscal references use groups 20 to 43, so no two rows name the same account.
    const QList<Referencia> fiscais = {
        {"TbCli", '1', "cod_cli", 21, "ccb_cli", {}, recusada("ao cliente 21")},
        {"TbCli", '1', "cod_cli", 22, "ccd_cli", {}, recusada("ao cliente 22")},
        {"TbCli", '1', "cod_cli", 23, "ccrp_cli", {}, recusada("ao cliente 23")},
        {"TbCli", '1', "cod_cli", 24, "ccrb_cli", {}, recusada("ao cliente 24")},
        {"TbCli", '1', "cod_cli", 25, "cct_cli", {}, recusada("ao cliente 25")},
        {"TbFor", '1', "cod_for", 31, "ccp_for", {}, recusada("ao fornecedor 31")},
        {"TbFor", '1', "cod_for", 32, "ccb_for", {}, recusada("ao fornecedor 32")},
        {"TbFor", '1', "cod_for", 33, "ccd_for", {}, recusada("ao fornecedor 33")},
        {"TbFor", '1', "cod_for", 34, "ccrp_for", {}, recusada("ao fornecedor 34")},
        {"TbFor", '1', "cod_for", 35, "ccrb_for", {}, recusada("ao fornecedor 35")},
        {"TbBan", '1', "cod_ban", 41, "ccb_ban", {}, recusada("ao banco 41")},
        {"TbBan", '1', "cod_ban", 42, "ccd_ban", {}, recusada("ao banco 42")},
        {"TbReD", '1', "cod_red", 51, "ccb_red", {}, recusada("a receita/despesa 51")},
        {"TbReD", '1', "cod_red", 52, "ccd_red", {}, recusada("a receita/despesa 52")},
        {"TbReD", '1', "cod_red", 53, "ccrp_red", {}, recusada("a receita/despesa 53")},
        {"TbReD", '1', "cod_red", 54, "ccrb_red", {}, recusada("a receita/despesa 54")},
        {"TbCtl", '2', "NUM_LOT", "007/2024", "GRD_LOT", {}, recusada("ao lote 007/2024 da empresa 002")},
        {"TbCtl", '1', "NUM_LOT", "008/2024", "GRC_LOT", {}, recusada("ao lote 008/2024 da empresa 001")},
        {"TbEnc", '1', "num_enc", 1, "gru_enc", {{"tpc_enc", "F"}}, recusada("ao encerramento 1 da empresa 001")},
        {"TbEnc", '1', "num_enc", 2, "cla_enc", {{"tpc_enc", "F"}}, recusada("ao encerramento 2 da empresa 001")},
        {"TbEnc", '2', "num_enc", 3, "cpa_enc", {}, recusada("ao encerramento 3 da empresa 002")},
        {"TbEnc", '2', "num_enc", 4, "cue_enc", {{"tpc_enc", "F"}}, recusada("ao encerramento 4 da empresa 002")},
        {"TbEnc", '1', "num_enc", 5, "cla_enc", {{"tpc_enc", "G"}}, {}}, // a managerial closing
        {"TbPla", 'f', "CDE_PLA", "1.1.01", "CVM_PLA", {}, recusada("à conta 1.1.01 da empresa 004")},
    };
    // The 4 managerial references use groups 60 to 63. A closing row counts for the managerial
    // guard only with tpc_enc "G". For the fiscal guard it counts with "F", or, as for closing 3,
    // with no kind set.
    const QList<Referencia> gerenciais = {
        {"TbPla", '1', "CDE_PLA", "1.9.01", "PLAG_PLA", {}, recusada("à conta 1.9.01 do plano de contas")},
        {"TbEnc", '2', "num_enc", 6, "cla_enc", {{"tpc_enc", "G"}}, recusada("ao encerramento 6 da empresa 002")},
        {"TbEnc", '2', "num_enc", 7, "cpa_enc", {{"tpc_enc", "F"}}, {}}, // a fiscal closing
        {"TbPlaG", 'f', "CDE_PLA", "1.9.02", "CVM_PLA", {}, recusada("à conta 1.9.02 da empresa 004")},
    };
    // Writes one row per reference in its folder, naming account (primeiroGrupo + i).1.01. Folder
    // 'f' is company 4's; a digit picks that company's folder.
    const auto grava = [&](const QList<Referencia>& refs, int primeiroGrupo) {
        std::list<db::Table> t;
        for (int i = 0; i < refs.size(); ++i) {
            const Referencia& r = refs[i];
            const QString pasta = r.pasta == 'f' ? f.pastaDe(4) : f.pastaDe(r.pasta - '0');
            QList<QPair<QString, QVariant>> valores{{r.chave, r.valorChave},
                                                    {r.coluna, QString("%1.1.01").arg(primeiroGrupo + i)}};
            linha(tabela(t, pasta, r.tabela), valores + r.outros);
        }
    };
    grava(fiscais, 20);
    grava(gerenciais, 60);
    // For each reference, the account and its group N.0.00 must give the same answer and message.
    // The sibling N.1.02, named nowhere, must be free.
    const auto confere = [](const QList<Referencia>& refs, int primeiroGrupo, bool (*guarda)(const QString&)) {
        for (int i = 0; i < refs.size(); ++i) {
            const QString conta = QString("%1.1.01").arg(primeiroGrupo + i);
            const QStringList esperadas = refs[i].mensagem.isEmpty() ? QStringList() : QStringList{refs[i].mensagem};
            for (const QString& c : {conta, QString("%1.0.00").arg(primeiroGrupo + i)}) {
                msg::ScriptedMessages script;
                EXPECT_EQ(guarda(c), !esperadas.isEmpty()) << refs[i].coluna << " " << c.toStdString();
                EXPECT_EQ(script.texts(), esperadas) << refs[i].coluna << " " << c.toStdString();
            }
            msg::ScriptedMessages script;
            EXPECT_FALSE(guarda(QString("%1.1.02").arg(primeiroGrupo + i))) << refs[i].coluna;
        }
    };
    confere(fiscais, 20, &ContaEmUso);
    confere(gerenciais, 60, &ContaGerencialEmUso);
}
