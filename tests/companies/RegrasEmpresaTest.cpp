// The company card's rules without its window: what its choices store in the
// coded columns and which options its regime choices enable or force.
#include "tests/support/ConsultaSupport.h"
#include "companies/RegrasEmpresa.h"

#include "core/ConfigEmpresa.h"
#include "core/TabPadroes.h"
#include "platform/db/Table.h"
#include "tests/core/SistemaDeTeste.h"

#include <gtest/gtest.h>

#include <functional>

// Builds the choices, encodes them with CfgDaFichaEmpresa and decodes them with
// ConfiguracaoEmpresa to check each position. Traced values: slp "PX" keeps only 'P', ncp "5" is
// zero-padded to "05", and ncr "123" keeps its first two characters, "12". tipoLucro 1 becomes
// 'R', regime 2 becomes '3', and respPlaRef 1 becomes "20".
TEST(RegrasEmpresaTest, CfgGuardaAsEscolhasNasSuasPosicoes) {
    EscolhasCfgEmpresa e;
    // marcadas maps a position to its checked state. Positions 31 and 58 are cost options, and
    // they survive only because metodoCusto is set to 1 below (see the cost-method test).
    e.marcadas = {{1, true}, {15, true}, {31, true}, {58, true}};
    e.issqn = true;
    e.tipoDarf = 2;
    e.slp = QStringLiteral("PX");
    e.ncp = QStringLiteral("5");
    e.ncr = QStringLiteral("123");
    e.tipoLucro = 1;
    e.planoSecundario = true;
    e.respPlaRef = 1;
    e.regime = 2;
    e.metodoCusto = 1;
    const ConfiguracaoEmpresa cfg(CfgDaFichaEmpresa(e));
    // The encoded text must have exactly ConfiguracaoEmpresa::Tamanho characters, so every later
    // position read falls inside it.
    EXPECT_EQ(cfg.codifica().size(), ConfiguracaoEmpresa::Tamanho);
    EXPECT_TRUE(cfg.marcado(1));
    EXPECT_TRUE(cfg.marcado(15));
    EXPECT_TRUE(cfg.marcado(31));
    // ISSQN is not in marcadas. Its mark comes from e.issqn, and IPI stays unmarked because e.ipi
    // keeps its default.
    EXPECT_TRUE(cfg.marcado(int(PosCfg::ISSQN)));
    EXPECT_FALSE(cfg.marcado(int(PosCfg::IPI)));
    // These two positions are expected to hold 'S' and 'N' here, although no choice above sets
    // them.
    EXPECT_EQ(cfg.caractere(PosCfg::Fixo7), u'S');
    EXPECT_EQ(cfg.caractere(PosCfg::Fixo10), u'N');
    EXPECT_EQ(cfg.caractere(PosCfg::TipoDarf), u'2');
    EXPECT_EQ(cfg.caractere(PosCfg::SLP), u'P');
    EXPECT_EQ(cfg.caractere(PosCfg::SLB), u'B'); // blank write-off situation: "B"
    // SLN left blank stays a space, so the two blank write-off defaults differ.
    EXPECT_EQ(cfg.caractere(PosCfg::SLN), u' ');
    EXPECT_EQ(cfg.trecho(int(PosCfg::NCP), 2), QStringLiteral("05"));
    EXPECT_EQ(cfg.trecho(int(PosCfg::NCR), 2), QStringLiteral("12"));
    EXPECT_EQ(cfg.caractere(PosCfg::TipoLucro), u'R');
    // planoSecundario true is stored as '1'. With no choice the default test expects '0'.
    EXPECT_EQ(cfg.caractere(PosCfg::Plano), u'1');
    EXPECT_EQ(cfg.trecho(int(PosCfg::RespPlaRef), 2), QStringLiteral("20"));
    EXPECT_EQ(cfg.caractere(PosCfg::CodRegTrib), u'3');
}

// With an empty EscolhasCfgEmpresa, no DARF type is stored as '9' and no profit type as 'P'. The
// two-character fields and the tax regime code stay blank, not zero.
TEST(RegrasEmpresaTest, CfgSemEscolhaGuardaOsPadroes) {
    const ConfiguracaoEmpresa cfg(CfgDaFichaEmpresa(EscolhasCfgEmpresa{}));
    EXPECT_EQ(cfg.caractere(PosCfg::TipoDarf), u'9');
    EXPECT_EQ(cfg.caractere(PosCfg::TipoLucro), u'P');
    EXPECT_EQ(cfg.trecho(int(PosCfg::NCP), 2), QStringLiteral("  "));
    EXPECT_EQ(cfg.trecho(int(PosCfg::RespPlaRef), 2), QStringLiteral("  "));
    EXPECT_EQ(cfg.caractere(PosCfg::CodRegTrib), u' ');
    EXPECT_EQ(cfg.caractere(PosCfg::Plano), u'0');
}

// Cost options 31, 58, 60 and 72 are dropped while metodoCusto is 0 during an edit. They are kept
// once a method (2 here) is chosen.
TEST(RegrasEmpresaTest, OpcoesDeCustoSoValemComMetodoDeCusto) {
    EscolhasCfgEmpresa e;
    e.marcadas = {{31, true}, {58, true}, {60, true}, {72, true}};
    for (int posicao : {31, 58, 60, 72})
        EXPECT_FALSE(ConfiguracaoEmpresa(CfgDaFichaEmpresa(e)).marcado(posicao)) << posicao;
    e.metodoCusto = 2;
    for (int posicao : {31, 58, 60, 72})
        EXPECT_TRUE(ConfiguracaoEmpresa(CfgDaFichaEmpresa(e)).marcado(posicao)) << posicao;
    // Outside an edit the boxes are stored as shown.
    e.metodoCusto = 0;
    // editando is assumed true by default, because only clearing it lets position 31 survive with
    // metodoCusto 0.
    e.editando = false;
    EXPECT_TRUE(ConfiguracaoEmpresa(CfgDaFichaEmpresa(e)).marcado(31));
}

