// The client card's rules without its window: the columns written only in
// some cases, and the checks made as a field is left.
#include "parties/RegrasCliente.h"
#include "parties/Clientes.h"

#include "ClientesFixture.h"
#include "core/Acesso.h"
#include "core/Estrutura.h"
#include "platform/db/Table.h"
#include "ui/SeletorFalso.h"

#include <vector>

namespace {

const QString CpfValido = "529982247-25";
const QString CnpjValido = "11.222.333/0001-81";

// Tests that read or write client records use this fixture's helpers, cliente, sql, sqlEm and
// pasta. The pure rules use plain TESTs.
class RegrasCliente : public ClientesFixture {};

// On an inclusion, AplicaCodigosCliente writes the seller and the supplier link. The link stays 0
// unless criaFornecedor is set. With the struct's other defaults, neither Fpg_cli nor Uni_cli is
// written.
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
    // The map is not cleared here. The return value turns true only when both criaFornecedor and
    // fornecedorMarcado are set on an inclusion.
    EXPECT_TRUE(AplicaCodigosCliente(c, campos));
}

// On an alteration, nothing is written unless criaFornecedor is set, even with fornecedorMarcado.
// Even then only for_cli is written, ven_cli never is, and the result stays false.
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

// The six cases trace Fpg_cli. An unedited alteration keeps the loaded 5 whether or not the field
// is empty. An edited alteration writes the chosen 9, or 0 when the field is empty. An inclusion
// always takes the field: 9, or 0 when empty. Uni_cli follows unimed, which each case sets to the
// edited flag, as "S" or "N".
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
        // Uni_cli is written through MarcaCliente, so true is expected as "S" and false as "N".
        c.unimed = k.editada;
        QVariantMap campos;
        AplicaCodigosCliente(c, campos);
        EXPECT_EQ(campos.value("Fpg_cli"), QVariant(k.esperado)) << k.inclusao << k.editada << k.vazia;
        EXPECT_EQ(campos.value("Uni_cli"), QVariant(MarcaCliente(k.editada)));
    }
}

TEST(RegrasClienteCodigos, FantasiaEMarcas) {
    // The fantasy name is the first word of the name, cut to 20 characters. Example: a 26-letter
    // first word keeps its first 20 letters. An empty name gives "".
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
                 {"31/02/2020", DataDigitada::ilegivel()},
                 {"12/13/2020", DataDigitada::ilegivel()},
                 {"1/0", DataDigitada::ilegivel()}};
    // Empty text and the blank mask read as a null date, not as unreadable. Impossible dates,
    // month 13 and short text read as DataDigitada::ilegivel(). A two-digit year "20" reads as
    // 2020.
    for (const auto& d : datas)
        EXPECT_EQ(LeDataCliente(d.texto), d.data) << d.texto;
    // Codes are read with surrounding spaces trimmed. Empty or non-numeric text reads as 0, and a
    // minus sign is kept.
    for (const auto& [texto, codigo] : {std::pair{"42", 42}, {" 7 ", 7}, {"", 0}, {"ABC", 0}, {"-3", -3}})
        EXPECT_EQ(LeCodigoCliente(texto), codigo) << texto;
}

