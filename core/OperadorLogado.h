#pragma once

// The logged operator's row of TbOpr, always found by its code
// (CodigoOperador): names repeat, and the stored password hash changes at
// every save of the operator's card, here or at another station, or when an
// older row is restored. Always on a cursor of its own (CursorDoSistema):
// the operators' registry shows the system data module's TbOpr, and the
// row its operator chose stays where he left it whoever reads the operator
// at work (the main window's activation, a box closing over the registry).
// The main window keeps the operator's choices there (the tool bar's place,
// the phrase of the day, the appearance).

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Table;
}

// Puts `tbOpr` (open, the system's operators) on the logged operator's row,
// re-read first unless the cursor is editing. The index is left as it was.
// False when the row is gone (or the table cannot be read).
bool LocalizaOperadorLogado(db::Table& tbOpr);

// A cursor of its own on TbOpr standing on the logged operator's row (with
// the system module's events when the module has TbOpr open); null when the
// row is gone or the table cannot be read.
std::unique_ptr<db::Table> CursorDoOperadorLogado();

// The columns asked for, by the names given; nullopt when the row, the
// table or one of the columns is missing.
std::optional<QMap<QString, QString>> LeColunasDoOperador(const QStringList& colunas);
std::optional<QString> LeColunaDoOperador(const QString& coluna);
// Puts the row in edit, writes the column and posts; false when the row is
// missing, another cursor holds it, or the write fails (the edit cancelled).
bool GravaColunaDoOperador(const QString& coluna, const QString& valor);

// The logged operator's row is gone (deleted at another station, or a
// restore put back a system without it): the station cannot go on as that
// operator. Shows `mensagem` once for the session and, on the next turn of
// the event loop, sends the station back to its login through the installed
// return. Further calls for the same session (an activation handler run again
// because the box closed, another window looking for the row) show nothing.
// With no operator logged in (the station back at its login) there is no
// session to end: nothing is shown and nothing happens.
void OperadorLogadoAusente(const QString& mensagem);
// True when the logged operator's missing row was already told for this
// session (or no operator is logged in): other notices of the same absence
// then say nothing.
bool OperadorLogadoAusenteAvisado();
// The program's way back to the login (its windows closed, the session row
// given back); without one, the message is still shown once per operator.
void InstalaRetornoAoLogin(std::function<void()> retorno);
