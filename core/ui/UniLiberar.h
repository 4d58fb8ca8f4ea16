#pragma once

// The recovery window: shown at start when the session marker of an earlier
// run is still there (that run did not end cleanly). It offers the integrity
// check and sets the start mode, or ends the program.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

class TForLiberar : public QDialog {
    Q_OBJECT
public:
    explicit TForLiberar(QWidget* parent = nullptr);
    ~TForLiberar() override;

    // True once a choice that goes on was confirmed.
    bool Continuar = false;

    QLabel* lb_encerrado = nullptr;
    QGroupBox* Rd_Liberar = nullptr;
    QPushButton* btOk = nullptr;
    // The chosen item (0 to 3) of Rd_Liberar.
    int ItemEscolhido() const;
    void EscolheItem(int item);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void done(int r) override;

private:
    void FormActivate();
    void btOkClick();
    void FormClose();

    QButtonGroup* itens_ = nullptr;
    bool fechado_ = false;
};
