#pragma once

// The exit window: leave the program, restart or shut down the computer.
// The main window's close query calls ConsultaSaida and closes only when it
// answers true.

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What leaving needs from the rest of the program; the program fills it at
// start, tests fill it with fakes. An empty function is skipped.
struct ServicosSaida {
    // Full path of the session marker (the program's temporary folder + "QV.log").
    QString marcadorSessao;
    // Positions the company table on the working company and gives its last
    // backup `bac_emp` (a null date when it never had one); false when the
    // row or the date cannot be read.
    std::function<bool(QDate& ultimoBackup)> ultimoBackup;
    // Shows the backup warning modally (the date is null when never backed up).
    std::function<void(const QDate& ultimoBackup)> avisoBackup;
    // Deletes the logged operator's session row (TbOprLog: CodigoOperador, "QV") when found.
    std::function<void()> removeSessao;
    // Today's date; the system's when empty.
    std::function<QDate()> hoje;
};

class TForDesligar : public QDialog {
    Q_OBJECT
public:
    explicit TForDesligar(const ServicosSaida& servicos, QWidget* parent = nullptr);
    ~TForDesligar() override;

    // 'N' nothing chosen, 'S' leave, 'R' restart the computer, 'D' shut it down.
    char Opcao = 'N';

    QGroupBox* Rd_Desligar = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancelar = nullptr;

    // More than three days since the last backup (dates only; never counts as
    // older than any limit).
    static bool BackupAtrasado(const QDate& ultimoBackup, const QDate& hoje);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int r) override;

private:
    void FormActivate();
    void btOkClick();
    void btCancelarClick();
    void FormClose();

    ServicosSaida servicos_;
    QButtonGroup* opcoes_ = nullptr;
    bool fechado_ = false;
};

// The main window's close query: shows the exit window and, when confirmed,
// asks the system to restart or shut down as chosen. True when the main
// window may close.
bool ConsultaSaida(const ServicosSaida& servicos, QWidget* janelaPrincipal);
