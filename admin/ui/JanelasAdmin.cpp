/*
 * Registers the administration windows by class name with their factories, and offers helpers the
 * windows share. One makes a frame button run another step, one gives back the logged operator's
 * own record signature, and one closes a window whether or not it sits in an MDI sub-window.
 */
#include "admin/ui/JanelasAdmin.h"

#include "admin/Frases.h"
#include "admin/ui/UniCalc.h"
#include "admin/ui/UniFrase.h"
#include "admin/ui/UniImp.h"
#include "admin/ui/UniNiv.h"
#include "admin/ui/UniOpr.h"
#include "admin/ui/UniPerso.h"
#include "admin/ui/UniPer.h"
#include "admin/ui/UniSen.h"
#include "admin/ui/UniTit.h"
#include "admin/ui/UniTrava.h"
#include "core/Assinaturas.h"
#include "core/Contexto.h"
#include "core/RegistroTabelas.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"
#include "core/ui/Aparencia.h"
#include "core/ui/UniPri.h"
#include "platform/ui/PageControl.h"

#include <QIcon>
#include <QMdiSubWindow>
#include <QPushButton>

void RegistraJanelasAdministracao() {
    RegistraJanela(QStringLiteral("TForCalc"), [] { return new TForCalc; });
    RegistraJanela(QStringLiteral("TForFrase"), [] { return new TForFrase; });
    RegistraJanela(QStringLiteral("TForPer"), [] { return new TForPer; });
    RegistraJanela(QStringLiteral("TForTrava"), [] { return new TForTrava; });
    RegistraJanela(QStringLiteral("TForSen"), [] { return new TForSen; });
    RegistraJanela(QStringLiteral("TForTit"), [] { return new TForTit; });
    RegistraJanela(QStringLiteral("TForOpr"), [] { return new TForOpr; });
    RegistraJanela(QStringLiteral("TForNiv"), [] { return new TForNiv; });
    RegistraJanela(QStringLiteral("TForImp"), [] { return new TForImp; });
    RegistraJanela(QStringLiteral("TForPerso"), [] { return new TForPerso; });
    // The phrase file is installed only when the root folder is known; with an empty root only the
    // windows are registered.
    if (!DiretorioRaiz.isEmpty())
        InstalaFrases(DiretorioRaiz + QStringLiteral("Tabelas"));
}


void SubstituiBotao(QPushButton* botao, QObject* janela, std::function<void()> passo) {
    // Drops every connection from the button to the window first, so the frame's own step no
    // longer runs on a click.
    botao->disconnect(janela);
    QObject::connect(botao, &QPushButton::clicked, janela, [botao, passo = std::move(passo)] {
        ui::pressionar(botao, !botao->isChecked());
        passo();
    });
}

void DevolveAssinaturaDoOperador() {
    // Without the standard tables there is nothing to give back.
    if (!TabPadroes)
        return;
    // Errors are swallowed, so a window that is going never fails over the signature.
    try {
        const std::unique_ptr<db::Table> opr = LinhaDoOperadorLogado();
        if (opr && VerificaAssinatura(*opr, AssinaturaPropria) == AssinaturaLivre)
            LiberaAssinaturaAtual(*opr);
    } catch (...) {
    }
}

void FechaJanela(QWidget* janela) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget()))
        sub->close();
    else
        janela->close();
}
