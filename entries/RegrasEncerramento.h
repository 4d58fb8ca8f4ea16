#pragma once

// Rules the closing card applies while the operator types, before the run:
// the proposed period, the checks made when a date or an account field is
// left (by Enter or any other way), the groups a closing may close and the
// one the typed text names, what a key does next in the groups grid, and how
// a variable history is kept. The closing window gathers what they need and shows what they
// answer; the run checks the card again (ServicoEncerramento::verifica).

#include "entries/Encerramento.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The card's proposal for a new closing: the calendar year `ano`, its entries
// dated on the year's last day.
struct PeriodoEncerramento {
    QDate inicio, fim, dataLancamentos;
};
PeriodoEncerramento PeriodoPadraoEncerramento(int ano);

// Leaving the date field `campo` (Inicio, Fim or DataLancamentos),
// its text already a date: the error refusing it, empty when it is accepted.
// A date of another field that is not valid takes no part.
QString VerificaSaidaDataEncerramento(CampoEncerramento campo, const QDate& inicio, const QDate& fim,
                                      const QDate& dataLancamentos);

// Leaving the account field `campo` (ContaLucro, ContaPrejuizo or
// ContaUnica): the warning when it holds no account (`codigo`
// blank), empty otherwise and for any other field.
QString RecusaContaEncerramento(CampoEncerramento campo, const QString& codigo);

// The chart's groups a closing may close: the first-level accounts among
// `codigosDoPlano` (trimmed), the balance sheet's groups 1 and 2 aside, in
// the order given.
QStringList GruposEncerraveis(const QStringList& codigosDoPlano);
// The group the text typed in a grid row names among `grupos`: the code
// itself, or the group whose first level it is ("3" for 3.0.00.000); empty
// when it names none (the picker follows).
QString GrupoDigitado(const QString& digitado, const QStringList& grupos);
// True when `codigo` already stands in a row of `linhas` other than `linha`
// (the chosen group is then not written again).
bool GrupoEmOutraLinha(const QStringList& linhas, int linha, const QString& codigo);

// The keys of the groups grid and what each does on the current row.
enum class TeclaGrupos {
    Acima,    // Up, Left
    Abaixo,   // Down
    Avanca,   // Right, Enter
    Confirma, // Page Down
};
enum class PassoGrupos {
    RemoveUltima,     // the last row goes; the one above becomes current
    VoltaAoHistorico, // the focus returns to the card's variable history
    Nada,
    ResolveESobe,     // the row's group is resolved, then the row above (or the history)
    ResolveEDesce,    // the row's group is resolved, then the row below (a new one at the end)
    AvisaInvalido,    // "Grupo inválido!"
    EsvaziaEConfirma, // the row is emptied, dropped when others remain, and Ok runs
    Confirma,         // Ok runs
};
// The step of `tecla` on row `linha` (from 0) of a grid of `linhas` rows
// whose code cell is blank (`vazia`) or not.
PassoGrupos PassoDaGradeDeGrupos(TeclaGrupos tecla, bool vazia, int linha, int linhas);

// A variable history as the closing stores it: each line of the memo
// followed by CR LF (nothing for an empty memo); and back, for the memo.
QString HistoricoVariavelDoMemo(const QString& memo);
QString MemoDoHistoricoVariavel(const QString& armazenado);
