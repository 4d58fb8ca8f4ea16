// The phrase of the day: the split of a phrase, the history of the
// phrases shown, the shipped file, the start-up setting and the window.

#include "admin/Frases.h"
#include "admin/TabelaTexto.h"
#include "admin/ui/UniFrase.h"

#include "core/Contexto.h"
#include "core/Dicionario.h"
#include "core/Acesso.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case splits a phrase at its first "|". The text before the bar is the saying and everything
// after it, later bars included, is the author. With no bar the whole text is the author, so "sem
// autor" gives an empty saying.
TEST(FrasesTest, DivideNoPrimeiroTraco) {
    const struct {
        const char* frase;
        const char* dito;
        const char* autor;
    } casos[] = {
        {"Quem espera sempre alcança.|Provérbio", "Quem espera sempre alcança.", "Provérbio"},
        {"a|b|c", "a", "b|c"},
        {"sem autor", "", "sem autor"},
        {"|só autor", "", "só autor"},
        {"", "", ""},
    };
    // The literals go through fromUtf8 so the accented cases compare correctly, and each failure
    // message carries the phrase so the failing case is named.
    for (const auto& c : casos) {
        const FraseDividida f = DivideFrase(QString::fromUtf8(c.frase));
        EXPECT_EQ(f.dito, QString::fromUtf8(c.dito)) << c.frase;
        EXPECT_EQ(f.autor, QString::fromUtf8(c.autor)) << c.frase;
    }
}

// Draws from a list, recording the ranges asked.
struct SorteioRoteiro {
    // numeros holds the values handed out, in order, one per draw; pedidos records each (from, to)
    // range the draw was asked for.
    QList<int> numeros;
    QList<QPair<int, int>> pedidos;
    // The returned draw captures this, so the SorteioRoteiro must outlive the history or window
    // that calls it. takeFirst needs a non-empty list, so each test must queue at least as many
    // numbers as the draws it causes.
    HistoricoFrases::Sorteio funcao() {
        return [this](int de, int ate) {
            pedidos << qMakePair(de, ate);
            return numeros.takeFirst();
        };
    }
};

// With 6 records, opening draws from 1 to 5 and gets 3, and three forward steps draw 1, 2 and 4.
// Stepping back walks that history as 2, 1, 3, and the out-parameter reports when the first phrase
// is reached. Going forward again replays 1, 2, 4 with no new draw, which is why the request count
// stays at 4 (one for opening plus three steps). Only the step past the end of the history draws
// again, taking 5.
TEST(FrasesTest, HistoricoVoltaEAvanca) {
    SorteioRoteiro s;
    s.numeros = {3, 1, 2, 4, 5};
    HistoricoFrases h(s.funcao());
    EXPECT_EQ(h.abre(6), 3);
    EXPECT_EQ(s.pedidos.value(0), qMakePair(1, 5)); // record 0 is never drawn
    EXPECT_EQ(h.proxima(), 1);
    EXPECT_EQ(h.proxima(), 2);
    EXPECT_EQ(h.proxima(), 4);
    // It starts true so the EXPECT_FALSE checks prove that anterior really writes false while
    // there is history behind.
    bool primeira = true;
    EXPECT_EQ(h.anterior(&primeira), 2);
    EXPECT_FALSE(primeira);
    EXPECT_EQ(h.anterior(&primeira), 1);
    EXPECT_EQ(h.anterior(&primeira), 3);
    EXPECT_FALSE(primeira);
    EXPECT_EQ(h.anterior(&primeira), 3); // a fourth step back stays on the first
    EXPECT_TRUE(primeira);
    // Forward again replays the history before drawing.
    EXPECT_EQ(h.proxima(), 1);
    EXPECT_EQ(h.proxima(), 2);
    EXPECT_EQ(h.proxima(), 4);
    EXPECT_EQ(s.pedidos.size(), 4);
    EXPECT_EQ(h.proxima(), 5);
    EXPECT_EQ(s.pedidos.size(), 5);
}

