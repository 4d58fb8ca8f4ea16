#include "admin/ui/JanelasAdmin.h"

#include "admin/Frases.h"
#include "admin/ui/UniCalc.h"
#include "admin/ui/UniFrase.h"
#include "admin/ui/UniPer.h"
#include "admin/ui/UniSen.h"
#include "admin/ui/UniTit.h"
#include "admin/ui/UniTrava.h"
#include "core/Contexto.h"
#include "core/ui/Aparencia.h"
#include "core/ui/UniPri.h"

#include <QIcon>

void RegistraJanelasAdministracao() {
    RegistraJanela(QStringLiteral("TForCalc"), [] { return new TForCalc; });
    RegistraJanela(QStringLiteral("TForFrase"), [] { return new TForFrase; });
    RegistraJanela(QStringLiteral("TForPer"), [] { return new TForPer; });
    RegistraJanela(QStringLiteral("TForTrava"), [] { return new TForTrava; });
    RegistraJanela(QStringLiteral("TForSen"), [] { return new TForSen; });
    RegistraJanela(QStringLiteral("TForTit"), [] { return new TForTit; });
    if (!DiretorioRaiz.isEmpty())
        InstalaFrases(DiretorioRaiz + QStringLiteral("Tabelas"));
}

void AplicaIconeDoOperador(QWidget* janela) {
    try {
        const AmbienteAparencia ambiente = AmbienteDoOperador();
        if (!ambiente.operador)
            return;
        const QString icone = IconeDoOperador(janela->objectName(), ambiente);
        if (!icone.isEmpty())
            janela->setWindowIcon(QIcon(icone));
    } catch (const std::exception&) {
        // No icon: the window keeps the program's.
    }
}
