#pragma once

// The frame of the three payroll import windows: the file field with its
// dialog (the O key in the Darodiz window; Alt+O in the others, whose field
// takes an "o"), the batch and default-date fields of the kinds that have
// them, the progress bar of the Darodiz import, Importar and Sair. The run is the payroll service's;
// the window gathers the fields and shows the answer.

#include "interchange/Folha.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace ui {
class MaskEdit;
}

class JanelaFolha : public QWidget {
    Q_OBJECT
public:
    JanelaFolha(TipoFolha tipo, const QString& nome, const QString& titulo, QWidget* parent = nullptr);
    ~JanelaFolha() override;

    QLineEdit* Ed_Arquivo = nullptr;
    QPushButton* BotaoAbrir = nullptr; // OpenButton2, or Btn_Abrir in the Darodiz window
    ui::MaskEdit* Ed_Lote = nullptr;   // not in the Darodiz window
    ui::MaskEdit* Ed_Data = nullptr;   // the RH window only
    QProgressBar* Gauge = nullptr;     // the Darodiz window only
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;

    QString NomePadrao() const { return m_nomePadrao; }
    void AbreArquivo();
    void BtOkClick();
    const ResultadoFolha& UltimoResultado() const { return m_ultimo; }

    // Opens the error log for the operator (tests record the path instead).
    static std::function<void(const QString& caminho)>& AbreLog();

private:
    void registraTabelas();
    bool loteValido();
    void mostraResultado(const ResultadoFolha& r, const AmbienteFolha& ambiente);
    TipoFolha m_tipo;
    QString m_nomePadrao;
    ResultadoFolha m_ultimo;
    bool m_tabelasAbertas = false;
};
