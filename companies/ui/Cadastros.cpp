/*
 * Maps each of eight window class names to a factory lambda that builds a new instance of that
 * window. No window is built here, so the windows can be created later by name.
 */
#include "companies/ui/Cadastros.h"

#include "companies/ui/UniBan.h"
#include "companies/ui/UniCent.h"
#include "companies/ui/UniCtd.h"
#include "companies/ui/UniEmp.h"
#include "companies/ui/UniHis.h"
#include "companies/ui/UniPla.h"
#include "companies/ui/UniPlaGerencial.h"
#include "companies/ui/UniReD.h"
#include "core/ui/UniPri.h"

void RegistraJanelasCadastros() {
    // The key is the class name as a string, and each lambda constructs a fresh window every time
    // it is called.
    RegistraJanela(QStringLiteral("TForEmp"), [] { return new TForEmp; });
    RegistraJanela(QStringLiteral("TForHis"), [] { return new TForHis; });
    RegistraJanela(QStringLiteral("TForCtd"), [] { return new TForCtd; });
    RegistraJanela(QStringLiteral("TForCent"), [] { return new TForCent; });
    RegistraJanela(QStringLiteral("TForBan"), [] { return new TForBan; });
    RegistraJanela(QStringLiteral("TForReD"), [] { return new TForReD; });
    RegistraJanela(QStringLiteral("TForPla"), [] { return new TForPla; });
    RegistraJanela(QStringLiteral("TForPlaG"), [] { return new TForPlaG; });
}
