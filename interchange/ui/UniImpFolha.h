#pragma once

// "Importação do Sistema de Folha de Pagamento RH".

#include "interchange/ui/FolhaJanela.h"

class TForImpFolha : public JanelaFolha {
    Q_OBJECT
public:
    explicit TForImpFolha(QWidget* parent = nullptr);
};
