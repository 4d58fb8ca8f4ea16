#pragma once

// "Importação Folha de Pagamento Vispo": the in-house payroll system's file.

#include "interchange/ui/FolhaJanela.h"

class TForImpFolVispo : public JanelaFolha {
    Q_OBJECT
public:
    explicit TForImpFolVispo(QWidget* parent = nullptr);
};
