// Following a typed text on a field and the client search, without the
// locate windows.

#include "core/Localizacao.h"

#include "ClientesDeBusca.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

namespace {

class LocalizacaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::criaClientesDeBusca(pasta.path(), clientes);
    }
    void TearDown() override {
        clientes.close();
        db::Database::instance().closeAll();
    }
    int codigo() { return int(clientes.field("cod_cli").asInteger()); }

    testsupport::TempFolder pasta;
    db::Table clientes;
};

// A data field is followed only when asked; an empty or unknown text, or an
// unknown field, leaves the table where it was.
TEST_F(LocalizacaoTest, SegueOTextoDigitado) {
    EXPECT_EQ(codigo(), 3); // "ABACO LTDA" first by name
    SegueTextoNoCampo(clientes, "nom_cli", {}, "BE", true);
    EXPECT_EQ(codigo(), 2);
    SegueTextoNoCampo(clientes, "nom_cli", {}, "AL", false);
    EXPECT_EQ(codigo(), 2);
    for (const char* texto : {"", "ZZZ"}) {
        SegueTextoNoCampo(clientes, "nom_cli", {}, texto, true);
        EXPECT_EQ(codigo(), 2) << texto;
    }
    SegueTextoNoCampo(clientes, "nao_existe", {}, "AL", true);
    EXPECT_EQ(codigo(), 2);
    SegueTextoNoCampo(clientes, "cod_cli", {}, "letras", true);
    EXPECT_EQ(codigo(), 2);
}

// The client search filters by code, in the engine's syntax; the typed text
// is bound, its LIKE characters literal; numbers and days compared as such.
TEST_F(LocalizacaoTest, FiltroDosClientesEncontrados) {
    const struct {
        const char* campo;
        const char* texto;
        const char* filtro;
    } casos[] = {
        {"nom_cli", "ABRIL", "COD_CLI = (4)OR COD_CLI = (6)"},
        {"nom_cli", "50%", "COD_CLI = (4)"},
        {"nom_cli", "A_", ""},
        {"cod_cli", "3", "COD_CLI = (3)"},
        {"cod_cli", "x", ""},
        {"cad_cli", "02/01/2024", "COD_CLI = (2)"},
    };
    for (const auto& c : casos) {
        FiltraClientes(clientes, c.campo, pasta.path(), c.texto);
        EXPECT_TRUE(clientes.filtered()) << c.campo << " " << c.texto;
        EXPECT_EQ(clientes.filter(), QString::fromUtf8(c.filtro)) << c.campo << " " << c.texto;
    }

    // An unknown field changes nothing; a folder without the client table
    // throws and the filter stays.
    FiltraClientes(clientes, "nao_existe", pasta.path(), "ABRIL");
    EXPECT_EQ(clientes.filter(), "COD_CLI = (2)");
    testsupport::TempFolder vazia;
    EXPECT_THROW(FiltraClientes(clientes, "nom_cli", vazia.path(), "ABRIL"), db::Error);
    EXPECT_EQ(clientes.filter(), "COD_CLI = (2)");
    EXPECT_TRUE(clientes.filtered());
}

} // namespace