// Encodes the books configuration (LFC) and decodes it with ConfiguracaoLivros. Positions 12 and
// 13 are not in marcadas, so the test expects them set by the other choices made here.
TEST(RegrasEmpresaTest, LfcGuardaLivrosOrdemETipoDeEscrituracao) {
    EscolhasLfcEmpresa e;
    e.marcadas = {{6, true}, {8, true}};
    e.totalMes = true;
    e.livrosEpp = true;
    e.ordemPesquisa = 1;
    e.tipoEscrituracao = QStringLiteral("16- Simples Nacional");
    ConfiguracaoLivros lfc(LfcDaFichaEmpresa(e));
    EXPECT_TRUE(lfc.marcado(6));
    EXPECT_TRUE(lfc.marcado(8));
    EXPECT_TRUE(lfc.marcado(12));
    EXPECT_TRUE(lfc.marcado(13));
    EXPECT_EQ(lfc.caractere(int(PosLfc::UtilEpp)), u'S');
    EXPECT_EQ(lfc.caractere(int(PosLfc::OrdemPesquisa)), u'1');
    // The scrituration type is stored as the code before the dash: "16- Simples Nacional" becomes
    // "16".
    EXPECT_EQ(lfc.tipoEscrituracao(), QStringLiteral("16"));
    // The general books take the EPP books' place.
    e.livrosGeral = true;
    // A search order of -1 (no item) is stored as '0'. The cleared type is expected to leave '0'
    // as the last character of the encoding.
    e.ordemPesquisa = -1;
    e.tipoEscrituracao.clear();
    lfc = ConfiguracaoLivros(LfcDaFichaEmpresa(e));
    EXPECT_EQ(lfc.caractere(int(PosLfc::UtilEpp)), u'N');
    EXPECT_EQ(lfc.caractere(int(PosLfc::OrdemPesquisa)), u'0');
    EXPECT_TRUE(LfcDaFichaEmpresa(e).endsWith(u'0'));
}

// Writing maps items 0 to 4 to "G", "P", "M", "0" and "R", and -1 falls back to "G". With Simples
// Nacional, item 1 is stored as "G" while item 3 keeps "0". Reading sends empty or unknown codes
// to item 3.
TEST(RegrasEmpresaTest, TipoDaEmpresa) {
    struct Caso {
        int item;
        bool simplesNacional;
        const char* tip;
    };
    for (const Caso& c : {Caso{0, false, "G"}, Caso{1, false, "P"}, Caso{2, false, "M"}, Caso{3, false, "0"},
                          Caso{4, false, "R"}, Caso{-1, false, "G"}, Caso{1, true, "G"}, Caso{3, true, "0"}})
        EXPECT_EQ(TipoEmpresaArmazenado(c.item, c.simplesNacional), QString::fromLatin1(c.tip)) << c.item;
    struct Leitura {
        const char* tip;
        int item;
    };
    for (const Leitura& l : {Leitura{"G", 0}, Leitura{"P", 1}, Leitura{"M", 2}, Leitura{"0", 3}, Leitura{"R", 4},
                             Leitura{"", 3}, Leitura{"Z", 3}})
        EXPECT_EQ(ItemTipoEmpresa(QString::fromLatin1(l.tip)), l.item) << l.tip;
}

// The IPI period writes item 2 as "Q" and items 0 and 4 as empty. Reading gives "M" item 3, and
// empty or unknown text item 0.
TEST(RegrasEmpresaTest, PeriodoDoIpiECasasDecimais) {
    EXPECT_EQ(PeriodoIpiArmazenado(0), QString());
    EXPECT_EQ(PeriodoIpiArmazenado(2), QStringLiteral("Q"));
    EXPECT_EQ(PeriodoIpiArmazenado(4), QString());
    EXPECT_EQ(ItemPeriodoIpi(QStringLiteral("M")), 3);
    EXPECT_EQ(ItemPeriodoIpi(QString()), 0);
    EXPECT_EQ(ItemPeriodoIpi(QStringLiteral("X")), 0);

    // Quantity decimal places round-trip for items 0 to 3.
    for (int item = 0; item <= 3; ++item)
        EXPECT_EQ(ItemCasasQuantidade(CasasQuantidadeArmazenadas(item)), item);
    // Item -1 stores 0. Stored values 1 and 5 belong to no item and read back as -1.
    EXPECT_EQ(CasasQuantidadeArmazenadas(-1), 0);
    EXPECT_EQ(ItemCasasQuantidade(1), -1);
    EXPECT_EQ(ItemCasasQuantidade(5), -1);

    // Value decimal places round-trip for items 0 to 8. Item -1 stores 2.
    for (int item = 0; item <= 8; ++item)
        EXPECT_EQ(ItemCasasValor(CasasValorArmazenadas(item)), item);
    EXPECT_EQ(CasasValorArmazenadas(-1), 2);
    // An absent stored value reads as item 0, and 11 reads as -1 (no item).
    EXPECT_EQ(ItemCasasValor(std::nullopt), 0);
    EXPECT_EQ(ItemCasasValor(11), -1);
}

