// The rules the entry card applies while typing: default dates under the
// working period, due and payment checks, the closed-year warning, the
// working batch's defaults.
#include "entries/RegrasCartao.h"
#include "LancamentosFixture.h"

using namespace entriestest;

// Each case gives today's date, a working period month and year, and a pinned day (0 when none);
// the day used is the pinned day when nonzero and today's day otherwise, cut to the length of the
// period's month. For example, today 31/05/2024 with period 04/2024 takes day 31, and April ends
// on the 30th, so the result is 30/04/2024. A month of 0 means there is no period, and the result
// is an invalid QDate.
TEST(RegrasCartao, DataPadraoDoPeriodo) {
    struct Caso {
        QDate hoje;
        int mes, ano, fixado;
        QDate esperada;
    };
    const Caso casos[] = {
        {QDate(2024, 5, 17), 3, 2024, 0, QDate(2024, 3, 17)}, // today's day in the period month
        {QDate(2024, 5, 31), 4, 2024, 0, QDate(2024, 4, 30)}, // cut to a 30-day month
        {QDate(2024, 1, 30), 2, 2024, 0, QDate(2024, 2, 29)}, // leap February
        {QDate(2023, 1, 30), 2, 2023, 0, QDate(2023, 2, 28)},
        {QDate(2024, 5, 2), 6, 2024, 31, QDate(2024, 6, 30)}, // a pinned 31 is clamped
        {QDate(2024, 5, 2), 7, 2024, 31, QDate(2024, 7, 31)},
        {QDate(2024, 5, 2), 0, 2024, 0, QDate()}, // no period
    };
    // The month, year and pinned day are streamed on failure, since the bare QDate comparison
    // would not show which case it is.
    for (const Caso& c : casos)
        EXPECT_EQ(DataPadraoDoPeriodo(c.hoje, c.mes, c.ano, c.fixado), c.esperada)
            << c.mes << "/" << c.ano << " " << c.fixado;
}