// Where each key goes from each field of the card.
TEST(RegrasClienteTeclas, TeclaNoCartao) {
    using C = CampoTecla;
    using T = TeclaCartao;
    using A = AcaoTecla;
    EstadoTeclas editando;
    editando.editando = true;
    editando.codigoInternoHabilitado = true;
    EstadoTeclas semInterno = editando;
    semInterno.codigoInternoHabilitado = false;
    // Default state, neither inserting nor altering. Only Page Down still acts here: it saves.
    const EstadoTeclas parado; // not inserting nor altering
    const struct {
        const char* nome;
        C campo;
        T tecla;
        EstadoTeclas estado;
        PassoTecla passo;
    } casos[] = {
        {"page down saves", C::Outro, T::PaginaAbaixo, editando, {A::Grava}},
        {"page down saves even when not editing", C::Nome, T::PaginaAbaixo, parado, {A::Grava}},
        {"up stays in the code", C::Codigo, T::Acima, editando, {A::Fica}},
        {"up stays in the first free field", C::PrimeiroLivre, T::Acima, editando, {A::Fica}},
        {"up from the name to the internal code", C::Nome, T::Acima, editando, {A::Foca, C::CodigoInterno}},
        {"up from the name, internal code disabled", C::Nome, T::Acima, semInterno, {A::Segue}},
        {"up elsewhere is the frame's", C::Fornecedor, T::Acima, editando, {A::Segue}},
        {"up when not editing", C::Codigo, T::Acima, parado, {A::Segue}},
        {"enter runs the field's rule", C::Outro, T::Enter, editando, {A::RegraDoCampo}},
        {"enter when not editing", C::Codigo, T::Enter, parado, {A::Segue}},
        {"enter keeps the focus on the retention box", C::Retencao, T::Enter, editando, {A::Fica}},
        {"another key", C::Codigo, T::Outra, editando, {A::Segue}},
    };
    // Up stays put in the code and in the first free field. From the name, Up goes to the internal
    // code only while that field is enabled; otherwise the frame handles it. Enter runs the
    // field's own rule, except on the retention box, which keeps the focus.
    for (const auto& c : casos)
        EXPECT_EQ(TeclaNoCartao(c.campo, c.tecla, c.estado), c.passo) << c.nome;
}

TEST(RegrasClienteTeclas, DepoisDoEnter) {
    using C = CampoTecla;
    using A = AcaoTecla;
    // Every case is built while editing, so only the card flag and the two supplier flags vary
    // between cases.
    const auto estado = [](bool naFicha, bool caixa, bool fornecedor) {
        EstadoTeclas e;
        e.editando = true;
        e.naFicha = naFicha;
        e.caixaFornecedorHabilitada = caixa;
        e.fornecedorHabilitado = fornecedor;
        return e;
    };
    const struct {
        const char* nome;
        C campo;
        EstadoTeclas estado;
        PassoTecla passo;
    } casos[] = {
        {"code to internal code", C::Codigo, estado(true, false, false), {A::Foca, C::CodigoInterno}},
        {"internal code to name", C::CodigoInterno, estado(true, false, false), {A::Foca, C::Nome}},
        {"name moves on", C::Nome, estado(true, false, false), {A::Segue}},
        {"rural to the supplier box", C::ProdRural, estado(true, true, true), {A::Foca, C::CaixaFornecedor}},
        {"card flag to the supplier box", C::Visa, estado(true, true, false), {A::Foca, C::CaixaFornecedor}},
        {"rural to the supplier", C::ProdRural, estado(true, false, true), {A::Foca, C::Fornecedor}},
        {"rural, no supplier: next pages", C::Visa, estado(true, false, false), {A::Continua, C::Outro, 1}},
        {"box checked: supplier cleared", C::CaixaFornecedor, estado(true, true, false),
         {A::SemFornecedor, C::Outro, 1}},
        {"box unchecked: to the supplier", C::CaixaFornecedor, estado(true, true, true), {A::Segue}},
        {"supplier: next pages", C::Fornecedor, estado(true, false, true), {A::Continua, C::Outro, 2}},
        {"seller: next pages", C::Vendedor, estado(true, false, false), {A::Continua, C::Outro, 2}},
        {"CEI opens the regimes", C::Cei, estado(false, false, false), {A::AbreRegimes}},
        {"billing country: free fields on", C::PaisCobranca, estado(false, false, false), {A::Continua, C::Outro, 2}},
        {"budget account asks", C::ContaOrcamentaria, estado(false, false, false), {A::PerguntaConclusao}},
        {"header field off the card", C::Codigo, estado(false, false, false), {A::Segue}},
        {"other page field", C::Outro, estado(false, false, false), {A::Segue}},
    };
    // The third member of a Continua step is the page the continuation starts from. The rural and
    // card-flag fields go to the supplier box when it is enabled, else to the supplier, else to
    // page 1. The supplier and seller fields continue from page 2. Off the card, the same header
    // fields only move on.
    for (const auto& c : casos)
        EXPECT_EQ(DepoisDoEnter(c.campo, c.estado), c.passo) << c.nome;
}

