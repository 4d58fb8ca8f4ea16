#pragma once

// The module access check: every protected operation asks VerificaAcesso
// before it runs. A module code missing from TbMod refuses everybody; level 0
// may do everything else; other levels follow TbNiv, and a refusal offers the
// rights override, in which another operator may grant the operation once.

#include <QString>

#include <functional>
#include <memory>

namespace db {
class Table;
}

// Operations: the position of their letter in `ace_niv`.
enum OperacaoAcesso : int { Inclusao = 1, Alteracao = 2, Exclusao = 3, Pesquisa = 4 };

// The tables the check reads: the system data module's components while the
// module exists. Any left null is opened privately on the system folder
// (DiretorioRaiz + "Tabelas") for the one check.
struct TabelasAcesso {
    db::Table* TbMod = nullptr;
    db::Table* TbNiv = nullptr;
    db::Table* TbOpr = nullptr;
};
using FonteTabelasAcesso = std::function<TabelasAcesso()>;
// Another source of the tables (tests); an empty function goes back to the
// system data module's.
void DefineTabelasAcesso(FonteTabelasAcesso fonte);
TabelasAcesso TabelasDeAcesso();

// The rights override: shown modally with the operation and the module code;
// true when another operator granted the operation. The windows install it
// (the override window lives with the Widgets); with none installed a
// refusal stays a refusal.
using LiberacaoAcesso = std::function<bool(int operacao, const QString& modulo)>;
void DefineLiberacaoAcesso(LiberacaoAcesso liberacao);

// True when the operation (1 to 4) on the module may proceed. Leaves TbMod on
// the "cod_mod" order, positioned on the module; TbNiv as it was (its filter
// hides no level from the check). Database failures propagate as db::Error.
bool VerificaAcesso(int operacao, const QString& modulo);
// VerificaAcesso for a window's button: a database failure is shown
// (TrataErro, "Erro na verificação de acesso") and counts as a refusal.
bool AcessoDaJanela(int operacao, const QString& modulo);

// True when `ace_niv` grants the operation: "S" at its position (a shorter
// text does not).
bool AcessoConcedido(const QString& aceNiv, int operacao);

// True when level `nivel` may perform the operation on the module by TbNiv
// alone (level 0 always may). Used by the check and by the override window.
// Reads the table of `tbNiv` (its folder and name) through a cursor of its
// own, seeing every row: `tbNiv` keeps its filter, order and row.
bool NivelPermite(db::Table& tbNiv, int nivel, const QString& modulo, int operacao);

// Opens a table of the system folder (DiretorioRaiz + "Tabelas") on a cursor
// of the caller's own, for a caller with no data module table at hand.
// Throws db::Error when the table cannot be opened.
std::unique_ptr<db::Table> AbreTabelaSistema(const QString& nome);
