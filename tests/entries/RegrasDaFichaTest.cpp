// The card's and the counter-entry grid's decisions, without the window:
// the date rule under a batch or a period, the default dates on entering a
// field, the due and payment refusals, the closed-year warning, the cost
// centre carried to the credit side and what Enter does next.
#include "entries/RegrasCartao.h"
#include "LancamentosFixture.h"

#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "platform/db/Query.h"

using namespace entriestest;

namespace {

// Builds a LoteDoCartao from its members in declaration order; when the dates are left out they
// stay invalid QDates, which leaves the range incomplete.
LoteDoCartao lote(bool selecionado, bool registrado, QDate inicio = {}, QDate fim = {}) {
    return {selecionado, registrado, inicio, fim};
}

} // namespace

// The checks run in a fixed order. A missing date is refused whatever the batch. A registered
// batch with a full range decides alone. Otherwise the working period applies when one is set. A
// selected batch that is not registered skips the range checks entirely.
TEST(RegrasDaFicha, DataDoLancamento) {
    const QString invalida = "Data inválida!", foraLote = "Data fora do período do lote!",
                  foraPeriodo = "Data está fora do período selecionado!";
    const LoteDoCartao abril = lote(true, true, QDate(2024, 4, 1), QDate(2024, 4, 30));
    struct Caso {
        const char* nome;
        QDate data;
        LoteDoCartao lote;
        bool periodoMarco; // working period 03/2024
        QString esperada;
    };
    // For example, 01/04/2024 passes under the April batch even though it falls outside the March
    // period, because the batch's range wins.
    const Caso casos[] = {
        {"no date", {}, lote(false, false), false, invalida},
        {"no date under an unregistered batch", {}, lote(true, false), false, invalida},
        {"no batch, no period", QDate(2024, 5, 1), lote(false, false), false, ""},
        {"no batch, in the period", QDate(2024, 3, 10), lote(false, false), true, ""},
        {"no batch, out of the period", QDate(2024, 4, 10), lote(false, false), true, foraPeriodo},
        {"batch's first day", QDate(2024, 4, 1), abril, true, ""}, // the batch's range wins over the period
        {"batch's last day", QDate(2024, 4, 30), abril, false, ""},
        {"before the batch", QDate(2024, 3, 31), abril, true, foraLote},
        {"after the batch", QDate(2024, 5, 1), abril, false, foraLote},
        {"batch without a full range: the period", QDate(2024, 4, 10),
         lote(true, true, QDate(2024, 4, 1), {}), true, foraPeriodo},
        {"batch without a full range, in the period", QDate(2024, 3, 10), lote(true, true), true, ""},
        {"batch not in the register: no check", QDate(2020, 1, 1), lote(true, false), true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The working period lives in global two-digit strings ("03" and "24"), and empty strings
        // mean no period.
        MesPeriodo = c.periodoMarco ? "03" : "";
        AnoPeriodo = c.periodoMarco ? "24" : "";
        EXPECT_EQ(RecusaDataDoLancamento(c.data, c.lote), c.esperada);
    }
    // The globals are cleared afterwards so that later tests do not inherit a March period.
    MesPeriodo = "";
    AnoPeriodo = "";
}

// std::nullopt means the field is left as it is, and a date means the field is set to it. The
// batch rule applies only to the entry date while including; the period rule follows it, and
// "today" is used when there is neither.
TEST(RegrasDaFicha, DataAoEntrar) {
    const QDate hoje(2024, 5, 17);
    const LoteDoCartao abril = lote(true, true, QDate(2024, 4, 1), QDate(2024, 4, 30));
    struct Caso {
        const char* nome;
        bool lancamento, inclusao, alteracao, vazia, fixada;
        QDate atual;
        int dia, mes;
        LoteDoCartao lote;
        std::optional<QDate> esperada;
    };
    // For example, a pinned day 31 under period 02/2024 is cut to 29/02/2024, because 2024 is a
    // leap year; a typed but unpinned date stays.
    const Caso casos[] = {
        {"batch: the first day", true, true, false, true, false, {}, 0, 3, abril, QDate(2024, 4, 1)},
        {"batch: a date inside stays", true, true, false, false, true, QDate(2024, 4, 20), 20, 0, abril,
         QDate(2024, 4, 20)},
        {"batch: a date outside moves", true, true, false, false, false, QDate(2024, 5, 2), 2, 0, abril,
         QDate(2024, 4, 1)},
        {"batch ignored for the due date", false, true, false, true, false, {}, 0, 0, abril, hoje},
        {"batch ignored when altering", true, false, true, false, false, QDate(2024, 5, 2), 2, 0, abril,
         std::nullopt},
        {"blank, no period: today", true, true, false, true, false, {}, 0, 0, {}, hoje},
        {"typed, no period: stays", true, true, false, false, false, QDate(2024, 1, 2), 2, 0, {}, std::nullopt},
        {"altering under a period: stays", true, false, true, true, false, {}, 0, 3, {}, std::nullopt},
        {"blank under a period: today's day in its month", true, true, false, true, false, {}, 0, 3, {},
         QDate(2024, 3, 17)},
        {"pinned under a period: its day", true, true, false, false, true, QDate(2024, 1, 31), 31, 2, {},
         QDate(2024, 2, 29)},
        {"typed under a period: stays", true, true, false, false, false, QDate(2024, 1, 31), 31, 2, {},
         std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaNaData e;
        e.dataDoLancamento = c.lancamento;
        e.inclusao = c.inclusao;
        e.alteracao = c.alteracao;
        e.hoje = hoje;
        e.vazia = c.vazia;
        e.atual = c.atual;
        e.fixada = c.fixada;
        e.diaDigitado = c.dia;
        e.mesPeriodo = c.mes;
        // A year is set only with a month, so a case with month 0 has no working period at all.
        e.anoPeriodo = c.mes ? 2024 : 0;
        e.lote = c.lote;
        EXPECT_EQ(DataAoEntrar(e), c.esperada);
    }
}

// The third argument says whether the due date is part of the entry. A blank field that is left
// out is accepted, but a typed one is still checked.
TEST(RegrasDaFicha, VencimentoEPagamento) {
    const QDate data(2024, 3, 15);
    // Dates left out of the entry and blank are not checked.
    EXPECT_TRUE(RecusaDoVencimento(data, DataDigitada(), false).aceito());
    // A blank due date is a plain refusal, not a warning.
    const RecusaDoCampo semData = RecusaDoVencimento(data, DataDigitada(), true);
    EXPECT_EQ(semData.mensagem, "Data de Vencimento inválida");
    EXPECT_FALSE(semData.aviso);
    // Left out but typed: checked all the same.
    EXPECT_EQ(RecusaDoVencimento(data, DataDigitada::ilegivel(), false).mensagem, "Data de Vencimento inválida");
    // A due date before the entry date is a warning that keeps the typed date, so the user can
    // confirm it or correct it.
    const RecusaDoCampo anterior = RecusaDoVencimento(data, QDate(2024, 3, 14), true);
    EXPECT_EQ(anterior.mensagem, "Data de Vencimento não pode ser anterior a Data do Lançamento");
    EXPECT_TRUE(anterior.aviso);
    EXPECT_FALSE(anterior.esvazia);
    EXPECT_TRUE(RecusaDoVencimento(data, QDate(2024, 3, 15), false).aceito());

    // A blank payment date is always accepted; only a typed one is read and checked.
    EXPECT_TRUE(RecusaDoPagamento(data, DataDigitada()).aceito());
    const RecusaDoCampo ilegivel = RecusaDoPagamento(data, DataDigitada::ilegivel());
    EXPECT_EQ(ilegivel.mensagem, "Data inválida");
    EXPECT_TRUE(ilegivel.esvazia); // a date that cannot be read is emptied
    EXPECT_FALSE(ilegivel.aviso);
    const RecusaDoCampo antes = RecusaDoPagamento(data, QDate(2024, 3, 10));
    EXPECT_FALSE(antes.aceito());
    EXPECT_FALSE(antes.esvazia); // one before the entry stays to be corrected
}

// The warning is given only for a valid date inside a closing range, and only while position 67 is
// unmarked.
TEST(RegrasDaFicha, AvisoDeEncerramento) {
    EmpresaDeLancamentos e;
    criaTabela(e.empresa, "TbEnc", "TbEnc");
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("INSERT INTO TbEnc (num_enc, gru_enc, ini_enc, fim_enc) VALUES (1, '3', :I, :F)");
    q.setParam("I", QDate(2023, 1, 1));
    q.setParam("F", QDate(2023, 12, 31));
    ASSERT_EQ(q.exec(), 1);
    ConfiguracaoEmpresa cfg;
    // The closing row covers all of 2023, so 01/06/2023 falls in group 3's range.
    cfg.defineMarcado(67, false);
    EXPECT_EQ(AvisoEncerramentoNaData(cfg, e.empresa, QDate(2023, 6, 1)), AvisoEncerramento("3"));
    EXPECT_EQ(AvisoEncerramentoNaData(cfg, e.empresa, QDate(2024, 6, 1)), "");
    EXPECT_EQ(AvisoEncerramentoNaData(cfg, e.empresa, QDate()), "");
    cfg.defineMarcado(67, true); // closing entries may be altered: no warning
    EXPECT_EQ(AvisoEncerramentoNaData(cfg, e.empresa, QDate(2023, 6, 1)), "");
}

// The credit side keeps its own cost centre when that is not blank; otherwise it takes the debit
// side's. A whitespace-only value counts as blank.
TEST(RegrasDaFicha, CentroDeCustoEMemo) {
    EXPECT_EQ(CentroCustoDoCredito("001", ""), "001");
    EXPECT_EQ(CentroCustoDoCredito("001", "   "), "001");
    EXPECT_EQ(CentroCustoDoCredito("001", "002"), "002");
    EXPECT_EQ(CentroCustoDoCredito("", ""), "");

    // Going by the cases: a false first argument gives a line break, a false second argument moves
    // to the next field, and with both true the save needs the last two arguments true; otherwise
    // control goes to the grid.
    EXPECT_EQ(AposEnterNoMemo(false, true, true, true), EnterNoMemo::QuebraLinha);
    EXPECT_EQ(AposEnterNoMemo(true, false, true, true), EnterNoMemo::ProximoCampo);
    EXPECT_EQ(AposEnterNoMemo(true, true, true, true), EnterNoMemo::Grava);
    EXPECT_EQ(AposEnterNoMemo(true, true, true, false), EnterNoMemo::Grade);
    EXPECT_EQ(AposEnterNoMemo(true, true, false, true), EnterNoMemo::Grade);
}

// The number column takes no keys, the delete column takes only Tab, the value column takes only
// digits, comma and period, and the history column takes letters.
TEST(RegrasDaFicha, TeclasDaGrade) {
    EXPECT_FALSE(TeclaAceitaNaGrade(ColunaGrade::Numero, u'1'));
    EXPECT_FALSE(TeclaAceitaNaGrade(ColunaGrade::Excluir, u'*'));
    EXPECT_TRUE(TeclaAceitaNaGrade(ColunaGrade::Excluir, u'\t'));
    for (QChar c : {u'0', u'9', u',', u'.'})
        EXPECT_TRUE(TeclaAceitaNaGrade(ColunaGrade::Valor, c)) << QString(c).toStdString();
    for (QChar c : {u'a', u'-', u' '})
        EXPECT_FALSE(TeclaAceitaNaGrade(ColunaGrade::Valor, c)) << QString(c).toStdString();
    EXPECT_TRUE(TeclaAceitaNaGrade(ColunaGrade::Historico, u'a'));
    // The card's value takes what the grid's value column takes.
    for (QChar c : {u'0', u'9', u',', u'.'})
        EXPECT_TRUE(TeclaAceitaNoValor(c)) << QString(c).toStdString();
    // The card's value field accepts the same keys as the grid's value column but also refuses
    // Tab, unlike the delete column.
    for (QChar c : {u'a', u'-', u' ', u'\t'})
        EXPECT_FALSE(TeclaAceitaNoValor(c)) << QString(c).toStdString();
    // Only a text that is exactly "'" or "§" is refused: "''" and the empty text pass, so the
    // check does not refuse every text that contains a quote.
    for (const char* t : {"'", "§"})
        EXPECT_FALSE(TeclaAceitaNoHistoricoVariavel(QString::fromUtf8(t))) << t;
    for (const char* t : {"a", "\"", "''", ""})
        EXPECT_TRUE(TeclaAceitaNoHistoricoVariavel(QString::fromUtf8(t))) << t;

    using D = PassoDaGrade::Destino;
    // Enter in the number and delete columns does nothing; in the date column the second argument
    // chooses between checking the cell and saving.
    EXPECT_EQ(EnterNaGrade(ColunaGrade::Numero, false, 1).destino, D::Nada);
    EXPECT_EQ(EnterNaGrade(ColunaGrade::Excluir, false, 1).destino, D::Nada);
    EXPECT_EQ(EnterNaGrade(ColunaGrade::Data, false, 1).destino, D::Verifica);
    const PassoDaGrade unica = EnterNaGrade(ColunaGrade::Data, true, 1);
    EXPECT_EQ(unica.destino, D::Grava);
    EXPECT_FALSE(unica.descartaLinha); // the only row stays
    // When saving from a grid of three rows the current row is discarded, whereas a single row is
    // kept.
    EXPECT_TRUE(EnterNaGrade(ColunaGrade::Data, true, 3).descartaLinha);
}

// Positions 86, 46 and 82 of the configuration, together with the column and the row's place in
// the grid, decide whether the dates are asked about, whether the history and memo are repeated,
// and where the cursor moves next.
TEST(RegrasDaFicha, DepoisDaCelula) {
    using V = AposCelulaAceita::Vai;
    struct Caso {
        const char* nome;
        bool datas, custos, naoRepete; // positions 86, 46, 82
        ColunaGrade coluna;
        int linha, linhas;
        bool pergunta, historico, memo;
        V vai;
    };
    // The dates are asked about only from the date column with 86 marked, and then colunasSeNao is
    // 3. The history repeats from the credit centre on a row after the first, with 46 marked and
    // 82 off. The memo repeats from the history column under the same row and 82 conditions.
    const Caso casos[] = {
        {"date, dates on the card", true, false, false, ColunaGrade::Data, 0, 1, true, false, false, V::ProximaColuna},
        {"date", false, false, false, ColunaGrade::Data, 0, 1, false, false, false, V::ProximaColuna},
        {"credit centre, second row", false, true, false, ColunaGrade::CentroCustoCredito, 1, 2, false, true, false,
         V::ProximaColuna},
        {"credit centre, first row", false, true, false, ColunaGrade::CentroCustoCredito, 0, 2, false, false, false,
         V::ProximaColuna},
        {"credit centre, 82 on", false, true, true, ColunaGrade::CentroCustoCredito, 1, 2, false, false, false,
         V::ProximaColuna},
        {"credit centre without centres", false, false, false, ColunaGrade::CentroCustoCredito, 1, 2, false, false,
         false, V::ProximaColuna},
        {"history, second row", false, false, false, ColunaGrade::Historico, 1, 2, false, false, true,
         V::ProximaColuna},
        {"history, 82 on", false, false, true, ColunaGrade::Historico, 1, 2, false, false, false, V::ProximaColuna},
        {"memo of the last row", false, false, false, ColunaGrade::HistoricoVariavel, 1, 2, false, false, false,
         V::NovaLinha},
        {"memo of an earlier row", false, false, false, ColunaGrade::HistoricoVariavel, 0, 2, false, false, false,
         V::ProximaLinha},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ConfiguracaoEmpresa cfg;
        cfg.defineMarcado(86, c.datas);
        cfg.defineMarcado(46, c.custos);
        cfg.defineMarcado(82, c.naoRepete);
        const AposCelulaAceita a = DepoisDaCelula(cfg, c.coluna, c.linha, c.linhas);
        EXPECT_EQ(a.perguntaDatas, c.pergunta);
        // colunasSeNao is compared only when the question is asked, because its value otherwise
        // carries no meaning.
        if (a.perguntaDatas) {
            EXPECT_EQ(a.colunasSeNao, 3);
        }
        EXPECT_EQ(a.repeteHistorico, c.historico);
        EXPECT_EQ(a.repeteHistoricoVariavel, c.memo);
        EXPECT_EQ(a.vai, c.vai);
    }
}

// Each line is a value with two flags, and the card's own value of 20,00 goes to one side. A line
// with its third flag set never counts; the other lines count on the debit side when the second
// flag is true and on the credit side otherwise.
TEST(RegrasDaFicha, TotaisDaFicha) {
    // Without the card's value the debit lines sum to 10,00 and the credit lines to 4,00; the
    // 99,00 line is left out by its third flag.
    const QList<ValorDaLinha> linhas{{R("10,00"), true, false}, {R("4,00"), false, false}, {R("99,00"), true, true}};
    struct Caso {
        const char* nome;
        bool debito, credito;
        const char *totalDebito, *totalCredito;
    };
    // With the debit account only, the debit total is 20,00 + 10,00 = 30,00 and the credit total
    // 4,00. With the credit account or no account, the credit total is 20,00 + 4,00 = 24,00. With
    // both accounts the card balances itself and both totals are 0.
    const Caso casos[] = {
        {"both accounts: the card balances itself", true, true, "0", "0"},
        {"debit side: the card's value on the debit", true, false, "30,00", "4,00"},
        {"credit side", false, true, "10,00", "24,00"},
        {"no account: credit", false, false, "10,00", "24,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TotaisDaFicha t = SomaDaFicha(c.debito, c.credito, R("20,00"), linhas);
        EXPECT_EQ(t.debito, R(c.totalDebito));
        EXPECT_EQ(t.credito, R(c.totalCredito));
    }
}

// A row counts as untouched only when it has no value, no typed date text and no saved number; any
// one of these makes it typed.
TEST(RegrasDaFicha, LinhaSemNadaDigitado) {
    LinhaContraPartida vazia;
    EXPECT_TRUE(LinhaSemNadaDigitado(vazia));
    LinhaContraPartida soValor = vazia;
    soValor.valor = R("1,00"); // handed over, and refused by the save
    EXPECT_FALSE(LinhaSemNadaDigitado(soValor));
    LinhaContraPartida soData = vazia;
    // The text is typed even though day 45 cannot be read, so the row is not treated as empty.
    soData.data = LeDataDigitada("45/03/2024");
    EXPECT_FALSE(LinhaSemNadaDigitado(soData));
    LinhaContraPartida salva = vazia;
    // A row with a saved number stays a row even once every field on it has been cleared.
    salva.numero = 7; // a saved row emptied on the card
    EXPECT_FALSE(LinhaSemNadaDigitado(salva));
}

// The grid's messages end with "!", unlike the card's. A due-date cell refuses a blank while a
// payment-date cell accepts one, and every other column ignores the date passed.
TEST(RegrasDaFicha, CelulasDaGrade) {
    const DataDigitada nada, ilegivel = DataDigitada::ilegivel();
    struct Caso {
        const char* nome;
        ColunaGrade coluna;
        DataDigitada data;
        QString esperada;
    };
    const Caso casos[] = {
        {"due date", ColunaGrade::Vencimento, QDate(2024, 3, 20), ""},
        {"a due date cell is not left blank", ColunaGrade::Vencimento, nada, "Data de Vencimento inválida!"},
        {"due date, no date", ColunaGrade::Vencimento, ilegivel, "Data de Vencimento inválida!"},
        {"blank payment date", ColunaGrade::Pagamento, nada, ""},
        {"payment date", ColunaGrade::Pagamento, QDate(2024, 3, 21), ""},
        {"payment date, no date", ColunaGrade::Pagamento, ilegivel, "Data de Pagamento inválida!"},
        {"other columns check no date", ColunaGrade::Historico, ilegivel, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RecusaDaCelula(c.coluna, c.data), c.esperada) << c.nome;
    // A zero amount and an amount that cannot be read are refused with the same message.
    EXPECT_EQ(RecusaDoValorDaCelula(R("10,50")), "");
    EXPECT_EQ(RecusaDoValorDaCelula(R("0,00")), "Valor inválido!");
    EXPECT_EQ(RecusaDoValorDaCelula(std::nullopt), "Valor inválido!"); // nothing, or no number ("1,2,3")
}

// Both layouts share the nine-field head. "Simples" puts the credit account block before the
// single history, and "dupla" puts the debit history first, then the credit accounts and the
// credit history.
TEST(RegrasDaFicha, OrdemDaFicha) {
    using C = CampoFicha;
    const QList<C> cabeca{C::Data, C::Vencimento, C::Pagamento, C::ReceitaDespesa, C::Valor, C::Vinculo,
                          C::ContaFiscalDebito, C::ContaGerencialDebito, C::CentroCustoDebito};
    const QList<C> simples{C::ContaFiscalCredito, C::ContaGerencialCredito, C::CentroCustoCredito,
                           C::HistoricoDebito, C::HistoricoVariavelDebito};
    const QList<C> dupla{C::HistoricoDebito,   C::HistoricoVariavelDebito, C::ContaFiscalCredito,
                         C::ContaGerencialCredito, C::CentroCustoCredito, C::HistoricoCredito,
                         C::HistoricoVariavelCredito};
    EXPECT_EQ(OrdemDaFicha(false), cabeca + simples);
    EXPECT_EQ(OrdemDaFicha(true), cabeca + dupla);
}

// Where Enter goes from each field, for the card states that change it.
TEST(RegrasDaFicha, EnterNaFicha) {
    using C = CampoFicha;
    using A = PassoDaFicha::Acao;
    // A card with dates off, no managerial accounts or cost centres (hidden),
    // and whatever else the case pins.
    const QList<C> ocultos{C::Vencimento, C::Pagamento, C::Vinculo, C::ContaGerencialDebito,
                           C::CentroCustoDebito, C::ContaGerencialCredito, C::CentroCustoCredito};
    // Each case fixes the card's flags, the fields pinned on top of the hidden ones, and the field
    // Enter is pressed in. The expected field is compared only when the action is Foco.
    struct Caso {
        const char* nome;
        bool dupla, datas, inclusao, segundoEnter, debito, credito;
        QList<C> fixos;
        C de;
        A acao;
        C campo; // with Foco
        bool pergunta;
    };
    // Because hidden and pinned fields are skipped, "every later field pinned" leads to the save.
    // Leaving the link field with all later fields pinned goes to the grid instead, never to the
    // save.
    const Caso casos[] = {
        {"date: on to the item", false, false, true, false, false, false, {}, C::Data, A::Foco, C::ReceitaDespesa,
         false},
        {"date with dates on a new card: the question first", false, true, true, false, false, false, {}, C::Data,
         A::Foco, C::ReceitaDespesa, true},
        {"date with dates while altering: no question", false, true, false, false, false, false, {}, C::Data,
         A::Foco, C::ReceitaDespesa, false},
        {"value: the debit account", false, false, true, false, false, false, {}, C::Valor, A::Foco,
         C::ContaFiscalDebito, false},
        {"value, debit pinned: the credit account", false, false, true, false, false, false,
         {C::ContaFiscalDebito}, C::Valor, A::Foco, C::ContaFiscalCredito, false},
        {"simples: credit account, then the one history", false, false, true, false, false, false, {},
         C::ContaFiscalCredito, A::Foco, C::HistoricoDebito, false},
        {"dupla: debit account, then its history", true, false, true, false, false, false, {},
         C::ContaFiscalDebito, A::Foco, C::HistoricoDebito, false},
        {"every later field pinned: the save", false, false, true, false, false, false,
         {C::HistoricoDebito, C::HistoricoVariavelDebito}, C::ContaFiscalCredito, A::Grava, C::Data, false},
        {"memo, first Enter: a line break", false, false, true, false, true, true, {}, C::HistoricoVariavelDebito,
         A::QuebraLinha, C::HistoricoVariavelDebito, false},
        {"last memo, both accounts: the save", false, false, true, true, true, true, {},
         C::HistoricoVariavelDebito, A::Grava, C::Data, false},
        {"last memo, one account: the grid", false, false, true, true, true, false, {}, C::HistoricoVariavelDebito,
         A::Grade, C::Data, false},
        {"dupla debit memo: on to the credit account", true, false, true, true, true, true, {},
         C::HistoricoVariavelDebito, A::Foco, C::ContaFiscalCredito, false},
        {"dupla debit memo, credit side pinned: the save", true, false, true, true, false, false,
         {C::ContaFiscalCredito, C::HistoricoCredito, C::HistoricoVariavelCredito}, C::HistoricoVariavelDebito,
         A::Grava, C::Data, false},
        {"dupla credit memo, no account: the grid", true, false, true, true, false, false, {},
         C::HistoricoVariavelCredito, A::Grade, C::Data, false},
        {"link, every later field pinned: on to the grid, never the save", false, false, true, false, false,
         false, {C::ContaFiscalDebito, C::ContaFiscalCredito, C::HistoricoDebito, C::HistoricoVariavelDebito},
         C::Vinculo, A::Grade, C::Data, false},
        {"link: the debit account", false, false, true, false, false, false, {}, C::Vinculo, A::Foco,
         C::ContaFiscalDebito, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EstadoDaFicha e;
        e.dupla = c.dupla;
        e.datasNaFicha = c.datas;
        e.inclusao = c.inclusao;
        e.segundoEnterNoMemo = c.segundoEnter;
        e.contaDebito = c.debito;
        e.contaCredito = c.credito;
        // EnterNaFicha asks this callback which fields may take focus. It captures the current
        // case by reference, which holds because it is used only within this iteration.
        e.recebeFoco = [&](C campo) { return !ocultos.contains(campo) && !c.fixos.contains(campo); };
        const PassoDaFicha p = EnterNaFicha(e, c.de);
        EXPECT_EQ(p.acao, c.acao);
        if (p.acao == A::Foco) {
            EXPECT_EQ(p.campo, c.campo);
        }
        EXPECT_EQ(p.perguntaDatas, c.pergunta);
    }
    // The first field of a new card skips the pinned ones; none left is nothing.
    EstadoDaFicha e;
    // Starting from no field, the search begins at the first field of the order, so refusing only
    // Data lands on Vencimento.
    e.recebeFoco = [](C campo) { return campo != C::Data; };
    EXPECT_EQ(ProximoCampoDaFicha(e, std::nullopt), C::Vencimento);
    e.recebeFoco = [](C) { return false; };
    EXPECT_EQ(ProximoCampoDaFicha(e, std::nullopt), std::nullopt);
    // When the dates are off, the card continues at the income/expense item.
    EXPECT_EQ(CampoSeNaoHaDatas, C::ReceitaDespesa);
}

// After a save the pinned dates move into the working period's month.
TEST(RegrasDaFicha, DataFixadaNaNovaFicha) {
    // Only a pinned, non-blank date is moved, and only when there is a working period: its day is
    // put into the period's month and cut to fit.
    const QDate hoje(2024, 5, 17);
    struct Caso {
        const char* nome;
        int mes;
        bool fixada, vazia;
        int dia;
        std::optional<QDate> esperada;
    };
    // For example, day 31 under month 2 of 2024 becomes 29/02/2024; with month 0 the date is left
    // as it is.
    const Caso casos[] = {
        {"pinned: its day in the period's month", 3, true, false, 20, QDate(2024, 3, 20)},
        {"a pinned 31 cut to February", 2, true, false, 31, QDate(2024, 2, 29)},
        {"no working period: stays", 0, true, false, 20, std::nullopt},
        {"not pinned: left to the clearing", 3, false, false, 20, std::nullopt},
        {"pinned and blank: stays blank", 3, true, true, 0, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(DataFixadaNaNovaFicha(hoje, c.mes, 2024, c.fixada, c.vazia, c.dia), c.esperada);
    }
}

// Entering an amount: 0 or nothing is emptied; a text that does not read (a
// value refused) stays, to be corrected.
TEST(RegrasDaFicha, ValorFicaAoEntrar) {
    // Only a text that reads as zero, or an empty text, is emptied. Texts that do not read, such
    // as "abc", "-5" or "12,345", stay so the user can correct them.
    const struct {
        const char* texto;
        bool fica;
    } casos[] = {{"10,50", true},  {"0,00", false}, {"", false},
                 {"12,345", true}, {"-5", true},    {"abc", true}};
    for (const auto& c : casos)
        EXPECT_EQ(ValorFicaAoEntrar(QString::fromUtf8(c.texto)), c.fica) << c.texto;
}

// Entering a grid cell: which cells show the code they hold.
TEST(RegrasDaFicha, CodigoAoEntrarNaCelula) {
    using N = CodigoNaCelula;
    // The income/expense column always shows its code. The history and account columns show a code
    // only when the cell holds a non-blank one, and the remaining columns show text.
    struct Caso {
        ColunaGrade coluna;
        const char* codigo;
        N esperada;
    };
    // A blank history cell and a blank account cell both fall back to Texto, unlike the
    // income/expense cell.
    const Caso casos[] = {
        {ColunaGrade::ReceitaDespesa, "7", N::Codigo},
        {ColunaGrade::ReceitaDespesa, "", N::Codigo}, // an item's cell always shows its code, blank too
        {ColunaGrade::Historico, "12", N::Codigo},
        {ColunaGrade::Historico, " ", N::Texto},
        {ColunaGrade::ContaFiscalDebito, "1.1.01", N::ContaFiscal},
        {ColunaGrade::ContaFiscalCredito, "2.1.01", N::ContaFiscal},
        {ColunaGrade::ContaFiscalCredito, "", N::Texto},
        {ColunaGrade::ContaGerencialDebito, "9.1", N::ContaGerencial},
        {ColunaGrade::ContaGerencialCredito, "", N::Texto},
        {ColunaGrade::CentroCustoDebito, "01", N::Texto},
        {ColunaGrade::Valor, "10,00", N::Texto},
        {ColunaGrade::Data, "15/03/2024", N::Texto},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoAoEntrarNaCelula(c.coluna, c.codigo), c.esperada)
            << TituloDaColuna(c.coluna).toStdString() << " '" << c.codigo << "'";
}

// The grid of a main entry shows its counter-entries; the grid of a
// counter-entry its main entry and its siblings; never the entry itself.
TEST(RegrasDaFicha, ContraPartidasDaFicha) {
    // VIN_LCT 0 marks a main entry and any other value names the main entry it belongs to. The
    // rows are inserted out of order.
    EmpresaDeLancamentos e;
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, VIN_LCT) VALUES (:N, '2024-03-15', 1, :V)");
    // 1 with 2, 4 and 5; 3 alone; 6 with 7.
    for (const auto& [n, v] : {std::pair{1, 0}, {5, 1}, {2, 1}, {3, 0}, {4, 1}, {6, 0}, {7, 6}}) {
        q.setParam("N", n);
        q.setParam("V", v);
        ASSERT_EQ(q.exec(), 1);
    }
    struct Caso {
        qint64 numero, vinculo;
        QList<qint64> esperados;
    };
    // The lists come back in ascending order even though 5 was inserted before 2 and 4. A
    // counter-entry sees its main entry and its siblings, and never itself.
    const Caso casos[] = {
        {1, 0, {2, 4, 5}}, {2, 1, {1, 4, 5}}, {5, 1, {1, 2, 4}}, {3, 0, {}}, {7, 6, {6}}, {6, 0, {7}},
    };
    for (const Caso& c : casos) {
        QList<qint64> numeros;
        // Only the number of each returned entry is compared, so the order of the list is part of
        // what is checked.
        for (const Lancamento& l : ContraPartidasDaFicha(e.empresa, c.numero, c.vinculo))
            numeros << l.numero;
        EXPECT_EQ(numeros, c.esperados) << c.numero;
    }
}

// On a "dupla" card the credit side is shown, but a blank credit memo makes the whole debit side,
// code included, take its place.
TEST(RegrasDaFicha, HistoricoNaGrade) {
    Lancamento l;
    l.historicoDebito = 1;
    l.historicoVariavelDebito = "DEBITO";
    l.historicoCredito = 2;
    l.historicoVariavelCredito = "CREDITO";
    EXPECT_EQ(HistoricoNaGrade(l, true).codigo, 2);
    EXPECT_EQ(HistoricoNaGrade(l, true).variavel, "CREDITO");
    EXPECT_EQ(HistoricoNaGrade(l, false).codigo, 1); // the "Simples" card shows the debit side's
    EXPECT_EQ(HistoricoNaGrade(l, false).variavel, "DEBITO");
    l.historicoVariavelCredito = "  "; // no credit memo: the debit side's
    EXPECT_EQ(HistoricoNaGrade(l, true).codigo, 1);
    EXPECT_EQ(HistoricoNaGrade(l, true).variavel, "DEBITO");
}

// Mode 'i' enables the fields and the pins; mode 'a' enables the fields but no pins. In both, the
// dates follow datasNaFicha, and dates are requested only in 'i'.
TEST(RegrasDaFicha, HabilitacaoNoModo) {
    struct Caso {
        QChar modo;
        bool datasNaFicha;
        bool campos, datas, pinos, datasPedidas;
    };
    // Mode 'e' and any unlisted character such as 'x' disable everything, whatever the dates
    // setting.
    const Caso casos[] = {
        {u'i', true, true, true, true, true},      {u'i', false, true, false, true, false},
        {u'a', true, true, true, false, false},     {u'a', false, true, false, false, false},
        {u'e', true, false, false, false, false},   {u'x', true, false, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.modo).arg(c.datasNaFicha).toStdString());
        const HabilitacaoDaFicha h = HabilitacaoNoModo(c.modo, c.datasNaFicha);
        EXPECT_EQ(h.campos, c.campos);
        EXPECT_EQ(h.datas, c.datas);
        EXPECT_EQ(h.pinos, c.pinos);
        EXPECT_EQ(h.datasPedidas, c.datasPedidas);
    }
}
