#pragma once

// The files an operator's theme names. A theme is an INI file: its [Icones]
// section maps icon names to files, its [Geral] section the sounds of the
// program's events ("abertura", "saida"); the files live in the folder
// "Bitmaps" of the program folder.

#include <QString>

// The file a theme names, whether its picture, an icon or a sound: a name of
// a file in the folder "Bitmaps" of `pastaPrograma` (its subfolders too) and
// nothing else: no absolute name, no drive, no "..", no link that leads out.
// The file system's path when such a file exists; empty otherwise.
QString ArquivoDoTema(const QString& valor, const QString& pastaPrograma);

// The sound file the operator's theme plays for an event: only with the
// operator's sounds on (`cst_opr` "S") and a theme file (`tem_opr`, a
// system path) that exists, the file its [Geral] key names under
// ArquivoDoTema's rule; empty when nothing is to be played.
QString SomDoTema(const QString& cst, const QString& tema, const QString& evento, const QString& pastaPrograma);
