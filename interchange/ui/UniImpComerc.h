#pragma once

// "Importação do Sistema Comercial": the commercial program's prepared
// entries (TBLCTCM) into the journal, by kind of movement (entries, exits or
// both), period, accounts and registries, with an optional default date and
// target batch.

#include "interchange/ui/UniImp.h"

class TForImpComerc : public TForImportacao {
    Q_OBJECT
public:
    explicit TForImpComerc(QWidget* parent = nullptr);

protected:
    std::unique_ptr<MembroImportacao> Membro() const override;
};
