/*
 * Rules of the batch card. VerificaCartaoLote returns the first refusal together with the field
 * that gets the focus, and GravaCartaoLote copies the card into the table's current record.
 * PeriodoPadraoLote proposes a period, and PeriodoDoLoteEditavel allows date changes only while
 * the batch's own table is absent from the folder. LeGrupoDigitadoLote classifies typed group text
 * by its dots, dash and digits.
 */
#include "entries/RegrasLote.h"

#include "entries/Lotes.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

RecusaLote VerificaCartaoLote(const CartaoLote& c, bool incluindo) {
    // The range check applies both when including and when altering; the number, year and recovery
    // checks apply only when including, in that order.
    if (c.inicio.isValid() && c.fim.isValid() && c.fim < c.inicio)
        return {QStringLiteral("A Data de início não pode ser maior que a data de fim!"), CampoLote::Inicio};
    if (!incluindo)
        return {};
    // The number is tested with a fixed year, so it is judged on its own; a missing number returns
    // here, before the year test reads *c.numero.
    if (!c.numero || !ChaveDoLote(*c.numero, 2000))
        return {QStringLiteral("Número inválido!"), CampoLote::Numero};
    if (!c.ano || !ChaveDoLote(*c.numero, *c.ano))
        return {QStringLiteral("Ano inválido!"), CampoLote::Ano};
    if (c.recuperar && !(c.inicio.isValid() && c.fim.isValid()))
        return {QStringLiteral("Informe as datas inicial e final para recuperar lançamentos!"),
                CampoLote::Inicio};
    return {};
}

void GravaCartaoLote(db::Table& t, const CartaoLote& c, bool incluindo) {
    // The dates are stored only as a pair: a single valid date clears both fields.
    if (c.inicio.isValid() && c.fim.isValid()) {
        t.field(QStringLiteral("INI_LOT")).setDate(c.inicio);
        t.field(QStringLiteral("FIM_LOT")).setDate(c.fim);
    } else {
        t.field(QStringLiteral("INI_LOT")).clear();
        t.field(QStringLiteral("FIM_LOT")).clear();
    }
    t.field(QStringLiteral("DEB_LOT")).setMoney(c.debito);
    t.field(QStringLiteral("CRE_LOT")).setMoney(c.credito);
    t.field(QStringLiteral("GRD_LOT")).setString(c.grupoDebito);
    t.field(QStringLiteral("GRC_LOT")).setString(c.grupoCredito);
    t.field(QStringLiteral("CCD_LOT")).setString(c.centroDebito);
    t.field(QStringLiteral("CCC_LOT")).setString(c.centroCredito);
    // ASS_OPR is reset on every write, while the status is set only on inclusion, so altering
    // keeps the stored status.
    t.field(QStringLiteral("ASS_OPR")).setInteger(0);
    if (incluindo)
        t.field(QStringLiteral("STA_LOT")).setString(QStringLiteral("A"));
}

PeriodoLote PeriodoPadraoLote(int anoPeriodo, int mesPeriodo, int anoAtual) {
    // A month outside 1..12 proposes the whole current year. Otherwise the proposal is that month,
    // falling back to the current year when anoPeriodo is 0 or less; month 4 gives day 1 to day
    // 30.
    if (mesPeriodo < 1 || mesPeriodo > 12)
        return {QDate(anoAtual, 1, 1), QDate(anoAtual, 12, 31)};
    const int ano = anoPeriodo > 0 ? anoPeriodo : anoAtual;
    const QDate primeiro(ano, mesPeriodo, 1);
    return {primeiro, QDate(ano, mesPeriodo, primeiro.daysInMonth())};
}

bool PeriodoDoLoteEditavel(const QString& pasta, const QString& chave) {
    const QString tabela = TabelaDoLote(chave);
    return tabela.isEmpty() || !db::Database::instance().exists(pasta, tabela);
}

GrupoDigitadoLote LeGrupoDigitadoLote(const QString& digitado, bool comDigito) {
    GrupoDigitadoLote g;
    g.texto = digitado.trimmed();
    int pontos = 0;
    bool outro = false, traco = false;
    QString digitos;
    // Digits are collected only before the first dash, and any character that is not a digit, dot
    // or dash marks the text as a name.
    for (const QChar c : g.texto) {
        if (c == u'.')
            ++pontos;
        else if (c == u'-')
            traco = true;
        else if (c.isDigit()) {
            if (!traco)
                digitos += c;
        } else
            outro = true;
    }
    // "1.2.3" is structural; "123-4" with comDigito reads as reduced code 123. Text that fits no
    // case, such as "1.2", keeps the default key.
    if (pontos >= 2 && !outro) {
        g.chave = GrupoDigitadoLote::Chave::Estrutural;
    } else if (pontos == 0 && !outro && !digitos.isEmpty() && traco == comDigito) {
        g.chave = GrupoDigitadoLote::Chave::Reduzido;
        g.reduzido = digitos.toLongLong();
    } else if (outro) {
        g.chave = GrupoDigitadoLote::Chave::Nome;
    }
    return g;
}
