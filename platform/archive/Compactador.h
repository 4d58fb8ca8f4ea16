#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// 7z archives through Debian's 7-Zip program (/usr/bin/7zz), run by absolute
// path with an argument vector, wildcards matched without regard to case.
// A run that cannot start, is killed at its time limit or answers a
// non-zero exit code is a failure. Archives are untrusted: extraction goes
// to a private staging folder first, and only an archive whose entries all
// stay inside the target folder, hold no links and keep within the size
// bounds is moved into place, all of it or nothing.
namespace compactador {

using std::chrono::milliseconds;
inline constexpr milliseconds LimitePadrao = std::chrono::hours(2);

// Bounds of one extraction, checked on the archive's listing before anything
// is written and again on what was actually written.
struct LimitesExtracao {
    qint64 bytes = qint64(64) << 30; // total size of the extracted files
    qint64 entradas = 100'000;       // files and folders extracted
};

// Free bytes for this user on the disk that holds `pasta` (the nearest
// existing folder); tests may put their own measure in place (an empty
// function restores the real one).
qint64 espacoLivre(const QString& pasta);
void defineEspacoLivre(std::function<qint64(const QString& pasta)> medida);
// What may be written into `pasta`'s disk leaving a tenth of its free
// space: the bound of a restore's content.
qint64 espacoUtil(const QString& pasta);
// A size in words ("1,5 MB").
QString tamanhoEmPalavras(qint64 bytes);

// Told the archiver's percentage (0 to 100) while a run goes on.
using Progresso = std::function<void(int percentual)>;
// Asked while a run goes on; false stops the archiver (the run fails with
// the text "cancelado").
using Continua = std::function<bool()>;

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
              QString* erro = nullptr, const Progresso& progresso = {});

// The same for several sources in one run (each as above), in order.
bool adiciona(const QString& arquivo, const QStringList& origens, milliseconds limite = LimitePadrao,
              QString* erro = nullptr, const Progresso& progresso = {}, const Continua& continua = {});

// Extracts `arquivo` into `pasta`, overwriting files of the same name.
// `selecao` holds what to extract — names or wildcard masks ("*.id",
// "005") — and the switches "-r", "-r-" (recurse or not into folders) and
// exclusions "-x!mask" / "-xr!mask" / "-xr-!mask"; anything else is refused.
// Nothing selected extracts everything. The whole archive is refused when an
// entry name is absolute or climbs out with "..", or an entry is a symbolic
// or hard link or a special file; the extraction is refused when the selected
// entries exceed `limites`, when a name would reach through a link already
// in `pasta`, or when a file would replace a folder or a folder a file. A
// refused or failed extraction leaves `pasta` as it was: files are replaced
// only once everything is extracted and checked, and replaced files are put
// back when a move fails half-way.
bool extrai(const QString& arquivo, const QString& pasta, const QStringList& selecao = {},
            milliseconds limite = LimitePadrao, QString* erro = nullptr, const LimitesExtracao& limites = {},
            const Progresso& progresso = {}, const Continua& continua = {});

// Removes a folder with everything in it, whatever the names (bytes that
// are not UTF-8 included); links are removed, never followed.
bool removePasta(const QString& pasta);

// Removes the top-level entries `nomes` (plain names, no wildcards) from the
// 7z archive `arquivo`, in place.
bool remove(const QString& arquivo, const QStringList& nomes, milliseconds limite = LimitePadrao,
            QString* erro = nullptr);

// Reads the whole archive through (every entry decompressed, its checksum
// compared) without writing anything; false when any of it is damaged.
bool testa(const QString& arquivo, milliseconds limite = LimitePadrao, QString* erro = nullptr);

// True when `erro` is the archiver's own account of a failed run (its exit
// code and lines, as the functions above give it): the archiver's lines
// are for the log, the operator is told in words by the caller. Each such
// failure is also written to the program's log (Qt's warning channel) as
// it happens.
bool falhaDoArquivador(const QString& erro);

// Names of the archive's entries; nothing when it cannot be read.
std::optional<QStringList> entradas(const QString& arquivo, milliseconds limite = LimitePadrao,
                                    QString* erro = nullptr);

// True when an entry name stays inside the folder it is extracted to:
// relative, no ".." component (either slash counts as a separator), no NUL.
bool nomeSeguro(const QString& nome);

} // namespace compactador
