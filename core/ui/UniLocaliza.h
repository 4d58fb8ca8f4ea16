#pragma once

// The locate windows: the generic locate dialog, which follows the typed text
// on one field of a window's table so that its grid shows the first matching
// record, and the client search, which selects the clients whose field holds
// the typed text anywhere and filters the client list to them.
//
//   LocalizaPorCampo(&tabela, "nom_his", "Descrição");   // modal; always false
//
// Both save the key handler installed when they are created (the calling
// window's) and put it back when they close.

#include "platform/db/Table.h"
#include "platform/ui/KeyHook.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace ui {
class MaskEdit;
}

class TForLocaliza : public QDialog {
    Q_OBJECT
public:
    explicit TForLocaliza(QWidget* parent = nullptr);
    ~TForLocaliza() override;

    // The field searched and its table. `origem` names the stored field a
    // calculated field is searched by (empty: a calculated field is not
    // followed).
    void setCampo(const QString& campo, db::Table* tabela, const QString& origem = {});

    QLabel* Lb_Campo = nullptr;
    ui::MaskEdit* Edit = nullptr;
    QPushButton* BtSair = nullptr;

    void done(int result) override;

protected:
    explicit TForLocaliza(QWidget* parent, bool cliente);
    bool event(QEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Positions the table on the typed text: a data field by itself (only
    // when `dados`), a lookup field through its lookup table, a calculated
    // field by its origin. Failures leave the table where it was.
    void segueTexto(bool dados);
    // Enter (and Tab, which arrives as Enter) in the edit.
    virtual void enterNoTexto();
    void restauraTeclas();

    QString campo_, origem_;
    db::Table* tabela_ = nullptr;

private:
    ui::KeyHandlerSlot teclasAnteriores_;
    ui::KeyHandler teclas_;
    bool restaurado_ = false;
};

class TForLocalizaCliente : public TForLocaliza {
    Q_OBJECT
public:
    explicit TForLocalizaCliente(QWidget* parent = nullptr);

    // The field, the client table shown by the grid, the grid, and the
    // folder of the client table (the central company's folder).
    void setCliente(const QString& campo, db::Table* clientes, QWidget* grade, const QString& pasta,
                    const QString& origem = {});

    QPushButton* Bt_Filtrar = nullptr;
    QPushButton* Bt_Limpar = nullptr;

    // Selects the clients whose field matches the typed text and filters
    // the client table to them.
    void Filtrar();
    void LimparFiltro();

protected:
    void enterNoTexto() override;

private:
    // Filtrar from the button or the keys: a query that cannot be opened is
    // reported as any error of the program is, and the filter stays as it was.
    void filtraOuMostraErro();

    QPointer<QWidget> grade_;
    QString pasta_;
};

// Opens the locate dialog on `campo` of `tabela`, its label showing
// `titulo`; modal. Always false. A calculated field is searched by the stored
// field `origem` names.
bool LocalizaPorCampo(const QString& campo, db::Table* tabela, const QString& titulo,
                      QWidget* parent = nullptr, const QString& origem = {});
