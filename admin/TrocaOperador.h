#pragma once

#include <QString>

namespace db {
class Table;
}

// The operator switch without its window: another operator takes over the
// running program in the same working company, without a new login.
//
// The refusals are the login's: the system folder closed by a backup (or by
// the other control files), the operator's level below the working
// company's, the operator's session row held by another program. A refusal
// changes nothing. The session row of the switched-in operator is held on a
// cursor of its own (`tbOprLogTroca`); a later switch gives it back before it
// takes the next one. The row the login holds stays held, and switching to
// the operator who logged in (or to the one switched in already) is granted:
// rows this program holds are never taken for another station's.

struct TabelasTroca {
    db::Table& tbOpr;
    db::Table& tbEmp;
    db::Table& tbOprLogLogin; // the login's cursor on TbOprLog, holding its row
    db::Table& tbOprLogTroca; // the switch's own cursor on TbOprLog
};

enum class ResultadoTroca {
    Trocado,
    TabelasFechadas,   // the operators or companies table is not open
    ArquivosFechados,  // a control file closes the system folder
    SenhaInvalida,     // no operator of that name with that password
    NivelNaoPermitido, // the operator's level may not work on the working company
    JaLogado,          // another program holds the operator's session row
};

// What stands in the way of opening the switch at all: TabelasFechadas,
// ArquivosFechados, or Trocado when nothing does. `mensagem` gets the text
// to show.
ResultadoTroca TrocaDisponivel(const TabelasTroca& t, QString* mensagem = nullptr);

// The switch to the operator `nome` with the typed password. On success the
// working context is the new operator's (code, name, stored password, level,
// working batch, working period), and the operator's row records the
// working company (`emp_opr`, empty without one); the working batch is kept
// only when the operator's row already belonged to the working company.
// `mensagem` gets the text to show for a refusal.
ResultadoTroca TrocaOperador(const TabelasTroca& t, const QString& nome, const QString& senhaDigitada,
                             QString* mensagem = nullptr);

// Wrong passwords typed into the switch, counted for the program's life
// (closing and reopening the window does not give new tries): once they
// reach TentativasTrocaPermitidas the switch stays closed until the end.
inline constexpr int TentativasTrocaPermitidas = 3;
int TentativasTroca();
bool TrocaBloqueada();
void ZeraTentativasTroca(); // tests

// The operators whose session rows this program holds: the login's row on
// its cursor, the switched-in operator's on the switch's (0: none held).
// Read before the system data module is freed; RetomaSessoes takes both rows
// again on the recreated module's cursors, so that other stations go on
// seeing both operators at work. A row it cannot take is passed over.
struct SessoesRetidas {
    int login = 0;
    int troca = 0;
};
SessoesRetidas LeSessoesRetidas(db::Table& tbOprLogLogin, db::Table& tbOprLogTroca);
void RetomaSessoes(const SessoesRetidas& sessoes, db::Table& tbOprLogLogin, db::Table& tbOprLogTroca);

// Status panel 3 after a switch: the working period as "MM/YY", or the year
// alone when the operator's period is a whole year (`lan_opr` "S") or has no
// month.
QString TextoPeriodoDaTroca(const QString& lanOpr);
