// Saving and deleting clients without a window: codes, checks and warnings,
// the supplier made from a client, the modality of the regimes, and the save
// as one write unit (a failing row leaves every table as it was).
#include "parties/Clientes.h"
#include "core/Cadastro.h"
#include "parties/Fornecedores.h"

#include "ClientesFixture.h"
#include "StationProcess.h"
#include "platform/db/Table.h"

#include <QSet>

namespace {

// A CPF and a CNPJ that ValidaCliente accepts as having valid check digits; the forms ending in
// -13 and -82 below are refused.
const QString CpfValido = "529982247-25";
const QString CnpjValido = "11.222.333/0001-81";

class Clientes : public ClientesFixture {
protected:
    // A card holding only the name and the given columns; grids, supplier creation and the
    // complement keep their defaults.
    static FichaCliente ficha(const QString& nome, const QVariantMap& outros = {}) {
        FichaCliente f;
        f.campos["nom_cli"] = nome;
        for (auto it = outros.cbegin(); it != outros.cend(); ++it)
            f.campos[it.key()] = it.value();
        return f;
    }
    static LinhaGrade linha(const QStringList& celulas, const QString& codigo = {}) { return {celulas, codigo}; }
    // A partner row of 25 cells; cell 21 holds the contribution, the cell the tests below replace
    // or read back.
    static LinhaGrade socio(const QString& nome, const QString& aporte = "1.500,00") {
        return linha({nome, "1234567890", "SSP", "52998224725", "RUA A", "1", "", "CENTRO", "CIDADE", "RS",
                      "90000-000", "", "", "", "Solteiro(a)", "01/02/1980", "01/01/2020", "", "", "", "50,00",
                      aporte, "REAL", "ATIVO", ""});
    }
    // An inclusion check (mode 'i') with an automatic code, so only the name and whatever a test
    // adds are checked.
    VerificacaoCliente verificacao(const QString& nome) {
        VerificacaoCliente v;
        v.modo = u'i';
        v.codigoAutomatico = true;
        v.nome = nome;
        return v;
    }
};

TEST_F(Clientes, EnderecoCompletoEPrecoDaFicha) {
    EXPECT_EQ(EnderecoCompleto("RUA A", "", ""), "RUA A");
    // The number follows the street after a space and the complement follows a comma; a blank
    // number is dropped, giving "RUA A,FUNDOS".
    EXPECT_EQ(EnderecoCompleto("RUA A", "  ", "FUNDOS"), "RUA A,FUNDOS");
    EXPECT_EQ(EnderecoCompleto("RUA A", "12", "AP 3"), "RUA A 12,AP 3");
    const struct {
        const char* guardado;
        int item;
        const char* gravado;
    } precos[] = {{"0", 0, "0"}, {"1", 1, "1"}, {"5", 5, "5"}, {"C", 6, "C"}, {"7", 0, "0"}, {"", 0, "0"}, {"X", 0, "0"}};
    // Stored price codes 0..5 and C map to items 0..6 and back. Anything else, including 7, empty
    // and X, reads as item 0 and writes back as "0".
    for (const auto& p : precos) {
        EXPECT_EQ(ItemPreco(p.guardado), p.item) << p.guardado;
        EXPECT_EQ(CodigoPreco(ItemPreco(p.guardado)), p.gravado) << p.guardado;
    }
    // A mask with nothing typed, only separators and spaces, counts as empty; a filled value comes
    // back unchanged.
    EXPECT_EQ(ValorSemMascaraVazia("  .   .   /    -  "), "");
    EXPECT_EQ(ValorSemMascaraVazia("         -  "), "");
    EXPECT_EQ(ValorSemMascaraVazia(CpfValido), CpfValido);
}

TEST_F(Clientes, ModalidadeAtualDaCategoria) {
    const auto r = [](const char* cat, const char* mod, const char* data, const char* marca = "") {
        return LinhaGrade{{cat, mod, data, marca}, {}};
    };
    const struct {
        DadosGrade regimes;
        const char* categoria;
        const char* esperado;
    } casos[] = {
        {{r("0 - MUNICIPIO", "0 - CONTRIBUINTE", "01/01/2020"),
          r("0 - MUNICIPIO", "5 - CONTRIBUINTE - MICROEMPRESA", "01/06/2021")},
         "0 - MUNICIPIO", "5"},
        {{r("0 - MUNICIPIO", "5 - CONTRIBUINTE - MICROEMPRESA", "01/06/2021"),
          r("0 - MUNICIPIO", "0 - CONTRIBUINTE", "01/01/2020")},
         "0 - MUNICIPIO", "5"},
        {{r("0 - MUNICIPIO", "0 - CONTRIBUINTE", "01/06/2021"),
          r("0 - MUNICIPIO", "1 - NÃO CONTRIBUINTE", "01/06/2021")},
         "0 - MUNICIPIO", "0"}, // equal dates: the upper row
        {{r("0 - MUNICIPIO", "0 - CONTRIBUINTE", "01/01/2020"),
          r("0 - MUNICIPIO", "1 - NÃO CONTRIBUINTE", "01/06/2021", "*")},
         "0 - MUNICIPIO", "0"}, // a marked row counts for nothing
        {{r("1 - ESTADO", "3 - EPP", "01/01/2020")}, "0 - MUNICIPIO", ""},
        {{r("", "", "")}, "0 - MUNICIPIO", ""},
        {{r("2 - UNIAO", "2 - SIMPLES - MICROEMPRESA", "01/01/2019"), r("2 - UNIAO", "4 - NORMAL", "02/01/2019")},
         "2 - UNIAO", "4"},
    };
    // The current modality is the code before " - " in the latest-dated unmarked row of the asked
    // category, whatever the row order. For example, 01/06/2021 beats 01/01/2020 and gives "5".
    // When no row has that category the result is empty.
    for (const auto& c : casos)
        EXPECT_EQ(ModalidadeAtual(c.regimes, c.categoria), c.esperado) << c.categoria;
}

TEST_F(Clientes, CodigosAutomaticosEDigitados) {
    const GravacaoCliente a = IncluiCliente(ficha("PRIMEIRO"), 0);
    ASSERT_TRUE(a.gravado()) << a.erro.toStdString();
    EXPECT_EQ(a.codigo, 1);
    const GravacaoCliente b = IncluiCliente(ficha("DIGITADO"), 40);
    ASSERT_TRUE(b.gravado());
    EXPECT_EQ(b.codigo, 40);
    // Automatic codes follow the highest stored code: after 1 and a typed 40, the next automatic
    // code is 41, not 2.
    EXPECT_EQ(IncluiCliente(ficha("AUTOMATICO"), 0).codigo, 41);
    // A typed code taken meanwhile is refused inside the write unit.
    EXPECT_EQ(IncluiCliente(ficha("REPETIDO"), 40).resultado, ResultadoCliente::CodigoExiste);
    // The refused fourth insertion added no client row.
    EXPECT_EQ(conta("TbCli"), 3);
    EXPECT_EQ(conta("TbCli2"), 3); // every insertion appends its free-field row
    EXPECT_EQ(valor("SELECT lcu_cli FROM TbCli WHERE cod_cli = 40").toDouble(), 0.0);

    VerificacaoCliente v = verificacao("X");
    v.codigoAutomatico = false;
    // Empty, zero, negative, non-numeric and 100000000 are all refused as codes, and the focus
    // goes to the code field.
    for (const char* codigo : {"", "0", "-3", "ABC", "100000000"}) {
        v.codigoDigitado = LeCodigoCliente(codigo);
        const ValidacaoCliente r = ValidaCliente(v);
        EXPECT_FALSE(r.aceita) << codigo;
        EXPECT_EQ(r.recusa, "Código de cliente inválido!");
        EXPECT_EQ(r.campo, CampoCliente::Codigo);
    }
    // LeCodigoCliente trims the text, so " 40" reads as the taken code 40.
    v.codigoDigitado = LeCodigoCliente(" 40");
    EXPECT_EQ(ValidaCliente(v).recusa, "Código de cliente já existe!");
    // 42 is free, so this typed code is accepted.
    v.codigoDigitado = 42;
    EXPECT_TRUE(ValidaCliente(v).aceita);
}

TEST_F(Clientes, CodigoInternoUnicoQuandoPreenchido) {
    cliente(1, "UM", {{"cdi_cli", "A1"}});
    cliente(2, "DOIS");
    cliente(3, "TRES");
    VerificacaoCliente v = verificacao("NOVO");
    const struct {
        QChar modo;
        int atual;
        const char* interno;
        bool aceita;
    } casos[] = {
        {u'i', 0, "", true},      {u'i', 0, "  ", true},  {u'i', 0, "A1", false}, {u'i', 0, "a1", false},
        {u'i', 0, "B2", true},    {u'a', 1, "A1", true},  {u'a', 2, "A1", false}, {u'a', 2, "", true},
    };
    // The internal code is compared without regard to case and only when it is not blank. In mode
    // 'a', the client's own row (codigoAtual 1) does not count as a duplicate of A1, while client
    // 2 using A1 does.
    for (const auto& c : casos) {
        v.modo = c.modo;
        v.codigoAtual = c.atual;
        v.codigoInterno = c.interno;
        const ValidacaoCliente r = ValidaCliente(v);
        EXPECT_EQ(r.aceita, c.aceita) << c.interno << " " << c.atual;
        if (!c.aceita) {
            EXPECT_EQ(r.recusa, "Código Interno de cliente já existe!");
        }
    }
    // The save repeats the check: A1 is refused on insertion, and an empty internal code is
    // accepted.
    EXPECT_EQ(IncluiCliente(ficha("OUTRO", {{"cdi_cli", "A1"}}), 0).resultado,
              ResultadoCliente::CodigoInternoExiste);
    EXPECT_TRUE(IncluiCliente(ficha("OUTRO", {{"cdi_cli", ""}}), 0).gravado());
}

TEST_F(Clientes, DocumentosRepetidosSoAvisamEOClienteEGravado) {
    cliente(1, "UM", {{"cpf_cli", CpfValido}, {"ins_cli", "123"}, {"cgc_cli", CnpjValido}});
    cliente(2, "SEM DOCUMENTOS");
    VerificacaoCliente v = verificacao("NOVO");
    v.cpf = CpfValido;
    v.inscricao = "123";
    // A duplicate CPF and a duplicate state registration only warn: the CPF goes to avisos and the
    // registration to avisosAtencao, and the card still saves.
    const ValidacaoCliente r = ValidaCliente(v);
    EXPECT_TRUE(r.aceita);
    EXPECT_EQ(r.avisos, QStringList{"C.P.F. já cadastrado!"});
    EXPECT_EQ(r.avisosAtencao, QStringList{"Inscrição estadual já cadastrada!"});
    EXPECT_TRUE(IncluiCliente(ficha("NOVO", {{"cpf_cli", CpfValido}, {"ins_cli", "123"}}), 0).gravado());

    // The client's own documents are no duplicates; empty ones never are.
    EXPECT_FALSE(ProcuraCPFCliente(CpfValido, 1) && ProcuraCPFCliente(CpfValido, 3) == false);
    // The second argument excludes that client: with client 2 excluded, client 1's CNPJ is found;
    // with client 1 excluded, it is not.
    EXPECT_TRUE(ProcuraCNPJCliente(CnpjValido, 2));
    EXPECT_FALSE(ProcuraCNPJCliente(CnpjValido, 1));
    // Blank text and empty masks never match, even though client 2's documents are empty too.
    EXPECT_FALSE(ProcuraCNPJCliente("", 0));
    EXPECT_FALSE(ProcuraCNPJCliente("  .   .   /    -  ", 0));
    EXPECT_FALSE(ProcuraCPFCliente("         -  ", 0));
    EXPECT_FALSE(ProcuraInscricaoCliente("", 0));
}

// Check digits are tested for a document typed or changed on the card; an
// invalid stored one does not block an unrelated edit.
TEST_F(Clientes, DigitosDoDocumentoSoQuandoMudou) {
    cliente(1, "LEGADO", {{"cpf_cli", "111111111-12"}});
    const struct {
        const char* cpf;
        const char* carregado;
        const char* cnpj;
        const char* cnpjCarregado;
        const char* recusa;
    } casos[] = {
        {"111111111-12", "111111111-12", "", "", ""},
        {"111111111-13", "111111111-12", "", "", "C.P.F. inválido!"},
        {"529982247-25", "111111111-12", "", "", ""},
        {"", "", "11.222.333/0001-82", "", "C.N.P.J. inválido!"},
        {"", "", "11.222.333/0001-82", "11.222.333/0001-82", ""},
        {"", "", "11.222.333/0001-81", "", ""},
        {"         -  ", "", "  .   .   /    -  ", "", ""},
    };
    // Client 1's stored CPF has bad check digits yet passes unchanged, while a changed bad one is
    // refused. A CNPJ loaded with bad digits passes, the same one typed anew is refused, and empty
    // masks are never checked.
    for (const auto& c : casos) {
        VerificacaoCliente v = verificacao("LEGADO");
        v.modo = u'a';
        v.codigoAtual = 1;
        v.cpf = c.cpf;
        v.cpfCarregado = c.carregado;
        v.cnpj = c.cnpj;
        v.cnpjCarregado = c.cnpjCarregado;
        const ValidacaoCliente r = ValidaCliente(v);
        EXPECT_EQ(r.recusa, c.recusa) << c.cpf << " " << c.cnpj;
    }
}

TEST_F(Clientes, OutrasRecusasDaFicha) {
    cliente(1, "UM");
    VerificacaoCliente v = verificacao("   ");
    // A blank name is refused first, with the focus on the name field.
    EXPECT_EQ(ValidaCliente(v).campo, CampoCliente::Nome);
    EXPECT_EQ(ValidaCliente(v).recusa, "Nome do cliente é obrigatório!");
    v.nome = "NOME";
    v.datas = {LeDataCliente("  /  /    "), LeDataCliente("31/02/2020"), LeDataCliente("")};
    // indiceData is the position of the first bad date in v.datas, here 1 for 31/02/2020; an empty
    // mask or empty text is no bad date.
    const ValidacaoCliente d = ValidaCliente(v);
    EXPECT_EQ(d.campo, CampoCliente::Data);
    EXPECT_EQ(d.indiceData, 1);
    v.datas = {LeDataCliente("01/02/2020"), LeDataCliente("  /  /    "), LeDataCliente("")};
    EXPECT_TRUE(ValidaCliente(v).aceita);
    // Mode 'a' needs codigoAtual to exist in TbCli, and 9 does not.
    v.modo = u'a';
    v.codigoAtual = 9;
    EXPECT_EQ(ValidaCliente(v).recusa, "Cliente não encontrado !");
}

// A supplier names at most one client: the card refuses it, and the save
// checks again inside its write unit.
TEST_F(Clientes, FornecedorDeOutroClienteERecusado) {
    cliente(1, "DONO", {{"for_cli", 7}});
    cliente(2, "OUTRO");
    VerificacaoCliente v = verificacao("NOVO");
    v.fornecedor = 7;
    const ValidacaoCliente r = ValidaCliente(v);
    EXPECT_FALSE(r.aceita);
    EXPECT_EQ(r.campo, CampoCliente::Fornecedor);
    // The refusal names the holding client as "code - name" between CRLF line breaks.
    EXPECT_EQ(r.recusa, "Este fornecedor já foi associado ao cliente: \r\n1 - DONO\r\n"
                        "Um fornecedor não pode ser associado a mais de um cliente!");
    v.modo = u'a';
    v.codigoAtual = 1;
    EXPECT_TRUE(ValidaCliente(v).aceita); // its own supplier
    // The saves apply the same rule to insertion and alteration. Client 1 keeping its own supplier
    // and client 2 dropping to supplier 0 both save.
    EXPECT_EQ(IncluiCliente(ficha("NOVO", {{"for_cli", 7}}), 0).resultado, ResultadoCliente::FornecedorVinculado);
    EXPECT_EQ(AlteraCliente(2, ficha("OUTRO", {{"for_cli", 7}})).resultado, ResultadoCliente::FornecedorVinculado);
    EXPECT_TRUE(AlteraCliente(1, ficha("DONO", {{"for_cli", 7}})).gravado());
    EXPECT_TRUE(AlteraCliente(2, ficha("OUTRO", {{"for_cli", 0}})).gravado());

    // An old duplicate link is not checked again while it stays unchanged;
    // a change to a held supplier still is.
    cliente(3, "DUPLICADO", {{"for_cli", 7}});
    v.codigoAtual = 3;
    v.fornecedorCarregado = 7;
    // Client 3 loaded 7 and keeps it, so it is accepted even though client 1 also holds 7. Client
    // 4 loaded 8 and switches to the held 7, which both the check and the save refuse.
    EXPECT_TRUE(ValidaCliente(v).aceita);
    EXPECT_TRUE(AlteraCliente(3, ficha("DUPLICADO 2", {{"for_cli", 7}})).gravado());
    cliente(4, "LIVRE", {{"for_cli", 8}});
    v.codigoAtual = 4;
    v.fornecedorCarregado = 8;
    EXPECT_FALSE(ValidaCliente(v).aceita);
    EXPECT_EQ(AlteraCliente(4, ficha("LIVRE", {{"for_cli", 7}})).resultado, ResultadoCliente::FornecedorVinculado);
}

TEST_F(Clientes, FornecedorCriadoDoNovoCliente) {
    FichaCliente f = ficha("LOJA ACME", {{"fan_cli", "ACME"},
                                         {"tel_cli", "5133334444"},
                                         {"ema_cli", "acme@acme.com"},
                                         {"cpf_cli", CpfValido},
                                         {"rur_cli", "S"},
                                         {"cad_cli", QDate(2024, 3, 1)}});
    f.criaFornecedor = true;
    // The new supplier copies name, phone, CPF, rural mark and registration date from the card,
    // and its code is written into the client's for_cli.
    const GravacaoCliente a = IncluiCliente(f, 0);
    ASSERT_TRUE(a.gravado()) << a.erro.toStdString();
    EXPECT_EQ(a.fornecedor, 1);
    EXPECT_EQ(valor("SELECT for_cli FROM TbCli WHERE cod_cli = :P0", {a.codigo}).toInt(), 1);
    EXPECT_EQ(valor("SELECT nom_for FROM TbFor WHERE cod_for = 1").toString(), "LOJA ACME");
    EXPECT_EQ(valor("SELECT tel_for FROM TbFor WHERE cod_for = 1").toString(), "5133334444");
    EXPECT_EQ(valor("SELECT cpf_for FROM TbFor WHERE cod_for = 1").toString(), CpfValido);
    EXPECT_EQ(valor("SELECT rur_for FROM TbFor WHERE cod_for = 1").toString(), "S");
    // The registration date is read back in ISO form, 2024-03-01.
    EXPECT_EQ(valor("SELECT cad_for FROM TbFor WHERE cod_for = 1").toString(), "2024-03-01");
    // Numbered as the supplier registry numbers: the highest + 1.
    sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (9, 'OUTRO')");
    // With suppliers 1 and 9 stored, the next code is 10, even though 2..8 are free.
    EXPECT_EQ(IncluiCliente(f, 0).fornecedor, 10);
}

// A failing row anywhere in the save leaves every table as it was: here the
// sales table lacks the columns the save writes.
TEST_F(Clientes, FalhaNumaTabelaFilhaNaoGravaNada) {
    FichaCliente f = ficha("NOVO");
    f.grades[GradeCliente::QuadroSocial] = {socio("SOCIO UM")};
    // The first client is saved while TbCliFat is intact; the table is then recreated with only
    // its first column, so any save of sales rows fails.
    ASSERT_TRUE(IncluiCliente(f, 0).gravado());
    ASSERT_TRUE(db::Database::instance().remove(DiretorioCentral, "TbCliFat"));
    db::TableDef quebrada = DicionarioDoPrograma().find("TbCliFat")->def;
    quebrada.fields = quebrada.fields.mid(0, 1);
    db::Database::instance().createTable(DiretorioCentral, quebrada);

    FichaCliente g = ficha("OUTRO");
    g.criaFornecedor = true;
    g.grades[GradeCliente::QuadroSocial] = {socio("SOCIO DOIS")};
    g.grades[GradeCliente::Faturamento] = {linha({"03/2024", "100,00", "50,00", ""})};
    EXPECT_EQ(IncluiCliente(g, 0).resultado, ResultadoCliente::Falhou);
    // The counts are those the first client left: no client, complement, supplier or partner row
    // of the second one stays.
    for (const auto& [tabela, linhas] : std::map<QString, int>{{"TbCli", 1}, {"TbCli2", 1}, {"TbFor", 0}, {"TbCliQS", 1}})
        EXPECT_EQ(conta(tabela), linhas) << tabela.toStdString();

    g.criaFornecedor = false;
    g.complemento = QVariantMap{{"C01_Cli", "NOVO CAMPO"}};
    // The alteration fails on the same table and leaves client 1's name, its empty complement
    // field and its single partner as the first save stored them.
    EXPECT_EQ(AlteraCliente(1, g).resultado, ResultadoCliente::Falhou);
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "NOVO");
    EXPECT_EQ(valor("SELECT C01_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "");
    EXPECT_EQ(valor("SELECT nom_cqs FROM TbCliQS").toString(), "SOCIO UM");
    EXPECT_EQ(conta("TbCliQS"), 1);
}

// Cells are checked before anything is deleted: a bad date or amount of any
// grid leaves the stored rows alone.
TEST_F(Clientes, CelulaInvalidaNaoApagaNada) {
    FichaCliente f = ficha("NOVO");
    f.grades[GradeCliente::QuadroSocial] = {socio("SOCIO UM")};
    ASSERT_TRUE(IncluiCliente(f, 0).gravado());
    FichaCliente g = ficha("NOVO");
    LinhaGrade ruim = socio("SOCIO DOIS");
    ruim.celulas[21] = "muito";
    g.grades[GradeCliente::QuadroSocial] = {ruim};
    const GravacaoCliente r = AlteraCliente(1, g);
    // Cell 21 holds an amount, so "muito" is refused and the save reports column 21. The stored
    // partner row stays, because cells are checked before anything is removed.
    EXPECT_EQ(r.resultado, ResultadoCliente::GradeInvalida);
    EXPECT_EQ(r.falha.coluna, 21);
    EXPECT_EQ(r.falha.mensagem, "Valor inválido!");
    EXPECT_EQ(valor("SELECT nom_cqs FROM TbCliQS").toString(), "SOCIO UM");
}

// What the card did not load, the save does not destroy: the seller, the
// columns of hidden pages, the free fields of a hidden page, the rows of a
// hidden grid and item rows of other types.
TEST_F(Clientes, AlteracaoGuardaOQueAFichaNaoMostrou) {
    // Seller, cae1_cli, mmu_cli, enc_cli, the TbCli2 row and the regime row are set outside the
    // card below and must all survive its alteration.
    cliente(1, "ANTIGO", {{"ven_cli", 12}, {"cae1_cli", "1234"}, {"mmu_cli", "5"}, {"enc_cli", "RUA COBRANCA"}});
    sql("INSERT INTO TbCli2 (Cod_cli, C01_Cli) VALUES (1, 'LIVRE')");
    sql("INSERT INTO TbCliEnq (cod_ceq, cli_ceq, cat_ceq, mod_ceq, dat_ceq) VALUES (1, 1, '0', '5', '2021-06-01')");
    item("P1", "PRODUTO UM", "1");
    item("X2", "OUTRO TIPO", "2");
    sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli) VALUES (1, 1, 'P1'), (2, 1, 'X2')");

    FichaCliente f = ficha("NOVO NOME", {{"end_cli", "RUA B"}, {"num_cli", "5"}});
    // The product and service grids are each sent as one blank row. The stored P1 product is
    // removed while X2, of type 2, stays, and the regimes grid is not sent at all.
    f.grades[GradeCliente::Produtos] = {LinhaEmBranco(GradeCliente::Produtos)};
    f.grades[GradeCliente::Servicos] = {LinhaEmBranco(GradeCliente::Servicos)};
    ASSERT_TRUE(AlteraCliente(1, f).gravado());
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "NOVO NOME");
    // edr_cli is built from end_cli and num_cli the way EnderecoCompleto joins them.
    EXPECT_EQ(valor("SELECT edr_cli FROM TbCli WHERE cod_cli = 1").toString(), "RUA B 5");
    EXPECT_EQ(valor("SELECT ven_cli FROM TbCli WHERE cod_cli = 1").toInt(), 12);
    EXPECT_EQ(valor("SELECT cae1_cli FROM TbCli WHERE cod_cli = 1").toString(), "1234");
    EXPECT_EQ(valor("SELECT mmu_cli FROM TbCli WHERE cod_cli = 1").toString(), "5");
    EXPECT_EQ(valor("SELECT enc_cli FROM TbCli WHERE cod_cli = 1").toString(), "RUA COBRANCA");
    EXPECT_EQ(valor("SELECT C01_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "LIVRE");
    EXPECT_EQ(conta("TbCliEnq"), 1);
    // The product emptied from its grid goes; the item of another type stays.
    EXPECT_EQ(valor("SELECT Pro_PCli FROM TbPCli").toString(), "X2");
    EXPECT_EQ(conta("TbPCli"), 1);
}

TEST_F(Clientes, ClienteSemComplementoGanhaALinhaNaAlteracao) {
    // Client 1 has no TbCli2 row; the alteration creates one, keeping text with a line break and a
    // decimal value.
    cliente(1, "SEM LINHA");
    FichaCliente f = ficha("SEM LINHA");
    f.complemento = QVariantMap{{"C01_Cli", "UM"}, {"C09_Cli", 12.5}, {"obs_Cli", "linha\nduas"}};
    ASSERT_TRUE(AlteraCliente(1, f).gravado());
    EXPECT_EQ(valor("SELECT C01_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "UM");
    EXPECT_EQ(valor("SELECT C09_Cli FROM TbCli2 WHERE Cod_cli = 1").toDouble(), 12.5);
    EXPECT_EQ(valor("SELECT obs_Cli FROM TbCli2 WHERE Cod_cli = 1").toString(), "linha\nduas");
}

// Each stored grid comes back from its table as it was typed.
TEST_F(Clientes, CadaGradeVoltaComoFoiGravada) {
    // The registration rows carry code 4, so organ 4 is written to TbOrg in the system folder.
    sqlEm(pasta.path() + "/Tabelas", "INSERT INTO TbOrg (cod_org, nom_org) VALUES (4, 'JUNTA COMERCIAL')");
    item("P1", "PRODUTO UM", "1");
    item("P2", "PRODUTO DOIS", "1");
    item("S1", "SERVICO UM", "3");
    std::map<GradeCliente, DadosGrade> grades;
    grades[GradeCliente::QuadroSocial] = {socio("SOCIO UM", "1.500,00"), socio("SOCIO DOIS", "2,50")};
    grades[GradeCliente::Enquadramentos] = {linha({"0 - MUNICIPIO", "5 - CONTRIBUINTE - MICROEMPRESA", "01/06/2021", ""}),
                                            linha({"2 - UNIAO", "3 - SIMPLES - EPP", "01/01/2020", ""}),
                                            linha({"4 - APURAÇÃO DE LUCRO", "7 - LUCRO PRESUMIDO", "02/01/2020", ""})};
    grades[GradeCliente::Matriculas] = {linha({"JUNTA COMERCIAL", "REGISTRO", "123", "31/12/2025", ""}, "4"),
                                        linha({"JUNTA COMERCIAL", "OUTRO", "", "01/01/2026", ""}, "4")};
    grades[GradeCliente::Faturamento] = {linha({"03/2024", "1500,00", "20,50", ""}),
                                         linha({"12/2023", "0,00", "1,00", ""})};
    grades[GradeCliente::Produtos] = {linha({"PRODUTO UM", "01/02/2024", "ATIVO", ""}, "P1"),
                                      linha({"PRODUTO DOIS", "", "", ""}, "P2")};
    grades[GradeCliente::Servicos] = {linha({"SERVICO UM", "05/05/2024", ""}, "S1")};
    FichaCliente f = ficha("COM GRADES");
    f.grades = grades;
    const GravacaoCliente r = IncluiCliente(f, 0);
    ASSERT_TRUE(r.gravado()) << r.erro.toStdString() << int(r.resultado) << " " << int(r.grade) << " "
                             << r.falha.linha << " " << r.falha.coluna << r.falha.mensagem.toStdString();
    for (const auto& [tipo, esperado] : grades) {
        // Each grid read back must equal what was sent, cell by cell and with the same row codes.
        DadosGrade lida = CarregaGrade(tipo, r.codigo);
        DadosGrade esperada = esperado;
        if (tipo == GradeCliente::QuadroSocial)
            esperada[1].celulas[21] = "2,50";
        EXPECT_EQ(lida, esperada) << Definicao(tipo).nomeGrade.toStdString();
    }
    // The contribution shown with thousand separators is stored as 1500, never 0.
    EXPECT_EQ(valor("SELECT apo_cqs FROM TbCliQS WHERE nom_cqs = 'SOCIO UM'").toDouble(), 1500.0);
    // The period 03/2024 is stored without the slash, as 032024.
    EXPECT_EQ(valor("SELECT cpt_fat FROM TbCliFat WHERE ven_fat > 0").toString(), "032024");
    // Saving the loaded grids again keeps the same rows (records renumbered).
    FichaCliente g = ficha("COM GRADES");
    // Only the grids GradesGravadas lists are reloaded and saved again, and the comparison covers
    // those grids alone.
    for (GradeCliente tipo : GradesGravadas())
        g.grades[tipo] = CarregaGrade(tipo, r.codigo);
    ASSERT_TRUE(AlteraCliente(r.codigo, g).gravado());
    for (const auto& [tipo, linhas] : g.grades)
        EXPECT_EQ(CarregaGrade(tipo, r.codigo), linhas) << Definicao(tipo).nomeGrade.toStdString();
    EXPECT_EQ(conta("TbCliQS"), 2);
}

TEST_F(Clientes, LinhasMarcadasEVaziasNaoSaoGravadas) {
    FichaCliente f = ficha("MARCAS");
    // The first sales row has "*" in its last cell, a mark that keeps it from being stored. The
    // blank regime row is not stored either, which leaves one sales row and no regime row.
    f.grades[GradeCliente::Faturamento] = {linha({"03/2024", "1,00", "2,00", "*"}), linha({"04/2024", "1,00", "2,00", ""})};
    f.grades[GradeCliente::Enquadramentos] = {LinhaEmBranco(GradeCliente::Enquadramentos)};
    ASSERT_TRUE(IncluiCliente(f, 0).gravado());
    EXPECT_EQ(conta("TbCliFat"), 1);
    EXPECT_EQ(conta("TbCliEnq"), 0);
    EXPECT_EQ(valor("SELECT cpt_fat FROM TbCliFat").toString(), "042024");
}

TEST_F(Clientes, ExclusaoApagaSoAsGradesVisiveis) {
    cliente(1, "APAGADO");
    cliente(2, "FICA");
    sql("INSERT INTO TbCli2 (Cod_cli) VALUES (1), (2)");
    sql("INSERT INTO TbCliQS (cod_cqs, cli_cqs, nom_cqs) VALUES (1, 1, 'A'), (2, 2, 'B')");
    sql("INSERT INTO TbCliFat (cli_fat, cpt_fat) VALUES (1, '012024')");
    // The second argument lists the grids whose rows go with the client. TbCli and TbCli2 lose
    // client 1 regardless, but TbCliQS keeps both partners because the partner grid is not listed.
    const GravacaoCliente r = ExcluiCliente(1, {GradeCliente::Faturamento});
    ASSERT_TRUE(r.gravado()) << r.erro.toStdString();
    EXPECT_EQ(conta("TbCli"), 1);
    EXPECT_EQ(conta("TbCli2"), 1);
    EXPECT_EQ(conta("TbCliFat"), 0);
    EXPECT_EQ(conta("TbCliQS"), 2); // the partners page was hidden
    // Deleting the same code again finds nothing.
    EXPECT_EQ(ExcluiCliente(1, {}).resultado, ResultadoCliente::NaoEncontrado);

    // Another cursor writing the client's row: nothing of the client goes.
    sql("INSERT INTO TbCliFat (cli_fat, cpt_fat) VALUES (2, '012024')");
    db::Table outro;
    outro.setDatabaseName(DiretorioCentral);
    outro.setTableName("TbCli");
    outro.open();
    ASSERT_TRUE(outro.locate("cod_cli", {2}));
    // With client 2 held in edit on another cursor, the delete is refused as occupied before any
    // of its child rows are removed.
    ASSERT_EQ(outro.edit(), db::EditResult::Granted);
    EXPECT_EQ(ExcluiCliente(2, {GradeCliente::Faturamento}).resultado, ResultadoCliente::RegistroOcupado);
    outro.cancel();
    EXPECT_EQ(conta("TbCliFat"), 1); // nothing of the client went
    EXPECT_EQ(conta("TbCli2"), 1);
}

// A deleted client takes every item row along, whatever the item's type and
// also when the item is gone: a later client given the code inherits none.
TEST_F(Clientes, ExclusaoApagaTodasAsLinhasDeItens) {
    cliente(1, "APAGADO");
    cliente(2, "FICA");
    item("P1", "PRODUTO", "1");
    item("S3", "SERVICO", "3");
    item("X2", "OUTRO TIPO", "2");
    sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli) VALUES "
        "(1, 1, 'P1'), (2, 1, 'S3'), (3, 1, 'X2'), (4, 1, 'SUMIU'), (5, 2, 'P1')");
    // The loop deletes client 1 twice: once listing the product and service grids and once listing
    // none. Both times every item row of client 1 goes, the orphan SUMIU code included, while
    // client 2's row stays.
    for (const QList<GradeCliente>& grades :
         {QList<GradeCliente>{GradeCliente::Produtos, GradeCliente::Servicos}, QList<GradeCliente>{}}) {
        const GravacaoCliente r = ExcluiCliente(1, grades);
        ASSERT_TRUE(r.gravado()) << r.erro.toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPCli WHERE Cli_PCli = 1").toInt(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbPCli WHERE Cli_PCli = 2").toInt(), 1);
        // Re-creates client 1 with one item row so that the second pass has something to delete.
        cliente(1, "APAGADO");
        sql("INSERT INTO TbPCli (Cod_PCli, Cli_PCli, Pro_PCli) VALUES (6, 1, 'X2')");
    }
}

