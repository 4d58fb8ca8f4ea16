#pragma once

// The login's steps without its window: the data folder's control files, the
// typed password, a backup marker whose run is over, the operator's session
// row. The start window gathers the name and the password, calls this, and
// shows the answer.
//
//   const EntradaOperador r = EntraOperador(tbOpr, tbOprLog, "ANA", "SEGREDO", LimpaTravasDoOperador);
//   if (r.resultado != ResultadoEntrada::Entrou)
//       msg::information(r.mensagem);

#include <QString>

#include <functional>

namespace db {
class Table;
}

// Wrong passwords the login takes: one more ends the program.
inline constexpr int TentativasLoginPermitidas = 3;

enum class ResultadoEntrada {
    Entrou,         // the operator's row current and loaded, the session row held
    PastaFechada,   // a control file closes the data folder: the program ends
    SenhaIncorreta, // no operator of the name with the typed password
    JaLogado,       // another program holds the operator's session row
};

struct EntradaOperador {
    ResultadoEntrada resultado = ResultadoEntrada::PastaFechada;
    QString mensagem; // the text to show; empty for Entrou
};

// The login of `nome` with the typed password (`tbOpr` and `tbOprLog` open,
// the system's). First of all the repair installed with InstalaReparoDoLogin
// runs: a backup or restore that died since this program started (a swap
// left half-done while it sat at this window) is undone before anything is
// offered. A control file refuses it before the password is checked,
// unless it is a backup marker whose run is over: that one is offered, once
// the password is checked, to a level-0 operator (a question), and cleared
// when he says yes. The session row taken, `limpaTravas` frees what the
// operator left in the semaphores, and the operator's row is loaded into
// the working context (CarregaOperador). Database failures propagate.
EntradaOperador EntraOperador(db::Table& tbOpr, db::Table& tbOprLog, const QString& nome, const QString& senhaDigitada,
                              const std::function<void(int codigoOperador)>& limpaTravas);

// The repair the login runs first (the program installs the start-up repair
// of interrupted backups and restores, wrapped so the system tables it holds
// let go of their files meanwhile); empty: none.
void InstalaReparoDoLogin(std::function<void()> reparo);
