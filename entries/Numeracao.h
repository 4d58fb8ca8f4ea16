#pragma once

#include <QString>

namespace db {
class WriteUnit;
}

// The one numbering of the journal and of the batches' entry tables, used
// by every writer of their rows. Inside the write unit that inserts, the next
// number is one above the highest number in use, as an entry's own number or
// as a counter-entry's link (VIN_LCT): a deleted main entry's number never
// comes back, so a new entry never adopts the counter-entries left behind.
// The unit holds the folder's write lock, so no other station can take the
// same number before the unit ends.
qint64 ProximoNumeroLancamento(db::WriteUnit& unidade, const QString& tabela = QStringLiteral("TbLct"),
                               const QString& pasta = {});
