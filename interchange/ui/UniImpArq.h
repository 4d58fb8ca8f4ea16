#pragma once

// "Importação de Arquivos": up to three plain text files loaded into the
// working company (histories, accounts, the print image of an entries
// listing), in that order, by the services of interchange/ImportaTexto.h.
// A file that fails stops the run and writes nothing of its own.

#include "interchange/ImportaTexto.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

class TForImpArq : public QWidget {
    Q_OBJECT
public:
    explicit TForImpArq(QWidget* parent = nullptr);
    ~TForImpArq() override;

    QGroupBox* GroupBox1 = nullptr; // "Arquivos"
    QLineEdit* Ed_Hist = nullptr;
    QLineEdit* Ed_Pla = nullptr;
    QLineEdit* Ed_Lanc = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Ordem dos Lançamentos"
    QRadioButton* RB1 = nullptr;    // "1° Crédito"
    QRadioButton* RB2 = nullptr;    // "1° Débito"
    QProgressBar* PbImp = nullptr;
    QPushButton* Color95Button1 = nullptr; // "&Importar"
    QPushButton* Color95Button2 = nullptr; // "&Sair"

    bool TabelasAbertas = false;

    // The run of "&Importar". True when every named file was imported.
    bool Importa();

private:
    void escolheArquivo(QLineEdit* destino);
    ProgressoImportaTexto progresso();
    void releTabelas();
};
