#pragma once

// "Exportação para Quorvalindeto Data Cempro": the period, the companies and
// the folder; the files are written by the service (ExportacaoCempro.h).

#include <QStringList>
#include <QWidget>

struct PedidoExportacaoCempro;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
namespace ui {
class MaskEdit;
}

class TForExpDataCemproCont : public QWidget {
    Q_OBJECT
public:
    explicit TForExpDataCemproCont(QWidget* parent = nullptr);
    ~TForExpDataCemproCont() override;

    ui::MaskEdit* Ed_DatIni = nullptr;
    ui::MaskEdit* Ed_DatFin = nullptr;
    QGroupBox* RgEmpresas = nullptr;
    QButtonGroup* escolhaEmpresas = nullptr;
    QGroupBox* GbCaminho = nullptr;
    QLineEdit* Ed_Caminho = nullptr;
    QToolButton* BtCaminho = nullptr;
    QLabel* memo_Info = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;

    QStringList ListaEmpresas;

    void RgEmpresasClick();
    // Reads the fields into `pedido`; true when the run must not start (the
    // operator has been told why).
    bool ValidaDados(PedidoExportacaoCempro& pedido);
    void BtOkClick();

    // Registers the window's tables with the open-table registry.
    bool AbreTabelas();

private:
    void limpaProgresso();
    bool tabelasAbertas_ = false;
};