// In each DependenciasEmpresa pair, ativa says whether the control is enabled. marcada holds a
// value only when the rule forces the box, and nullopt leaves it to the user. Case one is type 3
// with ISSQN: the ISSQN rate is on, ICMS is off, and the service grid is free.
TEST(RegrasEmpresaTest, RegrasDeDependencia) {
    EstadoRegimeEmpresa e;
    e.tipo = 3;
    e.issqn = true;
    DependenciasEmpresa d = RegrasDependenciaEmpresa(e);
    EXPECT_TRUE(d.aliquotaIssqn);
    EXPECT_FALSE(d.aliquotaIcms);
    EXPECT_TRUE(d.gradeServico.ativa);
    EXPECT_FALSE(d.gradeServico.marcada.has_value());
    // Without stock the stock options are off and locked.
    EXPECT_FALSE(d.baixaComp.ativa);
    EXPECT_EQ(d.baixaComp.marcada, std::optional<bool>(false));
    EXPECT_FALSE(d.opcoesCusto);
    EXPECT_FALSE(d.livrosGeral.ativa);
    EXPECT_EQ(d.livrosGeral.marcada, std::optional<bool>(false));

    // Resets every input before the next case, so no flag from the first case leaks in.
    e = {};
    e.tipo = 2;
    e.estoque = true;
    e.metodoCusto = 1;
    // vencimentos is what enables the red payment-date option checked below.
    e.vencimentos = true;
    d = RegrasDependenciaEmpresa(e);
    EXPECT_FALSE(d.aliquotaIssqn);
    EXPECT_TRUE(d.baixaComp.ativa);
    EXPECT_FALSE(d.baixaComp.marcada.has_value());
    EXPECT_TRUE(d.opcoesCusto);
    EXPECT_TRUE(d.dataPagVermelho.ativa);
    // Without ISSQN the service grid is forced off, the reverse of the first case.
    EXPECT_EQ(d.gradeServico.marcada, std::optional<bool>(false));
    // A micro company without IPI: the EPP books open (off without Simples
    // Gaúcho), the general books closed.
    EXPECT_TRUE(d.livrosEpp.ativa);
    EXPECT_EQ(d.livrosEpp.marcada, std::optional<bool>(false));
    EXPECT_EQ(d.livrosGeral.marcada, std::optional<bool>(false));
    // Simples Gaúcho keeps the EPP books enabled but stops forcing them off.
    e.simplesGaucho = true;
    d = RegrasDependenciaEmpresa(e);
    EXPECT_TRUE(d.livrosEpp.ativa);
    EXPECT_FALSE(d.livrosEpp.marcada.has_value());

    // An IPI contributor keeps the general books.
    e.ipi = true;
    // With IPI the general books are locked and forced on, and the EPP books are forced off,
    // whatever Simples Gaúcho says.
    d = RegrasDependenciaEmpresa(e);
    EXPECT_FALSE(d.livrosGeral.ativa);
    EXPECT_EQ(d.livrosGeral.marcada, std::optional<bool>(true));
    EXPECT_EQ(d.livrosEpp.marcada, std::optional<bool>(false));

    // A small company without IPI chooses the general books.
    e = {};
    // Type 1 inverts type 2's books: the general books become a free choice, and the EPP books are
    // disabled.
    e.tipo = 1;
    d = RegrasDependenciaEmpresa(e);
    EXPECT_TRUE(d.livrosGeral.ativa);
    EXPECT_FALSE(d.livrosGeral.marcada.has_value());
    EXPECT_FALSE(d.livrosEpp.ativa);
}

// Method 2 needs stock, and methods 0 and 1 are allowed without it. The save check's cost-method
// warning covers the same method 2 without stock.
TEST(RegrasEmpresaTest, MetodoDeCustoPeloEstoque) {
    EXPECT_TRUE(MetodoCustoPermitido(false, 0));
    EXPECT_TRUE(MetodoCustoPermitido(false, 1));
    EXPECT_FALSE(MetodoCustoPermitido(false, 2));
    EXPECT_TRUE(MetodoCustoPermitido(true, 2));
}

// The second argument picks CNPJ (true) or CPF (false). An empty string means accepted. Changing
// the last check digit by one gives that document's refusal text.
TEST(RegrasEmpresaTest, DocumentosDigitados) {
    EXPECT_EQ(RecusaDocumentoEmpresa(QStringLiteral("11.222.333/0001-81"), true), QString());
    EXPECT_EQ(RecusaDocumentoEmpresa(QStringLiteral("11.222.333/0001-82"), true), QStringLiteral("C.N.P.J. inválido!"));
    EXPECT_EQ(RecusaDocumentoEmpresa(QStringLiteral("529982247-25"), false), QString());
    EXPECT_EQ(RecusaDocumentoEmpresa(QStringLiteral("529982247-26"), false), QStringLiteral("C.P.F. inválido!"));
}

