#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// Small services every window uses: the status text of long operations, the
// hourglass, the working period's year and the test that a date lies in the
// period, the backup-in-progress test and the log of the last failed query.

// ---- Status text -------------------------------------------------------
// Where status texts go: the login window's bar while it exists, else the
// main window's. The sink shows the text and repaints its bar at once; it
// must not run pending input (no processEvents): nothing the operator does
// may run in the middle of an operation.
using SaidaStatus = std::function<void(const QString& texto)>;
// Installs the sink (an empty function restores the default, which does nothing).
void InstalaSaidaStatus(SaidaStatus saida);
// Shows `texto`; an empty text clears the status.
void MostraStatus(const QString& texto);

// ---- Cursor ------------------------------------------------------------
enum class Cursor { Normal, Ampulheta };
// Shows the cursor through the installed hook (which repaints at once).
using GanchoCursor = std::function<void(Cursor)>;
void InstalaGanchoCursor(GanchoCursor gancho);
void DefineCursor(Cursor cursor);
Cursor CursorAtual();

// Shows the hourglass for its lifetime and puts the earlier cursor back on
// every way out.
class AmpulhetaTemporaria {
public:
    AmpulhetaTemporaria();
    ~AmpulhetaTemporaria();
    AmpulhetaTemporaria(const AmpulhetaTemporaria&) = delete;
    AmpulhetaTemporaria& operator=(const AmpulhetaTemporaria&) = delete;

private:
    Cursor anterior_;
};

// ---- Working period ----------------------------------------------------
// Four-digit year of AnoPeriodo ("74" is 2074, "75" is 1975); 0 when blank.
int AnoDoPeriodo();
// True when the date text may be used under the working period (MesPeriodo,
// AnoPeriodo; either may be blank). A refusal shows its warning first.
bool DataNoPeriodo(const QString& data);
// The same test without showing anything: the warning DataNoPeriodo would
// show, or an empty text when the date may be used.
QString MotivoForaDoPeriodo(const QString& data);
// The same for a date already read (an invalid one is "Data inválida!" under a period).
QString MotivoForaDoPeriodo(const QDate& data);

// ---- Backup markers ----------------------------------------------------
// True, after a warning, while a backup or restore holds the data folder
// ("Tabelas/Trava.bkp") or the working company's folder ("Trava.bkp").
bool BackupEmAndamento();

// ---- SQL error log -----------------------------------------------------
// Full path of "ErrosSQL.txt": the working company's folder, or the data
// folder when no company is open; empty when neither is known.
QString ArquivoErrosSQL();
// Rewrites the log with the latest failure (query name, window name, date
// and time, operator, the SQL text line by line); Windows-1252, CR LF.
// Never reports its own failure to write.
void GravaErroSQL(const QString& consulta, const QString& janela, const QString& textoSQL,
                  const QDateTime& quando = QDateTime::currentDateTime());
