/*
 * Parses a typed date field once into a DataDigitada: blank gives the empty value, parsable text
 * gives the date, anything else gives the unreadable marker.
 */
#include "core/DataDigitada.h"

#include "platform/text/Dates.h"

bool DataPreenchida(const QString& texto) {
    return !datas::isBlank(texto);
}

DataDigitada LeDataDigitada(const QString& texto) {
    if (!DataPreenchida(texto))
        return {};
    const QDate d = datas::fromText(texto);
    return d.isValid() ? DataDigitada(d) : DataDigitada::ilegivel();
}

DataDigitada LeDataDigitadaCompleta(const QString& texto) {
    if (!DataPreenchida(texto))
        return {};
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? DataDigitada(d) : DataDigitada::ilegivel();
}
