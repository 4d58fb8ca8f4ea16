#include "admin/ui/JanelasAdmin.h"

#include "admin/Frases.h"
#include "admin/ui/UniCalc.h"
#include "admin/ui/UniFrase.h"
#include "admin/ui/UniPer.h"
#include "admin/ui/UniSen.h"
#include "admin/ui/UniTit.h"
#include "admin/ui/UniTrava.h"
#include "core/Contexto.h"
#include "core/ui/UniPri.h"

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
