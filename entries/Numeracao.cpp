/*
 * Hands out the next entry number from the write unit, counting both own numbers and counter-entry
 * links.
 */
#include "entries/Numeracao.h"

#include "platform/db/WriteUnit.h"

#include <algorithm>

qint64 ProximoNumeroLancamento(db::WriteUnit& unidade, const QString& tabela, const QString& pasta) {
    return unidade.nextNumber(tabela, QStringList{QStringLiteral("NUM_LCT"), QStringLiteral("VIN_LCT")}, pasta);
}
