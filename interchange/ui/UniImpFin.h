#pragma once

// "Importação do Financeiro": the financial program's payables and
// receivables, its prepared entries and its cheques into the journal, by
// kind, period, source batch, accounts and registries, with an optional
// default date and target batch, the cheques' date and the format of the
// complementary histories.

#include "interchange/ui/UniImp.h"

class QComboBox;
class QLineEdit;

class TForImpFin : public TForImportacao {
    Q_OBJECT
public:
    explicit TForImpFin(QWidget* parent = nullptr);

    QLineEdit* Ed_Lote = nullptr;        // the financial program's batch, three digits
    QGroupBox* Rg_DataCheque = nullptr;  // "Data de Lançamento" (0), "Data de Vencimento" (1)
    QButtonGroup* DatasCheque = nullptr;
    QComboBox* Cb_Historico = nullptr;   // format of the complementary histories

protected:
    std::unique_ptr<MembroImportacao> Membro() const override;
    std::optional<QString> LeCamposProprios() override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    int loteOrigem_ = 0; // Ed_Lote as read for the run
};
