#pragma once

// The year-end closing window: the company's closings on the grid, the card
// of a new closing (chart, period, entries' date, profit and loss accounts,
// histories, item, the single closing account when the company uses one) with
// its groups grid, Ok running the closing engine, Excluir cancelling a
// closing, Listar printing the closings through the books library.

#include "core/ui/CadastroBase.h"
#include "entries/Encerramento.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTableWidget;
#include "platform/ui/CodeField.h"

namespace ui {
class MaskEdit;
}

class TForEnc : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForEnc(QWidget* parent = nullptr);

    QLineEdit* Ed_Num = nullptr;
    QComboBox* Cb_Tipo = nullptr;
    ui::MaskEdit* Ed_Data1 = nullptr;
    ui::MaskEdit* Ed_Data2 = nullptr;
    ui::MaskEdit* Ed_DataEnc = nullptr;
    ui::CodeEdit* Ed_ContaLucro = nullptr;
    ui::CodeEdit* Ed_ContaPreju = nullptr;
    ui::CodeEdit* ed_ContaEnc = nullptr;
    ui::CodeEdit* ed_HPLucros = nullptr;
    ui::CodeEdit* ed_HPPreju = nullptr;
    ui::CodeEdit* ed_HPEnc = nullptr;
    QPlainTextEdit* ed_HVLucro = nullptr;
    QPlainTextEdit* ed_HVPreju = nullptr;
    QPlainTextEdit* Ed_HVEnc = nullptr;
    ui::CodeEdit* ed_Red = nullptr;
    // Every way of leaving a field checks it as Enter does: a code field (or
    // the groups grid) is resolved, a date and an account refused.
    ui::FieldExits* Saidas = nullptr;
    QGroupBox* RG_ForEnc = nullptr;
    QTableWidget* GradeGrupos = nullptr;
    QTableWidget* GradeOculta = nullptr; // the confirmed codes and descriptions, never shown
    QProgressBar* Barra = nullptr;

    // The card's held codes.
    qint64 NumeroAlterado = 0;
    QString ContaLucro, ContaPreju, ContaEnc;
    qint64 ReduzidoLucro = 0, ReduzidoPreju = 0, ReduzidoEnc = 0;
    qint64 CodigoRed = 0, HistoricoPreju = 0, HistoricoLucro = 0, HistoricoEnc = 0;
    Money SaldoContaUnica;
    bool Saindo = false; // Sair is leaving the card

    bool ContaUnica() const { return contaUnica_; }
    // Resolves the code typed in a row of the groups grid; false when no group was found or chosen.
    bool SelecionaGrupo(int linha);
    // The card as the engine takes it.
    CartaoEncerramento Cartao() const;
    FormaEncerramento Forma() const;
    // Runs the closing of the card (Ok).
    void Encerra();
    // The delete flow: cancels the current closing after the questions.
    void ExcluiEncerramento();

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    // Ok and Page Down reach the frame's save, which asks this first: the
    // closing runs here and the frame's own row insertion never does.
    bool ValidaFicha() override;
    void GravaCampos(db::Table&) override {}
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static Definicao definicao();
    void resetaGrupos();
    void ajustaOculta();
    bool teclaDaGrade(QKeyEvent* evento);
    bool resolveLinha(int linha);
    bool saiDaLinha(int linha, bool enter);
    // The current row is being put back after its leaving was refused.
    bool voltaALinha_ = false;
    void sobe(int linha);
    void desce(int linha);
    bool resolveConta(ui::CodeEdit& campo, QString& codigo, qint64& reduzido);
    bool resolveHistorico(ui::CodeEdit& campo, qint64& codigo);
    void mostraConta(ui::CodeEdit* campo, const QString& codigo, qint64& reduzido);
    void ligaSaidas();
    // Leaving a date field: a date, and one that keeps the period in order
    // (the message shown otherwise).
    bool deixaData(ui::MaskEdit* campo, CampoEncerramento qual);
    // A groups row whose typed text is not its confirmed code is resolved
    // (or refused) when it is left; an emptied row drops its code.
    bool deixaLinha(int linha);
    db::Table& plano() const;
    void escolheForma(FormaEncerramento forma);
    void focaCampo(CampoEncerramento campo);

    bool contaUnica_ = false;
    bool gerencial_ = false;
    bool planoSecundario_ = false;
    QRadioButton* formas_[3] = {};
    QList<QWidget*> controlesUnica_;
    int enterNoMemo_ = 0;
};
