#pragma once

// The rights override without its window: another operator (a supervisor)
// names himself with his password, and when his level could do the
// operation the access check lets it go ahead once. Nothing is stored.
//
//   switch (ConfereLiberacao(tbOpr, tbNiv, "SUPERVISOR", "CHEFE", "CAD_PLA", Exclusao)) {
//   case ResultadoLiberacao::Liberado: ...
//   default: msg::information(MensagemLiberacao(r));
//   }

#include "core/Sessao.h"

#include <QString>

namespace db {
class Table;
}

// Wrong passwords the override dialog takes before it closes, not granted.
inline constexpr int TentativasLiberacaoPermitidas = 3;

// The operator names of `tbOpr` (open) in its current order, and the one to
// preselect: the last whose name equals `usuarioEstacao` in any case, else
// the first (-1 for an empty table).
ListaOperadores OperadoresDaLiberacao(db::Table& tbOpr, const QString& usuarioEstacao);

enum class ResultadoLiberacao {
    Liberado,
    SenhaInvalida,     // no operator of the name with the typed password
    NivelNaoPermitido, // his level may not do the operation on the module
};

// The granting operator: the rows of `nome` in `tbOpr` are verified against
// the typed password (stored passwords are salted hashes; the first row that
// matches is his), then his level is tried on `modulo` and `operacao` in
// `tbNiv`. `tbOpr` is left ordered by name and password, on his row.
ResultadoLiberacao ConfereLiberacao(db::Table& tbOpr, db::Table& tbNiv, const QString& nome,
                                    const QString& senhaDigitada, const QString& modulo, int operacao);

// The text the window shows; empty for Liberado.
QString MensagemLiberacao(ResultadoLiberacao r);
