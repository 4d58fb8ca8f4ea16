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
class CodeCells;
class FieldExits;
class MaskEdit;
}

class TForImpLivTot : public QWidget {
    Q_OBJECT
public:
    explicit TForImpLivTot(QWidget* parent = nullptr);
    ~TForImpLivTot() override;

    QComboBox* CoBMes = nullptr;
    QSpinBox* Ed_Ano = nullptr;
    ui::MaskEdit* Ed_DataCt = nullptr;
    QPushButton* Color95Button1 = nullptr; // "&Processar"
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;
    QLabel* DRLabel1 = nullptr;
    TMoveGrid* GradeLan = nullptr;
    QProgressBar* Barra = nullptr;
    // The grid's account and history cells are resolved however they are left.
    ui::FieldExits* Saidas = nullptr;
    ui::CodeCells* CelulasGrade = nullptr;

    // The period of the month and year the controls show now.
    std::optional<PeriodoCfop> Periodo() const;
    // The controls on the working period (today's month when there is
    // none): at every activation of the window.
    void MostraPeriodo();
    QList<LinhaCfop> Linhas() const;
    const ResultadoImportacao& UltimoResultado() const { return resultado_; }
    // The running flag: set from the start of a run to its clean-up.
    bool Executando() const { return executando_; }

public slots:
    void ProcessaTotaisCFOP();
    void BtOkClick();
    // The names of the accounts and history of `linha` (from 0).
    void GradeLanDblClick(int linha);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool ValidaGrade(const std::optional<QDate>& data);
    void TeclaGrade(int& tecla);
    // Resolves the account typed in a debit or credit cell (picker when
    // needed).
    void ValidaConta(int linha, int coluna);
    void ValidaHistorico(int linha);
    // A cell of the accounts or the history whose text is not the code the
    // window put there (typed, or set from outside).
    bool aResolver(int linha, int coluna) const;
    bool resolveCelula(int linha, int coluna);
    void defineResolvida(int linha, int coluna, const QString& codigo);
    CadastrosCfop cadastros() const;

    ResultadoImportacao resultado_;
    bool tabelasAbertas_ = false;
    bool executando_ = false;
    bool continua_ = false;
};
