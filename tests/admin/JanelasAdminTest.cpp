// The administration windows are made known to the main window at start,
// and a fresh data folder gets its phrase file.

#include "admin/ui/JanelasAdmin.h"
#include "admin/ui/UniCalc.h"

#include "core/Contexto.h"
#include "core/ui/UniPri.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(JanelasAdminTest, RegistraAsJanelasEInstalaAsFrases) {
    testsupport::TempFolder pasta;
    QDir(pasta.path()).mkpath("Tabelas");
    DiretorioRaiz = pasta.path() + "/";
    RegistraJanelasAdministracao();
    const char* classes[] = {"TForCalc", "TForFrase", "TForPer", "TForTrava", "TForSen", "TForTit", "TForOpr", "TForNiv", "TForImp", "TForPerso"};
    for (const char* c : classes)
        EXPECT_TRUE(JanelaRegistrada(c)) << c;
    EXPECT_TRUE(QFileInfo::exists(pasta.file("Tabelas/Frases.txt")));

    std::unique_ptr<QWidget> calc(CriaJanela("TForCalc"));
    EXPECT_NE(qobject_cast<TForCalc*>(calc.get()), nullptr);
    EXPECT_EQ(ClasseDaJanela(calc.get()), "TForCalc");

    for (const char* c : classes)
        RemoveJanela(c);
    ReiniciaContexto();
}

} // namespace
