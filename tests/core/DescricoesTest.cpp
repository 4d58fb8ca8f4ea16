/*
 * Tests the caption lookups for tables and indexes, and the reverse lookup from an index caption
 * back to its fields. Every lookup answers empty until inicia() has built the system data module.
 * After that, names match regardless of case, a "_x" name takes its base table's caption plus "
 * excluidos", and unknown names give an empty caption. Index captions come through
 * TabPadroes->QDesCampo, which must be open.
 */
#include "SistemaDeTeste.h"

#include "core/Descricoes.h"
#include "core/TabEmpresa.h"
#include "platform/db/Table.h"

class Descricoes : public SistemaDeTeste {};

TEST_F(Descricoes, TableCaptions) {
    // Before inicia() there is nothing to look captions up in, so even a known table gives an
    // empty string rather than failing.
    EXPECT_EQ(DescricaoTabela("TbHis"), "") << "no system data module yet";
    ASSERT_TRUE(inicia());
    const struct {
        const char* tabela;
        const char* descricao;
    } casos[] = {
        {"TbHis", "Históricos Padrões"},
        {"tbhis", "Históricos Padrões"},
        {"TbHis_x", "Históricos Padrões excluidos"},
        {"TBHIS_X", "Históricos Padrões excluidos"},
        {"TbNada", ""},
        {"TbNada_x", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DescricaoTabela(c.tabela), QString(c.descricao)) << c.tabela;

    db::Table opr;
    // The ".db" extension on the file name does not stop the lookup from finding the TbOpr
    // caption.
    opr.setTableName("TbOpr.db");
    EXPECT_EQ(DescricaoTabelaDe(opr), "Cadastro De Operadores");
}

TEST_F(Descricoes, ComponentsOfTheDataModulesAreCaptionedByTheirOwnNames) {
    ASSERT_TRUE(inicia());
    TTabEmpresa modulo;
    TabEmpresa = &modulo;
    // The batch file name carries digits after "TbLcl", yet its caption is still the one TbLcl
    // gets on its own.
    modulo.TbLcl.setTableName("TbLcl0012024");
    const struct {
        db::Table* tabela;
        QString descricao;
    } casos[] = {
        {&modulo.TbLcl, DescricaoTabela("TbLcl")}, // the batch's own file
        {&modulo.TbHis, DescricaoTabela("TbHis")},
        {&modulo.TbLan, ""},  // a second component on TbLct
        {&modulo.TbPlaM, ""}, // the head office's chart
        {&TabPadroes->TbOpr, "Cadastro De Operadores"},
        {&TabPadroes->TbOprLog1, ""}, // a second component on TbOprLog
    };
    EXPECT_FALSE(DescricaoTabela("TbLcl").isEmpty());
    for (const auto& c : casos)
        EXPECT_EQ(DescricaoTabelaDe(*c.tabela), c.descricao) << c.tabela->tableName().toStdString();
    // TabEmpresa pointed at a module on this test's stack, so it is cleared before the module is
    // destroyed.
    TabEmpresa = nullptr;
}

TEST_F(Descricoes, IndexCaptionsThroughTheDictionaryQuery) {
    EXPECT_EQ(DescricaoIndice("TbEmp", "nom_emp"), "");
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(TabPadroes->QDesCampo.isOpen());
    EXPECT_EQ(DescricaoIndice("TbEmp", "nom_emp"), "Nome");
    EXPECT_EQ(DescricaoIndice("tbemp", "NOM_EMP"), "Nome");
    // A compound index is named by its fields joined with ';' and takes the caption of that whole
    // list.
    EXPECT_EQ(DescricaoIndice("TbOpr", "nom_opr;sen_opr"), "Nome");
    EXPECT_EQ(DescricaoIndice("TbEmp", "fon_emp"), "") << "no such index";

    // A menu caption with its accelerator leads back to the same fields.
    EXPECT_EQ(CamposDoIndice("TbEmp", "Índice por Código"), "cod_emp");
    // The '&' accelerator of a menu caption is ignored, so both spellings lead to the same fields.
    EXPECT_EQ(CamposDoIndice("TbEmp", "Índice por &Código"), "cod_emp");
    EXPECT_EQ(CamposDoIndice("TbEmp", "Índice por " + DescricaoIndice("TbEmp", "cen_emp")), "cen_emp");
    EXPECT_EQ(CamposDoIndice("TbEmp", "Índice por Nada"), "");
    EXPECT_EQ(mensagens.unexpected(), QStringList());
}

TEST_F(Descricoes, IndexedColumns) {
    ASSERT_TRUE(inicia());
    db::Table& opr = TabPadroes->TbOpr;
    EXPECT_TRUE(ColunaIndexada("cod_opr", opr));
    EXPECT_TRUE(ColunaIndexada("EMP_OPR", opr));
    // nom_opr appears only inside the compound nom_opr;sen_opr index, which is not enough to count
    // as indexed.
    EXPECT_FALSE(ColunaIndexada("nom_opr", opr)) << "only part of a compound index";
    EXPECT_FALSE(ColunaIndexada("niv_opr", opr));
}
