#pragma once

// The appearance window's rules, apart from the window: the texts the operator's
// row keeps (core/ui/Aparencia.h reads them back to paint the desktop), the
// theme files of the program's "Bitmaps" folder, and the working company's
// logo for the reports.
//
// The logo belongs to the company's registry row: writing it needs the
// company registry's alteration right, and a logo that cannot be written
// never keeps the operator's own settings from being saved.

#include "core/ui/Aparencia.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// The box texts, in their order (the row keeps the text).
const QStringList& TiposDeFundo();    // "Nenhum", "Cor sólida", "Degradê", "Imagem"
const QStringList& EstilosSolido();
const QStringList& EstilosDegrade();
const QStringList& EstilosImagem();

// The index of `tpf_opr` in TiposDeFundo; 0 for an empty or unknown text.
int IndiceDoFundo(const QString& tpf);

// A colour as the row keeps it (the routine library's ColorToStr).
QString TextoDaCor(const QColor& cor);

// The operator's appearance columns (current row of `tbOpr`), the empty
// ones given their defaults: no background, blue, blue to black, "Sólido",
// "Vertical", "Lado a Lado". `cpt` gets the theme-picture flag.
AparenciaOperador LeAparencia(db::Table& tbOpr, QString* cpt = nullptr);

// Writes the choices into the operator's row (in edit state). With a theme
// (`a.tem` not empty) the theme file and its three flags are written;
// without one the theme file is emptied and the flags stay as they were.
void PreencheAparencia(db::Table& tbOpr, const AparenciaOperador& a, bool papelDoTema);

// The theme files ("*.tat") of the folder, by name.
QStringList TemasDisponiveis(const QString& pastaBitmaps);
// The themes page as the operator's row sets it: the row of `temas` (the
// theme files of `pastaBitmaps`) holding the operator's theme file, and the
// boxes. The theme is in use only when its file exists and is listed; the
// picture (`cpt`), icons and sounds flags count only with the theme in use.
struct EstadoTemas {
    int linha = -1; // -1: no row selected
    bool usaTema = false;
    bool papel = false;
    bool icones = false;
    bool sons = false;
};
EstadoTemas EstadoDosTemas(const AparenciaOperador& a, const QString& cpt, const QStringList& temas,
                           const QString& pastaBitmaps);

// The theme's background picture ([Geral] papel, a file of the program's
// "Bitmaps" folder: ArquivoDoTema), full path; empty when the theme names
// none, names a file out of that folder or the file is missing.
QString PapelDoTema(const QString& arquivoTema);

enum class ResultadoLogo {
    Gravado,
    SemEmpresa, // no working company
    SemDireito, // the operator may not alter the company registry
    Falhou,     // the company's row could not be written (`erro` says why)
};
// Writes the logo into the company's row of TbEmp in the system folder.
// `direito` is the answer of the access check for altering companies.
ResultadoLogo GravaLogo(const QString& pastaSistema, int codigoEmpresa, const QByteArray& imagem, bool direito,
                        QString* erro = nullptr);
// The text that tells the operator the logo was not saved, and whether the
// other settings were (`demaisGravadas`); empty for Gravado.
QString AvisoLogo(ResultadoLogo r, const QString& erro, bool demaisGravadas = true);
