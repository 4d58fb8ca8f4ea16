#pragma once

// The backup and restore window "Backup de Dados": the backup page writes
// the chosen content items into an archive, the restore page puts them back
// from one. The window gathers the choices and shows progress; the work is
// the backup service's (admin/Backup.h).

#include "admin/Backup.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TForAvisoBackup;

namespace ui {
class PageControl;
}

class TForBac : public QDialog {
    Q_OBJECT
public:
    // `servicos` empty: the program's own (ServicosBackupDoPrograma).
    explicit TForBac(QWidget* parent = nullptr, ServicosBackup servicos = {});
    ~TForBac() override;

    ui::PageControl* Pagina = nullptr;
    QWidget* Pagina_Gerar = nullptr;
    QWidget* Pagina_Restaurar = nullptr;
    QLineEdit* SaveEdit = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* Ed_Titulo = nullptr;
    QListWidget* Lb_Conteudo = nullptr;
    QCheckBox* Cb_Pers = nullptr;
    QPushButton* Bt_Gerar = nullptr;
    QPushButton* Bt_Cancelar = nullptr;
    QLineEdit* OpenEdit = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* Ed_Titulo1 = nullptr;
    QPushButton* Bt_Restaurar = nullptr;
    QPushButton* Bt_Cancelar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Lb_Perc = nullptr;

    // 0 idle, 1 backing up, 2 restoring.
    int Estado() const { return estado_; }
    // The dictionary version of the archive last chosen on the restore page.
    int VersaoArquivo() const { return versao_; }

    // The warning that opened this window, closed with it.
    void DefineAviso(TForAvisoBackup* aviso) { aviso_ = aviso; }

    void Bt_GerarClick();
    void Bt_RestaurarClick();
    // Fills the restore page from the archive named in OpenEdit.
    void PreencheRestauracao(bool lerVersao = true);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormActivate();
    void PaginaChange(int pagina);
    void preencheConteudo();
    void moveComuns(QWidget* pagina);
    void SpeedButton1Click();
    void SpeedButton2Click();
    bool progresso(const QString& texto, int percentual);
    QList<int> selecionadas() const;
    QString listaPersonalizada() const;

    ServicosBackup servicos_;
    int estado_ = 0;
    int versao_ = 0;
    QPointer<TForAvisoBackup> aviso_;
};

// The warning shown at exit when the working company's last backup is more
// than three days old.
class TForAvisoBackup : public QDialog {
    Q_OBJECT
public:
    // `ultimoBackup` null: never backed up. `abreBackup` opens the backup
    // window (the main menu's "Back&up" by default).
    explicit TForAvisoBackup(const QDate& ultimoBackup, QWidget* parent = nullptr);

    QLabel* LbBackup = nullptr;
    QLabel* Im_Backup = nullptr;
    QPushButton* btBackup = nullptr;

    std::function<void()> abreBackup;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void btBackupClick();
};

// Registers the backup window with the main window's factories and gives the
// exit window its warning.
void RegistraJanelasBackup();
