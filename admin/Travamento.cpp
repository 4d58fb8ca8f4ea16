/*
 * Reads and writes the station's table-locking switch in the program's INI; the write changes the
 * in-memory TravamentoAtivo flag only after the INI has taken the new value.
 */
#include "admin/Travamento.h"

#include "core/Contexto.h"
#include "platform/ini/IniFile.h"

bool TravamentoConfigurado(const QString& arquivoIni) {
    return IniFile(arquivoIni).readString(QStringLiteral("CONFIG"), QStringLiteral("TRAVAMENTO"),
                                          QStringLiteral("INATIVO")) == QLatin1StringView("ATIVO");
}

bool GravaTravamento(const QString& arquivoIni, bool ativo) {
    if (!IniFile(arquivoIni).writeString(QStringLiteral("CONFIG"), QStringLiteral("TRAVAMENTO"),
                                         ativo ? QStringLiteral("ATIVO") : QStringLiteral("INATIVO")))
        return false;
    TravamentoAtivo = ativo;
    return true;
}