// The due and payment dates as read (nothing typed, a date, or no date)
// against the entry date of 15/03/2024.
TEST(RegrasCartao, VencimentoEPagamento) {
    // Each reading below is judged against this entry date, so "a day before" means 14/03/2024.
    const QDate data(2024, 3, 15);
    // A default-constructed DataDigitada stands for an empty field; ilegivel() stands for a typed
    // text that does not read as a date.
    const DataDigitada nada, ilegivel = DataDigitada::ilegivel();
    struct Caso {
        const char* nome;
        DataDigitada lida;
        QString vencimento, pagamento;
    };
    const Caso casos[] = {
        {"the same day", QDate(2024, 3, 15), "", ""},
        {"a day later", QDate(2024, 3, 16), "", ""},
        {"a day before", QDate(2024, 3, 14), "Data de Vencimento não pode ser anterior a Data do Lançamento",
         "Data do Pagamento não pode ser menor que a Data do Lançamento"},
        {"nothing typed", nada, "Data de Vencimento inválida", ""},
        {"no date", ilegivel, "Data de Vencimento inválida", "Data inválida"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty string means the date is accepted, and any other string is the message shown.
        // The same reading goes through both checks, so the table shows where they differ: an
        // empty field is refused as a due date but accepted as a payment date.
        EXPECT_EQ(VerificaVencimento(data, c.lida), c.vencimento);
        EXPECT_EQ(VerificaPagamento(data, c.lida), c.pagamento);
    }
    // Without an entry date a due date is only read; a payment date is refused.
    EXPECT_EQ(VerificaVencimento(QDate(), QDate(2024, 3, 1)), "");
    EXPECT_EQ(VerificaPagamento(QDate(), QDate(2024, 3, 1)), "Data inválida");
}

// Two closing rows covering all of 2023 are inserted for groups 4 and 3, and the lookup must name
// one group for a date inside that range.
TEST(RegrasCartao, EncerramentoDaData) {
    EmpresaDeLancamentos e;
    // TbEnc must exist in the company database before the inserts below can run.
    criaTabela(e.empresa, "TbEnc", "TbEnc");
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("INSERT INTO TbEnc (num_enc, gru_enc, ini_enc, fim_enc) VALUES (:N, :G, :I, :F)");
    // The one prepared insert is rebound on each call. ASSERT_EQ inside a void lambda returns only
    // from the lambda, so a failed insert is reported but the test body goes on.
    const auto enc = [&](int n, const char* g, QDate i, QDate f) {
        q.setParam("N", n);
        q.setParam("G", QString(g));
        q.setParam("I", i);
        q.setParam("F", f);
        ASSERT_EQ(q.exec(), 1);
    };
    // Row 2 (group 4) goes in before row 1 (group 3). Expecting "3" below shows that the order of
    // insertion does not decide which closing is reported.
    enc(2, "4", QDate(2023, 1, 1), QDate(2023, 12, 31));
    enc(1, "3", QDate(2023, 1, 1), QDate(2023, 12, 31));
    EXPECT_EQ(GrupoEncerradoNaData(e.empresa, QDate(2023, 12, 31)), QString("3")); // the first closing found
    // A date past every fim_enc yields std::nullopt rather than an empty group.
    EXPECT_EQ(GrupoEncerradoNaData(e.empresa, QDate(2024, 1, 1)), std::nullopt);
    // The group is appended after a CR LF break, so the warning shows on two lines.
    EXPECT_EQ(AvisoEncerramento("3"),
              "A data informada compreende o período do encerramento\r\nde exercício para o grupo 3");
}

// The batch's pinned accounts are read per side; any batch that cannot be found gives an empty
// string rather than an error.
TEST(RegrasCartao, PadroesDoLote) {
    EmpresaDeLancamentos e;
    // The last two arguments are the debit-side value "1.1.01" and the credit-side value "2.1.00";
    // only the first counts as an account default.
    e.lote("001/2024", {}, {}, {}, {}, "1.1.01", "2.1.00");
    EXPECT_EQ(ContaFixadaDoLote(e.empresa, "001/2024", u'D'), "1.1.01");
    EXPECT_EQ(ContaFixadaDoLote(e.empresa, "001/2024", u'C'), ""); // a group is no default
    // An unknown batch number and a blank one both fall back to "", the same as having no default.
    EXPECT_EQ(ContaFixadaDoLote(e.empresa, "002/2024", u'D'), "");
    EXPECT_EQ(ContaFixadaDoLote(e.empresa, "", u'D'), "");
    // Nothing in this setup gives the batch a cost centre, so none comes back.
    EXPECT_EQ(CentroCustoDoLote(e.empresa, "001/2024"), "");
}

// The alter and delete guards: chart × closing entry × configuration × batch.
TEST(RegrasCartao, GuardasDeAlteracaoEExclusao) {
    // Each case crosses the company's chart setting and position 67 with the entry's chart, its
    // closing number and whether a batch is being worked.
    struct Caso {
        QChar plano;  // position 73
        QChar altEnc; // position 67
        int pla;      // PLA_LCT
        int enc;      // ENC_LCT
        bool lote;
        const char* alterar; // start of the message, "" when allowed
        const char* excluir;
    };
    const char* principal = "Este Lançamento Foi Feito pelo plano de contas principal!";
    const char* secundario = "Este Lançamento Foi Feito pelo plano de contas Secundário!";
    const char* altEnc = "Impossível alterar lançamento gerado por encerramento";
    const char* excEnc = "Impossível excluir lançamento gerado por encerramento";
    // A blank or '0' in position 73 means the main chart, so only an entry made in chart 2 is
    // refused there. A '1' means the secondary chart, so entries made in charts 0 and 1 are
    // refused. Deletion is refused only for a closing entry with no batch.
    const Caso casos[] = {
        {' ', 'N', 0, 0, false, "", ""},
        {' ', 'N', 1, 0, false, "", ""},
        {' ', 'N', 2, 0, false, secundario, ""}, // blank is the main chart
        {'0', 'N', 2, 0, false, secundario, ""},
        {'1', 'N', 0, 0, false, principal, ""},
        {'1', 'N', 1, 0, false, principal, ""},
        {'1', 'N', 2, 0, false, "", ""},
        {' ', 'N', 1, 3, false, altEnc, excEnc},
        {' ', 'S', 1, 3, false, "", excEnc},   // 67 lifts the alter guard only
        {' ', 'N', 1, 3, true, "", ""},        // under a batch neither applies
        {'1', 'S', 1, 3, true, principal, ""}, // the chart guard stays under a batch
    };
    // A fresh configuration and entry are built for each case, so settings from one case never
    // carry into the next.
    for (const Caso& c : casos) {
        ConfiguracaoEmpresa cfg;
        cfg.defineCaractere(73, c.plano);
        cfg.defineCaractere(67, c.altEnc);
        Lancamento l;
        l.plano = c.pla;
        l.encerramento = c.enc;
        const QString a = GuardaAlteracao(cfg, l, c.lote);
        // GuardaExclusao is given no configuration, so neither position 73 nor position 67 can
        // change a deletion result.
        const QString e = GuardaExclusao(l, c.lote);
        const QString id = QString("73=%1 67=%2 pla=%3 enc=%4 lote=%5")
                               .arg(c.plano)
                               .arg(c.altEnc)
                               .arg(c.pla)
                               .arg(c.enc)
                               .arg(c.lote);
        // A non-empty expectation is matched only as a prefix, because the messages go on past it;
        // an empty expectation demands an empty result.
        const auto confere = [](const QString& obtida, const char* esperada) {
            return *esperada ? obtida.startsWith(QString::fromUtf8(esperada)) : obtida.isEmpty();
        };
        EXPECT_TRUE(confere(a, c.alterar)) << id.toStdString() << " " << a.toStdString();
        EXPECT_TRUE(confere(e, c.excluir)) << id.toStdString() << " " << e.toStdString();
    }
    // Under a '1' in position 73, a default-constructed entry draws the main-chart refusal, and
    // the action word passed in is placed in the second line.
    ConfiguracaoEmpresa cfg;
    cfg.defineCaractere(73, '1');
    Lancamento l;
    EXPECT_EQ(GuardaDoPlano(cfg, l, "visualizar"),
              "Este Lançamento Foi Feito pelo plano de contas principal!\r\n"
              "Altere seu plano de contas para visualizar este lançamento!");
}

// Entering a fiscal account or the debit cost centre under a working batch:
// an empty field takes the batch's default, a filled one keeps its own.
TEST(RegrasCartao, PadroesDoLoteAoEntrar) {
    // The batch's debit cost centre is set to '07' directly in TbCtl; the count of 1 confirms that
    // lote() created exactly that row.
    EmpresaDeLancamentos e;
    e.lote("001/2024", {}, {}, {}, {}, "1.1.01", "2.1.00");
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("UPDATE TbCtl SET CCD_LOT = '07' WHERE NUM_LOT = '001/2024'");
    ASSERT_EQ(q.exec(), 1);
    struct Caso {
        const char* nome;
        const char* lote;
        QChar lado;
        const char* atual;
        const char *conta, *centro;
    };
    // An empty result means the field keeps what it holds. The cost centre does not depend on the
    // side, so the credit case still gets "07" while its account stays empty.
    const Caso casos[] = {
        {"empty debit side: the batch's account", "001/2024", u'D', "", "1.1.01", "07"},
        {"a blank field is empty", "001/2024", u'D', "   ", "1.1.01", "07"},
        {"a typed field keeps its own", "001/2024", u'D', "3.1.01", "", ""},
        {"a group fixed for the side is no default", "001/2024", u'C', "", "", "07"},
        {"no working batch", "", u'D', "", "", ""},
        {"a batch not registered", "009/2024", u'D', "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both lookups share the same current text, so a typed value blocks the account default
        // and the centre default alike.
        EXPECT_EQ(ContaDoLoteAoEntrar(e.empresa, c.lote, c.lado, c.atual), c.conta);
        EXPECT_EQ(CentroCustoDoLoteAoEntrar(e.empresa, c.lote, c.atual), c.centro);
    }
}

// Leaving a fiscal account fills an empty managerial side with the account
// its chart row links to, in the chart the company works with.
TEST(RegrasCartao, GerencialLigadaAoDeixar) {
    // Both managerial charts are made from the TbPlaG layout and the secondary fiscal chart from
    // TbPla, so a single lookup can run against either pair.
    EmpresaDeLancamentos e;
    for (const char* t : {"TbPlaG", "TbPlaG2"})
        criaTabela(e.empresa, t, "TbPlaG");
    criaTabela(e.empresa, "TbPla2", "TbPla");
    db::Query q;
    q.setDatabaseName(e.empresa);
    // The link ' 9.1 ' is stored with spaces, and the expected "9.1" shows it is trimmed before
    // the managerial chart is searched. Account 1.1.02 links to 9.9, which no managerial row
    // holds.
    for (const char* sql : {"UPDATE TbPla SET PLAG_PLA = ' 9.1 ' WHERE CDE_PLA = '1.1.01'",
                            "UPDATE TbPla SET PLAG_PLA = '9.9' WHERE CDE_PLA = '1.1.02'",
                            "INSERT INTO TbPlaG (CDE_PLA, NOM_PLA) VALUES ('9.1', 'GERENCIAL')",
                            "INSERT INTO TbPla2 (CDE_PLA, PLAG_PLA) VALUES ('1.1.01', '9.2')",
                            "INSERT INTO TbPlaG2 (CDE_PLA, NOM_PLA) VALUES ('9.2', 'GERENCIAL 2')"}) {
        q.setSql(sql);
        ASSERT_EQ(q.exec(), 1) << sql;
    }
    ConfiguracaoEmpresa principal;
    ConfiguracaoEmpresa secundario;
    // A '1' in position 73 switches both the fiscal and the managerial table to their "2"
    // variants, as the four PlanoDaFicha checks show.
    secundario.defineCaractere(73, '1');
    EXPECT_EQ(PlanoDaFicha(principal, false), "TbPla");
    EXPECT_EQ(PlanoDaFicha(principal, true), "TbPlaG");
    EXPECT_EQ(PlanoDaFicha(secundario, false), "TbPla2");
    EXPECT_EQ(PlanoDaFicha(secundario, true), "TbPlaG2");
    struct Caso {
        const char* nome;
        bool secundario;
        const char *conta, *gerencial, *esperada;
    };
    // The result is the managerial code to put on the side, or "" to leave the side as it is; an
    // empty fiscal account or one missing from the chart gives "".
    const Caso casos[] = {
        {"linked account, managerial side empty", false, "1.1.01", "", "9.1"},
        {"a managerial account already on the side stays", false, "1.1.01", "8.8", ""},
        {"linked to an account the managerial chart lacks", false, "1.1.02", "", ""},
        {"no link", false, "2.1.01", "", ""},
        {"no fiscal account", false, "", "", ""},
        {"account not in the chart", false, "7.7.07", "", ""},
        {"the secondary chart's link", true, "1.1.01", "", "9.2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The configuration passed in picks the chart pair, so the same fiscal code 1.1.01 yields
        // 9.1 from the main chart and 9.2 from the secondary one.
        EXPECT_EQ(GerencialLigadaAoDeixar(e.empresa, c.secundario ? secundario : principal, c.conta, c.gerencial),
                  c.esperada);
    }
}

// The working batch as the card's date checks see it.
TEST(RegrasCartao, LeLoteDoCartao) {
    // The first batch gets a full April range and the second none, so both branches of
    // periodoCompleto() are covered.
    EmpresaDeLancamentos e;
    e.lote("001/2024", QDate(2024, 4, 1), QDate(2024, 4, 30));
    e.lote("002/2024");
    // The padded number still finds "001/2024", so the batch number is trimmed before the lookup.
    const LoteDoCartao abril = LeLoteDoCartao(e.empresa, " 001/2024 ");
    EXPECT_TRUE(abril.selecionado && abril.registrado && abril.periodoCompleto());
    EXPECT_EQ(abril.inicio, QDate(2024, 4, 1));
    EXPECT_EQ(abril.fim, QDate(2024, 4, 30));
    // A registered batch lacking either date is not a complete period, and the card's date checks
    // fall back to the working period.
    const LoteDoCartao semPeriodo = LeLoteDoCartao(e.empresa, "002/2024");
    EXPECT_TRUE(semPeriodo.registrado);
    EXPECT_FALSE(semPeriodo.periodoCompleto());
    // selecionado only records that a number was given; registrado tells whether TbCtl holds it.
    const LoteDoCartao ausente = LeLoteDoCartao(e.empresa, "009/2024");
    EXPECT_TRUE(ausente.selecionado);
    EXPECT_FALSE(ausente.registrado);
    // A blank number counts as no batch selected at all.
    EXPECT_FALSE(LeLoteDoCartao(e.empresa, "").selecionado);
}
