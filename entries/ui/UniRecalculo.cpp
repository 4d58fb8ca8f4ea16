#include "entries/ui/UniRecalculo.h"

#include "core/Contexto.h"
#include "core/RegistroTabelas.h"
#include "core/TabEmpresa.h"
#include "core/ui/UniPri.h"
#include "entries/Totais.h"
#include "platform/db/Error.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString NomeForm = QStringLiteral("ForRecalculo");
}

TForRecalculo::TForRecalculo(QWidget* parent) : QWidget(parent) {
    setObjectName(NomeForm);
    setWindowTitle(QStringLiteral("Recálculo de Totais"));
    // A small window without border icons: it closes when the run ends.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    Barra->setValue(0);
    Barra->setTextVisible(true);
    Barra->setFormat(QStringLiteral("%p%"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Barra);
    layout->addWidget(StatusBar1);
    setMinimumWidth(360);

    // The company's totals and batches stay open for the run, as for any
    // window that works on them.
    if (TabEmpresa && !DiretorioEmpresa.isEmpty())
        registrada_ = AbreTabelasForm(NomeForm, {{&TabEmpresa->TbTot, QStringLiteral("TbTot"), DiretorioEmpresa},
                                                 {&TabEmpresa->TbCtl, QStringLiteral("TbCtl"), DiretorioEmpresa}});

    ui::WindowKeys teclas; // Tab acts as Enter
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

TForRecalculo::~TForRecalculo() {
    if (registrada_)
        FechaTabelasForm(NomeForm);
}

void TForRecalculo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Centred on the screen.
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void TForRecalculo::RecalculaTotais() {
    if (DiretorioEmpresa.isEmpty())
        return;
    ProgressoRecalculo progresso;
    progresso.status = [this](const QString& texto) {
        StatusBar1->showMessage(texto);
        StatusBar1->repaint();
    };
    progresso.barra = [this](int percentual) {
        Barra->setValue(percentual);
        Barra->repaint();
    };
    try {
        ::RecalculaTotais(DiretorioEmpresa, progresso, NomeForm);
        // The data module's totals show the new rows.
        if (TabEmpresa && TabEmpresa->TbTot.isOpen())
            TabEmpresa->TbTot.refresh();
    } catch (const std::exception& e) {
        // What stopped the run before its passes (the company folder busy,
        // a row that could not be written): nothing was changed.
        msg::error(QString::fromUtf8(e.what()));
    }
}
