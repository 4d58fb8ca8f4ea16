#pragma once

// The logged operator's row of TbOpr, found by NomeOperador and
// SenhaOperador (the stored hash): on the system data module's table while
// the module exists, else on a cursor of the system folder's own. The main
// window keeps the operator's choices there (the tool bar's place, the
// phrase of the day, the appearance).

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The columns asked for, by the names given; nullopt when the row, the
// table or one of the columns is missing.
std::optional<QMap<QString, QString>> LeColunasDoOperador(const QStringList& colunas);
std::optional<QString> LeColunaDoOperador(const QString& coluna);
// Puts the row in edit, writes the column and posts; false when the row is
// missing, another cursor holds it, or the write fails (the edit cancelled).
bool GravaColunaDoOperador(const QString& coluna, const QString& valor);
