#pragma once

#include <QString>
#include <QStringList>

// Plain text files exchanged with other programs: lines ended by CR LF
// (LF alone is read too), Windows-1252 unless said otherwise. Paths are the
// file system's own (see platform/os/Paths.h for the system's path texts).
namespace textfile {

enum class Charset { Windows1252, Utf8 };

// Every line without its line end; a last line without one counts too.
// `ok` (optional) is false when the file cannot be read.
QStringList readLines(const QString& path, bool* ok = nullptr, Charset charset = Charset::Windows1252);
// Replaces the file with `lines`, each ended by CR LF. The new content
// takes the old one's place only once it is complete on disk.
bool writeLines(const QString& path, const QStringList& lines, Charset charset = Charset::Windows1252);
// Adds one line ended by CR LF at the end of the file, creating it when missing.
bool appendLine(const QString& path, const QString& line, Charset charset = Charset::Windows1252);

} // namespace textfile
