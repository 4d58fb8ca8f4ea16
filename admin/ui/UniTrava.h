#pragma once

// The station's table-locking switch ([CONFIG] TRAVAMENTO of the program's INI).

#include <QWidget>

class QCheckBox;
class QPushButton;

class TForTrava : public QWidget {
    Q_OBJECT
public:
    explicit TForTrava(QWidget* parent = nullptr);

    QCheckBox* Cb_Trava = nullptr;
    QPushButton* Bt_Ok = nullptr;
    QPushButton* Bt_Sair = nullptr;

    void Bt_OkClick();
};