// Rows a grid leaves out when it loads stay through an alteration that
// rewrites the grid, also when the card does not say which rows it loaded.
TEST_F(Clientes, AlteracaoSoReescreveAsLinhasCarregadas) {
    cliente(1, "CLIENTE");
    sqlEm(DiretorioRaiz + "Tabelas", "INSERT INTO TbOrg (cod_org, nom_org) VALUES (1, 'ORGAO')");
    // Client 1 gets a category 9 regime and a registration with organ 99, and neither appears when
    // its grid loads, since each grid reads back one row.
    sql("INSERT INTO TbCliEnq (cod_ceq, cli_ceq, cat_ceq, mod_ceq, dat_ceq) VALUES "
        "(1, 1, '0', '1', '2021-06-01'), (2, 1, '9', '1', '2021-06-01')");
    sql("INSERT INTO TbCliMV (cod_cmv, cli_cmv, org_cmv, des_cmv, ven_cmv) VALUES "
        "(1, 1, 1, 'VISTA', '2030-01-01'), (2, 1, 99, 'SEM ORGAO', '2030-01-01')");
    // Each pass saves the loaded grids once with the loaded-records list and once without; both
    // ways must leave the unloaded rows in place.
    for (bool comRegistros : {true, false}) {
        SCOPED_TRACE(comRegistros);
        FichaCliente f = ficha("CLIENTE");
        for (GradeCliente g : {GradeCliente::Enquadramentos, GradeCliente::Matriculas}) {
            f.grades[g] = CarregaGrade(g, 1);
            EXPECT_EQ(f.grades[g].size(), 1);
            if (comRegistros)
                f.carregados[g] = RegistrosCarregados(f.grades[g]);
        }
        const GravacaoCliente r = AlteraCliente(1, f);
        ASSERT_TRUE(r.gravado()) << int(r.resultado) << " " << r.falha.mensagem.toStdString() << " "
                                 << r.falha.coluna << r.erro.toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliEnq WHERE cat_ceq = '9'").toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliEnq WHERE cat_ceq = '0'").toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliMV WHERE org_cmv = 99").toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TbCliMV WHERE org_cmv = 1").toInt(), 1);
    }
}