// Entry is accepted only by the exact code or the exact text TextoAtividade shows for an item. Any
// other input returns null.
TEST(RegrasEmpresaTest, AtividadeDigitadaPeloCodigoOuComoMostrada) {
    const QList<Atividade> lista = {{QStringLiteral("0101"), QStringLiteral("CONSULTORIA")},
                                    {QStringLiteral("0102"), QStringLiteral("ENSINO")}};
    const Atividade* a = AtividadeDigitada(lista, QStringLiteral("0102"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->descricao, QStringLiteral("ENSINO"));
    a = AtividadeDigitada(lista, TextoAtividade(lista.first()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codigo, QStringLiteral("0101"));
    // A code with another description, a part of a code: the list is offered.
    EXPECT_EQ(AtividadeDigitada(lista, QStringLiteral("0101-OUTRA")), nullptr);
    // A prefix of a code is not enough, even when only one code starts with it.
    EXPECT_EQ(AtividadeDigitada(lista, QStringLiteral("010")), nullptr);
}

namespace {

// Fixture for rules that read the database. If inicia fails, the fatal assertion in SetUp keeps
// gtest from running the test body.
class RegrasEmpresaCodigo : public SistemaDeTeste {
protected:
    void SetUp() override {
        SistemaDeTeste::SetUp();
        ASSERT_TRUE(inicia());
    }
};

} // namespace

// Company 7 is posted first, so the table holds it when the code is checked. Zero and negative
// codes are invalid, 7 is a duplicate, and 8 is free.
TEST_F(RegrasEmpresaCodigo, CodigoDigitadoNaInclusao) {
    db::Table& empresas = TabPadroes->TbEmp;
    empresas.append();
    empresas.field(QStringLiteral("cod_emp")).setInteger(7);
    empresas.field(QStringLiteral("nom_emp")).setString(QStringLiteral("SETE"));
    empresas.post();
    EXPECT_EQ(RecusaCodigoEmpresa(empresas, 0), QStringLiteral("Código inválido!"));
    EXPECT_EQ(RecusaCodigoEmpresa(empresas, -1), QStringLiteral("Código inválido!"));
    EXPECT_EQ(RecusaCodigoEmpresa(empresas, 7), QStringLiteral("Código já cadastrado!"));
    EXPECT_EQ(RecusaCodigoEmpresa(empresas, 8), QString());
}

// The card's checks in their order: the first refusal names its field and
// message; the save adds its own after the page's.
TEST_F(RegrasEmpresaCodigo, ChecagensDaFichaEDaGravacao) {
    db::Table& empresas = TabPadroes->TbEmp;
    empresas.append();
    empresas.field(QStringLiteral("cod_emp")).setInteger(7);
    empresas.field(QStringLiteral("nom_emp")).setString(QStringLiteral("SETE"));
    empresas.post();
    // A typed date that cannot be read, used to break the date fields.
    const DataDigitada ilegivel = DataDigitada::ilegivel();
    // valida builds a card that both checks accept: an inclusion with the free code 8, a name, the
    // leap-day date 2020-02-29 and write-off situation "B". Each case changes only what it tests.
    const auto valida = [] {
        FichaEmpresa f;
        f.inclusao = true;
        f.codigo = 8;
        f.nome = QStringLiteral("OITO");
        f.dataJunta = QDate(2020, 2, 29);
        f.situacaoBaixa = QStringLiteral("B");
        return f;
    };
    // campoFicha is the field refused by the page check and campoGravacao the one refused by the
    // save. A null mensagem means the expected save text is MensagemMetodoCusto(), given as a
    // warning.
    struct Caso {
        const char* nome;
        std::function<void(FichaEmpresa&)> muda;
        CampoEmpresa campoFicha, campoGravacao;
        const char* mensagem;
        bool aviso;
    };
    // The cases pin the order of the checks. A blank name beats a bad registry date, and a bad
    // start date beats the duplicate code 7. The code is checked only on inclusion. The write-off
    // situation, cost method and documents are checked only at save, and the situation comes
    // before the responsible party's CNPJ.
    const Caso casos[] = {
        {"aceita", [](FichaEmpresa&) {}, CampoEmpresa::Outro, CampoEmpresa::Outro, "", false},
        {"nome em branco antes da data",
         [&](FichaEmpresa& f) {
             f.nome = QStringLiteral("  ");
             f.dataJunta = ilegivel;
         },
         CampoEmpresa::Nome, CampoEmpresa::Nome, "Nome da empresa é obrigatório!", false},
        {"data da junta", [&](FichaEmpresa& f) { f.dataJunta = ilegivel; }, CampoEmpresa::DataJunta,
         CampoEmpresa::DataJunta, "Data inválida!", false},
        {"data da junta em branco", [](FichaEmpresa& f) { f.dataJunta = {}; }, CampoEmpresa::Outro,
         CampoEmpresa::Outro, "", false},
        {"inicio das operacoes",
         [&](FichaEmpresa& f) {
             f.inicioAtividade = ilegivel;
             f.codigo = 7;
         },
         CampoEmpresa::InicioAtividade, CampoEmpresa::InicioAtividade, "Data inválida!", false},
        {"codigo cadastrado", [](FichaEmpresa& f) { f.codigo = 7; }, CampoEmpresa::Codigo, CampoEmpresa::Codigo,
         "Código já cadastrado!", false},
        {"codigo so na inclusao",
         [](FichaEmpresa& f) {
             f.inclusao = false;
             f.codigo = 0;
         },
         CampoEmpresa::Outro, CampoEmpresa::Outro, "", false},
        {"situacao de baixa", [](FichaEmpresa& f) { f.situacaoBaixa = QStringLiteral(" "); }, CampoEmpresa::Outro,
         CampoEmpresa::SituacaoBaixa, "Situação de baixa é um campo obrigatório!", false},
        {"metodo de custo sem estoque", [](FichaEmpresa& f) { f.metodoCusto = 2; }, CampoEmpresa::Outro,
         CampoEmpresa::MetodoCusto, nullptr, true},
        {"metodo de custo com estoque",
         [](FichaEmpresa& f) {
             f.metodoCusto = 2;
             f.estoque = true;
         },
         CampoEmpresa::Outro, CampoEmpresa::Outro, "", false},
        {"cnpj do responsavel",
         [](FichaEmpresa& f) { f.cnpjResponsavel = QStringLiteral("11.222.333/0001-82"); }, CampoEmpresa::Outro,
         CampoEmpresa::CnpjResponsavel, "C.N.P.J. inválido!", false},
        {"cnpj da empresa", [](FichaEmpresa& f) { f.cnpj = QStringLiteral("11.222.333/0001-00"); },
         CampoEmpresa::Outro, CampoEmpresa::Cnpj, "C.N.P.J. inválido!", false},
        {"cpf da empresa", [](FichaEmpresa& f) { f.cpf = QStringLiteral("123456789-00"); }, CampoEmpresa::Outro,
         CampoEmpresa::Cpf, "C.P.F. inválido!", false},
        {"cpf do representante", [](FichaEmpresa& f) { f.cpfRepresentante = QStringLiteral("529982247-24"); },
         CampoEmpresa::Outro, CampoEmpresa::CpfRepresentante, "C.P.F. inválido!", false},
        {"documentos validos",
         [](FichaEmpresa& f) {
             f.cnpj = QStringLiteral("11.222.333/0001-81");
             f.cpf = f.cpfRepresentante = QStringLiteral("529982247-25");
         },
         CampoEmpresa::Outro, CampoEmpresa::Outro, "", false},
        {"situacao antes do cnpj",
         [](FichaEmpresa& f) {
             f.cnpjResponsavel = QStringLiteral("11.222.333/0001-82");
             f.situacaoBaixa.clear();
         },
         CampoEmpresa::Outro, CampoEmpresa::SituacaoBaixa, "Situação de baixa é um campo obrigatório!", false},
    };
    // Each case starts from a fresh copy of valida, so one case's changes never carry into the
    // next.
    for (const Caso& c : casos) {
        FichaEmpresa f = valida();
        c.muda(f);
        const RecusaEmpresa ficha = RecusaDaFichaEmpresa(empresas, f);
        const RecusaEmpresa gravacao = RecusaDaGravacaoEmpresa(empresas, f);
        EXPECT_EQ(ficha.campo, c.campoFicha) << c.nome;
        // The page check accepts exactly when it names no field (CampoEmpresa::Outro).
        EXPECT_EQ(ficha.aceita(), c.campoFicha == CampoEmpresa::Outro) << c.nome;
        EXPECT_EQ(gravacao.campo, c.campoGravacao) << c.nome;
        EXPECT_EQ(gravacao.mensagem, c.mensagem ? QString::fromUtf8(c.mensagem) : MensagemMetodoCusto()) << c.nome;
        // Only the cost method without stock comes back as a warning and not a refusal.
        EXPECT_EQ(gravacao.aviso, c.aviso) << c.nome;
    }
}

// The fields that hold a code behind a name: the level, the head office and
// central company, the accountant.
TEST_F(RegrasEmpresaCodigo, NivelDigitado) {
    // The row is inserted with raw SQL, so the table is refreshed before the check to see it.
    // Level 0 (none) is accepted, and any other code must exist.
    testsupport::executaSql(sistema(), "INSERT INTO TbNiv (num_niv, cod_niv, mod_niv) VALUES (1, 5, 'CAD_EMP')");
    db::Table& niveis = TabPadroes->TbNiv;
    niveis.refresh();
    EXPECT_EQ(RecusaNivelEmpresa(niveis, 0), QString()); // no level
    EXPECT_EQ(RecusaNivelEmpresa(niveis, 5), QString());
    EXPECT_EQ(RecusaNivelEmpresa(niveis, 6), QStringLiteral("Nivel não encontrado!"));
}

// Fixture rows: 1 ALFA is plain, 2 BETA FILIAL has mat_emp 1, 3 GAMA has cen_emp 1, and 4 ALFAMA
// is plain. Each case passes 9 as the company's own code unless it tests the self-reference
// refusal.
TEST_F(RegrasEmpresaCodigo, MatrizECentralIndicadas) {
    for (const char* linha : {"(1, 'ALFA', 0, 0)", "(2, 'BETA FILIAL', 1, 0)", "(3, 'GAMA', 0, 1)", "(4, 'ALFAMA', 0, 0)"})
        testsupport::executaSql(sistema(), QStringLiteral("INSERT INTO TbEmp (cod_emp, nom_emp, mat_emp, cen_emp) VALUES ") +
                                               QString::fromLatin1(linha));
    // The self-reference message ends with "matriz!" or "centralizadora!", depending on the matriz
    // flag.
    const QString proprio = QStringLiteral("Não é possível informar a própria empresa como sua ");
    struct Caso {
        const char* digitado;
        int propria;
        bool matriz;
        int codigo;
        const char* nome;
        QString recusa;
    };
    // A code or name prefix picks a company. A refusal returns code 0 and an empty name. A company
    // with mat_emp set cannot be a head office but can be a central. One with cen_emp set cannot
    // be a central but can be a head office. Empty input returns code 0 with no refusal.
    const Caso casos[] = {
        {"", 9, true, 0, "", {}},
        {"1", 9, true, 1, "ALFA", {}},
        {"alf", 9, false, 1, "ALFA", {}}, // the first name beginning with it, regardless of case
        {"alfam", 9, true, 4, "ALFAMA", {}},
        {"8", 9, true, 0, "", QStringLiteral("Empresa não encontrada!")},
        {"ZETA", 9, false, 0, "", QStringLiteral("Empresa não encontrada!")},
        {"1", 1, true, 0, "", proprio + QStringLiteral("matriz!")},
        {"ALFA", 1, false, 0, "", proprio + QStringLiteral("centralizadora!")},
        {"2", 9, true, 0, "",
         QStringLiteral("A empresa informada é filial de outra empresa e\r\nportanto não pode ser indicada como matriz!")},
        {"2", 9, false, 2, "BETA FILIAL", {}}, // a branch may be a central
        {"3", 9, true, 3, "GAMA", {}},
        {"3", 9, false, 0, "",
         QStringLiteral("A empresa informada já está centralizando seus cadastros\r\n"
                        "em outra empresa e portanto não pode ser indicada como Central!")},
    };
    for (const Caso& c : casos) {
        const EmpresaIndicada r = ProcuraEmpresaIndicada(sistema(), QString::fromUtf8(c.digitado), c.propria, c.matriz);
        EXPECT_EQ(r.codigo, c.codigo) << c.digitado << " " << c.matriz;
        EXPECT_EQ(r.nome, QString::fromUtf8(c.nome)) << c.digitado << " " << c.matriz;
        EXPECT_EQ(r.recusa, c.recusa) << c.digitado << " " << c.matriz;
    }
}

// The table is opened before searching. A hit leaves the table on the found row, which the field
// reads after each call rely on.
TEST_F(RegrasEmpresaCodigo, ContabilistaPeloCodigoOuNomeInteiro) {
    testsupport::executaSql(sistema(), "INSERT INTO TbCtd (cod_ctd, nom_ctd) VALUES (4, 'CONTADOR'), (5, 'OUTRO')");
    db::Table& ctd = TabPadroes->TbCTD;
    ctd.open();
    // The code is found despite surrounding spaces, and the full name is found regardless of case.
    EXPECT_TRUE(LocalizaContabilista(ctd, QStringLiteral(" 5 ")));
    EXPECT_EQ(ctd.field(QStringLiteral("nom_ctd")).asString(), QStringLiteral("OUTRO"));
    EXPECT_TRUE(LocalizaContabilista(ctd, QStringLiteral("contador")));
    EXPECT_EQ(ctd.field(QStringLiteral("cod_ctd")).asInteger(), 4);
    // A part of a name, an unknown code, nothing: none (the window offers the list).
    EXPECT_FALSE(LocalizaContabilista(ctd, QStringLiteral("CONT")));
    EXPECT_FALSE(LocalizaContabilista(ctd, QStringLiteral("6")));
    EXPECT_FALSE(LocalizaContabilista(ctd, QStringLiteral("  ")));
}

// The card's keyboard map: where a key goes from each field.
TEST(RegrasEmpresaTest, TeclasDaFicha) {
    using D = PassoTeclaEmpresa::Destino;
    using V = VerificacaoCampo;
    using C = CampoEmpresa;
    struct Caso {
        C campo;
        TeclaFicha tecla;
        EstadoTeclaEmpresa estado;
        PassoTeclaEmpresa passo;
    };
    // meio is the default state. Each other state turns on one flag, or turns inicioAtividadeAtivo
    // off, so each case isolates one condition.
    const EstadoTeclaEmpresa meio;
    EstadoTeclaEmpresa ultimo;
    ultimo.ultimoDaPagina = true;
    EstadoTeclaEmpresa vazio;
    vazio.vazio = true;
    EstadoTeclaEmpresa quebrou;
    quebrou.obsQuebrou = true;
    EstadoTeclaEmpresa dataIlegivel;
    dataIlegivel.dataJuntaIlegivel = true;
    EstadoTeclaEmpresa semInicio;
    semInicio.inicioAtividadeAtivo = false;
    EstadoTeclaEmpresa lista;
    lista.listaAberta = true;
    // Some traced conflicts: an open list keeps Enter (Passa) even in OrdemPesquisa, whose Enter
    // otherwise opens the next page, but Page Down still saves. The unreadable-date flag holds
    // focus only in DataJunta. Observacoes breaks a line on the first Enter and moves to the next
    // page once obsQuebrou is set. AcumulaDarf saves only when the start date is inactive.
    const Caso casos[] = {
        // Page Down saves from anywhere; other keys are the field's.
        {C::Nome, TeclaFicha::PageDown, meio, {D::Grava}},
        {C::MetodoCusto, TeclaFicha::PageDown, lista, {D::Grava}},
        {C::Observacoes, TeclaFicha::PageDown, meio, {D::Grava}},
        {C::Codigo, TeclaFicha::Outra, meio, {D::Passa}},
        // ... but the IRRF rate and the two Simples percentages, which take no Page Down.
        {C::AliquotaIrrf, TeclaFicha::PageDown, meio, {D::Fica}},
        {C::PercentualSimples, TeclaFicha::PageDown, ultimo, {D::Fica}},
        {C::PercentualFaturamento, TeclaFicha::PageDown, meio, {D::Fica}},
        {C::PercentualSimples, TeclaFicha::Enter, meio, {D::ProximoCampo}},
        // Options whose Enter opens the next page from anywhere in their page.
        {C::NaturezaQuatroDigitos, TeclaFicha::Enter, meio, {D::ProximaPagina}},
        {C::HistoricoVariavel, TeclaFicha::Enter, meio, {D::ProximaPagina}},
        {C::OrdemPesquisa, TeclaFicha::Enter, meio, {D::ProximaPagina}},
        {C::OrdemPesquisa, TeclaFicha::Enter, lista, {D::Passa}},
        {C::OrdemPesquisa, TeclaFicha::PageDown, meio, {D::Grava}},
        // Enter moves on, to the next page from a page's last field.
        {C::Nome, TeclaFicha::Enter, meio, {D::ProximoCampo}},
        {C::Outro, TeclaFicha::Enter, ultimo, {D::ProximaPagina}},
        {C::SituacaoBaixa, TeclaFicha::Enter, meio, {D::ProximoCampo}},
        // A combo box with its list open keeps Enter.
        {C::Outro, TeclaFicha::Enter, lista, {D::Passa}},
        // The fields with a check of their own make it first.
        {C::Codigo, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Codigo}},
        {C::Matriz, TeclaFicha::Enter, ultimo, {D::ProximaPagina, V::Matriz}},
        {C::Central, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Central}},
        {C::Nivel, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Nivel}},
        {C::Contabilista, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Contabilista}},
        {C::Atividade, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Atividade}},
        // Documents: checked when typed, their bare mask taken off when not.
        {C::Cnpj, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Cnpj}},
        {C::CnpjResponsavel, TeclaFicha::Enter, ultimo, {D::ProximaPagina, V::Cnpj}},
        {C::Cpf, TeclaFicha::Enter, meio, {D::ProximoCampo, V::Cpf}},
        {C::CpfRepresentante, TeclaFicha::Enter, vazio, {D::ProximoCampo, V::Nenhuma, true}},
        {C::Cnpj, TeclaFicha::Enter, vazio, {D::ProximoCampo, V::Nenhuma, true}},
        {C::Cep, TeclaFicha::Enter, vazio, {D::ProximoCampo, V::Nenhuma, true}},
        {C::Cep, TeclaFicha::Enter, meio, {D::ProximoCampo}},
        // The memo: one line break, then the next page.
        {C::Observacoes, TeclaFicha::Enter, meio, {D::QuebraLinha}},
        {C::Observacoes, TeclaFicha::Enter, quebrou, {D::ProximaPagina}},
        // An unreadable registry date keeps the focus (its check on leaving the page says why).
        {C::DataJunta, TeclaFicha::Enter, dataIlegivel, {D::Fica}},
        {C::DataJunta, TeclaFicha::Enter, vazio, {D::ProximoCampo}},
        {C::Nome, TeclaFicha::Enter, dataIlegivel, {D::ProximoCampo}},
        // The start of operations saves; the DARF option saves when it cannot be typed.
        {C::InicioAtividade, TeclaFicha::Enter, meio, {D::Grava}},
        {C::InicioAtividade, TeclaFicha::Enter, vazio, {D::Grava, V::Nenhuma, true}},
        {C::AcumulaDarf, TeclaFicha::Enter, semInicio, {D::Grava}},
        {C::AcumulaDarf, TeclaFicha::Enter, meio, {D::ProximoCampo}},
    };
    // Compares destination, check and mask clearing separately, so a failure shows which part of
    // the step differs.
    for (const Caso& c : casos) {
        const PassoTeclaEmpresa p = PassoDaTeclaEmpresa(c.campo, c.tecla, c.estado);
        EXPECT_EQ(p.destino, c.passo.destino) << "field " << int(c.campo) << " key " << int(c.tecla);
        EXPECT_EQ(p.verifica, c.passo.verifica) << "field " << int(c.campo) << " key " << int(c.tecla);
        EXPECT_EQ(p.esvaziaMascara, c.passo.esvaziaMascara) << "field " << int(c.campo) << " key " << int(c.tecla);
    }
    // The search order's next page is the one after the books page.
    EXPECT_TRUE(PassoDaTeclaEmpresa(C::OrdemPesquisa, TeclaFicha::Enter, meio).aposLivrosFiscais);
    // HistoricoVariavel also opens the next page on Enter, but not the page after the books page.
    EXPECT_FALSE(PassoDaTeclaEmpresa(C::HistoricoVariavel, TeclaFicha::Enter, meio).aposLivrosFiscais);
}

