#pragma once

#include "core/Acesso.h"
#include "core/Senhas.h"
#include "platform/db/Table.h"

// Rows of the access tables of the system folder (header only: a test
// including it links the core services itself).
namespace testsupport {

// A module of TbMod.
inline void gravaModulo(const char* codigo) {
    auto t = AbreTabelaSistema("TbMod");
    t->append();
    t->field("cod_mod").setString(codigo);
    t->post();
}

// A level row of TbNiv: what level `codNiv` may do in module `mod`.
inline void gravaNivel(int numero, int codNiv, const char* mod, const char* ace) {
    auto t = AbreTabelaSistema("TbNiv");
    t->append();
    t->field("num_niv").setInteger(numero);
    t->field("cod_niv").setInteger(codNiv);
    t->field("mod_niv").setString(mod);
    t->field("ace_niv").setString(ace);
    t->post();
}

// An operator of TbOpr with the hash of `senha`; answers the hash stored.
inline QString gravaOperador(int codigo, const QString& nome, const QString& senha, int nivel) {
    auto t = AbreTabelaSistema("TbOpr");
    t->append();
    t->field("cod_opr").setInteger(codigo);
    t->field("nom_opr").setString(nome);
    const QString hash = senhas::gera(senha);
    t->field("sen_opr").setString(hash);
    t->field("niv_opr").setInteger(nivel);
    t->post();
    return hash;
}

} // namespace testsupport