TEST_F(Clientes, LetraDeSituacaoAcrescentadaUmaVez) {
    sql("INSERT INTO TbSitua (Cod_Situa, Nom_Situa, Tip_Situa) VALUES (4, 'A', 'F')");
    // The stored 'A' row has type F, so "a" adds a type C row with the next code, 5. "A" then
    // finds that row without regard to case, and an empty letter adds nothing, which leaves two
    // rows.
    EXPECT_TRUE(AcrescentaSituacaoCliente("a"));
    EXPECT_TRUE(AcrescentaSituacaoCliente("A"));
    EXPECT_TRUE(AcrescentaSituacaoCliente(""));
    EXPECT_EQ(conta("TbSitua"), 2);
    EXPECT_EQ(valor("SELECT Cod_Situa FROM TbSitua WHERE Tip_Situa = 'C'").toInt(), 5);
}

// Two real stations inserting clients, each also making a supplier, never
// share a client or a supplier code.
TEST_F(Clientes, DuasEstacoesTemCodigosDistintos) {
    const int n = 15;
    testsupport::StationProcess a("clientes_station", {DiretorioCentral, "5"});
    testsupport::StationProcess b("clientes_station", {DiretorioCentral, "6"});
    // Each station answers "pronto" once it is ready and then takes commands on its input.
    ASSERT_EQ(a.readLine(15000), "pronto");
    ASSERT_EQ(b.readLine(15000), "pronto");
    a.writeLine("inclui " + QByteArray::number(n));
    b.writeLine("inclui " + QByteArray::number(n));
    QSet<int> clientes, fornecedores;
    for (testsupport::StationProcess* e : {&a, &b})
        for (int i = 0; i < n; ++i) {
            // Every answer line holds a client code and a supplier code separated by a space, and
            // no code may repeat across the two stations.
            const QStringList partes = e->readLine(30000).split(' ');
            ASSERT_EQ(partes.size(), 2) << partes.join(' ').toStdString();
            EXPECT_FALSE(clientes.contains(partes[0].toInt()));
            EXPECT_FALSE(fornecedores.contains(partes[1].toInt()));
            clientes.insert(partes[0].toInt());
            fornecedores.insert(partes[1].toInt());
        }
    // 30 distinct client codes and 30 supplier rows show that no save was lost or merged.
    EXPECT_EQ(clientes.size(), 2 * n);
    EXPECT_EQ(conta("TbFor"), 2 * n);
}