TEST(RegrasClienteTeclas, ObservacaoTomaUmaQuebra) {
    using T = TeclaCartao;
    bool quebrou = false;
    // The first Enter in the observation is a line break: it moves on and sets quebrou.
    EXPECT_EQ(TeclaNaObservacao(T::Enter, quebrou).acao, AcaoTecla::Segue);
    EXPECT_TRUE(quebrou);
    // A second Enter right after a break leaves the field, continuing from page 3, and clears
    // quebrou.
    EXPECT_EQ(TeclaNaObservacao(T::Enter, quebrou), (PassoTecla{AcaoTecla::Continua, CampoTecla::Outro, 3}));
    EXPECT_FALSE(quebrou);
    // A letter between the two Enters: the second is a line break again.
    TeclaNaObservacao(T::Enter, quebrou);
    // Any other key clears the pending break, so the next Enter is a line break again rather than
    // a way out.
    EXPECT_EQ(TeclaNaObservacao(T::Outra, quebrou).acao, AcaoTecla::Segue);
    EXPECT_EQ(TeclaNaObservacao(T::Enter, quebrou).acao, AcaoTecla::Segue);
    // Page Down saves from the observation just as it does from any other field.
    EXPECT_EQ(TeclaNaObservacao(T::PaginaAbaixo, quebrou).acao, AcaoTecla::Grava);
}

TEST(RegrasClienteTeclas, PaginaDaContinuacao) {
    using P = PaginaContinuacao;
    const auto todas = [](P) { return true; };
    // PaginaDaContinuacao returns the first page at or after the number that the predicate shows.
    // Numbers 0 and 1 both give the billing address, 9 gives the budget page and 10 runs past the
    // last page.
    EXPECT_EQ(PaginaDaContinuacao(1, todas), P::EnderecoCobranca);
    EXPECT_EQ(PaginaDaContinuacao(0, todas), P::EnderecoCobranca);
    EXPECT_EQ(PaginaDaContinuacao(4, todas), P::ProdutosServicos);
    EXPECT_EQ(PaginaDaContinuacao(9, todas), P::ControleOrcamentario);
    EXPECT_EQ(PaginaDaContinuacao(10, todas), std::nullopt);
    // Hidden pages are skipped; none left: the card is saved.
    const auto semGrades = [](P p) { return p != P::QuadroSocial && p != P::Enquadramentos && p != P::Matriculas; };
    // With the three grid pages hidden, a continuation from 5 resolves to Faturamento. An empty
    // optional means no page is left and the card is saved.
    EXPECT_EQ(PaginaDaContinuacao(5, semGrades), P::Faturamento);
    EXPECT_EQ(PaginaDaContinuacao(1, [](P) { return false; }), std::nullopt);
}

// The billing copy fills only what the operator left as the card put it:
// a field he edited (typed, erased, typed and erased again) is his until
// the next card; the card's own writes of the same value are no edit.
TEST(RegrasClienteCampos, CopiaCobrancaSoNoQueNaoFoiEditado) {
    struct Passo {
        // 'l' reports what the field shows now, and 'c' reports a value the billing copy wrote.
        char o; // 'l': the field reads the value; 'c': the copy put it
        const char* valor;
    };
    const struct Caso {
        const char* como;
        const char* posto; // what the new card put there
        std::vector<Passo> passos;
        bool recebe;
    } casos[] = {
        {"untouched", "", {}, true},
        {"a default kept", "BRASIL", {{'l', "BRASIL"}}, true},
        {"copied, untouched", "", {{'c', "10"}, {'l', "10"}}, true},
        {"copied, erased", "", {{'c', "10"}, {'l', ""}}, false},
        {"copied, typed over", "", {{'c', "10"}, {'l', "12"}}, false},
        {"typed, then erased back", "", {{'l', "5"}, {'l', ""}}, false},
        {"copied again after an untouched one", "", {{'c', "10"}, {'c', "11"}, {'l', "11"}}, true},
        {"a default erased", "SP", {{'l', ""}}, false},
    };
    for (const Caso& c : casos) {
        CopiaCobranca copia;
        // Field 0 holds "RUA" and field 1 holds the value the new card put there. Only field 1 is
        // exercised by the steps.
        copia.inicia({"RUA", c.posto});
        for (const Passo& p : c.passos) {
            if (p.o == 'c')
                copia.copiou(1, p.valor);
            else
                copia.leu(1, p.valor);
        }
        // A field receives the copy only while it shows what the card or the copy last put there.
        // Example: the card puts "", the field reads "5" and then "" again. That already counts as
        // an edit, so recebe is false although the text is back where it started.
        EXPECT_EQ(copia.recebe(1), c.recebe) << c.como;
        EXPECT_TRUE(copia.recebe(0)) << c.como << ": another field";
        // inicia begins a new card and forgets every earlier edit, so field 1 receives again.
        copia.inicia({"RUA", c.posto});
        EXPECT_TRUE(copia.recebe(1)) << c.como << ": a new card";
    }
}

