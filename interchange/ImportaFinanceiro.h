#pragma once

// The financial import's first check on the company's configuration: the
// financial program tells provisions from settlements by their situation
// code (cfg_emp positions 21 and 22). Both must be set and differ, or the
// run could not tell a provision from its settlement and would write the
// same record twice.

#include "interchange/Importacao.h"

#include <QString>

#include <optional>

// The refusal to show when the codes are missing or equal; nothing when the
// run may go on.
std::optional<QString> RecusaSituacoesFinanceiro(const QString& configuracao);


// The condition of one block of the payables ("P") or receivables ("R")
// selection, settlements (`baixa`) or provisions, every value bound (names
// prefixed by the block, so blocks join in a UNION): the block's situation
// code from the configuration, the origins the financial program gives such
// records, the source batch on a plain table, and the period on the date the
// entry is written with (a settlement's own date, a provision's due date),
// so a later run's test on the entries' own date finds exactly these rows.
CondicaoSql CondicaoPagarReceber(QChar tipo, bool baixa, const QString& configuracao, int loteOrigem,
                                 bool tabelaSimples);
