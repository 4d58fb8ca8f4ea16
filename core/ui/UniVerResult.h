#pragma once

// The results window: the lines the integrity check wrote during a
// maintenance start, shown after the password; "&Limpar" erases them.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TForVerResult : public QDialog {
    Q_OBJECT
public:
    explicit TForVerResult(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Color95Button1 = nullptr; // "&Sair"
    QPushButton* Color95Button2 = nullptr; // "&Limpar"

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormActivate();
    void Color95Button1Click();
    void Color95Button2Click();
    bool carregado_ = false;
};
