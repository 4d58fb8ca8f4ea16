#pragma once

// "Exportação e importação de lançamentos contábeis": writes the working
// company's entries of a period, with its registries, into the interchange
// file of a folder, or takes such a file into the working company
// (interchange/Intercambio.h does the work). The period, the folder, the
// filter boxes and the choice are kept between uses in "ForExpImp.ini".
// Closing while a run is under way asks whether to cancel it; a Yes stops
// the run (an export leaves no file, an import changes nothing) and the
// window closes once it has stopped.

#include <QDate>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace ui {
class ComponentSave;
class MaskEdit;
} // namespace ui

class TForExpImp : public QWidget {
    Q_OBJECT
public:
    explicit TForExpImp(QWidget* parent = nullptr);
    ~TForExpImp() override;

    QGroupBox* Rg_Tipo = nullptr;
    QButtonGroup* GrupoTipo = nullptr; // 0 export, 1 import; none checked on a first use
    ui::MaskEdit* Ed_Data1 = nullptr;
    ui::MaskEdit* Ed_Data2 = nullptr;
    QCheckBox* Cb_Hist = nullptr;
    QCheckBox* Cb_Red = nullptr;
    QCheckBox* Cb_Cent = nullptr;
    QLabel* Lb_Local = nullptr;
    QLineEdit* Ed_Local = nullptr;
    QProgressBar* Barra = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;
    ui::ComponentSave* ComponentSave1 = nullptr;

    bool EmExecucao = false;
    bool Cancelar = false; // the operator asked to stop the run
    QStringList ListaHistoricos, ListaReceitas, ListaCentros;

    bool AbreTabelas();
    // Ok: confirmation, checks, the run, the closing message.
    bool Executa();
    bool ExportaLancamentos(const QDate& inicio, const QDate& fim);
    bool ImportaLancamentos();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void escolheTipo(int escolha);
    void selecionaFiltro(QCheckBox* caixa);
    bool campoDataAceito(QWidget* campo) const;

    bool tabelasAbertas_ = false;
    bool fecharAoTerminar_ = false;
};
