#include "entries/Numeracao.h"

#include "platform/db/WriteUnit.h"

#include <algorithm>

qint64 ProximoNumeroLancamento(db::WriteUnit& unidade, const QString& tabela, const QString& pasta) {
    return std::max(unidade.nextNumber(tabela, QStringLiteral("NUM_LCT"), pasta),
                    unidade.nextNumber(tabela, QStringLiteral("VIN_LCT"), pasta));
}
