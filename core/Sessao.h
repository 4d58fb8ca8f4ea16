#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class LockFile;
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
// empty when none is. Any of them refuses the login and ends the run. The
// backup marker's message says whether its run is still going on (then
// the operator waits) or is over (then a level-0 operator may clear it at
// login).
QString ArquivoDeControlePresente();
// True when the only control file present is a backup marker of the
// standard files whose run is over: the login offers it to a level-0 operator.
bool MarcadorPadroesAbandonado();
// The level-0 operator's question about that marker.
QString PerguntaMarcadorAbandonado();

// ---- Backup markers ------------------------------------------------------
// A backup or restore run closes a folder with its marker "Trava.bkp" and
// holds, for its whole life, an operating-system lock beside it (a byte of
// the folder's lock file "Dados.lck"): the kernel drops that lock when the
// run ends or dies, so a marker is stale exactly when nobody holds the lock.

// The lock a run holds on one folder (file system path or system text).
class TravaDeBackup {
public:
    TravaDeBackup();
    ~TravaDeBackup();
    TravaDeBackup(const TravaDeBackup&) = delete;
    TravaDeBackup& operator=(const TravaDeBackup&) = delete;
    // Takes the lock; false when a live run (of any station, this process
    // included) holds it, or the folder's lock file cannot be opened.
    bool toma(const QString& pasta);
    void solta();
    bool tomada() const;

private:
    std::unique_ptr<db::LockFile> arquivo_;
};

// What a folder's marker says.
struct SituacaoMarcador {
    bool existe = false;
    bool emAndamento = false; // its run still holds the lock
    // Written by a run that held the lock while it lived: once the lock is
    // free, that run is provably over. A marker without this (an empty
    // file, another program's) may belong to a run that takes no lock.
    bool comTrava = false;
    // A restore's swap of the folder's files began under this marker (the
    // run writes it before its first move), or a repair found the swap still
    // to be undone: once its run is dead the folder stays closed, and the
    // marker is never offered for clearing; only the repair, having undone
    // the swap, deletes it.
    bool restauracaoPendente = false;
    QString operador;         // who left it, when it says so
    QString quando;           // "dd/mm/yyyy hh:mm:ss"
    QString estacao;
    QString caminho;          // the marker's file system path
    // "operador em quando" or "(desconhecido)".
    QString autor() const;
};
// The marker of `pasta` (file system path or system text).
SituacaoMarcador LeSituacaoMarcador(const QString& pasta);
// Deletes the marker of `pasta` when its run is over (taking the run lock
// for the moment of the deletion, so no run starts meanwhile) and it leaves
// no swap to undo. False when a run holds it, it says a restore's swap is
// pending, or the file cannot be deleted.
bool LiberaMarcadorAbandonado(const QString& pasta);
// Marks the marker at `caminho` (written when missing) as closing a folder
// whose restore swap has begun, or is still to be undone; false when it cannot.
bool MarcaRestauracaoPendente(const QString& caminho);
// Writes a marker for the working operator (the run must hold its lock);
// false when it cannot be written.
bool GravaMarcadorBackup(const QString& caminho, const QDateTime& quando = QDateTime::currentDateTime());

// Positions `tbOpr` (open, the system's operators) on the row named `nome`
// whose stored hash matches `senhaDigitada` in capitals. The index is left on
// "nom_opr;sen_opr". False (cursor unmoved) when no row matches.
bool LocalizaOperadorPorSenha(db::Table& tbOpr, const QString& nome, const QString& senhaDigitada);

enum class ResultadoSessao {
    Tomada,   // the operator's session row is in edit under its lock
    JaLogado, // another station (or cursor) holds the row: a live session
};

// Takes the session row (`codigoOperador`, "QV") of `tbOprLog` (open, the
// system's TbOprLog): re-read, appended when missing, then put in edit and
// left so until the exit; the row's lock also goes when the process dies.
// A row another cursor holds is tried again for a moment (about two
// seconds) before the answer is JaLogado: another station's sweep or test
// holds it only that long, a live session for good. The row granted is
// checked to be the operator's: one that took the row id of a row swept
// meanwhile is given back and the operator's sought again.
// Database failures propagate as db::Error.
ResultadoSessao TomaSessao(db::Table& tbOprLog, int codigoOperador);
// True when a live station (this one included, through another cursor)
// holds the session row `log` stands on. Tested without taking the row's
// lock, so a login of that operator never finds the row held by the test. A
// row no station holds (left by a station that died) is not alive.
bool LinhaDeSessaoViva(const db::Table& log);
// True when a live station (this one included) holds the session row
// (`codigoOperador`, `sistema`) of the system folder `pastaSistema`
// (LinhaDeSessaoViva); a missing row answers false. Database failures
// propagate as db::Error.
bool SessaoViva(const QString& pastaSistema, int codigoOperador,
                const QString& sistema = QString::fromLatin1(CodigoAplicacao));
// Deletes this program's session rows of `pastaSistema` that no live station
// holds: those of stations that died, whatever operator they name, one whose
// operator no longer exists included. A row some station holds is left
// untouched; each dead one is deleted under its lock, taken inside one write
// unit after the unit's write lock, so no station takes it meanwhile and none
// finds it held for longer than the delete and the commit. Run at login,
// where the dead signatures are cleared; database failures propagate as
// db::Error.
void LimpaSessoesMortas(const QString& pastaSistema);
// Called at the steps of the session rows' handling where another station's
// timing matters, for helper programs of the tests that stop a station there:
// "achada" (TomaSessao found the operator's row and is about to put it in
// edit), "ocupada" (TomaSessao found it held by another cursor),
// "retida" (LimpaSessoesMortas holds a dead row and is about to delete it),
// "sondada" (LinhaDeSessaoViva is about to test the row it stands on).
void InstalaGanchoSessao(std::function<void(const QString& passo)> gancho);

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
