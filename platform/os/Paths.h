#pragma once

#include <QString>

// The system writes its paths as Windows texts: "TABELAS\", "Tabelas\001\TbLct.DB",
// "C:\DADOS\Tabelas\001", backslashes and any mix of case. These helpers turn
// such a text into the file system's path and keep the system's own rule
// that a folder text ends in "\".
namespace paths {

// The file system's path for a system path text:
// - '\' (and '/') separate components; empty components are dropped, and
//   so is a final separator;
// - each component is matched to the entry that exists on disk without
//   regard to case: an exact match first, else the first case-insensitive
//   match in sorted order;
// - from the first component that does not exist on, the components keep the
//   spelling given, so new folders and files take the caller's spelling;
// - a drive prefix ("C:") means nothing here and is dropped, leaving the
//   path absolute from the root ("C:\DADOS" is "/DADOS");
// - a relative path is resolved inside `base` (the current folder when
//   empty) and returned joined to `base` when one is given.
QString resolve(const QString& systemPath, const QString& base = {});
// True when the path names an existing file or folder.
bool exists(const QString& systemPath, const QString& base = {});
// Creates the folder and every missing folder above it, each missing one
// with the spelling given; true when the folder exists afterwards.
bool mkpath(const QString& systemPath, const QString& base = {});

// The system text with a final "\" (empty stays empty).
QString comBarra(const QString& systemPath);
// The system text without its final "\" or "/".
QString semBarra(const QString& systemPath);
// `folder` and `name` joined by exactly one "\".
QString join(const QString& folder, const QString& name);

} // namespace paths
