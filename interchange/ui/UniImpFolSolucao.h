#pragma once

// "Importação do Sistema de Folha de Pagamento Darodiz": one batch per file.

#include "interchange/ui/FolhaJanela.h"

class TFormImpFolSolucao : public JanelaFolha {
    Q_OBJECT
public:
    explicit TFormImpFolSolucao(QWidget* parent = nullptr);
};