// The draw throws, so passing proves that with abre(1) neither opening nor moving forward ever
// asks for a draw; both stay on record 1.
TEST(FrasesTest, UmaSoFraseSemSorteio) {
    HistoricoFrases h([](int, int) -> int { throw std::logic_error("não sorteia"); });
    EXPECT_EQ(h.abre(1), 1);
    EXPECT_EQ(h.proxima(), 1);
}

// InstalaFrases creates Frases.txt in the given folder. The file is then read back as a text table
// that must have only a "Frase" column, at least 50 rows, and a non-empty saying and author in
// every row.
TEST(FrasesTest, InstalacaoNovaTemArquivoDeFrases) {
    testsupport::TempFolder pasta;
    QDir(pasta.path()).mkpath("Tabelas");
    ASSERT_TRUE(InstalaFrases(pasta.path() + "/Tabelas"));
    TTextTable t;
    t.declaraCampo("Frase", TamanhoFrase);
    t.FileName = pasta.file("Tabelas/Frases.txt");
    t.open();
    EXPECT_EQ(t.campos(), QStringList{"Frase"});
    // The check is a lower bound only, so adding phrases to the shipped file keeps this test
    // passing.
    EXPECT_GE(t.recordCount(), 50);
    for (t.first(); !t.eof(); t.next()) {
        const FraseDividida f = DivideFrase(t.valor("Frase"));
        EXPECT_FALSE(f.dito.isEmpty());
        EXPECT_FALSE(f.autor.isEmpty());
    }
    // Windows-1252 on disk, as the other programs read it.
    EXPECT_TRUE(pasta.read("Tabelas/Frases.txt").contains("\xc1gua mole"));

    // A file the office keeps is never replaced.
    pasta.write("Tabelas/Frases.txt", "Frase\r\nnossa|escritório\r\n");
    // Installing over an existing file must still report success and leave its bytes unchanged,
    // including the office's own phrase and its CRLF line endings.
    ASSERT_TRUE(InstalaFrases(pasta.path() + "/Tabelas"));
    EXPECT_EQ(pasta.read("Tabelas/Frases.txt"), "Frase\r\nnossa|escritório\r\n");
}

// The fixture sets up a temporary root with Tabelas, an operator table holding operator 7 "ANA" as
// the operator at work, a phrase file with four data lines, and the scripted draw installed for
// the window. Messages are captured by ScriptedMessages.
class UniFraseTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;
    msg::ScriptedMessages mensagens;
    SorteioRoteiro sorteio;

    // The operator row is posted before DefineOperador, so the window's start-up checkbox can find
    // operator 7 and write frs_opr.
    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas");
        DiretorioRaiz = pasta.path() + "/";
        const Dicionario dic = carregaDicionario();
        db::Database::instance().createTable(pasta.path() + "/Tabelas", dic.find("TbOpr")->def);
        auto t = AbreTabelaSistema("TbOpr");
        t->append();
        t->field("cod_opr").setInteger(7);
        t->field("nom_opr").setString("ANA");
        t->post();
        DefineOperador(7, "ANA", "x", 0);
        // The file has four data lines, but the window asks to draw only from 1 to 3, so
        // "zero|nunca" in record 0 is never offered. The escaped bytes are the Windows-1252 form
        // of the text the first window test expects as "três".
        pasta.write("Tabelas/Frases.txt",
                    "Frase\r\nzero|nunca\r\num dito|Autor Um\r\ndois ditos|Autor Dois\r\ntr\xea"
                    "s|Autor Tr\xea"
                    "s\r\n");
        // The draw is set through a static setter, so it stays in force for every window made
        // until TearDown clears it.
        TForFrase::DefineSorteio(sorteio.funcao());
    }
    // The static draw is cleared first so no later window calls into this fixture's SorteioRoteiro
    // after it is destroyed. The tables are closed before the temporary folder is removed.
    void TearDown() override {
        TForFrase::DefineSorteio({});
        db::Database::instance().closeAll();
        ReiniciaContexto();
    }
    // Reads operator 7's frs_opr straight from the table, exactly as the window stored it.
    QString frs() {
        auto t = AbreTabelaSistema("TbOpr");
        t->locate("cod_opr", {7});
        return t->field("frs_opr").asString();
    }
};