// Only leaving type 3 with the second argument false returns values, {0, 1}. Every other type,
// including -1 (none), returns nullopt.
TEST(RegrasEmpresaTest, ContribuicoesAoSairDoTipo) {
    EXPECT_EQ(ContribuicoesAoSairDoTipo(3, false), (ContribuicoesEmpresa{0, 1}));
    EXPECT_EQ(ContribuicoesAoSairDoTipo(3, true), std::nullopt);
    for (int tipo : {-1, 0, 1, 2, 4})
        EXPECT_EQ(ContribuicoesAoSairDoTipo(tipo, false), std::nullopt) << tipo;
}

// Looks forward from the current page, skipping hidden pages, and wraps from the end to the first.
TEST(RegrasEmpresaTest, ProximaPaginaVisivelDaVoltaEPulaAsEscondidas) {
    const QList<bool> visiveis = {true, true, false, true, false};
    EXPECT_EQ(ProximaPaginaVisivel(visiveis, 0), 1);
    EXPECT_EQ(ProximaPaginaVisivel(visiveis, 1), 3); // the hidden one is skipped
    // From 3, page 4 is hidden, so the search wraps to 0.
    EXPECT_EQ(ProximaPaginaVisivel(visiveis, 3), 0); // round to the first
    // When no other page is visible, the current index comes back.
    EXPECT_EQ(ProximaPaginaVisivel({false, true, false}, 1), 1); // no other shows
}

