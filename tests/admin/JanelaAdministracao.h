#pragma once

// The administration windows' tests: the system folder with its data
// module and a working company (the registry windows' fixture), the
// administration windows registered, the first operator at work and a main
// window whose menu items open them.

#include "admin/ui/JanelasAdmin.h"

#include "core/Acesso.h"
#include "core/ui/UniPri.h"

#include "tests/companies/ui/JanelaCadastro.h"

#include <memory>

class JanelaAdministracao : public JanelaCadastro {
protected:
    std::unique_ptr<TForPri> pri;

    void SetUp() override {
        JanelaCadastro::SetUp();
        RegistraJanelasAdministracao();
        auto opr = AbreTabelaSistema("TbOpr");
        opr->locate("cod_opr", {1});
        DefineOperador(1, "ZUVARU", opr->field("sen_opr").asString(), 0);
        pri = std::make_unique<TForPri>();
        pri->AtualizaMenus();
        mensagens.clear();
    }
    void TearDown() override {
        DefineLiberacaoAcesso({});
        pri.reset();
        for (const char* c : {"TForCalc", "TForFrase", "TForPer", "TForTrava", "TForSen", "TForTit", "TForOpr",
                              "TForNiv", "TForImp", "TForPerso"})
            RemoveJanela(c);
        JanelaCadastro::TearDown();
    }
    // The window the menu item opens, as the main window's child.
    template <class T> T* abre(const char* item, const char* classe) {
        pri->Item(item)->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<T*>(pri->Filha(classe));
    }
    // A column of an operator's row as stored.
    QVariant opr(int codigo, const char* campo) {
        auto t = AbreTabelaSistema("TbOpr");
        return t->lookup("cod_opr", {codigo}, campo);
    }
};
