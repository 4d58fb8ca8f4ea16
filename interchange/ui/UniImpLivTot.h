#pragma once

// "Importação do Livros Fiscais por Totais": one month of the tax books
// summed per CFOP (Processar), proposed with the accounts and history of the
// company's CFOP table, edited in the grid and written as "LFT" entries
// (ImportaTotaisCfop, interchange/ImportaCfop.h).

#include "interchange/ImportaCfop.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TMoveGrid;
namespace ui {
class MaskEdit;
}

class TForImpLivTot : public QWidget {
    Q_OBJECT
public:
    explicit TForImpLivTot(QWidget* parent = nullptr);

    QComboBox* CoBMes = nullptr;
    QSpinBox* Ed_Ano = nullptr;
    ui::MaskEdit* Ed_DataCt = nullptr;
    QPushButton* Color95Button1 = nullptr; // "&Processar"
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;
    TMoveGrid* GradeLan = nullptr;
    QProgressBar* Barra = nullptr;

    // The period of the month and year the controls show now.
    std::optional<PeriodoCfop> Periodo() const;
    QList<LinhaCfop> Linhas() const;
    const ResultadoImportacao& UltimoResultado() const { return resultado_; }

public slots:
    void ProcessaTotaisCFOP();
    void BtOkClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool ValidaGrade();
    ResultadoImportacao resultado_;
};
