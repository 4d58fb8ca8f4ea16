#pragma once

// "Importação do Livros Fiscais": the tax-books program's prepared entries
// (TbLctLF) into the journal, by kind of book, period, accounts and
// registries, with an optional default date and target batch.

#include "interchange/ui/UniImp.h"

class TForImpLiv : public TForImportacao {
    Q_OBJECT
public:
    explicit TForImpLiv(QWidget* parent = nullptr);

protected:
    std::unique_ptr<MembroImportacao> Membro() const override;
};
