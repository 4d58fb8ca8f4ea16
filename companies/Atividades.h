#pragma once

// The municipal activity list "TBATIV.TXT" of the data folder: one activity
// per line, the code, "|", the description (Windows-1252). A company keeps
// its activity's code in LAD_EMP; the card shows "code-DESCRIPTION".

#include "core/LeituraRegistros.h"
#include "platform/db/Dataset.h"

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

// The list as a dataset kept in memory, in code order, with the fields
// CODIGO and DESCRICAO: what the record picker browses.
class TabelaAtividades : public db::Dataset, public bibliotecas::RegistrosNavegaveis {
public:
    explicit TabelaAtividades(const QList<Atividade>& lista);
    QString displayName() const override { return QStringLiteral("CdsListAtivDes"); }
    bool primeiro() override { return vaiPara(0); }
    bool proximo() override { return vaiPara(atual_ + 1); }
    bool anterior() override { return vaiPara(atual_ - 1); }
    int64_t marca() override { return linhas_.isEmpty() ? 0 : atual_ + 1; }
    bool volta(int64_t marca) override { return vaiPara(int(marca) - 1); }
    bool localiza(const QString& campo, const QString& texto) override;
    bool emMemoria() const override { return true; }

private:
    bool vaiPara(int linha);
    QList<Atividade> linhas_;
    int atual_ = 0;
};
