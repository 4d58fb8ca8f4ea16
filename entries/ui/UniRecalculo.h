#pragma once

// "Recálculo de Totais": rebuilds the company's running totals from its
// entries (RecalculaTotais of entries/Totais.h), showing each pass in its
// status bar and the rows read in its progress bar. Its callers create it,
// show it, call RecalculaTotais and close it.

#include <QWidget>

class QProgressBar;
class QStatusBar;

class TForRecalculo : public QWidget {
    Q_OBJECT
public:
    explicit TForRecalculo(QWidget* parent = nullptr);
    ~TForRecalculo() override;

    QProgressBar* Barra = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The whole TbTot of the working company rebuilt; failures are reported
    // here (the service's messages, or the error that stopped it). Nothing
    // without a working company.
    Q_INVOKABLE void RecalculaTotais();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool registrada_ = false;
};
