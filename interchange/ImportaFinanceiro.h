#pragma once

// The financial import's first check on the company's configuration: the
// financial program tells provisions from settlements by their situation
// code (cfg_emp positions 21 and 22). Both must be set and differ, or the
// run could not tell a provision from its settlement and would write the
// same record twice.

#include <QString>

#include <optional>

// The refusal to show when the codes are missing or equal; nothing when the
// run may go on.
std::optional<QString> RecusaSituacoesFinanceiro(const QString& configuracao);
