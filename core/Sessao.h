#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// The operator's login and session, below the login window: the control
// files that close the data folder, the password check against the stored
// hash, the session row held from login to exit, and the working context
// taken from the operator's row.

// Application code of this program in the session rows and the marker.
inline constexpr const char* CodigoAplicacao = "QV";

// The message of the first control file present in DiretorioRaiz +
// "Tabelas\" ("trava.bkp", "Web.Ctr", "AtualProd.Ctr", in that order);
// empty when none is. Any of them refuses the login and ends the run.
QString ArquivoDeControlePresente();

// Positions `tbOpr` (open, the system's operators) on the row named `nome`
// whose stored hash matches `senhaDigitada` in capitals. The index is left on
// "nom_opr;sen_opr". False (cursor unmoved) when no row matches.
bool LocalizaOperadorPorSenha(db::Table& tbOpr, const QString& nome, const QString& senhaDigitada);

enum class ResultadoSessao {
    Tomada,   // the operator's session row is in edit under its lock
    JaLogado, // another station (or cursor) holds the row
};

// Takes the session row (`codigoOperador`, "QV") of `tbOprLog` (open, the
// system's TbOprLog): re-read, appended when missing, then put in edit and
// left so until the exit; the row's lock also goes when the process dies.
// Database failures propagate as db::Error.
ResultadoSessao TomaSessao(db::Table& tbOprLog, int codigoOperador);
// Deletes the operator's session row (the exit window's step): the one the
// cursor holds, else the row (`codigoOperador`, "QV") sought in the table;
// nothing when there is none or another station holds it. Database failures
// propagate as db::Error.
void RemoveSessao(db::Table& tbOprLog, int codigoOperador);

// Copies the operator's row (current row of `tbOpr`) into the working
// context: operator values, working period and batch.
void CarregaOperador(db::Table& tbOpr);

// The operator names of `tbOpr` sorted by name, and the one to preselect:
// the last operator (in table order) whose name in capitals equals
// `usuarioRede` in capitals, else the first of the sorted list.
struct ListaOperadores {
    QStringList nomes;
    int selecionado = -1;
};
ListaOperadores MontaListaOperadores(db::Table& tbOpr, const QString& usuarioRede);
