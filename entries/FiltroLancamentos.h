#pragma once

// The entry filter: what the operator asked for, held as values (dates
// checked, amounts as the dialog read them, accounts and cost centre as the
// codes the lookups resolved, the batch as a checked key), turned into the
// table filter of the entry window. Every value is written as a quoted
// literal with its quotes doubled, so nothing typed can change the
// expression's shape; under a working batch the batch's condition is always
// part of it.

#include "platform/text/Money.h"

#include <QString>

struct FiltroLancamentos {
    QString dataInicial, dataFinal;    // "dd/mm/yyyy"; blank or the bare mask: no date condition
    Money valorMinimo, valorMaximo;    // as the dialog read them; 0: no condition
    QString contaDebito, contaCredito; // structural codes resolved from the chart
    QString lote;                      // "NNN/YYYY" typed; blank or the bare mask: none
    QString centroCusto;               // debit cost-centre code resolved
};

struct ExpressaoFiltro {
    enum class Campo { Nenhum, DataInicial, DataFinal, Lote };
    QString texto;                  // the filter text (empty: every entry)
    Campo recusado = Campo::Nenhum; // the field refused (texto is then empty)
    bool valida() const { return recusado == Campo::Nenhum; }
};

// The filter for `f`, ANDed with the working batch's condition when
// `loteAtual` is set (the batch field is then ignored: the dialog disables it).
ExpressaoFiltro MontaFiltro(const FiltroLancamentos& f, const QString& loteAtual);
// The working batch's own condition ("lot_lct = 'NNN/YYYY'"); empty without
// a batch or with a malformed key.
QString CondicaoDoLote(const QString& loteAtual);
