// The working period: what the calendar opens on, what a selection and a
// release write, the level-0 "for everyone", and the window.

#include "admin/PeriodoTrabalho.h"
#include "admin/ui/UniPer.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "AcessoSupport.h"
#include "TestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Unreadable months ("ab", "13" or empty) fall back to today's month, 5, and unreadable years to
// today's, 2026. Two-digit years up to 74 read as 20xx and from 75 as 19xx, so "74" gives 2074 and
// "75" gives 1975. A padded " 7" still reads as July.
TEST(PeriodoTrabalhoTest, CalendarioAbreNoPeriodoDaLinha) {
    // A fixed today keeps the fallbacks above the same on any run.
    const QDate hoje(2026, 5, 17);
    const struct {
        const char* mes;
        const char* ano;
        int mesEsperado;
        int anoEsperado;
    } casos[] = {
        {"12", "08", 12, 2008}, {"", "74", 5, 2074},  {"", "75", 5, 1975}, {"ab", "24", 5, 2024},
        {"13", "24", 5, 2024},  {"", "", 5, 2026},    {"3", "x", 3, 2026}, {" 7", "99", 7, 1999},
    };
    for (const auto& c : casos) {
        const MesAno m = CalendarioDoPeriodo(c.mes, c.ano, hoje);
        EXPECT_EQ(m.mes, c.mesEsperado) << c.mes << "/" << c.ano;
        EXPECT_EQ(m.ano, c.anoEsperado) << c.mes << "/" << c.ano;
    }
}

// Months are written with two digits and years with their last two digits. A whole year sets
// lan_opr to "S" and empties the month. A release empties both and sets "N".
TEST(PeriodoTrabalhoTest, ValoresGravados) {
    const struct {
        int mes, ano;
        bool anoInteiro;
        const char* mesOpr;
        const char* anoOpr;
        const char* lanOpr;
    } casos[] = {
        {12, 2008, false, "12", "08", "N"},
        {3, 2024, false, "03", "24", "N"},
        {3, 2024, true, "", "24", "S"}, // a whole year keeps no month
        {1, 2000, true, "", "00", "S"},
    };
    for (const auto& c : casos) {
        // For example, 3/2024 gives "03" and "24", and 1/2000 gives "00" as its year.
        const ValoresPeriodo v = ValoresDaSelecao(c.mes, c.ano, c.anoInteiro);
        EXPECT_EQ(v.mes, c.mesOpr);
        EXPECT_EQ(v.ano, c.anoOpr);
        EXPECT_EQ(v.lan, c.lanOpr);
    }
    const ValoresPeriodo liberado = ValoresDaLiberacao();
    EXPECT_TRUE(liberado.mes.isEmpty());
    EXPECT_TRUE(liberado.ano.isEmpty());
    EXPECT_EQ(liberado.lan, "N");
}

