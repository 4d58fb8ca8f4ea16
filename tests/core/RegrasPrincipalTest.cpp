// The main window's rules without the window: what the menu enables by the
// working company, its configuration, the libraries and the level test, and
// what the status bar shows.

#include "core/RegrasPrincipal.h"
#include "tests/core/ConfiguracaoMarcada.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using coretest::configuracao;

// The state each name ends in when the answers are applied in order.
QMap<QString, bool> aplica(const Habilitacao& h) {
    // Later pairs override earlier ones for the same name, so answers ("X", true) then ("X",
    // false) leave X false.
    QMap<QString, bool> estado;
    for (const auto& [nome, habilitado] : h)
        estado[nome] = habilitado;
    return estado;
}

TEST(RegrasPrincipal, MenuPelaEmpresaConfiguracaoEBibliotecas) {
    // The items that depend on the configuration and the two library flags, checked against each
    // case's list.
    const QStringList sped = {"QuorvalindetoDigital1", "Configuraes1", "Exportao1", "FCONT2",
                              "ConfiguraesSPEDPisCofins1", "ExportaoSPEDPisCofins1", "CadPlaG"};
    struct Caso {
        const char* nome;
        SituacaoMenu situacao;
        // A name of sped not listed here must end disabled, and a name the rules never mention
        // also reads as false.
        QStringList habilitados; // among `sped`
    } casos[] = {
        {"sem empresa, sem bibliotecas", {false, true, {}, false, false}, {}},
        {"empresa, 27 78 91 sem bibliotecas", {true, true, configuracao({27, 78, 91}), false, false}, {"CadPlaG"}},
        {"empresa, 27 78 91 com o contábil",
         {true, true, configuracao({27, 78, 91}), true, false},
         {"CadPlaG", "QuorvalindetoDigital1", "Configuraes1", "Exportao1", "FCONT2"}},
        {"empresa, 91 com as duas",
         {true, true, configuracao({91}), true, true},
         {"QuorvalindetoDigital1", "Configuraes1", "FCONT2", "ConfiguraesSPEDPisCofins1", "ExportaoSPEDPisCofins1"}},
        {"configuração antiga curta", {true, true, configuracao({1, 2, 3}, 20), true, false},
         {"QuorvalindetoDigital1", "Configuraes1"}},
        // Without a working company its configuration is not looked at.
        {"sem empresa, configuração marcada", {false, true, configuracao({27, 78, 91}), true, true},
         {"QuorvalindetoDigital1", "Configuraes1", "ConfiguraesSPEDPisCofins1", "ExportaoSPEDPisCofins1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QMap<QString, bool> estado = aplica(HabilitacaoDoMenu(c.situacao));
        // value() gives false for an absent name, so these checks need an explicit true answer.
        EXPECT_TRUE(estado.value("Arqmen"));
        EXPECT_TRUE(estado.value("Cadmen"));
        // Company items and buttons follow whether a company is open, in every case.
        for (const QStringList* lista : {&ItensDaEmpresa(), &BotoesDaEmpresa()})
            for (const QString& nome : *lista)
                EXPECT_EQ(estado.value(nome), c.situacao.empresaAberta) << nome.toStdString();
        for (const QString& nome : BotoesLivres())
            EXPECT_TRUE(estado.value(nome)) << nome.toStdString();
        for (const QString& nome : sped)
            EXPECT_EQ(estado.value(nome), c.habilitados.contains(nome)) << nome.toStdString();
    }
}

TEST(RegrasPrincipal, BarraOcultaFicaComoEsta) {
    // With the second field false, no button name is answered at all, while menu items are still
    // answered.
    const QMap<QString, bool> estado = aplica(HabilitacaoDoMenu({true, false, {}, false, false}));
    for (const QStringList* lista : {&BotoesDaEmpresa(), &BotoesLivres()})
        for (const QString& nome : *lista)
            EXPECT_FALSE(estado.contains(nome)) << nome.toStdString();
    EXPECT_TRUE(estado.value("LanMen"));
}

TEST(RegrasPrincipal, SelecaoDeEmpresaDesligaTopoEBotoes) {
    const QMap<QString, bool> estado = aplica(MenusDesabilitados());
    // The size equality fails if the answer names anything beyond the top items and both button
    // lists.
    EXPECT_EQ(estado.size(), ItensDeTopo().size() + BotoesDaEmpresa().size() + BotoesLivres().size());
    for (bool habilitado : estado)
        EXPECT_FALSE(habilitado);
}

TEST(RegrasPrincipal, RecusaPorNivelPeloTag) {
    // The tags the main window gives: "&Arquivos" 1, the company button 1,
    // the calculator 2; one button given 3 here stays too.
    const QMap<QString, int> tags = {{"Arqmen", 1}, {"bForEmp", 1}, {"bForCalc", 2}, {"bForPer", 3}};
    // Names missing from the map get tag 0 from value(), so bForOpr, which has no tag, must be
    // among those disabled.
    const QStringList fora = DesabilitadosPorNivel([&](const QString& nome) { return tags.value(nome); });
    for (const char* fica : {"Arqmen", "bForEmp", "bForCalc", "bForPer"})
        EXPECT_FALSE(fora.contains(fica)) << fica;
    for (const char* sai : {"LanMen", "Cadmen", "Relmen", "Saldos", "QuorvalindetoDigital1", "bForOpr", "bForLan",
                            "bForBac"})
        EXPECT_TRUE(fora.contains(sai)) << sai;

    // Equal levels 7 and 7 refuse the company, while 7 against 8, and 0 against 0, do not.
    EXPECT_TRUE(EmpresaRecusadaPorNivel(7, 7));
    EXPECT_FALSE(EmpresaRecusadaPorNivel(7, 8));
    EXPECT_FALSE(EmpresaRecusadaPorNivel(0, 0));
    EXPECT_TRUE(PlanoGerencialHabilitado(true, true, false));
    EXPECT_FALSE(PlanoGerencialHabilitado(true, true, true));
    EXPECT_FALSE(PlanoGerencialHabilitado(true, false, false));
    EXPECT_TRUE(MantemNiveis(0));
    EXPECT_FALSE(MantemNiveis(1));
    EXPECT_FALSE(MantemNiveis(-1));
    EXPECT_TRUE(NiveisHabilitados(0, true));
    EXPECT_FALSE(NiveisHabilitados(1, true));
    EXPECT_FALSE(NiveisHabilitados(0, false));
}

TEST(RegrasPrincipal, ItensGovernadosSaoOsDasRegras) {
    const QSet<QString>& g = ItensGovernadosPelasRegras();
    EXPECT_TRUE(g.contains("CadPlaG"));
    EXPECT_TRUE(g.contains("NivArq"));
    EXPECT_TRUE(g.contains("BacArq"));
    EXPECT_TRUE(g.contains("bForOpr"));
    EXPECT_FALSE(g.contains("EmpArq"));
    EXPECT_FALSE(g.contains("Arqmen"));
}

TEST(RegrasPrincipal, TextosDaBarraDeStatus) {
    // Codes are zero-padded to three digits, longer codes are kept whole, and code 0 gives an
    // empty text.
    EXPECT_EQ(TextoEmpresa(7, "ACME"), "007 - ACME");
    EXPECT_EQ(TextoEmpresa(1234, "ACME"), "1234 - ACME");
    EXPECT_EQ(TextoEmpresa(0, "ACME"), "");

    struct Caso {
        const char* lote;
        const char* mes;
        const char* ano;
        const char* painel;
    } casos[] = {
        {"001/2024", "03", "24", "L 001/2024"}, {"0", "03", "24", "03/24"}, {"", "03", "24", "03/24"},
        {"  ", "  ", "24", "24"},               {"", "", "", ""},           {"", "  ", "  ", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoLoteOuPeriodo(c.lote, c.mes, c.ano), c.painel) << c.lote << "|" << c.mes << "|" << c.ano;

    // For 1024 these are 30, 50 and 15 percent truncated: 307.2 becomes 307, and 153.6 becomes
    // 153.
    EXPECT_EQ(LargurasPaineis(1024), (QList<int>{307, 512, 153}));
    // 1024 gives 128 and 800 gives 100, that is the width times 100 divided by 800.
    EXPECT_EQ(FatorEscala(1024), 128);
    EXPECT_EQ(FatorEscala(800), 100);
    // An empty version leaves out the whole version suffix.
    EXPECT_EQ(TituloPrincipal(""), "Quorvalindeto - Contabilidade");
    EXPECT_EQ(TituloPrincipal("1.0.0"), "Quorvalindeto - Contabilidade - Versão 1.0.0");
}

} // namespace
