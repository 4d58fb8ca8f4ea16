#pragma once

// The batch register: the company's entry batches on the registry frame,
// with the operator's working batch (Selecionar, Fechar), the closing of a
// batch into the journal (Encerrar), its reopening (Recuperar) and the pull
// of journal entries into a new batch. The rules live in entries/Lotes.h and
// entries/RegrasLote.h; the window parses the card once, asks its questions
// and shows the answers.

#include "core/ui/CadastroBase.h"
#include "entries/Lotes.h"
#include "entries/RegrasLote.h"
#include "platform/ui/CodeField.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
namespace ui {
class MaskEdit;
}

// The pull's modal progress display: while it is shown nothing else of the
// program takes input.
class TForTransfere : public QDialog {
    Q_OBJECT
public:
    explicit TForTransfere(QWidget* parent = nullptr);
    void avanca(int feitos, int total);
    QLabel* Lb_Texto = nullptr;
    QProgressBar* Barra = nullptr;
};

class TForLot : public TCadastroBase {
    Q_OBJECT
public:
    explicit TForLot(QWidget* parent = nullptr);

    // Card.
    ui::MaskEdit* Ed_Num = nullptr;
    ui::MaskEdit* Ed_Ano = nullptr;
    ui::MaskEdit* Ed_Inicio = nullptr;
    ui::MaskEdit* Ed_Fim = nullptr;
    QLineEdit* Ed_Deb = nullptr;
    QLineEdit* Ed_Cre = nullptr;
    ui::CodeEdit* Ed_GDe = nullptr;
    ui::CodeEdit* Ed_GCr = nullptr;
    ui::CodeEdit* Ed_CCD = nullptr;
    ui::CodeEdit* Ed_CCC = nullptr;
    // Every way of leaving a code field resolves it.
    ui::FieldExits* Saidas = nullptr;
    QCheckBox* Cb_Recuperar = nullptr;
    QLineEdit* Ed_TotalDeb = nullptr;
    QLineEdit* Ed_TotalCred = nullptr;
    // The working batch's buttons, below Excluir.
    QPushButton* BtSelecionar = nullptr; // BtLot8
    QPushButton* BtFechar = nullptr;     // BtLot9
    QPushButton* BtEncerrar = nullptr;   // BtLot10
    QPushButton* BtRecuperar = nullptr;  // BtLot11
    // The pull's progress display, shown while it runs.
    TForTransfere* Progresso = nullptr;

    // State of the card.
    QString NumeroLote;
    QString GrupoDebito, GrupoCredito, CentroDebito, CentroCredito;

    // The operations of the working batch, on the grid's current row.
    Q_INVOKABLE void Selecionar();
    Q_INVOKABLE void Fechar();
    Q_INVOKABLE void Encerrar();
    Q_INVOKABLE void Recuperar();
    void ExcluirLote();
    // Pulls the journal entries the card selects into the new batch `chave`.
    bool TransfereLancamentos(const QString& chave);
    bool Transferindo() const { return transferindo_; }
    // The formatted reduced code, two spaces and the name of the chart
    // account (a group too) the text names; empty when none was chosen.
    // `estrutural`, when given, gets the account's structural code (empty when none).
    QString LocalizaGrupo(const QString& texto, QString* estrutural = nullptr);
    // The next sequence of the year the card will use.
    QString ProximoNumero();

protected:
    void LoadGets() override;
    void LimpaGets() override;
    void HabilitaCampos(bool ficha, bool codigo) override;
    bool ValidaFicha() override;
    QVariant CodigoDaFicha() override;
    void GravaCampos(db::Table& tabela) override;
    QWidget* CampoInclusao() override;
    QWidget* CampoAlteracao() override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;
    void AposIncluir(const QVariant& codigo) override;
    // Entering an account or centre box shows the stored code, all selected;
    // entering the grid refreshes the register.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static Definicao definicao();
    void montaCartao();
    void ligaSaidas();
    void montaBotoes();
    QString chaveDaGrade() const;
    // The card as typed, parsed once.
    CartaoLote cartao() const;
    int anoDaProposta() const;
    void fechaOutrasJanelas();
    void mostraPainelLote();
    db::Table* plano() const;
    bool transferindo_ = false;
};
