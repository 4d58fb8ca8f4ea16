#pragma once

// "Cópia de dados entre empresas": the destination chosen on the company
// grid, the registries ticked, the copy run by the service (Copia.h).

#include "interchange/Copia.h"
#include "platform/db/Table.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;
namespace ui {
class TDB3DGrid;
class GridModel;
}

class TForCopia : public QWidget {
    Q_OBJECT
public:
    explicit TForCopia(QWidget* parent = nullptr);
    ~TForCopia() override;

    ui::TDB3DGrid* DB3DGrid1 = nullptr;
    std::array<QCheckBox*, QuantidadeOpcoesCopia> Caixas{};
    QPushButton* BtCopiar = nullptr;
    QPushButton* BtSair = nullptr;
    // The company table on a cursor of the window's own: choosing the
    // destination never moves the program's cursor over the companies.
    db::Table TbEmp;

    // Algorithm of a chart box: whole table, or the accounts chosen in the picker.
    void SelecionaPlano(OpcaoCopia opcao);
    void BtCopiarClick();
    const SelecaoPlanoCopia& Selecao(OpcaoCopia opcao) const { return planos_[int(opcao)]; }

private:
    ui::GridModel* modelo_ = nullptr;
    std::array<SelecaoPlanoCopia, 4> planos_;
};
