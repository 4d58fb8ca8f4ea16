#pragma once

// The window frame of the table imports: kind choice, period, registry
// pickers, default date and target batch, the account grid, progress and
// the Ok/Sair panel. A member window gives its kinds, its suggestion file,
// the first levels its grid admits and the member of the import run; the
// run itself is ServicoImportacao's (interchange/Importacao.h).

#include "interchange/Importacao.h"
#include "interchange/ImportacaoContas.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
namespace ui {
class CodeCells;
class FieldExits;
class MaskEdit;
}

struct DefinicaoImportacao {
    QString nomeForm;         // "ForImpLiv"
    QString titulo;           // the caption
    QString tituloListagem;
    QStringList tipos;        // items of Rg_Tipo; none: no kind choice
    int tipoInicial = 0;
    bool temGravacao = true;  // the group "Dados para gravação"
    QString arquivoSugestoes; // "ContasQV.TXT"
    int nivelMinimo = 1, nivelMaximo = 4;
    QString rotuloPeriodo;    // the label of the period fields; empty: "Período de:"
    // The warning after a run that listed nothing (none: the usual question).
    QString avisoSemRegistros;
    // Enter, Up and Page Down on Ed_LoteCt move on, back and press Ok.
    bool teclasDoLote = true;
    // Leaving Ed_DataCt with a date warns that rows due before it stay out.
    bool avisoDoVencimento = true;
};

class TForImportacao : public QWidget {
    Q_OBJECT
public:
    ~TForImportacao() override;

    QGroupBox* Rg_Tipo = nullptr;
    QButtonGroup* Tipos = nullptr;
    ui::MaskEdit* Ed_Data1 = nullptr;
    ui::MaskEdit* Ed_Data2 = nullptr;
    QCheckBox* Cb_Hist = nullptr;
    QCheckBox* Cb_Red = nullptr;
    QCheckBox* Cb_Cent = nullptr;
    QGroupBox* Rg_Gravar = nullptr;
    ui::MaskEdit* Ed_DataCt = nullptr;
    ui::MaskEdit* Ed_LoteCt = nullptr;
    QTableWidget* GradeContas = nullptr;
    // The grid's code cells are resolved however they are left.
    ui::FieldExits* Saidas = nullptr;
    ui::CodeCells* CelulasGrade = nullptr;
    QProgressBar* Barra = nullptr;
    QLabel* Status = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;

    // The chosen keys of the three pickers.
    QStringList Historicos, Receitas, Centros;

    // The last run's answer (its records feed the listing).
    const ResultadoImportacao& UltimoResultado() const { return resultado_; }
    bool Executando() const { return executando_; }
    int TipoEscolhido() const;

    // The grid's codes, row 1 first.
    QStringList CodigosDaGrade() const;
    // Resolves what was typed in row `linha` (picker when needed); false
    // when the row ends up empty.
    bool ValidaLinha(int linha);

public slots:
    void BtOkClick();

protected:
    TForImportacao(DefinicaoImportacao definicao, QWidget* parent = nullptr);
    // The member of the run for the current choices.
    virtual std::unique_ptr<MembroImportacao> Membro() const = 0;
    // Reads the member window's own fields once, after the dates: the
    // message of the first that does not read (nothing when all read).
    virtual std::optional<QString> LeCamposProprios() { return std::nullopt; }
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    const DefinicaoImportacao definicao_;
    QString configuracao_;

private:
    // What leaving Ed_DataCt checks, however it is left.
    bool saiDaDataPadrao();
    void seleciona(QCheckBox* caixa, const QString& titulo, const QString& tabela, const QString& codigo,
                   const QString& nome, QStringList& chaves);
    bool escolheConta(int linha, std::optional<ContaDoPlano> candidata);
    // ValidaLinha for a way of leaving row `linha`: the operator's Enter, or
    // a move (an arrow, Ok, Page Down), which a picker he escapes refuses.
    bool saiDaLinha(int linha, bool enter);
    // Row `linha` shows the code the window put there (loaded or resolved).
    bool resolvida(int linha) const;
    void carregaSugestoes();
    void salvaSugestoes();
    void mostraListagem();
    QString arquivoSugestoes() const;
    void foca(CampoImportacao campo);

    QList<ContaDoPlano> plano_;
    ResultadoImportacao resultado_;
    bool executando_ = false;
    bool continua_ = false;
    bool primeiraAtivacao_ = true;
};
