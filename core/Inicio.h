#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Start-up and the last steps of the process: the program folder and its
// files (the INI, the temporary folder, the session marker, the integrity
// results), the data folder and the entity code read from the INI, and the
// storage session with its private folder.
//
// The program folder is the folder of the running executable; paths given
// back here are the file system's own, folders ending in "/".

// ---- Program folder ----------------------------------------------------
// Makes `caminhoExecutavel` the running program (tests, and helpers that act
// as another copy of the program); empty goes back to the real executable.
void DefinePrograma(const QString& caminhoExecutavel);
// Absolute path of the executable.
QString CaminhoPrograma();
// The program folder, ending in "/".
QString PastaPrograma();
// The program's INI file: the executable's path + ".ini".
QString ArquivoIniPrograma();
// The program folder + "Temp/", created with its parents when missing.
QString DiretorioTemp();
// The storage session's private folder: the temporary folder + the
// executable's name without its extension, ending in "/".
QString PastaPrivada();

// ---- First command-line argument ---------------------------------------
// The first argument in capitals ("LIBERAR", "DEBUG"), empty when none.
// Tests set it with DefinePrimeiroArgumento; by default the process's own.
QString PrimeiroArgumento();
void DefinePrimeiroArgumento(const QString& argumento);
void RestauraPrimeiroArgumento();

// ---- Session marker and integrity results -------------------------------
// DiretorioTemp() + "QV.log".
QString ArquivoMarcadorSessao();
bool MarcadorSessaoExiste();
// Rewrites the marker with one line: the start of this session as
// "dd/mm/yy hh:mm:ss". False when it cannot be written.
bool GravaMarcadorSessao(const QDateTime& inicio = QDateTime::currentDateTime());
// The marker's first line; empty when missing or unreadable.
QString LeMarcadorSessao();
// Deletes the marker when it exists.
void ApagaMarcadorSessao();
// The main block's marker step: with no marker, or in a maintenance start
// (ModoLiberar not 0), the marker is rewritten (Gravado); a marker left by a
// run that did not end cleanly, in a normal start, is kept for the recovery
// window (SessaoAnterior). A marker that cannot be written shows its error
// (Falhou: the caller ends the process).
enum class EstadoMarcador { Gravado, SessaoAnterior, Falhou };
EstadoMarcador TrataMarcadorSessao();
// The start mode the first argument asks for: 1 for "LIBERAR" in any case, else 0.
uint8_t ModoDoArgumento();

// The program folder + "QVIntDB.log", written by the integrity check.
QString ArquivoResultadoIntegridade();

// ---- Asking the application to end --------------------------------------
// A step that fails asks the application to end; the main block tests the
// request at its checkpoints (before the start window, after the login).
void SolicitaTermino();
bool TerminoSolicitado();
void CancelaTermino(); // tests
// What else a request to end does: the program installs the end of its
// event loop once the loop runs; tests install nothing.
void InstalaAcaoTermino(std::function<void()> acao);

// ---- Start-up steps ------------------------------------------------------
// [BD] LOCAL of the INI into DiretorioRaiz (with its final "\"): the program
// folder when the INI has no such value (written back when the INI exists)
// or when there is no INI at all. No "Tabelas" in the data folder: error
// message, DiretorioRaiz empty and the end asked for.
void LeLocalBanco();
// [CONFIG] ENTIDADE of the INI, trimmed, first three characters, into CodigoEntidade.
void LeEntidade();
// Prepares the storage session: the private folder and its control files
// (a second copy of the program from the same program folder finds them
// held and stops), then the session on the system folder. Failures are
// reported and ask the end.
void IniciaSessaoBanco();
// Closes the storage session and gives up the private folder.
void EncerraSessaoBanco();

// The shared initialization, in order: date texts, open-table registry
// (through the hooks below), LeLocalBanco, LeEntidade, IniciaSessaoBanco,
// the start-up repair.
void InicializaServicos();
// A backup or restore that died leaves its marker and perhaps a swap of
// files half done. The program installs here the repair that the start-up
// runs once the storage session is up, before the login; without one
// nothing is repaired.
void InstalaReparoInicial(std::function<void()> reparo);
// The shared finalization: open-table registry destroyed, session closed,
// context texts released.
void FinalizaServicos();

// The open-table registry is created and destroyed by its own unit; the
// program installs the two calls here (false from the creation asks the end).
struct GanchosRegistro {
    bool (*cria)() = nullptr;
    void (*destroi)() = nullptr;
};
void InstalaGanchosRegistro(GanchosRegistro ganchos);

// ---- Small settings --------------------------------------------------------
// The initial password of the first operator: [CONFIG] SENHAINICIAL of the
// program's INI, "ZUVARU" when absent. The DEBUG start pre-fills it.
QString SenhaInicialOperador();
// Name of the first operator created on an empty system.
QString NomeOperadorPadrao();
// The name the operating system knows the user by (preselects the login list).
QString NomeUsuarioRede();
