#pragma once

// The working period window: selects one month of one year, or a whole
// year ("Liberar para o ano"), or releases the period; a level-0 operator
// may give the same choice to every other operator.

#include "platform/messages/Messages.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCalendarWidget;
class QCheckBox;
class QPushButton;

namespace db {
class Table;
}

class TForPer : public QWidget {
    Q_OBJECT
public:
    explicit TForPer(QWidget* parent = nullptr);
    ~TForPer() override;

    QCalendarWidget* Calendario = nullptr;
    QCheckBox* Cb_Ano = nullptr;
    QPushButton* Bt_Mudar = nullptr;
    QPushButton* Bt_Liberar = nullptr;
    QPushButton* Bt_Sair = nullptr;

    // Where status panel 3 is written; by default the main window's, which
    // shows the working batch while one is set.
    static void DefinePainelPeriodo(std::function<void(const QString&)> painel);

    void FormActivate();
    void Bt_MudarClick();
    void Bt_LiberarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Table& tbOpr();
    bool localizaOperador();
    void moveMes(int meses);
    void fecha();

    std::unique_ptr<db::Table> tbOprPropria_;
    bool fechando_ = false;
    // What the activation could not do, said once (closing the box
    // activates the window again).
    msg::ActivationNotice avisoDeAtivacao_;
    // A button at work: its message boxes give the activation back, which
    // must not reload the calendar under it.
    bool ocupado_ = false;
};