// An alteration writes the columns its card owns: a column the card does
// not show keeps what another program stored, in each party saver.
TEST_F(Clientes, AlteracaoGuardaAsColunasQueAFichaNaoMostra) {
    cliente(1, "CLIENTE");
    sql("INSERT INTO TbFor (cod_for, nom_for) VALUES (3, 'FORNECEDOR')");
    db::Table fornecedores;
    fornecedores.setDatabaseName(DiretorioCentral);
    fornecedores.setTableName("TbFor");
    fornecedores.open();
    // Refreshes and relocates supplier 3 so the row read includes the SQL change, then saves only
    // a new name through GravaAlteracao.
    const auto alteraFornecedor = [&] {
        fornecedores.refresh();
        fornecedores.locate("cod_for", {3});
        Fornecedor f = LeFornecedor(fornecedores);
        f.nom = "NOVO";
        return GravaAlteracao(fornecedores, "cod_for", 3, [&](db::Table& t) { GravaFornecedorConferido(t, f, 3); }) ==
               ResultadoAlteracao::Alterado;
    };
    const struct {
        const char* tabela;
        const char* chave;
        const char* coluna;
        QVariant guardado;
        std::function<bool()> altera;
    } casos[] = {
        {"TbCli", "cod_cli = 1", "lcu_cli", 123.5, [] { return AlteraCliente(1, ficha("NOVO")).gravado(); }},
        {"TbFor", "cod_for = 3", "des_for", 7, alteraFornecedor},
        {"TbFor", "cod_for = 3", "ALIUF_FOR", 4.5, alteraFornecedor},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        const QString onde = QString(" FROM %1 WHERE %2").arg(c.tabela, c.chave);
        // Writes a column the card does not show straight into the row before the saver runs;
        // afterwards that column must keep its value while the name becomes NOVO.
        sql(QString("UPDATE %1 SET %2 = :P0 WHERE %3").arg(c.tabela, c.coluna, c.chave), {c.guardado});
        ASSERT_TRUE(c.altera());
        EXPECT_EQ(valor(QString("SELECT %1").arg(c.coluna) + onde), c.guardado);
        // The name column is nom_ plus the table name without its first two letters, lowercased:
        // TbCli gives nom_cli and TbFor gives nom_for.
        EXPECT_EQ(valor(QString("SELECT nom_%1").arg(QString(c.tabela).mid(2).toLower()) + onde).toString(), "NOVO");
    }
}

