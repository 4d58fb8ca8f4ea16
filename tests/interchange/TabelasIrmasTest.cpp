// Every table import over the sibling programs' tables as the trial program
// builds them: a first run writes what each member offers, a second run of
// the month replaces exactly those entries, and the totals always equal a
// recount of the journal; the same with a default date outside the month.

#include "TabelasIrmas.h"
#include "interchange/ImportaComercial.h"
#include "interchange/ImportaDarf.h"
#include "interchange/ImportaFinanceiro.h"
#include "interchange/ImportaLivrosFiscais.h"
#include "interchange/Importacao.h"
#include "platform/messages/Messages.h"
#include "tests/entries/LancamentosFixture.h"
#include "tests/interchange/FinanceiroFixture.h"

#include <functional>
#include <memory>

TEST(TabelasIrmas, CadaImportacaoSubstituiAPropriaNaSegundaVez) {
    entriestest::EmpresaDeLancamentos e;
    CriaTabelasIrmas({e.empresa, QDate(2024, 3, 1), QStringLiteral("1.1.01"), QStringLiteral("2.1.01")});
    AmbienteImportacao a{e.empresa, e.empresa, financeirotest::configuracao(u'P', u'B')};
    const struct {
        const char* nome;
        std::function<std::unique_ptr<MembroImportacao>()> membro;
        int importados, naoImportados;
        bool dataPadrao = true;
    } casos[] = {
        {"livros", [] { return std::make_unique<ImportaLivrosFiscais>(TipoLivro::Todos, u'G', false); }, 3, 1},
        {"darf", [] { return std::make_unique<ImportaDarf>(); }, 2, 0, false},
        {"comercial", [] { return std::make_unique<ImportaComercial>(TipoComercial::Ambos); }, 3, 0},
        // Two provisions and their settlements, a prepared row with two
        // linked rows, a cheque settling a payable, a free one and a
        // received one.
        {"financeiro", [] { return std::make_unique<ImportaFinanceiro>(OpcoesFinanceiro{}); }, 10, 0},
    };
    int escritos = 0;
    for (const QDate padrao : {QDate(), QDate(2024, 4, 15)})
    for (const auto& c : casos) {
        if (padrao.isValid() && !c.dataPadrao)
            continue;
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 3, 1);
        p.filtro.fim = QDate(2024, 3, 31);
        p.dataPadrao = padrao;
        ServicoImportacao s(a);
        s.direitoDeInclusao = [](const QString&) { return true; };
        msg::ScriptedMessages script;
        const auto substitui = [&] {
            script.expect(msg::Answer::Yes);
            if (QString(c.nome) == "financeiro")
                script.expect(msg::Answer::Yes); // the cheques are asked apart
        };
        // With the default date, the first run replaces the month's entries
        // of the run without one.
        if (padrao.isValid())
            substitui();
        const ResultadoImportacao primeira = s.executa(*c.membro(), p);
        ASSERT_TRUE(primeira.concluido()) << c.nome << ' ' << primeira.mensagem.toStdString();
        EXPECT_EQ(primeira.importados, c.importados) << c.nome;
        EXPECT_EQ(primeira.naoImportados, c.naoImportados) << c.nome;
        if (!padrao.isValid())
            escritos += primeira.importados;
        EXPECT_EQ(e.diario().size(), escritos) << c.nome;
        substitui();
        const ResultadoImportacao segunda = s.executa(*c.membro(), p);
        ASSERT_TRUE(segunda.concluido()) << c.nome;
        EXPECT_EQ(segunda.substituidos, c.importados) << c.nome;
        EXPECT_EQ(e.diario().size(), escritos) << c.nome;
        EXPECT_EQ(entriestest::divergencias(e), QString()) << c.nome;
        EXPECT_TRUE(script.unexpected().isEmpty()) << c.nome;
    }
}
