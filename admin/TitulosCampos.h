#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// The company's field captions without their window: one row of TbTit in
// the company folder with the captions of the client registry's ten free
// fields, the two of them chosen as filter fields, and captions of the
// commercial and tax-books sides.

// The 28 caption columns in the order they are written: C01_tit to C10_tit,
// vlc_tit, p01_tit to p05_tit, oe1_tit to oe5_tit, os1_tit to os5_tit,
// oi1_tit, oi2_tit.
const QStringList& ColunasDeTitulo();

// The filter list after the operator ticks item `item` (0 to 9) of `marcados`
// (already ticked in it): the item is unticked again when the caption of its
// client field is blank, or when it would make more than two ticked.
QList<bool> MarcaFiltro(QList<bool> marcados, int item, const QString& legendaDoCampo);
// M01_Tit and M02_Tit from the list: the numbers (1 to 10) of the first two
// ticked items, 0 for none.
QPair<int, int> CamposDeFiltro(const QList<bool>& marcados);

// The captions (by column name) and the filter fields.
struct Titulos {
    QMap<QString, QString> legendas;
    int filtro1 = 0;
    int filtro2 = 0;
};
// The current row of `tbTit`; empty when the table has no row.
Titulos LeTitulos(db::Table& tbTit);

enum class ResultadoTitulos { Gravado, Desistiu, Recarregar, NaoGravado };
// The save: the row is created when the company has none; the record
// signature is checked (another operator's signature asks, and the answer
// may be to reload or to give up); the captions are written as typed.
ResultadoTitulos GravaTitulos(db::Table& tbTit, const Titulos& titulos);