TEST(RegrasClienteCampos, LegendaCobrancaEFornecedor) {
    // A blank or missing document labels the date as birth. A CNPJ labels it as constitution.
    EXPECT_EQ(LegendaDataCliente(""), "Nascimento");
    EXPECT_EQ(LegendaDataCliente("  "), "Nascimento");
    EXPECT_EQ(LegendaDataCliente(CnpjValido), "Constituição");
    // The billing copy needs both the flag and an address that is not blank after trimming.
    EXPECT_TRUE(CobrancaCopiaEndereco(true, "RUA A"));
    EXPECT_FALSE(CobrancaCopiaEndereco(true, "   "));
    EXPECT_FALSE(CobrancaCopiaEndereco(false, "RUA A"));
    const struct {
        char modo;
        bool cria, marcada, caixa, fornecedor;
    } casos[] = {
        {'i', true, false, true, true},   {'i', true, true, true, false}, {'a', true, false, false, true},
        {'a', true, true, false, true},   {'i', false, false, false, false}, {'a', false, false, false, false},
    };
    // The supplier box is editable only on an inclusion ('i') with supplier creation on. The
    // supplier field is editable on an inclusion unless the box is marked, and on an alteration
    // ('a') whenever creation is on. Without creation, neither is editable.
    for (const auto& c : casos) {
        EXPECT_EQ(CaixaFornecedorEditavel(QChar(c.modo), c.cria), c.caixa) << c.modo << c.cria << c.marcada;
        EXPECT_EQ(FornecedorEditavel(QChar(c.modo), c.cria, c.marcada), c.fornecedor) << c.modo << c.cria << c.marcada;
    }
}

TEST_F(RegrasCliente, CodigosDigitados) {
    cliente(4, "QUATRO", {{"cdi_cli", "A1"}});
    // Codes of zero or below are refused before the database is read. An existing code is refused
    // as taken.
    EXPECT_EQ(RecusaCodigoCliente(0), "Código inválido!");
    EXPECT_EQ(RecusaCodigoCliente(-2), "Código inválido!");
    EXPECT_EQ(RecusaCodigoCliente(4), "Código de cliente já existe!");
    EXPECT_EQ(RecusaCodigoCliente(5), "");

    // The same internal code is accepted when the flag is set and it belongs to client 4 itself. A
    // free code is accepted unless the flag names a client that does not exist, here 9.
    EXPECT_EQ(RecusaCodigoInternoCliente("A1", false, 0), "Código Interno de cliente já existe!");
    EXPECT_EQ(RecusaCodigoInternoCliente("A1", true, 4), "");
    EXPECT_EQ(RecusaCodigoInternoCliente("B2", false, 0), "");
    EXPECT_EQ(RecusaCodigoInternoCliente("B2", true, 9), "Cliente não encontrado !");
}