// The draws 1, 3 and 2 show "um dito", "três" and "dois ditos" in that order. Previous is disabled
// on the first phrase and enabled once there is history to go back to.
TEST_F(UniFraseTest, ProximaEAnteriorPeloHistorico) {
    sorteio.numeros = {1, 3, 2};
    TForFrase w;
    w.show();
    EXPECT_EQ(w.Label_Frase->text(), "um dito");
    EXPECT_EQ(w.Label_Autor->text(), "Autor Um");
    EXPECT_FALSE(w.Bot_Ant->isEnabled());
    EXPECT_EQ(sorteio.pedidos.value(0), qMakePair(1, 3));

    w.Bot_Prox->click();
    EXPECT_EQ(w.Label_Frase->text(), "três");
    EXPECT_TRUE(w.Bot_Ant->isEnabled());
    w.Bot_Prox->click();
    EXPECT_EQ(w.Label_Autor->text(), "Autor Dois");
    w.Bot_Ant->click();
    EXPECT_EQ(w.Label_Frase->text(), "três");
    w.Bot_Ant->click();
    EXPECT_EQ(w.Label_Frase->text(), "um dito");
    // Back on the first phrase, the Previous button stays enabled until one more click finds
    // nothing before it. This matches anterior, which reports the start only on that extra step.
    EXPECT_TRUE(w.Bot_Ant->isEnabled());
    w.Bot_Ant->click();
    EXPECT_EQ(w.Label_Frase->text(), "um dito");
    EXPECT_FALSE(w.Bot_Ant->isEnabled());
}

// A file of TamanhoMaximoArquivoFrases newline bytes after the header is refused with exactly one
// warning containing "grande demais". The window then falls back to FrasesGuardadas and shows the
// drawn entry 1, whose saying and author rejoined with "|" must equal that stored text.
TEST_F(UniFraseTest, ArquivoGrandeDemaisMostraAsFrasesGuardadasEAvisa) {
    pasta.write("Tabelas/Frases.txt", "Frase\r\n" + QByteArray(TamanhoMaximoArquivoFrases, '\n'));
    sorteio.numeros = {1};
    TForFrase w;
    w.show();
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.texts().value(0).contains("grande demais"));
    EXPECT_EQ(w.Label_Frase->text() + "|" + w.Label_Autor->text(), FrasesGuardadas().value(1));
}

// The box starts checked while frs_opr is empty. Unchecking writes "N", and checking again writes
// the field back to empty, with no message either way. Once the operator at work is 99, who has no
// row, a click reports "Operador não encontrado!".
TEST_F(UniFraseTest, CaixaGravaAConfiguracaoDoOperador) {
    sorteio.numeros = {1};
    TForFrase w;
    w.show();
    ASSERT_TRUE(w.Cb_Inicio->isChecked());
    w.Cb_Inicio->click();
    EXPECT_EQ(frs(), "N");
    w.Cb_Inicio->click();
    EXPECT_EQ(frs(), "");
    EXPECT_EQ(mensagens.count(), 0);

    DefineOperador(99, "NINGUEM", "x", 0);
    w.Cb_Inicio->click();
    EXPECT_EQ(mensagens.lastText(), "Operador não encontrado!");
}

// Only one number is queued and the window uses it on show. The window is activated and events are
// processed before the key is sent, so Return reaches the button as it would in use and must close
// the window.
TEST_F(UniFraseTest, EnterFechaAJanela) {
    sorteio.numeros = {2};
    TForFrase w;
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    ASSERT_TRUE(w.isVisible());
    QTest::keyClick(w.Bot_Prox, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
