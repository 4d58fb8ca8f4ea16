#pragma once

// The entry filter dialog "Filtro de lançamentos": dates, values, debit and
// credit accounts, batch and cost centre. It keeps the codes the lookups
// resolve and hands them to MontaFiltro, which writes the table filter of the
// entries grid (the working batch's condition always part of it).

#include "entries/FiltroLancamentos.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QKeyEvent;
namespace db {
class Table;
}
namespace ui {
class CodeEdit;
class FieldExits;
class MaskEdit;
}

class TForFilter : public QDialog {
    Q_OBJECT
public:
    // `tabela` is the entries grid's table the filter is set on.
    explicit TForFilter(db::Table& tabela, QWidget* parent = nullptr);

    ui::MaskEdit *Ed_DataIni = nullptr, *Ed_DataFim = nullptr, *Ed_Lote = nullptr;
    QLineEdit *Ed_ValorIni = nullptr, *Ed_ValorFim = nullptr;
    // Each holds the code behind the name it shows, resolved however it is
    // left (Filtrar included).
    ui::CodeEdit *Ed_ContaDebito = nullptr, *Ed_ContaCredito = nullptr, *Ed_Custos = nullptr;
    QPushButton *Bt_Filtrar = nullptr, *Bt_Retirar = nullptr, *Bt_Sair = nullptr;

    // What the dialog holds, as MontaFiltro reads it.
    FiltroLancamentos Filtro() const;

    void Filtrar();
    void Retirar();

protected:
    // Entering an account or the cost centre shows its code, selected; a
    // value shows selected, or empty when it is 0.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool tecla(QKeyEvent* e, QWidget* campo);

    db::Table& tabela_;
    ui::FieldExits* saidas_ = nullptr;
};
