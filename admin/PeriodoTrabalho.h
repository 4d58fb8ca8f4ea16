#pragma once

#include <QDate>
#include <QString>

namespace db {
class Table;
}

// The operator's working period without its window: one month of one year,
// a whole year, or none, kept in the operator's row of TbOpr (`mes_opr`,
// `ano_opr`, `lan_opr`) and in MesPeriodo and AnoPeriodo while the program
// runs.

// Month and year the calendar opens on for the operator's row: the stored
// year (two digits, below 75 read as 20xx) or this year; the stored month,
// or this month when the row has none or it is not a month number.
struct MesAno {
    int mes;
    int ano;
};
MesAno CalendarioDoPeriodo(const QString& mesOpr, const QString& anoOpr, const QDate& hoje);

// The values a selection writes: month as "MM" (empty for a whole year, so
// the period test lets every month of the year through), year as its last
// two digits, `lan_opr` "S" for a whole year and "N" otherwise.
struct ValoresPeriodo {
    QString mes;
    QString ano;
    QString lan;
};
ValoresPeriodo ValoresDaSelecao(int mes, int ano, bool anoInteiro);
// The values a release writes: no month, no year, "N".
ValoresPeriodo ValoresDaLiberacao();

// Writes the values into the current row of `tbOpr` (edit, post). False,
// with nothing written, when the row cannot be put in edit or the post fails.
bool GravaPeriodoNaLinha(db::Table& tbOpr, const ValoresPeriodo& valores);

// A level-0 operator's "for everyone": every operator but `codigoProprio`,
// by code, gets the values. Stops at the first row that cannot be written
// (the rows before it keep the new period); false then.
bool GravaPeriodoDosDemais(db::Table& tbOpr, int codigoProprio, const ValoresPeriodo& valores);

// The working context after a selection or a release: MesPeriodo and
// AnoPeriodo take the values written.
void AplicaPeriodo(const ValoresPeriodo& valores);