// Three operators, each with their own period row. ANA at level 0 is the current one, and every
// text the window sends to the status panel is collected in painel.
class UniPerTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    QStringList painel;

    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas");
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        for (const char* nome : {"TbOpr", "TbMod", "TbNiv"})
            db::Database::instance().createTable(pasta.path() + "/Tabelas", dic.find(nome)->def);
        testsupport::gravaModulo("TRO_PER");
        testsupport::gravaModulo("LIB_PER");
        operador(1, "ANA", 0, "05", "26");
        operador(2, "BIA", 3, "01", "25");
        // CAIO starts with no period at all, which shows that a level-0 "Yes" writes rows that had
        // none.
        operador(3, "CAIO", 3, "", "");
        // Level 0 is what makes the window ask about the other operators after a change or a
        // release.
        DefineOperador(1, "ANA", "x", 0);
        // TearDown clears this hook, so no later window writes into a list owned by a destroyed
        // fixture.
        TForPer::DefinePainelPeriodo([this](const QString& t) { painel << t; });
    }
    void TearDown() override {
        TForPer::DefinePainelPeriodo({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    void operador(int codigo, const char* nome, int nivel, const char* mes, const char* ano) {
        auto t = AbreTabelaSistema("TbOpr");
        t->append();
        t->field("cod_opr").setInteger(codigo);
        t->field("nom_opr").setString(nome);
        t->field("niv_opr").setInteger(nivel);
        t->field("mes_opr").setString(mes);
        t->field("ano_opr").setString(ano);
        t->field("lan_opr").setString("N");
        t->post();
    }
    // Reads the row as "month/year/lan", e.g. "12/08/N" after December 2008 is selected for one
    // operator.
    QString periodo(int codigo) {
        auto t = AbreTabelaSistema("TbOpr");
        t->locate("cod_opr", {codigo});
        return t->field("mes_opr").asString() + "/" + t->field("ano_opr").asString() + "/" +
               t->field("lan_opr").asString();
    }
};

TEST_F(UniPerTest, SelecionaMesEAnoSoParaSi) {
    TForPer w;
    w.show();
    EXPECT_EQ(w.Calendario->monthShown(), 5);
    EXPECT_EQ(w.Calendario->yearShown(), 2026);
    w.Calendario->setCurrentPage(2008, 12);
    // No keeps the change to ANA's row 1 only, so BIA's row 2 keeps "01/25/N".
    mensagens.expect(msg::Answer::No);
    w.Bt_Mudar->click();
    EXPECT_EQ(periodo(1), "12/08/N");
    EXPECT_EQ(periodo(2), "01/25/N");
    EXPECT_EQ(MesPeriodo.str(), "12");
    EXPECT_EQ(AnoPeriodo.str(), "08");
    EXPECT_EQ(painel, QStringList{"12/08"});
    EXPECT_EQ(mensagens.lastText(), "Deseja selecionar período para demais operadores?");
    // Yes overwrites the other operators' periods: Enter leaves them as they are.
    EXPECT_EQ(mensagens.shown().last().defaultAnswer, msg::Answer::No);
    EXPECT_FALSE(w.isVisible());
}

// MesPeriodo starts as "05" so the test can show that a whole-year selection empties it.
TEST_F(UniPerTest, AnoInteiroGravaMesVazioParaTodos) {
    MesPeriodo = "05";
    TForPer w;
    w.show();
    w.Calendario->setCurrentPage(2024, 7);
    w.Cb_Ano->setChecked(true);
    mensagens.expect(msg::Answer::Yes);
    w.Bt_Mudar->click();
    for (int codigo : {1, 2, 3})
        EXPECT_EQ(periodo(codigo), "/24/S") << codigo;
    // Every month of the year passes the period test.
    EXPECT_TRUE(MesPeriodo.str().isEmpty());
    EXPECT_EQ(AnoPeriodo.str(), "24");
    EXPECT_EQ(painel, QStringList{"24"});
}

// The calendar is left on ANA's May 2026, so MesPeriodo is "05" either way. The point is that the
// panel is never called while LoteAtual is set.
TEST_F(UniPerTest, ComLoteOPainelFicaNoLote) {
    LoteAtual = "001/2026";
    TForPer w;
    w.show();
    mensagens.expect(msg::Answer::No);
    w.Bt_Mudar->click();
    EXPECT_TRUE(painel.isEmpty());
    EXPECT_EQ(MesPeriodo.str(), "05");
}

// Releasing empties the period; the status panel shows it emptied, unless a
// working batch is set: the windows still work in that batch, and the panel
// keeps showing it.
TEST_F(UniPerTest, LiberarEsvaziaOPeriodo) {
    struct Caso {
        const char* lote;
        QStringList painel; // what the panel was given
    };
    // With a batch set, the panel receives nothing. With no batch, it receives a single empty
    // text.
    for (const Caso& c : {Caso{"001/2026", {}}, Caso{"", {""}}}) {
        SCOPED_TRACE(c.lote);
        painel.clear();
        mensagens.clear();
        LoteAtual = c.lote;
        // The period is set anew on each pass so the release has something to empty both times.
        MesPeriodo = "05";
        AnoPeriodo = "26";
        TForPer w;
        w.show();
        mensagens.expect(msg::Answer::Yes);
        w.Bt_Liberar->click();
        for (int codigo : {1, 2, 3})
            EXPECT_EQ(periodo(codigo), "//N") << codigo;
        EXPECT_TRUE(MesPeriodo.isEmpty());
        EXPECT_TRUE(AnoPeriodo.isEmpty());
        EXPECT_EQ(painel, c.painel);
        EXPECT_EQ(mensagens.lastText(), "Deseja liberar período para demais operadores?");
        EXPECT_EQ(mensagens.shown().last().defaultAnswer, msg::Answer::No);
    }
}

// BIA at level 3 opens the calendar on her own row, 01/25. A change writes only row 2, and no
// question is shown at all.
TEST_F(UniPerTest, NivelAcimaDeZeroNaoPerguntaPelosDemais) {
    DefineOperador(2, "BIA", "x", 3);
    testsupport::gravaNivel(1, 3, "TRO_PER", "NNNS");
    TForPer w;
    w.show();
    EXPECT_EQ(w.Calendario->monthShown(), 1);
    EXPECT_EQ(w.Calendario->yearShown(), 2025);
    w.Calendario->setCurrentPage(2025, 2);
    w.Bt_Mudar->click();
    EXPECT_EQ(periodo(2), "02/25/N");
    EXPECT_EQ(periodo(1), "05/26/N");
    EXPECT_EQ(mensagens.count(), 0);
}

// A non-numeric month falls back to the month of the real clock, while the stored year "26" still
// opens 2026.
TEST_F(UniPerTest, MesNaoNumericoAbreNoMesCorrente) {
    auto t = AbreTabelaSistema("TbOpr");
    t->locate("cod_opr", {1});
    t->edit();
    t->field("mes_opr").setString("xx");
    t->post();
    TForPer w;
    w.show();
    // The window takes today from the system clock, not from the fixed date used in the first
    // test.
    EXPECT_EQ(w.Calendario->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(w.Calendario->yearShown(), 2026);
}

} // namespace
