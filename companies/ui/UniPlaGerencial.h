#pragma once

// The managerial chart window: a second chart with its own structural and
// reduced codes, kept in the central folder (the secondary one when the
// company chose it), each account with its side and its counterpart in the
// head office's managerial chart.

#include "companies/ui/JanelaPlano.h"

class TForPlaG : public TJanelaPlano {
    Q_OBJECT
public:
    explicit TForPlaG(QWidget* parent = nullptr);

protected:
    void LoadGets() override;
    ContaPlano contaDaFicha() override;
    bool validaEspecifico() override;
    bool emUso(const QString& codigo) override;
    QString confirmaSintetica() const override;
    bool TeclaDoCampo(QKeyEvent* evento, QWidget* campo) override;
    void AcrescentaTabelas(ListaTabelas& lista) override;

private:
    static Definicao definicao();
};