// Entering a field: the blank masked fields take their mask, the registry
// date of a new company shows today, the code behind a name shows the code.
TEST(RegrasEmpresaTest, AoEntrarNoCampo) {
    using C = CampoEmpresa;
    using M = EntradaCampoEmpresa::Mascara;
    // A fixed day, so the registry date the card fills in reads "09/03/2024" (day/month/year).
    const QDate hoje(2024, 3, 9);
    struct Caso {
        C campo;
        bool vazio, inclusao;
        int codigo;
        EntradaCampoEmpresa entrada;
    };
    // A blank masked field gets its mask. A blank DataJunta also gets today's text, but only on
    // inclusion. InicioAtividade gets only the date mask. Filled fields get nothing. Matriz and
    // Contabilista show their code as text, and code 0 gives a null QString.
    const Caso casos[] = {
        {C::Cnpj, true, false, 0, {M::Cnpj}},
        {C::CnpjResponsavel, true, true, 0, {M::Cnpj}},
        {C::Cnpj, false, true, 0, {}},
        {C::Cpf, true, false, 0, {M::Cpf}},
        {C::CpfRepresentante, true, false, 0, {M::Cpf}},
        {C::Cep, true, false, 0, {M::Cep}},
        {C::DataJunta, true, true, 0, {M::Data, QStringLiteral("09/03/2024")}},
        {C::DataJunta, true, false, 0, {M::Data}},
        {C::DataJunta, false, true, 0, {}},
        {C::InicioAtividade, true, true, 0, {M::Data}},
        {C::Matriz, false, false, 12, {M::Nenhuma, QStringLiteral("12")}},
        {C::Central, false, false, 0, {M::Nenhuma, QString()}},
        {C::Contabilista, false, true, 4, {M::Nenhuma, QStringLiteral("4")}},
        {C::Nome, false, true, 0, {}},
    };
    // EntradaCampoEmpresa is compared as a whole with ==, so a mismatch shows only the field and
    // blank flag.
    for (const Caso& c : casos)
        EXPECT_TRUE(AoEntrarNoCampoEmpresa(c.campo, c.vazio, c.inclusao, c.codigo, hoje) == c.entrada)
            << "field " << int(c.campo) << " blank " << c.vazio;
}

