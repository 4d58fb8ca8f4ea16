#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// 7z archives through Debian's 7-Zip program (/usr/bin/7zz), run by absolute
// path with an argument vector, wildcards matched without regard to case.
// A run that cannot start, is killed at its time limit or answers a
// non-zero exit code is a failure. Archives are untrusted: extraction goes
// to a private staging folder first, and only an archive whose entry names
// all stay inside the target folder is moved into place.
namespace compactador {

using std::chrono::milliseconds;
inline constexpr milliseconds LimitePadrao = std::chrono::hours(2);

// Path of the archiver program.
QString programa();
// Tests may point to another program (an empty text restores the standard one).
void definePrograma(const QString& caminho);

// Adds `origem` (a file, a wildcard mask such as "/dados/Tabelas/*.db" — the
// matching files of the mask's folder, stored at the archive's top level — or
// a folder, stored under its own name) to the 7z archive `arquivo`, creating
// it when missing and replacing items of the same name. `erro` (optional)
// receives the archiver's messages on failure.
bool adiciona(const QString& arquivo, const QString& origem, milliseconds limite = LimitePadrao,
              QString* erro = nullptr);

// Extracts `arquivo` into `pasta`, overwriting files of the same name.
// `selecao` holds what to extract — names or wildcard masks ("*.id",
// "005") — and the switches "-r", "-r-" (recurse or not into folders) and
// exclusions "-x!mask" / "-xr!mask" / "-xr-!mask"; anything else is refused.
// Nothing selected extracts everything. Entry names that are absolute or
// climb out with ".." refuse the whole archive; links are not extracted.
bool extrai(const QString& arquivo, const QString& pasta, const QStringList& selecao = {},
            milliseconds limite = LimitePadrao, QString* erro = nullptr);

// Names of the archive's entries; nothing when it cannot be read.
std::optional<QStringList> entradas(const QString& arquivo, milliseconds limite = LimitePadrao,
                                    QString* erro = nullptr);

// True when an entry name stays inside the folder it is extracted to:
// relative, no ".." component (either slash counts as a separator), no NUL.
bool nomeSeguro(const QString& nome);

} // namespace compactador
