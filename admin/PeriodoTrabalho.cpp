/*
 * Converts the working period between its stored form in an operator's TbOpr row (two-digit month
 * and year texts, plus the lan_opr flag) and the month and year the window uses. It writes the
 * period into one row or into every other operator's row, and copies it into MesPeriodo and
 * AnoPeriodo.
 */
#include "admin/PeriodoTrabalho.h"

#include "core/Contexto.h"
#include "platform/db/Table.h"
#include "platform/text/Dates.h"

// Starts from today and replaces each part only when the stored text is usable: a year of 0 to 99
// goes through datas::fullYear, a month must be 1 to 12. Example: month "13" keeps today's month.
MesAno CalendarioDoPeriodo(const QString& mesOpr, const QString& anoOpr, const QDate& hoje) {
    MesAno r{hoje.month(), hoje.year()};
    bool ok = false;
    const int ano = anoOpr.trimmed().toInt(&ok);
    if (ok && !anoOpr.trimmed().isEmpty() && ano >= 0 && ano <= 99)
        r.ano = datas::fullYear(ano);
    const int mes = mesOpr.trimmed().toInt(&ok);
    if (ok && mes >= 1 && mes <= 12)
        r.mes = mes;
    return r;
}

// ano % 100 with two-digit padding: 2024 gives "24", 2005 gives "05". Month 3 gives "03". A whole
// year leaves mes empty.
ValoresPeriodo ValoresDaSelecao(int mes, int ano, bool anoInteiro) {
    ValoresPeriodo v;
    v.ano = QStringLiteral("%1").arg(ano % 100, 2, 10, QLatin1Char('0'));
    if (anoInteiro) {
        v.lan = QStringLiteral("S");
    } else {
        v.mes = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        v.lan = QStringLiteral("N");
    }
    return v;
}

ValoresPeriodo ValoresDaLiberacao() {
    return {QString(), QString(), QStringLiteral("N")};
}

// A refused edit returns before anything changes. An exception or a failed post cancels the
// pending edit, so the cursor is back in browse state when false comes back.
bool GravaPeriodoNaLinha(db::Table& tbOpr, const ValoresPeriodo& v) {
    try {
        if (tbOpr.edit() != db::EditResult::Granted)
            return false;
        tbOpr.field(QStringLiteral("mes_opr")).setString(v.mes);
        tbOpr.field(QStringLiteral("ano_opr")).setString(v.ano);
        tbOpr.field(QStringLiteral("lan_opr")).setString(v.lan);
        if (tbOpr.post())
            return true;
    } catch (const std::exception&) {
    }
    if (tbOpr.state() != db::State::Browse)
        tbOpr.cancel();
    return false;
}

// Any code that can no longer be located, or any row that cannot be written, ends the walk with
// false.
bool GravaPeriodoDosDemais(db::Table& tbOpr, int codigoProprio, const ValoresPeriodo& valores) {
    tbOpr.refresh();
    tbOpr.setIndexFieldNames(QStringLiteral("cod_opr"));
    // The codes first: the data module's edit handler moves the table to
    // its name index, so the walk goes by code, not by the cursor.
    QList<qint64> codigos;
    for (tbOpr.first(); !tbOpr.eof(); tbOpr.next()) {
        const qint64 c = tbOpr.field(QStringLiteral("cod_opr")).asInteger();
        if (c != codigoProprio)
            codigos << c;
    }
    for (qint64 c : codigos) {
        if (!tbOpr.locate(QStringLiteral("cod_opr"), {c}) || !GravaPeriodoNaLinha(tbOpr, valores))
            return false;
    }
    return true;
}

void AplicaPeriodo(const ValoresPeriodo& valores) {
    MesPeriodo = valores.mes;
    AnoPeriodo = valores.ano;
}