TEST_F(RegrasCliente, DocumentosDigitados) {
    cliente(1, "UM", {{"cpf_cli", CpfValido}, {"cgc_cli", CnpjValido}});
    // A repeated CNPJ or CPF only warns and does not refuse. Passing the owning client's own code
    // removes the warning. A wrong check digit refuses and gives no warning.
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

TEST_F(RegrasCliente, InscricaoRepetidaSoAvisa) {
    cliente(1, "UM", {{"ins_cli", "123/456"}});
    // The inscription is compared after trimming, so " 123/456 " warns for client 2. It never
    // refuses, and empty text never warns.
    EXPECT_EQ(AvisoInscricaoCliente("123/456", 0), "Inscrição estadual já cadastrada!");
    EXPECT_EQ(AvisoInscricaoCliente(" 123/456 ", 2), "Inscrição estadual já cadastrada!");
    EXPECT_EQ(AvisoInscricaoCliente("123/456", 1), "");
    EXPECT_EQ(AvisoInscricaoCliente("", 0), "");
    EXPECT_EQ(AvisoInscricaoCliente("999", 0), "");
}

// A coded field's text looked up in its registry: code, name, then the picker.
TEST_F(RegrasCliente, ProcuraNoRegistro) {
    // TbCtd and TbCae are created in the system folder before use. TbOrg is filled without being
    // created, so it already exists there. TbRamo is never created, which the "missing table" case
    // relies on.
    const QString sistema = pasta.path() + "/Tabelas";
    for (const char* t : {"TbCtd", "TbCae"})
        db::Database::instance().createTable(sistema, DicionarioDoPrograma().find(t)->def);
    sqlEm(sistema, "INSERT INTO TbOrg (cod_org, nom_org) VALUES (2, 'JUNTA COMERCIAL'), (5, 'RECEITA')");
    sqlEm(sistema, "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (3, 'MARIA CONTADORA')");
    sqlEm(sistema, "INSERT INTO TbCae (cod_cae, nom_cae) VALUES ('A1', 'AGRICULTURA')");
    // SeletorFalso stands in for the picker: it answers with escolha and records each title it was
    // opened with.
    SeletorFalso seletor;
    seletor.instala();
    const struct {
        const char* nome;
        RegistroCliente registro;
        const char* texto;
        const char* escolha; // what the picker chooses ("" cancels)
        std::optional<std::pair<const char*, const char*>> achado;
        const char* seletor; // the picker's title when it opened
    } casos[] = {
        {"code", RegistroCliente::Orgao, "5", "", std::pair{"5", "RECEITA"}, nullptr},
        {"name in any case", RegistroCliente::Orgao, "junta comercial", "", std::pair{"2", "JUNTA COMERCIAL"}, nullptr},
        {"name begun is no name", RegistroCliente::Orgao, "JUNTA", "", std::nullopt, "Pesquisa de Órgãos"},
        {"picker's choice", RegistroCliente::Orgao, "X", "5", std::pair{"5", "RECEITA"}, "Pesquisa de Órgãos"},
        {"contact by the name's beginning", RegistroCliente::Contabilista, "maria", "", std::pair{"3", "MARIA CONTADORA"},
         nullptr},
        {"text code in any case", RegistroCliente::Cae, "a1", "", std::pair{"A1", "AGRICULTURA"}, nullptr},
        {"missing table", RegistroCliente::Ramo, "X", "1", std::nullopt, nullptr},
        {"nothing typed", RegistroCliente::Orgao, "", "5", std::nullopt, nullptr},
    };
    // A code must match exactly. An agency name matches whole in any case, and a name that is only
    // begun opens the picker. Contacts match by the start of the name. A missing table or empty
    // text gives nothing without opening the picker.
    for (const auto& c : casos) {
        seletor.escolha = c.escolha;
        // The titles are cleared for each case, so every case sees only the pickers it opened
        // itself.
        seletor.titulos.clear();
        const auto r = ProcuraNoRegistro(c.registro, c.texto);
        ASSERT_EQ(r.has_value(), c.achado.has_value()) << c.nome;
        if (r) {
            EXPECT_EQ(r->codigo, c.achado->first) << c.nome;
            EXPECT_EQ(r->nome, c.achado->second) << c.nome;
        }
        EXPECT_EQ(seletor.titulos, c.seletor ? QStringList{c.seletor} : QStringList()) << c.nome;
    }
    // NomeNoRegistro takes either a numeric or a text key. An unknown code, or a registry whose
    // table is missing, gives "".
    EXPECT_EQ(NomeNoRegistro(RegistroCliente::Orgao, 2), "JUNTA COMERCIAL");
    EXPECT_EQ(NomeNoRegistro(RegistroCliente::Cae, "A1"), "AGRICULTURA");
    EXPECT_EQ(NomeNoRegistro(RegistroCliente::Orgao, 9), "");
    EXPECT_EQ(NomeNoRegistro(RegistroCliente::Ramo, "A1"), "");
}

TEST_F(RegrasCliente, ProcuraItemCliente) {
    // P1 has a name ending in a literal '%'. P2 has no bar code. S1 is the only item of type '3',
    // which the service grid searches.
    sql("INSERT INTO TbIte (cdi_ite, cdr_ite, cdb_ite, nom_ite, tip_ite) VALUES "
        "('P1', 'R1', '789', 'PARAFUSO 10%', '1'), ('P2', 'R2', NULL, 'PARAFUSO 100', '1'), "
        "('S1', 'RS', '456', 'SERVICO', '3')");
    SeletorFalso seletor;
    seletor.instala();
    const struct {
        const char* nome;
        GradeCliente tipo;
        const char* texto;
        const char* escolha;
        const char* codigo; // nullptr: nothing found
    } casos[] = {
        {"reduced code", GradeCliente::Produtos, "R2", "", "P2"},
        {"internal code", GradeCliente::Produtos, "P1", "", "P1"},
        {"bar code", GradeCliente::Produtos, "789", "", "P1"},
        {"linked: no bar code", GradeCliente::ProdutosVinculados, "789", "", nullptr},
        {"name begun, % a letter", GradeCliente::Produtos, "PARAFUSO 10%", "", "P1"},
        {"% matches no other letter", GradeCliente::Produtos, "PARAFUSO 1%", "", nullptr},
        {"linked: the whole name", GradeCliente::ProdutosVinculados, "PARAFUSO 100", "", "P2"},
        {"linked: a name begun is not enough", GradeCliente::ProdutosVinculados, "PARAFUSO", "", nullptr},
        {"services only among services", GradeCliente::Servicos, "P1", "", nullptr},
        {"service", GradeCliente::Servicos, "456", "", "S1"},
        {"picker's choice", GradeCliente::Produtos, "X", "P2", "P2"},
    };
    // The lookup tries the reduced code, the internal code and, for products only, the bar code,
    // then the name. The '%' in a name is matched as a plain letter: "PARAFUSO 1%" finds neither
    // item. Linked products need the whole name. Services are searched only among services.
    for (const auto& c : casos) {
        seletor.escolha = c.escolha;
        const auto r = ProcuraItemCliente(c.tipo, c.texto);
        EXPECT_EQ(r ? r->codigo : QString(), c.codigo ? QString(c.codigo) : QString()) << c.nome;
    }
    EXPECT_EQ(ProcuraItemCliente(GradeCliente::Produtos, "R1")->nome, "PARAFUSO 10%");
}

TEST_F(RegrasCliente, FornecedorDeOutroCliente) {
    cliente(1, "DONO", {{"for_cli", 7}});
    cliente(2, "OUTRO");
    // Supplier 7 is held by client 1, so choosing it on an inclusion reports client 1 as the other
    // holder.
    const auto outro = FornecedorDeOutroCliente(7, false, 0, 0);
    ASSERT_TRUE(outro.has_value());
    EXPECT_EQ(outro->codigo, 1);
    EXPECT_FALSE(FornecedorDeOutroCliente(8, false, 0, 0));
    // The third argument is the supplier the client loaded and the fourth is the client's code.
    // Only a newly chosen link held by another client is reported.
    EXPECT_FALSE(FornecedorDeOutroCliente(7, true, 7, 1)); // its own supplier
    EXPECT_TRUE(FornecedorDeOutroCliente(7, true, 0, 2));   // another's, newly chosen
    // A link another client holds that the altered client loaded is not checked again.
    EXPECT_FALSE(FornecedorDeOutroCliente(7, true, 7, 2));
}

TEST(RegrasClienteTextos, AtividadesEModalidades) {
    // The activity text joins the code and name with " - ", keeping the separator when the name is
    // empty. An empty code gives "".
    EXPECT_EQ(TextoAtividade("A1", "AGRICULTURA"), "A1 - AGRICULTURA");
    EXPECT_EQ(TextoAtividade("A1", ""), "A1 - ");
    EXPECT_EQ(TextoAtividade("", "AGRICULTURA"), "");
    // The refusal appears only when the flag is set and the index is 1 or 2, naming the activity
    // that must come first.
    EXPECT_EQ(RecusaAtividade(0, true), "");
    EXPECT_EQ(RecusaAtividade(1, false), "");
    EXPECT_EQ(RecusaAtividade(1, true), "Não é possível informar 2ª atividade sem informar atividade principal!");
    EXPECT_EQ(RecusaAtividade(2, true), "Não é possível informar 3ª atividade sem informar 2ª atividade!");
    const struct {
        const char *coluna, *codigo, *texto;
    } modalidades[] = {
        {"mmu_cli", "0", "0 - Contribuinte"},   {"mip_cli", "1", "1 - Não Contribuinte"},
        {"mmu_cli", "5", "5 - Contribuinte - Microempresa"}, {"mip_cli", "5", ""},
        {"mes_cli", "2", "2 - Micro Empresa"},   {"mrf_cli", "2", "2 - Simples - Micro Empresa"},
        {"mes_cli", "3", "3 - Empresa de Pequeno Porte"}, {"mrf_cli", "3", "3 - Simples - EPP"},
        {"mes_cli", "4", "4 - Modalidade Geral"}, {"mrf_cli", "4 - NORMAL", "4 - Normal"},
        {"mes_cli", "0", ""},                    {"mmu_cli", "", ""},
    };
    // Each column has its own code table, so a code can exist in one column and not in another:
    // "5" exists for mmu_cli but not for mip_cli. mrf_cli reads only the leading code of "4 -
    // NORMAL".
    for (const auto& m : modalidades)
        EXPECT_EQ(TextoModalidadeColuna(m.coluna, m.codigo), m.texto) << m.coluna << " " << m.codigo;
}

TEST(RegrasClienteColunas, ModalidadesDaGradeDeRegimes) {
    const auto r = [](const char* cat, const char* mod, const char* data) {
        return LinhaGrade{{cat, mod, data, ""}, {}};
    };
    const DadosGrade regimes = {r("0 - MUNICIPIO", "5 - CONTRIBUINTE - MICROEMPRESA", "01/06/2021"),
                                r("1 - ESTADO", "3 - EPP", "01/01/2020"), r("2 - UNIAO", "4 - NORMAL", "02/01/2019"),
                                r("3 - IPI", "1 - NÃO CONTRIBUINTE", "02/01/2019")};
    QVariantMap campos;
    // Each regime row fills the column of its category with the leading code of its modality.
    // Example: "1 - ESTADO" with "3 - EPP" writes mes_cli = "3".
    AplicaModalidades(regimes, campos);
    EXPECT_EQ(campos, (QVariantMap{{"mmu_cli", "5"}, {"mes_cli", "3"}, {"mrf_cli", "4"}, {"mip_cli", "1"}}));
    // An empty grid still writes all four columns as "", so cleared regimes overwrite earlier
    // values.
    AplicaModalidades({}, campos);
    EXPECT_EQ(campos, (QVariantMap{{"mmu_cli", ""}, {"mes_cli", ""}, {"mrf_cli", ""}, {"mip_cli", ""}}));
}

// The pages guarded by a module show by the operator's right to search it.
TEST_F(RegrasCliente, PaginaPermitidaPeloNivel) {
    const QString sistema = pasta.path() + "/Tabelas";
    db::Database::instance().createTable(sistema, DicionarioDoPrograma().find("TbNiv")->def);
    // In these two rows the result follows the fourth flag: 'NNNS' shows the page and 'SSSN' hides
    // it.
    sqlEm(sistema, "INSERT INTO TbNiv (num_niv, cod_niv, mod_niv, ace_niv) VALUES "
                   "(1, 3, 'QUADROSOCIAL', 'NNNS'), (2, 3, 'MATRICULAS', 'SSSN')");
    auto niv = AbreTabelaSistema("TbNiv");
    // Without a level table, level 0 sees every page and level 3 sees none of the guarded ones.
    EXPECT_TRUE(PaginaClientePermitida(nullptr, 0, "MATRICULAS"));
    EXPECT_FALSE(PaginaClientePermitida(nullptr, 3, "QUADROSOCIAL"));
    EXPECT_TRUE(PaginaClientePermitida(niv.get(), 3, "QUADROSOCIAL"));
    EXPECT_FALSE(PaginaClientePermitida(niv.get(), 3, "MATRICULAS"));
    // Once the table is closed, the guarded page is no longer shown even for a level whose row
    // allowed it.
    niv->close();
    EXPECT_FALSE(PaginaClientePermitida(niv.get(), 3, "QUADROSOCIAL"));
}

} // namespace
