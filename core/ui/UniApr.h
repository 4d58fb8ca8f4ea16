#pragma once

// The start window: on screen from the moment the system tables start
// building until an operator has logged in. It first shows the start-up's
// progress in its status bar; once the operator list is filled its password
// bar comes up and the login runs from it.

#include "core/SelecaoEmpresa.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace db {
class Table;
}

// What the login needs from the rest of the program; the program fills it
// from the system data module and the main window, tests with their own.
struct ServicosLogin {
    db::Table* tbOpr = nullptr;
    db::Table* tbOprLog = nullptr;
    db::Table* tbEmp = nullptr;
    // The company opening (company data module rebuilt, status panels).
    ServicosSelecao selecao;
    // Re-reads the company table onto the working company (PosicionaEmpresa).
    std::function<void()> posicionaEmpresa;
    // Makes the main window visible (its show and first activation run).
    std::function<void()> mostraPrincipal;
    // The login's level test refused the opened company.
    std::function<void()> recusaEmpresaPorNivel;
    // Shows the integrity results modally. Default: TForVerResult.
    std::function<void()> mostraResultados;
    // A control file closes the data folder: the main window is freed and the
    // process ends with `codigo`. Default: the event loop ends with it.
    std::function<void(int codigo)> encerraProcesso;
    // Frees what the operator still held in the semaphores (a crash of its
    // station); default LimpaTravasDoOperador.
    std::function<void(int codigoOperador)> limpaTravas;
    // The status texts go back to the main window once this window is gone.
    std::function<void()> devolveStatus;
};

class TForApr : public QWidget {
    Q_OBJECT
public:
    explicit TForApr(const ServicosLogin& servicos, QWidget* parent = nullptr);
    ~TForApr() override;

    // Refused passwords so far, plus one.
    int Tentativas = 1;

    QLabel* Lb_Versao = nullptr;
    QLabel* Image_Vispo = nullptr;
    QLabel* Image_Sistema = nullptr;
    QList<QPixmap> Image_lista;
    QStatusBar* Barra = nullptr;
    QWidget* Barra_Senha = nullptr;
    QLabel* Lb_Opr = nullptr;
    QComboBox* Ed_Nome = nullptr;
    QLabel* Lb_Sen = nullptr;
    QLineEdit* Ed_Senha = nullptr;
    QPushButton* BtSen1 = nullptr; // "&Ok"
    QPushButton* BtSen2 = nullptr; // "&Cancela"

    // The services, when they are known only after the window is up (the
    // system data module is built while it shows the progress).
    void DefineServicos(const ServicosLogin& servicos) { servicos_ = servicos; }

    // Text of the status panel (panel 0).
    QString TextoStatus() const;
    void MostraStatusInicio(const QString& texto);

    // Step 9 of the start: the password bar shown, the operator list filled
    // from TbOpr with the network user's operator preselected, the password
    // box focused.
    void PreparaLogin();
    bool SenhaVisivel() const { return senhaVisivel_; }

    // True once the login succeeded (the main window is up).
    bool Logado() const { return logado_; }

    void BtSen1Click();
    void BtSen2Click();
    void BarraClick();
    void FormActivate();
    // The message hook while the window is active: F1 to F12 reach no window.
    bool FiltraTeclas(QKeyEvent* evento, QWidget* destino);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void fecha();
    void preencheSenhaDebug();
    QLabel* painel_ = nullptr;
    ServicosLogin servicos_;
    bool senhaVisivel_ = false;
    bool primeiraVez_ = true;
    bool fechando_ = false;
    bool logado_ = false;
};

// The start window while it exists (status texts go to its bar).
extern TForApr* ForApr;