// Inclusion always gives {true, true, false}. On alteration, a nonzero central turns the first
// flag off, and being a head office turns the second off and the third on.
TEST(RegrasEmpresaTest, CadeiaEditavel) {
    struct Caso {
        bool alteracao;
        int central;
        bool eMatriz;
        CadeiaEditavel cadeia;
    };
    for (const Caso& c : {Caso{false, 0, false, {true, true, false}}, Caso{false, 3, true, {true, true, false}},
                          Caso{true, 0, false, {true, true, false}}, Caso{true, 3, false, {false, true, false}},
                          Caso{true, 0, true, {true, false, true}}})
        EXPECT_TRUE(CadeiaEditavelEmpresa(c.alteracao, c.central, c.eMatriz) == c.cadeia)
            << c.alteracao << " " << c.central << " " << c.eMatriz;
}

// Any part of the regime changed rebuilds the working company's module;
// another company's save never does.
TEST(RegrasEmpresaTest, ModuloReconstruidoPeloRegime) {
    // The baseline regime as loaded. Saving it unchanged must not rebuild the module.
    RegimeEmpresa carregado;
    carregado.tipo = 1;
    carregado.ipi = 0;
    carregado.darf = 0;
    carregado.lucro = 2;
    carregado.issqn = 1;
    carregado.central = 3;
    EXPECT_FALSE(ReconstroiModuloEmpresa(true, carregado, carregado));
    // Each lambda changes one regime part, so any single difference must be enough to trigger a
    // rebuild.
    const std::function<void(RegimeEmpresa&)> mudancas[] = {
        [](RegimeEmpresa& r) { r.tipo = 2; },      [](RegimeEmpresa& r) { r.ipi = 1; },
        [](RegimeEmpresa& r) { r.darf = 1; },      [](RegimeEmpresa& r) { r.lucro = 0; },
        [](RegimeEmpresa& r) { r.issqn = 0; },     [](RegimeEmpresa& r) { r.central = 0; },
        [](RegimeEmpresa& r) { r.inventario = true; }, [](RegimeEmpresa& r) { r.critica = true; },
    };
    int i = 0;
    for (const auto& muda : mudancas) {
        RegimeEmpresa gravado = carregado;
        muda(gravado);
        // The first argument is true here: the saved company is the working one.
        EXPECT_TRUE(ReconstroiModuloEmpresa(true, carregado, gravado)) << i;
        // The same change saved for another company never triggers a rebuild.
        EXPECT_FALSE(ReconstroiModuloEmpresa(false, carregado, gravado)) << i;
        ++i;
    }
}

