#pragma once

// "Configuração de Impressão em Modo Texto": the printer the books and
// reports use in text mode, saved per station ("Impressoras.ini") or per
// operator (the operator's row), with admin/ConfigImpressora.h.

#include "admin/ConfigImpressora.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

class TForImp : public QWidget {
    Q_OBJECT
public:
    explicit TForImp(QWidget* parent = nullptr);
    ~TForImp() override;

    QTabWidget* PageControl1 = nullptr;
    QComboBox* Cb_Imp = nullptr;
    QComboBox* Cb_Porta = nullptr;
    QComboBox* Cb_Enderecos = nullptr;
    QCheckBox* Cb_Spool = nullptr;
    QCheckBox* Cb_Vei = nullptr;
    QCheckBox* Cb_ConImp = nullptr;
    QCheckBox* cb_caracter = nullptr;
    QComboBox* Cb_PortasCheque = nullptr;
    QPushButton* BtImp1 = nullptr; // "&Ok"
    QPushButton* BtImp2 = nullptr; // "&Sair"

    // The station file this window reads and writes.
    static QString ArquivoEstacao();
    // Where the machine's ports come from (tests replace it).
    static void DefineFontesPortas(FontesPortas fontes);

    void BtImp1Click();
    // The operator's settings into the window.
    void Load();

private:
    void mostra(const ConfiguracaoImpressao& c);
    // The window's values; false (after telling the operator) when a typed
    // port names none of the machine's.
    bool coleta(ConfiguracaoImpressao& c);

    PortasMaquina portas_;
    ConfiguracaoImpressao carregada_; // the carried values the window does not show
};
