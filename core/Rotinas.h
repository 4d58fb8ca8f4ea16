#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Shared routines that touch no table: archives, running a program and
// waiting for it, the program's version text, custom journal captions and
// small text routines.

// ---- Archives (7z, through platform/archive) ---------------------------
// Adds a file, a wildcard mask or a folder to the archive (created when
// missing). True only when the archiver ran and answered success.
bool CompactaArquivos(const QString& arquivos, const QString& arquivo);
// Extracts the archive into `pasta`, overwriting existing files. `extra`
// holds names, masks and the switches "-r", "-r-" and exclusions, blank
// separated ("*.id", "*.db -r-", "005"). The window state has no meaning
// here and is accepted for the callers' sake. True only on success.
bool DescompactaArquivos(const QString& arquivo, const QString& pasta, const QString& extra = {},
                         int estadoJanela = 1);

// ---- Running a program -------------------------------------------------
// Runs `programa` (absolute path) with its arguments, waits for its end
// within `limite`, and answers its exit code; -1 when it could not start,
// was killed at the limit or crashed.
int ExecutaEEspera(const QString& programa, const QStringList& argumentos, int estadoJanela = 1,
                   std::chrono::milliseconds limite = std::chrono::hours(2));

// ---- Version text ------------------------------------------------------
// "1.23" for the version 1.2.3: major, ".", then the last digit of minor and
// release (their last two digits from 900 on: 3.12.905 gives "3.205").
QString VersaoDoPrograma(int maior, int menor, int release);
// The program's own version (QCoreApplication::applicationVersion, or the
// build's CONTAB_VERSAO when the application sets none) as above.
QString VersaoDoPrograma();

// ---- Custom journal captions --------------------------------------------
// [Config] <codigo>_NAME of the program's INI file, trimmed; `padrao` when
// missing. `arquivoIni` empty: the program's INI (its path + ".ini").
QString NomeModeloDiario(const QString& codigo, const QString& padrao, const QString& arquivoIni = {});

// ---- Text routines -----------------------------------------------------
// Plain letters for the accented letters of Portuguese, and "e" for "&".
QString RemoveAcentos(const QString& texto);
// The digits 0 to 9 of the text, in order.
QString SomenteDigitos(const QString& texto);
QString SoNumeros(const QString& texto);
// Every CR and every LF replaced by a blank.
QString RemoveQuebras(const QString& texto);
// The folder text ending in "\" (an empty folder gives "\").
QString IncluiBarraFinal(const QString& pasta);
// Lays out document digits by kind: 1 CNPJ, 2 code/rest, 3 CEP,
// 4 telephones, 5 ISO date to dd/mm/yyyy, 6 and 8 CPF with "-", 7 CPF with
// points, 9 ddmmyyyy to dd/mm/yyyy. Another kind gives the digits unchanged.
QString FormataDocumento(const QString& digitos, int tipo);
