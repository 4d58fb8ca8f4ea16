#pragma once

// "Importação do Darf": the DARF program's prepared entries (TbLctDF) into
// the journal by period, accounts and registries; no kind, default date or
// batch.

#include "interchange/ui/UniImp.h"

class TForImpDarf : public TForImportacao {
    Q_OBJECT
public:
    explicit TForImpDarf(QWidget* parent = nullptr);

protected:
    std::unique_ptr<MembroImportacao> Membro() const override;
};