// A stored configuration shows the choices that stored it; what it holds no
// known value for shows no item.
TEST(RegrasEmpresaTest, EscolhasLidasDaCfg) {
    // Round trip: the choices are encoded and then read back.
    EscolhasCfgEmpresa e;
    e.marcadas = {{1, true}, {15, false}, {46, true}};
    e.issqn = true;
    e.tipoDarf = 1;
    e.slp = QStringLiteral("P");
    e.slb = QStringLiteral("X");
    e.ncp = QStringLiteral("12");
    e.tipoLucro = 2;
    e.planoSecundario = true;
    e.respPlaRef = 1;
    e.regime = 0;
    // The second argument lists the positions to read back. Here that gives exactly 1, 15 and 46,
    // with 15's false state kept.
    const EscolhasCfgEmpresa lidas = EscolhasDaCfgEmpresa(CfgDaFichaEmpresa(e), {1, 15, 46});
    EXPECT_EQ(lidas.marcadas, e.marcadas);
    EXPECT_EQ(lidas.issqn, e.issqn);
    EXPECT_EQ(lidas.ipi, e.ipi);
    EXPECT_EQ(lidas.tipoDarf, e.tipoDarf);
    EXPECT_EQ(lidas.slp, e.slp);
    // An slb of "X" reads back unchanged.
    EXPECT_EQ(lidas.slb, e.slb);
    // SLN and NCR were never chosen, so they read back empty and not as the blanks stored for
    // them.
    EXPECT_EQ(lidas.sln, QString());
    EXPECT_EQ(lidas.ncp, e.ncp);
    EXPECT_EQ(lidas.ncr, QString());
    EXPECT_EQ(lidas.tipoLucro, e.tipoLucro);
    EXPECT_EQ(lidas.planoSecundario, e.planoSecundario);
    EXPECT_EQ(lidas.respPlaRef, e.respPlaRef);
    EXPECT_EQ(lidas.regime, e.regime);

    // The defaults are re-encoded after TipoLucro is set to 'Z' and CodRegTrib to '7', characters
    // no item maps to.
    ConfiguracaoEmpresa desconhecida(CfgDaFichaEmpresa(EscolhasCfgEmpresa{}));
    desconhecida.defineCaractere(PosCfg::TipoLucro, u'Z');
    desconhecida.defineCaractere(PosCfg::CodRegTrib, u'7');
    // Unknown characters, the DARF '9' and the blank RespPlaRef all read as -1 (no item). The
    // default SLB 'B' reads back as "B".
    const EscolhasCfgEmpresa nada = EscolhasDaCfgEmpresa(desconhecida.codifica(), {});
    EXPECT_EQ(nada.tipoDarf, -1); // "9": no DARF type
    EXPECT_EQ(nada.tipoLucro, -1);
    EXPECT_EQ(nada.regime, -1);
    EXPECT_EQ(nada.respPlaRef, -1);
    EXPECT_EQ(nada.slb, QStringLiteral("B"));
}

// Marking 60 or 72 clears 58, but 58 clears only 60. Positions 13, 71 and 92 each clear the other
// two, in ascending order. Positions 15 and 31 clear nothing.
TEST(RegrasEmpresaTest, OpcoesQueSeExcluem) {
    struct Caso {
        int marcada;
        QList<int> desmarcadas;
    };
    for (const Caso& c : {Caso{60, {58}}, Caso{72, {58}}, Caso{58, {60}}, Caso{13, {71, 92}}, Caso{71, {13, 92}},
                          Caso{92, {13, 71}}, Caso{15, {}}, Caso{31, {}}})
        EXPECT_EQ(OpcoesExcluidasPor(c.marcada), c.desmarcadas) << c.marcada;
}

// The stored type code "16" is matched back to its full list text in tipos.
TEST(RegrasEmpresaTest, EscolhasLidasDaLfc) {
    const QStringList tipos = {QStringLiteral("1- Receita Bruta"), QStringLiteral("16- Simples Nacional")};
    EscolhasLfcEmpresa e;
    e.marcadas = {{6, true}, {8, false}};
    e.ordemPesquisa = 1;
    e.tipoEscrituracao = tipos.last();
    EscolhasLfcEmpresa lidas = EscolhasDaLfcEmpresa(LfcDaFichaEmpresa(e), {6, 8}, tipos);
    EXPECT_EQ(lidas.marcadas, e.marcadas);
    EXPECT_EQ(lidas.ordemPesquisa, 1);
    EXPECT_EQ(lidas.tipoEscrituracao, tipos.last());
    // No type, and a code the list does not hold: none.
    e.ordemPesquisa = 0;
    e.tipoEscrituracao.clear();
    // An empty position list and a cleared type read back as search order 0 and an empty type.
    lidas = EscolhasDaLfcEmpresa(LfcDaFichaEmpresa(e), {}, tipos);
    EXPECT_EQ(lidas.ordemPesquisa, 0);
    EXPECT_EQ(lidas.tipoEscrituracao, QString());
    // The encoding is rebuilt with type code "7", which tipos does not hold, and search order 'X'.
    // These read back as an empty type and -1.
    ConfiguracaoLivros outro(LfcDaFichaEmpresa(e));
    outro.defineTipoEscrituracao(QStringLiteral("7- Sociedade de Profissionais"));
    outro.defineCaractere(int(PosLfc::OrdemPesquisa), u'X');
    lidas = EscolhasDaLfcEmpresa(outro.codifica(), {}, tipos);
    EXPECT_EQ(lidas.tipoEscrituracao, QString());
    EXPECT_EQ(lidas.ordemPesquisa, -1);
}
