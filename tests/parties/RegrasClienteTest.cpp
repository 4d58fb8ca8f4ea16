// The client card's rules without its window: the columns written only in
// some cases, and the checks made as a field is left.
#include "parties/RegrasCliente.h"
#include "parties/Clientes.h"

#include "ClientesFixture.h"

namespace {

const QString CpfValido = "529982247-25";
const QString CnpjValido = "11.222.333/0001-81";

class RegrasCliente : public ClientesFixture {};

TEST(RegrasClienteCodigos, InclusaoGravaVendedorEFornecedor) {
    CodigosCartaoCliente c;
    c.vendedor = 7;
    c.fornecedor = 12;
    QVariantMap campos;
    EXPECT_FALSE(AplicaCodigosCliente(c, campos));
    EXPECT_EQ(campos.value("ven_cli"), QVariant(7));
    // Without the supplier option the link is stored empty.
    EXPECT_EQ(campos.value("for_cli"), QVariant(0));
    EXPECT_FALSE(campos.contains("Fpg_cli"));
    EXPECT_FALSE(campos.contains("Uni_cli"));

    c.criaFornecedor = true;
    campos.clear();
    EXPECT_FALSE(AplicaCodigosCliente(c, campos));
    EXPECT_EQ(campos.value("for_cli"), QVariant(12));
    c.fornecedorMarcado = true;
    EXPECT_TRUE(AplicaCodigosCliente(c, campos));
}

TEST(RegrasClienteCodigos, AlteracaoNaoTocaVendedorNemFornecedorSemAOpcao) {
    CodigosCartaoCliente c;
    c.inclusao = false;
    c.vendedor = 7;
    c.fornecedor = 12;
    c.fornecedorMarcado = true;
    QVariantMap campos;
    EXPECT_FALSE(AplicaCodigosCliente(c, campos));
    EXPECT_TRUE(campos.isEmpty());
    c.criaFornecedor = true;
    // An alteration writes the link but never creates a supplier.
    EXPECT_FALSE(AplicaCodigosCliente(c, campos));
    EXPECT_EQ(campos.value("for_cli"), QVariant(12));
    EXPECT_FALSE(campos.contains("ven_cli"));
}

TEST(RegrasClienteCodigos, FontePagadora) {
    struct Caso {
        bool inclusao, editada, vazia;
        int esperado;
    };
    // Loaded 5, chosen 9.
    for (const Caso& k : {Caso{false, false, true, 5}, Caso{false, false, false, 5}, Caso{false, true, false, 9},
                          Caso{false, true, true, 0}, Caso{true, false, false, 9}, Caso{true, false, true, 0}}) {
        CodigosCartaoCliente c;
        c.inclusao = k.inclusao;
        c.fontePagadora = true;
        c.fontePagEditada = k.editada;
        c.fontePagCarregada = 5;
        c.fontePagVazia = k.vazia;
        c.fontePagCodigo = 9;
        c.unimed = k.editada;
        QVariantMap campos;
        AplicaCodigosCliente(c, campos);
        EXPECT_EQ(campos.value("Fpg_cli"), QVariant(k.esperado)) << k.inclusao << k.editada << k.vazia;
        EXPECT_EQ(campos.value("Uni_cli"), QVariant(MarcaCliente(k.editada)));
    }
}

TEST(RegrasClienteCodigos, FantasiaEMarcas) {
    EXPECT_EQ(FantasiaPadrao("JOSE DA SILVA"), "JOSE");
    EXPECT_EQ(FantasiaPadrao("ABCDEFGHIJKLMNOPQRSTUVWXYZ LTDA"), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(FantasiaPadrao(""), "");
    EXPECT_EQ(MarcaCliente(true), "S");
    EXPECT_EQ(MarcaCliente(false), "N");
}

// The card's typed values, read once by the window.
TEST(RegrasClienteLeitura, DatasECodigoDigitados) {
    const struct {
        const char* texto;
        DataDigitada data;
    } datas[] = {{"", QDate()},
                 {"  /  /    ", QDate()},
                 {"01/02/2020", QDate(2020, 2, 1)},
                 {"29/02/2024", QDate(2024, 2, 29)},
                 {"01/02/20", QDate(2020, 2, 1)},
                 {"31/02/2020", std::nullopt},
                 {"12/13/2020", std::nullopt},
                 {"1/0", std::nullopt}};
    for (const auto& d : datas)
        EXPECT_EQ(LeDataCliente(d.texto), d.data) << d.texto;
    for (const auto& [texto, codigo] : {std::pair{"42", 42}, {" 7 ", 7}, {"", 0}, {"ABC", 0}, {"-3", -3}})
        EXPECT_EQ(LeCodigoCliente(texto), codigo) << texto;
}

TEST_F(RegrasCliente, CodigosDigitados) {
    cliente(4, "QUATRO", {{"cdi_cli", "A1"}});
    EXPECT_EQ(RecusaCodigoCliente(0), "Código inválido!");
    EXPECT_EQ(RecusaCodigoCliente(-2), "Código inválido!");
    EXPECT_EQ(RecusaCodigoCliente(4), "Código de cliente já existe!");
    EXPECT_EQ(RecusaCodigoCliente(5), "");

    EXPECT_EQ(RecusaCodigoInternoCliente("A1", false, 0), "Código Interno de cliente já existe!");
    EXPECT_EQ(RecusaCodigoInternoCliente("A1", true, 4), "");
    EXPECT_EQ(RecusaCodigoInternoCliente("B2", false, 0), "");
    EXPECT_EQ(RecusaCodigoInternoCliente("B2", true, 9), "Cliente não encontrado !");
}

TEST_F(RegrasCliente, DocumentosDigitados) {
    cliente(1, "UM", {{"cpf_cli", CpfValido}, {"cgc_cli", CnpjValido}});
    SaidaDocumento s = VerificaCnpjCliente(CnpjValido, 0);
    EXPECT_EQ(s.recusa, "");
    EXPECT_EQ(s.aviso, "CNPJ já cadastrado!");
    s = VerificaCnpjCliente(CnpjValido, 1);
    EXPECT_EQ(s.aviso, "");
    s = VerificaCnpjCliente("11.222.333/0001-82", 0);
    EXPECT_EQ(s.recusa, "C.N.P.J. inválido!");
    EXPECT_EQ(s.aviso, "");

    s = VerificaCpfCliente(CpfValido, 0);
    EXPECT_EQ(s.recusa, "");
    EXPECT_EQ(s.aviso, "C.P.F. já cadastrado!");
    EXPECT_EQ(VerificaCpfCliente(CpfValido, 1).aviso, "");
    EXPECT_EQ(VerificaCpfCliente("529982247-26", 0).recusa, "C.P.F. inválido!");
}

} // namespace
