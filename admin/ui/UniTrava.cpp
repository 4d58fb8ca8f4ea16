/*
 * Shows one check box for the station's table locking, preset from the program's INI when the
 * window is built. Ok writes the box's state back to the same file and closes the window. If the
 * write fails, an error is shown and the window stays open, so the user can try again or leave
 * with Sair.
 */
#include "admin/ui/UniTrava.h"

#include "admin/Travamento.h"
#include "core/Inicio.h"
#include "platform/messages/Messages.h"
#include "platform/ui/KeyHook.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForTrava::TForTrava(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ForTrava"));
    setWindowTitle(QStringLiteral("Configuração de travamento"));

    auto* grupo = new QGroupBox(QStringLiteral("Travamento de tabelas"), this);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    Cb_Trava = new QCheckBox(QStringLiteral("Ativar travamento"), grupo);
    Cb_Trava->setObjectName(QStringLiteral("Cb_Trava"));
    auto* explicacao = new QLabel(
        QStringLiteral("O travamento implica no bloqueio temporário das tabelas do sistema a cada gravação "
                       "feita por algum usuário permitindo uma maior integridade das tabelas uma vez que "
                       "somente um usuário por vez poderá bloquear uma tabela para fazer a gravação dos "
                       "seus dados."),
        grupo);
    explicacao->setWordWrap(true);
    auto* dentro = new QVBoxLayout(grupo);
    dentro->addWidget(Cb_Trava);
    dentro->addWidget(explicacao);

    Bt_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    Bt_Ok->setObjectName(QStringLiteral("Bt_Ok"));
    Bt_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    Bt_Sair->setObjectName(QStringLiteral("Bt_Sair"));
    for (QPushButton* b : {Bt_Ok, Bt_Sair})
        b->setAutoDefault(false);
    connect(Bt_Ok, &QPushButton::clicked, this, [this] { Bt_OkClick(); });
    connect(Bt_Sair, &QPushButton::clicked, this, [this] { close(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Bt_Ok);
    botoes->addWidget(Bt_Sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    setMinimumWidth(380);

    // Read only once, at construction: a change made to the INI while the window is open is not
    // shown until it is opened again.
    Cb_Trava->setChecked(TravamentoConfigurado(ArquivoIniPrograma()));

    ui::WindowKeys teclas;
    teclas.exitButton = Bt_Sair;
    ui::KeyHook::instance().bindToWindow(this, teclas.handler());
}

void TForTrava::Bt_OkClick() {
    // On failure the window stays open and the box keeps the user's choice, so Ok can simply be
    // pressed again.
    if (!GravaTravamento(ArquivoIniPrograma(), Cb_Trava->isChecked())) {
        msg::error(QStringLiteral("Não foi possível gravar a configuração de travamento!"));
        return;
    }
    close();
}
