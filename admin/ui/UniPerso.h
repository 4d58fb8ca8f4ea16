#pragma once

// "Aparência": the logged operator's desktop (a background: none, a colour
// or hatch, a gradient or a picture; a theme file with its picture, icons
// and sounds) and the working company's logo for the reports, with a live
// preview. "&Ok" and "&Aplicar" save and repaint the main window.

#include "core/ui/Aparencia.h"

#include <QByteArray>
#include <QColor>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;

// The background preview: paints a fill as the desktop would.
class PreviewFundo : public QWidget {
    Q_OBJECT
public:
    explicit PreviewFundo(QWidget* parent = nullptr);
    Fundo fundo;

protected:
    void paintEvent(QPaintEvent* evento) override;
};

class TForPerso : public QWidget {
    Q_OBJECT
public:
    explicit TForPerso(QWidget* parent = nullptr);
    ~TForPerso() override;

    QTabWidget* PageControl1 = nullptr;
    // "Temas para Área de Trabalho"
    QGroupBox* Gb_Preview = nullptr;
    PreviewFundo* FiPreview = nullptr;
    QToolBar* Tb_Preview = nullptr;
    QList<QToolButton*> BotoesPreview; // pForCli ... pForOpr
    QCheckBox* Cb_Tema = nullptr;
    QGroupBox* Gb_Temas = nullptr;
    QListWidget* Fl_Temas = nullptr;
    QGroupBox* Gb_Ativar = nullptr;
    QCheckBox* Cb_Papel = nullptr;
    QCheckBox* Cb_Icones = nullptr;
    QCheckBox* Cb_Sons = nullptr;
    // "Papel de Parede"
    QButtonGroup* Estilo_Papel = nullptr; // ids 0 to 3
    QStackedWidget* Propriedades = nullptr;
    QComboBox* Estilo_Solido = nullptr;
    QPushButton* Cor_Solida = nullptr;
    QComboBox* Estilo_Degrade = nullptr;
    QPushButton* Cor_Inicio_Degrade = nullptr;
    QPushButton* Cor_Fim_Degrade = nullptr;
    QComboBox* Estilo_Imagem = nullptr;
    QLineEdit* Arquivo_Imagem = nullptr;
    QPushButton* OpenButton1 = nullptr;
    // "Logotipo para Relatórios"
    QLabel* Logo = nullptr;
    QLineEdit* Ed_Logo = nullptr;
    QPushButton* OpenButton2 = nullptr;

    QPushButton* Button2 = nullptr; // "&Ok"
    QPushButton* Button4 = nullptr; // "&Aplicar"
    QPushButton* Button3 = nullptr; // "&Sair"

    // The colours chosen (the colour buttons open the colour dialog).
    void DefineCor(QPushButton* botao, const QColor& cor);
    QColor Cor(const QPushButton* botao) const;

    // The choices as the operator's row keeps them.
    AparenciaOperador Escolha() const;
    // Loads the operator's settings and the company's logo.
    void Carrega();
    // Saves the operator's settings, and the logo when another was chosen;
    // false when the operator's row was not written.
    bool Gravar();
    void AtualizaPreview();
    void AtualizaIcones();

private:
    void escolheTema();
    void temaLigado(bool ligado);
    void papelDoTema(bool ligado);
    void aplica();
    QString temaSelecionado() const;
    QString pastaBitmaps() const;

    QString imagemPropria_;
    QByteArray logoNovo_;
    bool carregando_ = false;
};
