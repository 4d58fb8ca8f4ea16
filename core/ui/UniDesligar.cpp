/*
 * The exit dialog offers three choices: leave the program, restart the computer or shut it down.
 * Ok frees the libraries, may warn about a late backup and records the choice in Opcao. Every
 * close passes through done into FormClose, which runs once and removes the session marker and
 * session row whenever a choice was made. ConsultaSaida presets Opcao to 'N', runs the dialog
 * modally and acts on the result.
 */
#include "core/ui/UniDesligar.h"

#include "core/Bibliotecas.h"
#include "core/Contexto.h"
#include "platform/os/Sistema.h"
#include "platform/ui/FieldEntry.h"
#include "platform/ui/KeyHook.h"

#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForDesligar::TForDesligar(const ServicosSaida& servicos, QWidget* parent)
    : QDialog(parent, Qt::Tool), servicos_(servicos) {
    setObjectName("ForDesligar");
    setWindowTitle("Sair do Sistema");
    setModal(true);

    auto* pergunta = new QLabel("O que deseja fazer?", this);
    pergunta->setObjectName("Label1");

    Rd_Desligar = new QGroupBox(this);
    Rd_Desligar->setObjectName("Rd_Desligar");
    Rd_Desligar->setFocusPolicy(Qt::StrongFocus);
    opcoes_ = new QButtonGroup(this);
    auto* colunaOpcoes = new QVBoxLayout(Rd_Desligar);
    const char* const textos[] = {"&Sair do Sistema", "&Reiniciar o Computador", "&Desligar o Computador"};
    // Button ids 0, 1 and 2 are mapped by btOkClick to 'S', 'R' and 'D'.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(textos[i]), Rd_Desligar);
        r->setObjectName(QStringLiteral("Rd_Desligar_%1").arg(i));
        opcoes_->addButton(r, i);
        colunaOpcoes->addWidget(r);
    }

    btOk = new QPushButton("&Ok", this);
    btOk->setObjectName("btOk");
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    connect(btOk, &QPushButton::clicked, this, &TForDesligar::btOkClick);
    connect(btCancelar, &QPushButton::clicked, this, &TForDesligar::btCancelarClick);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOk);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pergunta);
    layout->addWidget(Rd_Desligar);
    layout->addLayout(botoes);
    setFixedSize(sizeHint());
}

TForDesligar::~TForDesligar() = default;

bool TForDesligar::BackupAtrasado(const QDate& ultimoBackup, const QDate& hoje) {
    // A company never backed up counts from day zero: always late.
    if (!ultimoBackup.isValid())
        return true;
    // Counts calendar days. Last backup on the 1st: today the 4th gives 3 (not late), the 5th
    // gives 4 (late). A backup dated in the future gives a negative count and is not late.
    return ultimoBackup.daysTo(hoje) > 3;
}

void TForDesligar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TForDesligar::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !fechado_)
        FormActivate();
}

void TForDesligar::FormActivate() {
    // This window's keys: Tab or Enter confirm, Esc cancels.
    ui::KeyHook::instance().setHandler(
        [this](QKeyEvent* k, QWidget*) {
            switch (k->key()) {
            // The hook sees keys before the focused widget, so Tab confirms instead of moving the
            // focus.
            case Qt::Key_Tab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                btOk->click();
                return true;
            case Qt::Key_Escape:
                btCancelar->click();
                return true;
            default:
                return false;
            }
        },
        this);
    // With nothing checked, the first option, leaving the program, is checked, and the focus goes
    // to the checked option.
    if (!opcoes_->checkedButton())
        opcoes_->button(0)->setChecked(true);
    ui::enterField(opcoes_->checkedButton());
}

void TForDesligar::btCancelarClick() {
    reject();
}

void TForDesligar::btOkClick() {
    bibliotecas::LiberaBibliotecaRelatorios();
    bibliotecas::LiberaBibliotecaCadastros();

    // The backup is checked only with a working company folder and a provider. A false answer from
    // the provider skips the warning.
    if (!DiretorioEmpresa.isEmpty() && servicos_.ultimoBackup) {
        try {
            QDate ultimo;
            const QDate hoje = servicos_.hoje ? servicos_.hoje() : QDate::currentDate();
            if (servicos_.ultimoBackup(ultimo) && BackupAtrasado(ultimo, hoje) && servicos_.avisoBackup) {
                // The dialog is hidden so the modal warning is not shown behind it.
                hide();
                servicos_.avisoBackup(ultimo);
            }
        } catch (...) {
            // The warning is a courtesy: whatever fails here, the exit goes on.
        }
    }

    switch (opcoes_->checkedId()) {
    case 1:
        Opcao = 'R';
        break;
    case 2:
        Opcao = 'D';
        break;
    // Also reached when no button is checked (id -1), which counts as leaving.
    default:
        Opcao = 'S';
        break;
    }
    accept();
}

void TForDesligar::done(int r) {
    // accept and reject both end here, so FormClose runs once on either path.
    FormClose();
    QDialog::done(r);
}

void TForDesligar::FormClose() {
    if (fechado_)
        return;
    fechado_ = true;
    // Cancel leaves Opcao at 'N', so the marker and the session row are kept.
    if (Opcao != 'N') {
        if (!servicos_.marcadorSessao.isEmpty() && QFile::exists(servicos_.marcadorSessao))
            QFile::remove(servicos_.marcadorSessao);
        // Once confirmed the exit goes ahead: a session row that cannot be
        // deleted stays behind (its lock goes with the process).
        if (servicos_.removeSessao) {
            try {
                servicos_.removeSessao();
            } catch (...) {
            }
        }
    }
    ui::KeyHook::instance().clearHandler();
    hide();
}

bool ConsultaSaida(const ServicosSaida& servicos, QWidget* janelaPrincipal) {
    TForDesligar janela(servicos, janelaPrincipal);
    // The preset 'N' makes Cancel or Esc answer false.
    janela.Opcao = 'N';
    janela.exec();
    switch (janela.Opcao) {
    case 'S':
        return true;
    case 'R':
        // After asking for the restart, the program still closes.
        sistema::atual().reinicia();
        return true;
    case 'D':
        sistema::atual().desliga();
        return true;
    default:
        return false;
    }
}
