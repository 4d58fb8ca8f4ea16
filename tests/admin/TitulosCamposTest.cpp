// The company's field captions: the filter list's rules and the save.

#include "admin/TitulosCampos.h"
#include "admin/ui/UniTit.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds ten flags with the given 1-based positions ticked, so lista({1, 3}) sets indices 0 and 2.
QList<bool> lista(std::initializer_list<int> marcados) {
    QList<bool> l(10, false);
    for (int i : marcados)
        l[i - 1] = true;
    return l;
}

// MarcaFiltro receives the flags with the item already ticked, a 0-based index and the caption,
// and returns the flags after its rules. When ticking would make three, the newly ticked item is
// the one dropped: {1,2,10} ticking 1 gives {2,10}.
TEST(TitulosCamposTest, RegrasDaListaDeFiltro) {
    const struct {
        QList<bool> antes; // with the item already ticked
        int item;          // 1 to 10
        const char* legenda;
        QList<bool> depois;
    } casos[] = {
        {lista({3}), 3, "Cidade", lista({3})},
        {lista({3}), 3, "   ", lista({})},           // a blank caption cannot filter
        {lista({1, 3}), 3, "Cidade", lista({1, 3})},
        {lista({1, 2, 3}), 3, "Cidade", lista({1, 2})}, // a third is unticked
        {lista({1, 2, 10}), 1, "Nome", lista({2, 10})},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MarcaFiltro(c.antes, c.item - 1, c.legenda), c.depois) << c.item;

    // CamposDeFiltro returns the 1-based numbers of the first two ticked items in order, with 0
    // for each one that is missing.
    EXPECT_EQ(CamposDeFiltro(lista({10})), qMakePair(10, 0));
    EXPECT_EQ(CamposDeFiltro(lista({4, 7})), qMakePair(4, 7));
    EXPECT_EQ(CamposDeFiltro(lista({})), qMakePair(0, 0));
    EXPECT_EQ(ColunasDeTitulo().size(), 28);
}

// SetUp builds TbMod, TbNiv and TbOpr in Tabelas and TbTit in the company's 001 folder. It then
// registers CAD_TIT, makes company 1 and the level-0 operator ANA current, and hands the open
// TbTit to TForTit. TearDown undoes these steps in reverse order.
class UniTitTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    db::Table tit;

    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/001");
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbMod", "TbNiv", "TbOpr"})
            db::Database::instance().createTable(pasta.path() + "/Tabelas", dic.find(nome)->def);
        db::Database::instance().createTable(pasta.path() + "/Tabelas/001", dic.find("TbTit")->def);
        testsupport::gravaModulo("CAD_TIT");
        DefineEmpresaDeTrabalho(1, 0, DiretorioRaiz + "TABELAS\\001", DiretorioRaiz + "TABELAS\\001");
        DefineOperador(1, "ANA", "x", 0);
        tit.setDatabaseName(pasta.path() + "/Tabelas/001");
        tit.setTableName("TbTit");
        tit.open();
        TForTit::DefineTabela(&tit);
    }
    void TearDown() override {
        TForTit::DefineTabela(nullptr);
        tit.close();
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
};

// The save keeps captions exactly as typed, surrounding spaces included. Item 5 is ticked with no
// caption, so it is dropped and only item 10 remains as a filter.
TEST_F(UniTitTest, PrimeiraGravacaoCriaALinhaComAsLegendasComoDigitadas) {
    ASSERT_TRUE(tit.isEmpty());
    TForTit w;
    w.show();
    w.Ed_Campo[0]->setText("Cidade");
    w.Ed_Campo[9]->setText(" Limite ");
    w.Ed_Vlc->setText("Fator");
    w.Ed_IObs[1]->setText("Obs inv");
    w.Cb_Filtro->item(9)->setCheckState(Qt::Checked);
    w.Cb_Filtro->item(4)->setCheckState(Qt::Checked); // "Campo 5" has no caption
    w.BtTit1->click();
    EXPECT_FALSE(w.isVisible());

    tit.refresh();
    ASSERT_EQ(tit.recordCount(), 1);
    tit.first();
    EXPECT_EQ(tit.field("C01_tit").asString(), "Cidade");
    EXPECT_EQ(tit.field("C10_tit").asString(), " Limite ");
    EXPECT_EQ(tit.field("vlc_tit").asString(), "Fator");
    EXPECT_EQ(tit.field("oi2_tit").asString(), "Obs inv");
    // M01 holds the number of the first ticked item and M02 the second, which is 0 here because
    // item 5 was dropped.
    EXPECT_EQ(tit.field("M01_Tit").asInteger(), 10);
    EXPECT_EQ(tit.field("M02_Tit").asInteger(), 0);
    EXPECT_EQ(tit.field("ass_opr").asInteger(), 0);

    // Opening again shows what was saved.
    TForTit outra;
    outra.show();
    EXPECT_EQ(outra.Ed_Campo[9]->text(), " Limite ");
    EXPECT_EQ(outra.Cb_Filtro->item(9)->checkState(), Qt::Checked);
    EXPECT_EQ(outra.Cb_Filtro->item(4)->checkState(), Qt::Unchecked);
}

// BIA is made current with level 3, and CAD_TIT is given the rights string "SNSS" for that level.
// The click then writes no row and leaves the window open.
TEST_F(UniTitTest, SemDireitoDeAlteracaoNadaGrava) {
    DefineOperador(2, "BIA", "x", 3);
    testsupport::gravaNivel(1, 3, "CAD_TIT", "SNSS");
    TForTit w;
    w.show();
    w.Ed_Campo[0]->setText("Cidade");
    w.BtTit1->click();
    tit.refresh();
    EXPECT_TRUE(tit.isEmpty());
    EXPECT_TRUE(w.isVisible());
}

} // namespace
