#pragma once

// The municipal activity list "TBATIV.TXT" of the data folder: one activity
// per line, the code, "|", the description (Windows-1252). A company keeps
// its activity's code in LAD_EMP; the card shows "code-DESCRIPTION".

#include <QList>
#include <QString>

struct Atividade {
    QString codigo;    // text before the first "|", trimmed (at most 6 characters)
    QString descricao; // text after it, trimmed, without accents, in capitals
};

// Reads the list from `arquivo` (a missing file is an empty list). The file
// comes from outside: lines and lengths are bounded. A line without "|" has
// an empty code and the whole line as description.
QList<Atividade> LeListaAtividades(const QString& arquivo);

// The list of the data folder (DiretorioRaiz + "TBATIV.TXT").
QList<Atividade> ListaAtividadesDoSistema();

// The activity whose code is `codigo` exactly, or else (when `prefixo`) the
// first in code order whose code begins with it; nullptr when none.
const Atividade* ProcuraAtividade(const QList<Atividade>& lista, const QString& codigo, bool prefixo = false);

// "code-DESCRIPTION", as the card shows an activity.
inline QString TextoAtividade(const Atividade& a) {
    return a.codigo + QLatin1Char('-') + a.descricao;
}