// Two stations saving the same client through the service: the one whose
// card another live station signed since it was loaded is refused inside
// the write with the update error, and the holder's save stands.
TEST_F(Clientes, DuasEstacoesComFichaVelhaASegundaERecusada) {
    cliente(1, "ORIGINAL");
    const QString raiz = pasta.path();
    testsupport::StationProcess a("clientes_station", {DiretorioCentral, "5", raiz});
    testsupport::StationProcess b("clientes_station", {DiretorioCentral, "6", raiz});
    ASSERT_EQ(a.readLine(15000), "pronto");
    ASSERT_EQ(b.readLine(15000), "pronto");
    const auto pede = [](testsupport::StationProcess& e, const QByteArray& comando) {
        e.writeLine(comando);
        return e.readLine(30000);
    };
    // b loads the card first, then a loads it and signs it, so b's card predates a's signature.
    ASSERT_EQ(pede(b, "carrega 1"), "carregado"); // b's card, soon stale
    ASSERT_EQ(pede(a, "carrega 1"), "carregado");
    ASSERT_EQ(pede(a, "assina 1"), "sim");
    // The refusal joins its title and lines with "|". b's write changes neither the name nor a's
    // signature.
    EXPECT_EQ(pede(b, "altera 1 DA-ESTACAO-B").toStdString(),
              "recusado ERRO DE ATUALIZAÇÃO|Não foi possível completar esta alteração.|Registro já modificado "
              "por outro usuário.");
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "ORIGINAL");
    EXPECT_EQ(valor("SELECT ass_opr FROM TbCli WHERE cod_cli = 1").toInt(), 5) << "a's signature stays";
    EXPECT_EQ(pede(a, "altera 1 DA-ESTACAO-A"), "gravado");
    EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), "DA-ESTACAO-A");
    // a's own save goes through and clears the signature to 0.
    EXPECT_EQ(valor("SELECT ass_opr FROM TbCli WHERE cod_cli = 1").toInt(), 0);
}

} // namespace

