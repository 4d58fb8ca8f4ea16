#pragma once

#include <QString>

#include <optional>

// The picker "Seleciona Conta" of the imports' account cells: one account of
// the fiscal chart of `pasta` (TbPla, or TbPla2 by the company's
// configuration), shown by reduced code, structural code and name. The
// structural code chosen; nothing when the picker was closed (a chart that
// cannot be opened is reported and chooses nothing).
std::optional<QString> EscolheContaDoPlano(const QString& pasta, const QString& configuracao);
