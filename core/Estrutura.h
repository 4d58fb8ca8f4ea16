#pragma once

#include "core/Dicionario.h"
#include "platform/db/Schema.h"

#include <QString>
#include <optional>

// The structure of every table lives in the data dictionary of the system
// folder (TbStr, TbStrD); the table files are created and brought to the
// current structure from it at run time, and TbVerEstru records the
// dictionary version each file was last brought to.

// ---- The dictionary shipped with the program ----------------------------
// Parsed once from the program's resource; tests may put another in its
// place (nothing: back to the shipped one).
const Dicionario& DicionarioDoPrograma();
void DefineDicionarioDoPrograma(std::optional<Dicionario> dicionario);

// Writes a dictionary into the system folder `pastaSistema` (a system path
// text): creates TbStr, TbStrD and TbMod when missing (and brings them to
// the dictionary's own description when they no longer match it); when TbStr
// is empty or holds an older version, or one of the three was missing,
// rewrites every row of TbStr and TbStrD from the dictionary and adds the
// module codes TbMod lacks. A folder already at that version (or a newer
// one) with all three tables is left as it is. All in one write unit,
// so two stations starting together write it once. Throws db::Error.
void GravaDicionario(const QString& pastaSistema, const Dicionario& dicionario);

// The structure of a table as the dictionary of `raiz` + "Tabelas" (TbStrD)
// describes it, named as the dictionary names it; a companion name ("TbLcl_x")
// gives its table's structure. Nothing when the dictionary lacks it.
std::optional<db::TableDef> DefinicaoDaTabela(const QString& raiz, const QString& nomeDicionario);

// True when the table `arquivo` of `pasta` has every field (type and width)
// and every index `definicao` describes.
bool EstruturaConfere(const QString& pasta, const QString& arquivo, const db::TableDef& definicao);

// ---- Table-structure and integrity services --------------------------------
// Create (`CriaTabela`) or bring to the dictionary's current description,
// keeping every row (`ReestruturaTabela`), the table `arquivo` of `pasta`
// (`nomeDicionario` when `arquivo` is empty; with `companheira`, the file of
// deleted rows: the name followed by "_X", with the table's structure). A
// restructure runs under the table's exclusive lock and in one transaction:
// on failure the table stays as it was. True when the work was done.
bool CriaTabela(const QString& nomeDicionario, const QString& pasta, const QString& raiz,
                const QString& arquivo, bool companheira);
bool ReestruturaTabela(const QString& nomeDicionario, const QString& pasta, const QString& raiz,
                       const QString& arquivo, bool companheira);

// The integrity check of a maintenance start: `caminhoTabela` is the folder
// with its final "\" followed by the file name (with or without ".db"). Adds
// one line per finding to the integrity results of the program folder
// ("QVIntDB.log") and answers false when the table is not sound. A table not
// created yet has nothing to check.
bool CheckTable(const QString& caminhoTabela, const QString& raiz, const QString& aplicacao);

// ---- Structure check -----------------------------------------------------
// The key of a file in TbVerEstru, the same from every station however it
// reaches the data folder (another mount point, a final "/", a link): the
// folder relative to the data root `raiz` with a final "\" (nothing for the
// root itself), then the table's file name with ".DB", all in capitals
// (TABELAS\001\TBLCT.DB). A folder outside the root keeps its full path,
// links resolved.
QString ChaveVerEstru(const QString& pasta, const QString& arquivo, const QString& raiz);

// Makes sure the table file exists with the current structure before it is
// opened. `arquivo`: the file name without extension (TbLct, TbLcl0012024,
// TbLcl0012024_x), blank to use the dictionary name; `nomeDicionario`: the
// name the dictionary describes it by (TbLct, TbLcl, TbLcl_x); `pasta`: its
// folder, with or without final "\"; `raiz`: DiretorioRaiz.
// A missing file is created; a file whose TbVerEstru row is older than
// VersaoDicionario, or whose structure no longer matches the dictionary (a
// restored older file), is restructured keeping its rows; a file without its
// row that matches the dictionary only gets its row. The
// work runs while this station holds the file's TbVerEstru row, so two
// stations never create or restructure one file at once; while another
// station holds it the operator is asked to wait or give up.
// False (after its message) when the creation or restructure failed, the
// operator gave up, or (maintenance start) the integrity check refused the
// table, silently then.
bool VerificaEstrutura(const QString& arquivo, const QString& nomeDicionario, const QString& pasta,
                       const QString& raiz);
