// The batch card's rules: Ok's checks on the parsed card, what the row
// keeps, the proposed period, the period a batch with its own table keeps,
// and how a group field's text names a chart account.

#include "entries/RegrasLote.h"
#include "LotesFixture.h"

using namespace entriestest;

namespace {

// A card that passes every check when being included: number 7 and year 2024 within range, and a
// March period whose start comes before its end. Each case below changes only the part it tests.
CartaoLote cartaoValido() {
    CartaoLote c;
    c.numero = 7;
    c.ano = 2024;
    c.inicio = QDate(2024, 3, 1);
    c.fim = QDate(2024, 3, 31);
    return c;
}

} // namespace

// VerificaCartaoLote reports only the first rule that fails, with its message and the field to
// focus. The cases fix the order: period first, then number, then year. Number and year are
// checked only when including. Pulling entries needs both dates. Outside a pull, a single date is
// accepted.
TEST(RegrasLote, OkChecksInOrder) {
    const QString datas = "A Data de início não pode ser maior que a data de fim!";
    const QString numero = "Número inválido!";
    const QString ano = "Ano inválido!";
    const QString recuperar = "Informe as datas inicial e final para recuperar lançamentos!";
    // Copies the valid card and applies one change, so each case differs from the valid card in a
    // single way.
    const auto com = [](auto muda) {
        CartaoLote c = cartaoValido();
        muda(c);
        return c;
    };
    const struct {
        const char* nome;
        CartaoLote cartao;
        bool incluindo;
        QString mensagem;
        CampoLote campo;
    } casos[] = {
        {"valid", cartaoValido(), true, {}, CampoLote::Nenhum},
        {"end before start", com([](CartaoLote& c) { c.fim = QDate(2024, 2, 29); }), false, datas,
         CampoLote::Inicio},
        {"same day", com([](CartaoLote& c) { c.fim = c.inicio; }), true, {}, CampoLote::Nenhum},
        {"one date only", com([](CartaoLote& c) { c.inicio = {}; }), true, {}, CampoLote::Nenhum},
        // The period comes before the key.
        {"period first", com([](CartaoLote& c) {
             // This card has both a reversed period and no number. The dates message wins, which
             // shows the period is checked before the number.
             c.fim = QDate(2024, 1, 1);
             c.numero.reset();
         }),
         true, datas, CampoLote::Inicio},
        {"no number", com([](CartaoLote& c) { c.numero.reset(); }), true, numero, CampoLote::Numero},
        {"number 0", com([](CartaoLote& c) { c.numero = 0; }), true, numero, CampoLote::Numero},
        {"number 1000", com([](CartaoLote& c) { c.numero = 1000; }), true, numero, CampoLote::Numero},
        {"number 999", com([](CartaoLote& c) { c.numero = 999; }), true, {}, CampoLote::Nenhum},
        {"no year", com([](CartaoLote& c) { c.ano.reset(); }), true, ano, CampoLote::Ano},
        {"year 0", com([](CartaoLote& c) { c.ano = 0; }), true, ano, CampoLote::Ano},
        {"year 10000", com([](CartaoLote& c) { c.ano = 10000; }), true, ano, CampoLote::Ano},
        // An altered batch keeps its key: neither is looked at.
        {"altering",
         com([](CartaoLote& c) {
             // When altering (incluindo false), a missing number and year are accepted, because
             // the key is never checked in that case.
             c.numero.reset();
             c.ano.reset();
         }),
         false,
         {},
         CampoLote::Nenhum},
        {"pull without dates", com([](CartaoLote& c) {
             // With recuperar set, one missing date gives the pull message on Inicio. The "one
             // date only" case without recuperar is accepted.
             c.recuperar = true;
             c.fim = {};
         }),
         true, recuperar, CampoLote::Inicio},
        {"pull with dates", com([](CartaoLote& c) { c.recuperar = true; }), true, {}, CampoLote::Nenhum},
        {"pull on altering",
         com([](CartaoLote& c) {
             // The pull rule is also skipped when altering: a missing start date with recuperar
             // set still passes.
             c.recuperar = true;
             c.inicio = {};
         }),
         false,
         {},
         CampoLote::Nenhum},
    };
    // aceita() must agree with an empty message in every case, so the flag and the text cannot
    // drift apart.
    for (const auto& c : casos) {
        const RecusaLote r = VerificaCartaoLote(c.cartao, c.incluindo);
        EXPECT_EQ(r.mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(r.campo, c.campo) << c.nome;
        EXPECT_EQ(r.aceita(), c.mensagem.isEmpty()) << c.nome;
    }
}

// PeriodoPadraoLote proposes a month from its first to its last day. For example, February 2024
// ends on the 29th and February 2023 on the 28th. A zero year falls back to the current year. A
// month outside 1..12 gives the whole current year, even when a period year is given.
TEST(RegrasLote, ProposedPeriod) {
    const struct {
        int anoPeriodo, mes, anoAtual;
        QDate inicio, fim;
    } casos[] = {
        {2024, 2, 2030, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {2023, 2, 2030, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {2024, 12, 2030, QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {0, 4, 2030, QDate(2030, 4, 1), QDate(2030, 4, 30)},     // a month without a year: this year's
        {2024, 0, 2030, QDate(2030, 1, 1), QDate(2030, 12, 31)}, // no month: this whole year
        {2024, 13, 2030, QDate(2030, 1, 1), QDate(2030, 12, 31)},
    };
    for (const auto& c : casos) {
        const PeriodoLote p = PeriodoPadraoLote(c.anoPeriodo, c.mes, c.anoAtual);
        EXPECT_EQ(p.inicio, c.inicio) << c.anoPeriodo << '/' << c.mes;
        EXPECT_EQ(p.fim, c.fim) << c.anoPeriodo << '/' << c.mes;
    }
}

// LeGrupoDigitadoLote classifies the trimmed text. Digits with two or more points are structural
// codes. Plain digits are a reduced code only without a check digit. "412-7" is a reduced code
// only when the digit is expected. Text with letters is a name. Empty text or "-" names nothing.
// reduzido stays 0 except for reduced codes.
TEST(RegrasLote, TypedGroupText) {
    using K = GrupoDigitadoLote::Chave;
    const struct {
        const char* texto;
        bool comDigito;
        K chave;
        qint64 reduzido;
    } casos[] = {
        {"1.1.01", false, K::Estrutural, 0}, {" 3.1.02 ", true, K::Estrutural, 0},
        {"1.1", false, K::Nenhuma, 0},                                     // one point is no structural code
        {"412", false, K::Reduzido, 412},    {"412", true, K::Nenhuma, 0}, // the digit is required
        {"412-7", true, K::Reduzido, 412},   {"412-7", false, K::Nenhuma, 0},
        {"CAIXA", false, K::Nome, 0},        {"1.1.A", false, K::Nome, 0},
        {"", false, K::Nenhuma, 0},          {"-", true, K::Nenhuma, 0},
    };
    for (const auto& c : casos) {
        const GrupoDigitadoLote g = LeGrupoDigitadoLote(c.texto, c.comDigito);
        EXPECT_EQ(g.chave, c.chave) << c.texto << ' ' << c.comDigito;
        EXPECT_EQ(g.reduzido, c.reduzido) << c.texto;
        EXPECT_EQ(g.texto, QString::fromLatin1(c.texto).trimmed());
    }
}

// What the row keeps: both dates or none, the amounts and codes, the
// signature released, and the open status only on a new batch.
TEST(RegrasLote, WhatTheRowKeeps) {
    // The row is appended and keyed by NUM_LOT before GravaCartaoLote fills it, so locate can find
    // it again after post.
    EmpresaDeLotes e;
    db::Table t;
    t.setDatabaseName(e.empresa);
    t.setTableName("TbCtl");
    t.open();
    CartaoLote c = cartaoValido();
    c.debito = R("1.234,56");
    c.credito = R("0,01");
    c.grupoDebito = "1.1";
    c.grupoCredito = "2.1.01";
    c.centroDebito = "ADM";
    c.centroCredito = "VEN";
    t.append();
    t.field("NUM_LOT").setString("007/2024");
    GravaCartaoLote(t, c, true);
    t.post();
    ASSERT_TRUE(t.locate("NUM_LOT", {"007/2024"}));
    EXPECT_EQ(t.field("INI_LOT").asDate(), c.inicio);
    EXPECT_EQ(t.field("FIM_LOT").asDate(), c.fim);
    EXPECT_EQ(t.field("DEB_LOT").asMoney(), c.debito);
    EXPECT_EQ(t.field("CRE_LOT").asMoney(), c.credito);
    EXPECT_EQ(t.field("GRD_LOT").asString(), "1.1");
    EXPECT_EQ(t.field("GRC_LOT").asString(), "2.1.01");
    EXPECT_EQ(t.field("CCD_LOT").asString(), "ADM");
    EXPECT_EQ(t.field("CCC_LOT").asString(), "VEN");
    EXPECT_EQ(t.field("STA_LOT").asString(), "A");
    EXPECT_EQ(t.field("ASS_OPR").asInteger(), 0);

    // An alteration with one date gone clears both and leaves the status.
    t.edit();
    // Status "E" and signature 3 are set before an alteration. Afterwards the status survives, the
    // signature is released to 0, and the cleared end date clears the start date too.
    t.field("STA_LOT").setString("E");
    t.field("ASS_OPR").setInteger(3);
    c.fim = {};
    GravaCartaoLote(t, c, false);
    t.post();
    ASSERT_TRUE(t.locate("NUM_LOT", {"007/2024"}));
    EXPECT_FALSE(t.field("INI_LOT").asDate().isValid());
    EXPECT_FALSE(t.field("FIM_LOT").asDate().isValid());
    EXPECT_EQ(t.field("STA_LOT").asString(), "E");
    EXPECT_EQ(t.field("ASS_OPR").asInteger(), 0);
}

// A batch whose own table exists keeps its period; a batch without one, or
// a key that names no table, does not.
TEST(RegrasLote, PeriodFixedByTheOwnTable) {
    // ScriptedMessages takes any messages raised by seleciona. Once batch 001 is selected
    // successfully, its period is no longer editable. Batch 002 is never selected and stays
    // editable. Keys that name no table, "../x" and empty, are editable.
    EmpresaDeLotes e;
    msg::ScriptedMessages mensagens;
    e.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31));
    e.lote("002/2024");
    EXPECT_TRUE(PeriodoDoLoteEditavel(e.empresa, "001/2024"));
    ASSERT_TRUE(ServicoLotes(e.ambienteLotes()).seleciona("001/2024").ok);
    EXPECT_FALSE(PeriodoDoLoteEditavel(e.empresa, "001/2024"));
    EXPECT_TRUE(PeriodoDoLoteEditavel(e.empresa, "002/2024"));
    EXPECT_TRUE(PeriodoDoLoteEditavel(e.empresa, "../x"));
    EXPECT_TRUE(PeriodoDoLoteEditavel(e.empresa, {}));
}

// Encerrar asks its question only for an open batch.
TEST(RegrasLote, OnlyAnOpenBatchIsClosed) {
    // Batch 002 is marked "E" by direct SQL. Batch 003 does not exist. Both get the same warning,
    // and only the open batch 001 is accepted.
    EmpresaDeLotes e;
    e.lote("001/2024");
    e.lote("002/2024");
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine("UPDATE TbCtl SET STA_LOT = \"E\" WHERE NUM_LOT = \"002/2024\"");
    q.exec();
    const ServicoLotes s(e.ambienteLotes());
    EXPECT_TRUE(s.verificaEncerrar("001/2024").ok);
    for (const char* chave : {"002/2024", "003/2024"}) {
        const RespostaLote r = s.verificaEncerrar(chave);
        EXPECT_FALSE(r.ok) << chave;
        EXPECT_EQ(r.mensagem, "O encerramento só é possível para lotes que estejam abertos!") << chave;
        EXPECT_EQ(r.tipo, msg::Kind::Warning) << chave;
    }
}
