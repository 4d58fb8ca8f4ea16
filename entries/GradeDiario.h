#pragma once

// The journal's browse grid as the entry window lays it out: its columns for
// a company configuration and the entries it draws in red.

#include "core/ConfigEmpresa.h"

#include <QList>
#include <QString>

// A column of the browse grid: field and title.
struct ColunaDiario {
    QString campo;
    QString titulo;
    bool operator==(const ColunaDiario&) const = default;
};
// The browse grid's columns for a company configuration, with or without a
// working batch ("DV" columns included; their visibility follows position 17).
QList<ColunaDiario> ColunasDoDiario(const ConfiguracaoEmpresa& cfg, bool comLote);

// An entry is shown in red in the browse grid (when the company asks for it)
// while it has a due date and no payment date; the texts are the grid's.
bool LancamentoEmAberto(const QString& vencimento, const QString& pagamento);
