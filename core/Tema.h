#pragma once

// The files an operator's theme names. A theme is an INI file: its [Icones]
// section maps icon names to files, its [Geral] section the sounds of the
// program's events ("abertura", "saida"); the files live in the folder
// "Bitmaps" of the program folder.

#include <QString>
#include <Qt>

#include <optional>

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

// The theme's icon file for `nome` ([Icones] of the theme file `tema`, a
// system path) under ArquivoDoTema's rule, only with the theme's icons on
// (`cit_opr` "S"); empty otherwise.
QString IconeDoTema(const QString& nome, const QString& cit, const QString& tema, const QString& pastaPrograma);

// The operator's background settings as the row keeps them, read into
// values; nullopt for a non-empty text not in the list (the setting stays as
// it was). An empty text gives the first choice.
enum class FormaDegrade {
    Vertical,
    Horizontal,
    Quadrado,
    Elipse,
    SuperiorEsquerdo,
    SuperiorDireito,
    InferiorEsquerdo,
    InferiorDireito
};
enum class PosicaoImagem { LadoALado, Ampliado, Nenhum, Centralizado };
std::optional<Qt::BrushStyle> EstiloDoPincel(const QString& texto);
std::optional<FormaDegrade> FormaDoDegrade(const QString& texto);
std::optional<PosicaoImagem> PosicaoDaImagem(const QString& texto);

// Where the main tool bar goes by the operator's `bot_opr` (trimmed): empty
// the top, "B" the bottom, "L" the left, "R" the right, "N" hidden; any other
// text leaves it where it is.
enum class LugarBarra { Topo, Base, Esquerda, Direita, Oculta, Inalterado };
LugarBarra LugarDaBarra(const QString& bot);
