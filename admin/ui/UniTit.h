#pragma once

// The company's field captions (TbTit): the client registry's free fields
// and its two filter fields, the price columns and quantity factor of
// products and services, the observations of the tax books.

#include <QList>
#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace db {
class Table;
}

class TForTit : public QWidget {
    Q_OBJECT
public:
    explicit TForTit(QWidget* parent = nullptr);
    ~TForTit() override;

    QTabWidget* Paginas = nullptr;
    QList<QLineEdit*> Ed_Campo; // Ed_Campo1 .. Ed_Campo10
    QListWidget* Cb_Filtro = nullptr;
    QList<QLineEdit*> Ed_Col;   // Ed_Col1 .. Ed_Col5
    QLineEdit* Ed_Vlc = nullptr;
    QList<QLineEdit*> Ed_EObs;  // Ed_EObs1 .. Ed_EObs5
    QList<QLineEdit*> Ed_SObs;  // Ed_SObs1 .. Ed_SObs5
    QList<QLineEdit*> Ed_IObs;  // Ed_IObs1, Ed_IObs2
    QPushButton* BtTit1 = nullptr; // "&Ok"
    QPushButton* BtTit2 = nullptr; // "&Sair"

    // The table the window works on (tests); by default the company data
    // module's TbTit, registered under "FORTIT".
    static void DefineTabela(db::Table* tabela);

    void Gravar();
    void CarregaCampos();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* campo(QWidget* pai, const QString& nome, int tamanho);
    QList<QLineEdit*> camposNaOrdem() const;
    void filtroMarcado(int item);
    db::Table* tbTit();

    bool carregado_ = false;
    bool registrada_ = false;
    bool mudandoFiltro_ = false;
    std::unique_ptr<db::Table> propria_;
};
