/*
 * Reads and writes the sixteen accounting columns of one client or supplier row, naming each
 * column from a stem of ColunasContaParte or ColunasHistoricoParte, an underscore and the table
 * suffix.
 */
#include "parties/ContasParte.h"

#include "platform/db/Dataset.h"

namespace {
// Coluna("ccrp", "for") gives "ccrp_for".
QString Coluna(const char* haste, const QString& sufixo) { return QString::fromLatin1(haste) + u'_' + sufixo; }
} // namespace

ContasParte LeContasParte(db::Dataset& linha, const QString& sufixo)
{
    ContasParte c;
    for (int i = 0; i < KindsContaParte; ++i) {
        // Account codes are cut to 30 characters both when read and when written.
        c.conta[i] = linha.field(Coluna(ColunasContaParte[i], sufixo)).asString().left(30);
        c.historico[i] = (int)linha.field(Coluna(ColunasHistoricoParte[i], sufixo)).asInteger();
    }
    return c;
}

void GravaContasParte(db::Dataset& linha, const QString& sufixo, const ContasParte& contas)
{
    for (int i = 0; i < KindsContaParte; ++i) {
        linha.field(Coluna(ColunasContaParte[i], sufixo)).setString(contas.conta[i].left(30));
        linha.field(Coluna(ColunasHistoricoParte[i], sufixo)).setInteger(contas.historico[i]);
    }
}
