#pragma once

// The phrase of the day: a saying with its author drawn at random from the
// phrase file, further draws and the way back through the ones shown, and
// the switch that shows the window at the next starts.

#include "admin/Frases.h"
#include "admin/TabelaTexto.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace db {
class Table;
}

class TForFrase : public QDialog {
    Q_OBJECT
public:
    explicit TForFrase(QWidget* parent = nullptr);
    ~TForFrase() override;

    QLabel* Label_Frase = nullptr;
    QLabel* Label_Autor = nullptr;
    QPushButton* Bot_Prox = nullptr;
    QPushButton* Bot_Ant = nullptr;
    QPushButton* Bot_Sair = nullptr;
    QCheckBox* Cb_Inicio = nullptr;

    TTextTable TbFrases;
    const HistoricoFrases& historico() const { return historico_; }

    // The draws of every new window (tests); an empty function goes back to
    // the program's random numbers.
    static void DefineSorteio(HistoricoFrases::Sorteio sorteio);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void Bot_ProxClick();
    void Bot_AntClick();
    void Cb_InicioClick();
    void mostra(int registro);
    db::Table& tbOpr();

    HistoricoFrases historico_;
    bool aberta_ = false;
    std::unique_ptr<db::Table> tbOprPropria_;
};