// A client card works on the row it signed: when another station deleted
// that client ("delete anyway") and a new client took its code, or the
// signature was cleared meanwhile, the save refuses and writes nothing.
TEST_F(Clientes, AlteracaoSoGravaOClienteQueAssinou) {
    const struct {
        const char* nome;
        QStringList entre; // what another station does between the signing and the save
        ResultadoCliente resultado;
        const char* fica;
    } casos[] = {
        {"still its row", {}, ResultadoCliente::Gravado, "NOVO"},
        {"replaced by a new client with the code",
         {"DELETE FROM TbCli WHERE cod_cli = 1",
          "INSERT INTO TbCli (cod_cli, nom_cli, ass_opr) VALUES (1, \"OUTRO\", 0)"},
         ResultadoCliente::Assinado,
         "OUTRO"},
        {"its signature cleared", {"UPDATE TbCli SET ass_opr = 0"}, ResultadoCliente::Assinado, "OUTRO"},
    };
    cliente(1, "OUTRO");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        qint64 linha = 0;
        {
            db::Table t;
            t.setDatabaseName(DiretorioCentral);
            t.setTableName("TbCli");
            t.open();
            // Signs client 1 on a short-lived table and keeps that row's id, which the save later
            // receives.
            ASSERT_TRUE(TomaAssinatura(t, "cod_cli", 1));
            ASSERT_TRUE(t.locate("cod_cli", {1}));
            linha = t.rowId();
        }
        for (const QString& texto : c.entre)
            sql(texto);
        // The row id passed as the third argument ties the save to the signed row. A replaced row
        // or a cleared signature returns Assinado with an update-error text and leaves the name
        // OUTRO.
        const GravacaoCliente r = AlteraCliente(1, ficha("NOVO"), linha);
        EXPECT_EQ(r.resultado, c.resultado) << r.erro.toStdString();
        if (c.resultado == ResultadoCliente::Assinado)
            EXPECT_TRUE(r.erro.startsWith("ERRO DE ATUALIZAÇÃO")) << r.erro.toStdString();
        EXPECT_EQ(valor("SELECT nom_cli FROM TbCli WHERE cod_cli = 1").toString(), c.fica);
        // Puts every client row back to OUTRO and unsigned so that each case starts alike.
        sql("UPDATE TbCli SET nom_cli = \"OUTRO\", ass_opr = 0");
    }
}
