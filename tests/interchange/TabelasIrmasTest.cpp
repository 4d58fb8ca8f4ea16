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

// A source row without its source record (COR_LCT 0 or empty; a payable's
// number, a cheque's record) is listed "NÃO" and never written: a re-run
// could not find its entry to replace it and would write it again. So are
// the linked rows of a prepared main row that is not written. Each table
// import, run twice over sibling tables holding such rows, lists them both
// times and writes nothing twice.
TEST(TabelasIrmas, LinhasSemRegistroDeOrigemSaoListadasENuncaGravadas) {
    entriestest::EmpresaDeLancamentos e;
    const QString deb = QStringLiteral("1.1.01"), cre = QStringLiteral("2.1.01");
    CriaTabelasIrmas({e.empresa, QDate(2024, 3, 1), deb, cre});
    const QDate d(2024, 3, 20);
    const auto prepara = [&](const char* tabela, const QVariantList& v) {
        testsupport::executaSql(e.empresa,
                                QStringLiteral("INSERT INTO %1 (NUM_LCT, DAT_LCT, VAL_LCT, ORL_LCT, CFD_LCT, CFC_LCT, "
                                               "COR_LCT, VIN_LCT) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)")
                                    .arg(QString::fromLatin1(tabela)),
                                v);
    };
    prepara("TbLctLF", {5, d, 10.0, "LFE", deb, cre, 0, 0});
    prepara("TbLctLF", {6, d, 11.0, "LFS", cre, deb, QVariant(), 0});
    prepara("TbLctDF", {3, d, 12.0, "DF", deb, cre, 0, 0});
    prepara("TBLCTCM", {4, d, 13.0, "CMC", deb, cre, QVariant(), 0});
    prepara("TBLCTFN", {20, d, 14.0, "FNP", deb, cre, 0, 0});
    prepara("TBLCTFN", {21, d, 15.0, "FNP", deb, cre, 704, 20}); // linked to the row without a record
    testsupport::executaSql(e.empresa,
                            "INSERT INTO TbLanPag (num_lan, ven_lan, dat_lan, sit_lan, val_lan, cde_lan, ccr_lan, "
                            "his_lan, nop_lan, orl_lan) VALUES (0, :P0, :P0, 'B', 16.0, :P1, :P2, 'SEM NUMERO', 0, '')",
                            {d, deb, cre});
    testsupport::executaSql(e.empresa,
                            "INSERT INTO TbChqPag (lan_chq, dat_chq, ven_chq, val_chq, cct_chq, num_chq, nop_chq) "
                            "VALUES (0, :P0, :P0, 17.0, :P1, 55, 0)",
                            {d, cre});
    AmbienteImportacao a{e.empresa, e.empresa, financeirotest::configuracao(u'P', u'B')};
    const struct {
        const char* nome;
        std::function<std::unique_ptr<MembroImportacao>()> membro;
        int importados, naoImportados;
        QList<qint64> semRegistro; // COR_LCT of the records listed for rows left out
    } casos[] = {
        {"livros", [] { return std::make_unique<ImportaLivrosFiscais>(TipoLivro::Todos, u'G', false); }, 3, 3, {0, 0}},
        {"darf", [] { return std::make_unique<ImportaDarf>(); }, 2, 1, {0}},
        {"comercial", [] { return std::make_unique<ImportaComercial>(TipoComercial::Ambos); }, 3, 1, {0}},
        {"financeiro", [] { return std::make_unique<ImportaFinanceiro>(OpcoesFinanceiro{}); }, 10, 4, {0, 0, 704, 0}},
    };
    int escritos = 0;
    for (const auto& c : casos) {
        PedidoImportacao p;
        p.filtro.inicio = QDate(2024, 3, 1);
        p.filtro.fim = QDate(2024, 3, 31);
        ServicoImportacao s(a);
        s.direitoDeInclusao = [](const QString&) { return true; };
        msg::ScriptedMessages script;
        for (int vez = 1; vez <= 2; ++vez) {
            if (vez == 2) {
                script.expect(msg::Answer::Yes);
                if (QString(c.nome) == "financeiro")
                    script.expect(msg::Answer::Yes); // the cheques are asked apart
            }
            const ResultadoImportacao r = s.executa(*c.membro(), p);
            ASSERT_TRUE(r.concluido()) << c.nome << ' ' << vez << ' ' << r.mensagem.toStdString();
            EXPECT_EQ(r.importados, c.importados) << c.nome << ' ' << vez;
            EXPECT_EQ(r.naoImportados, c.naoImportados) << c.nome << ' ' << vez;
            QList<qint64> deixados;
            for (const TImportacao& t : r.registros)
                if (!t.importado() && t.VAL_LCT != Money())
                    deixados << t.COR_LCT;
            EXPECT_EQ(deixados, c.semRegistro) << c.nome << ' ' << vez;
            EXPECT_EQ(r.substituidos, vez == 1 ? 0 : c.importados) << c.nome;
            EXPECT_EQ(e.diario().size(), escritos + c.importados) << c.nome << ' ' << vez;
            EXPECT_EQ(testsupport::valorSql(e.empresa, "SELECT COUNT(*) FROM TbLct WHERE COALESCE(COR_LCT, 0) = 0").toInt(), 0)
                << c.nome << ' ' << vez;
            EXPECT_EQ(entriestest::divergencias(e), QString()) << c.nome << ' ' << vez;
        }
        escritos += c.importados;
        EXPECT_TRUE(script.unexpected().isEmpty()) << c.nome;
    }
}
