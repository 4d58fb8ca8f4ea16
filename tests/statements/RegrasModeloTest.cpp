// The rules of a statement model without tables: line codes and their
// checks, the mask taken from stored lines, the subtree by whole levels,
// the tree of lines and links, and the link grid with its pruning.
#include "statements/RegrasModelo.h"

#include <gtest/gtest.h>

namespace {

QStringList textos(const QList<NoArvore>& nos, int profundidade = 0) {
    QStringList r;
    for (const NoArvore& n : nos) {
        r << QString(profundidade * 2, u' ') + n.texto + QStringLiteral(" #%1").arg(n.imagem);
        r << textos(n.filhos, profundidade + 1);
    }
    return r;
}

QStringList chaves(const GradeVinculos& g) {
    QStringList r;
    for (const ItemGrade& i : g.linhas())
        r << i.chave;
    return r;
}

GradeVinculos grade(const QStringList& chaves) {
    GradeVinculos g;
    QList<ItemGrade> itens;
    for (const QString& c : chaves)
        itens << ItemGrade{c, QStringLiteral("NOME ") + c};
    g.acrescenta(itens);
    return g;
}

TEST(RegrasModelo, CodigoEMascara) {
    const QStringList existentes{"3.00.000", "3.01.000", "4.0.0"};
    auto existe = [&](const QString& c) { return existentes.contains(c); };
    struct Caso {
        const char* codigo;
        bool aceito;
        const char* mensagemOuPai; // the refusal, or the parent's code ("" for a top line)
    };
    const Caso casos[] = {
        {"3.00.000", true, ""},
        {"5.0.0", true, ""},
        {"3.01.005", true, "3.01.000"},
        {"3.02.000", true, "3.00.000"},
        {"4.1.0", true, "4.0.0"},
        {"3.0.1", false, "Código incorreto:\r\nNível 2 não pode ser menor que o nível 3."},
        {"3.0.0.1", false, "Código incorreto:\r\nNível 3 não pode ser menor que o nível 4."},
        {"0.1", false, "Código incorreto:\r\nPrimeiro nível não pode ser zero!"},
        {"", false, "Código incorreto:\r\nPrimeiro nível não pode ser zero!"},
        {"000", false, "Código incorreto:\r\nPrimeiro nível não pode ser zero!"},
        {"3.02.001", false, "Não existe código com nível superior para este DMPL!"},
        {"6.1.0", false, "Não existe código com nível superior para este DMPL!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const ValidacaoCodigo v = ValidaCodigo(QString::fromUtf8(c.codigo), Modelo(DMPL), existe);
        EXPECT_EQ(v.aceito, c.aceito);
        if (c.aceito) {
            EXPECT_EQ(v.codigoPai, QString::fromUtf8(c.mensagemOuPai));
            EXPECT_EQ(v.topo, v.codigoPai.isEmpty());
        } else {
            EXPECT_EQ(v.mensagem, QString::fromUtf8(c.mensagemOuPai));
        }
    }

    // The mask of the code typed so far comes from the first line of its first group.
    const struct {
        const char* digitado;
        const char* mascara;
    } mascaras[] = {{"3.", "9.99.999"}, {"4.", "9.9.9"}, {"03.", "9.99.999"}, {"5.", ""}, {"31.", ""}};
    for (const auto& m : mascaras)
        EXPECT_EQ(InfereMascara(QString::fromLatin1(m.digitado), existentes), QString::fromLatin1(m.mascara))
            << m.digitado;
    EXPECT_EQ(InfereMascara("3.", {}), "");
    EXPECT_EQ(CodigoDigitado("3._1. __"), "3.01.000");
    EXPECT_EQ(CodigoDoNo("3.01.000  RECEITA 2024"), "3.01.000");
}

TEST(RegrasModelo, SubarvorePorNiveisInteiros) {
    EXPECT_EQ(PrefixoSubarvore("3.01.000"), "3.01");
    EXPECT_EQ(PrefixoSubarvore("3.00.000"), "3");
    EXPECT_EQ(PrefixoSubarvore("3.01.005"), "3.01.005");
    const struct {
        const char* prefixo;
        const char* codigo;
        bool dentro;
    } casos[] = {
        {"3", "3.00.000", true}, {"3", "3.01.005", true},  {"3", "31.00.000", false}, {"3", "31", false},
        {"3.01", "3.01.000", true}, {"3.01", "3.011.000", false}, {"3.01", "3.02.000", false}, {"", "3", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NaSubarvore(c.prefixo, c.codigo), c.dentro) << c.prefixo << " " << c.codigo;
}

// Roots, children, an orphan shown as a root, links to missing items left out.
TEST(RegrasModelo, ArvoreDeLinhasEVinculos) {
    const QList<LinhaModelo> linhas{
        {"3.0.0", "RECEITAS", OrigemNenhuma},    {"3.1.0", "VENDAS", OrigemPlano},
        {"3.2.0", "SERVICOS", OrigemPlano},      {"4.0.0", "RESULTADO", OrigemDemonstrativo},
        {"5.1.0", "ORFA", OrigemNenhuma},        {"6.0.0", "SEM ORIGEM", OrigemNenhuma},
    };
    const QList<VinculoModelo> vinculos{
        {"3.1.0", "1.1.01"}, {"3.1.0", "9.9.99"},   // the second account is gone
        {"3.2.0", "1.1.02"}, {"4.0.0", "3.1.0"}, {"4.0.0", "7.0.0"}, // the line 7 is gone
        {"6.0.0", "1.1.01"},                        // origin 0: never shown
    };
    const QHash<QString, QString> contas{{"1.1.01", "CAIXA"}, {"1.1.02", "BANCOS"}};
    const QStringList esperado{
        "3.0.0  RECEITAS #3",    "  3.1.0  VENDAS #3", "    1.1.01  CAIXA #1", "  3.2.0  SERVICOS #3",
        "    1.1.02  BANCOS #1", "4.0.0  RESULTADO #3", "  3.1.0  VENDAS #2",   "5.1.0  ORFA #3",
        "6.0.0  SEM ORIGEM #3",
    };
    EXPECT_EQ(textos(MontaArvore(linhas, vinculos, contas)), esperado);
    EXPECT_TRUE(MontaArvore({}, {}, {}).isEmpty());
}

TEST(RegrasModelo, PodaDosVinculosEscolhidos) {
    // Accounts: nothing under a synthetic account of the grid stays.
    GradeVinculos contas = grade({"1.1.00", "1.1.01", "2.1.01", "1.1.02"});
    contas.podaContas();
    EXPECT_EQ(chaves(contas), QStringList({"1.1.00", "2.1.01"}));

    const struct {
        RegraPoda regra;
        const char* cartao;
        QStringList escolhidas;
        QStringList ficam;
    } casos[] = {
        // DRE and DFC: of the card's group only codes ending otherwise; never the card.
        {RegraPoda::UltimoCaractere, "3.1", {"3.1", "3.2", "3.3", "4.1", "2.1"}, {"3.2", "3.3", "4.1", "2.1"}},
        {RegraPoda::UltimoCaractere, "3.0", {"3.0", "3.1", "3.2", "4.0"}, {"3.1", "3.2", "4.0"}},
        // The other four: an analytic card keeps none; a synthetic one only other groups.
        {RegraPoda::ForaDoGrupo, "3.1", {"3.2", "4.1"}, {""}},
        {RegraPoda::ForaDoGrupo, "3.0", {"3.0", "3.1", "4.0", "4.1"}, {"4.0", "4.1"}},
        {RegraPoda::ForaDoGrupo, "3", {"3", "31", "4"}, {"31", "4"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cartao);
        GradeVinculos g = grade(c.escolhidas);
        g.podaLinhas(c.regra, c.cartao);
        EXPECT_EQ(chaves(g), c.ficam);
    }
}

TEST(RegrasModelo, GradeDeVinculos) {
    GradeVinculos g;
    EXPECT_FALSE(g.temVinculos());
    g.acrescenta({{"1.1.01", "CAIXA"}, {"1.1.02", "BANCOS"}, {"1.1.01", "CAIXA"}}); // a repeat adds nothing
    g.acrescenta({{"1.1.02", "BANCOS"}, {"2.1.01", "FORNECEDORES"}});
    EXPECT_EQ(chaves(g), QStringList({"1.1.01", "1.1.02", "2.1.01"}));
    g.excluiLinha(0); // row 1 blanked in place
    EXPECT_EQ(g.quantidade(), 3);
    EXPECT_EQ(g.chaves(), QStringList({"1.1.02", "2.1.01"}));
    g.excluiLinha(2); // a later row removed
    EXPECT_EQ(g.quantidade(), 2);
    EXPECT_TRUE(g.temVinculos());
    g.remove(0);
    g.remove(0);
    EXPECT_EQ(g.quantidade(), 1);
    EXPECT_FALSE(g.temVinculos());
    EXPECT_EQ(VinculosParaGravar("3.1", {" 1.1 ", "", "3.1", "1.1", "2.1"}), QStringList({"1.1", "2.1"}));
}

} // namespace

// Leaving the code of a new line: the text typed is checked as stored
// (blanks and "_" as zeros) against the model's codes.
TEST(RegrasModelo, CodigoNovoDigitado) {
    const QStringList codigos{"3.00.000", "3.01.000"};
    const struct {
        const char* texto;
        const char* mensagem; // "" when accepted
        const char* pai;
    } casos[] = {
        {"", "Código inválido!", ""},
        {"   ", "Código inválido!", ""},
        {"3.00.000", "Código já existente!", ""},
        {"3.__.___", "Código já existente!", ""}, // the blank mask stands for zeros
        {"_.01.000", "Código incorreto:\r\nPrimeiro nível não pode ser zero!", ""},
        {"3.02.000", "", "3.00.000"},
        {"3.01.001", "", "3.01.000"},
        {"4.00.000", "", ""},
        {"4.01.000", "Não existe código com nível superior para este DRE!", ""},
        {"3.00.001", "Código incorreto:\r\nNível 2 não pode ser menor que o nível 3.", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const ValidacaoCodigo v = ValidaCodigoNovo(QString::fromUtf8(c.texto), Modelo(DRE), codigos);
        EXPECT_EQ(v.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(v.aceito, v.mensagem.isEmpty());
        if (v.aceito)
            EXPECT_EQ(v.codigoPai, QString::fromUtf8(c.pai));
    }
}

// Alterar and Excluir on the tree: the refusals in their order.
TEST(RegrasModelo, RecusasDoNoSelecionado) {
    const TipoModelo& m = Modelo(DRE);
    EXPECT_EQ(RecusaAlteracao(m, false, TipoNo::Linha, true), "Não há itens no DRE para alterar!");
    EXPECT_EQ(RecusaAlteracao(m, true, std::nullopt, false), "Não existe item selecionado para alteração!");
    EXPECT_EQ(RecusaAlteracao(m, true, TipoNo::Linha, false), "Não é possível alterar este item!");
    EXPECT_EQ(RecusaAlteracao(m, true, TipoNo::Conta, false), "Não é possível alterar este item!");
    EXPECT_EQ(RecusaAlteracao(m, true, TipoNo::LinhaVinculada, true), "Não é possível alterar um vínculo!");
    EXPECT_EQ(RecusaAlteracao(m, true, TipoNo::Linha, true), QString());
    EXPECT_EQ(RecusaExclusaoSemSelecao(m, true), "Não foi selecionado nenhum item do DRE!");
    EXPECT_EQ(RecusaExclusaoSemSelecao(m, false), "Não há DRE para excluir!");
}

// A new origin asks before the grid's links are lost: never for the card's
// first choice, the same origin again, or an empty grid.
TEST(RegrasModelo, MudancaDeOrigem) {
    const GradeVinculos vazia;
    const GradeVinculos cheia = grade({"1.1.01"});
    EXPECT_TRUE(MudancaDeOrigemPerdeVinculos(OrigemPlano, 2, cheia));
    EXPECT_TRUE(MudancaDeOrigemPerdeVinculos(2, OrigemNenhuma, cheia));
    EXPECT_FALSE(MudancaDeOrigemPerdeVinculos(OrigemNenhuma, OrigemPlano, cheia));
    EXPECT_FALSE(MudancaDeOrigemPerdeVinculos(OrigemPlano, OrigemPlano, cheia));
    EXPECT_FALSE(MudancaDeOrigemPerdeVinculos(OrigemPlano, 2, vazia));
}

// The code typed without a mask takes one once its first group is followed
// by a ".": the stored codes' mask with the group widened to it, or none
// (the operator makes one) with the group as typed.
TEST(RegrasModelo, MascaraDoCodigoDigitado) {
    const QStringList codigos{"3.00.000", "12.0", "4.0.0"};
    const struct {
        const char* texto;
        int cursor;
        bool aplica;
        const char* mascara;
        const char* grupo;
    } casos[] = {
        {"3.", 2, true, "9.99.999", "3"}, {"12.", 3, true, "99.9", "12"},     {"4.", 2, true, "9.9.9", "4"},
        {"5.", 2, true, "", "5"},         {"3.", 1, false, "", ""},           {"3", 1, false, "", ""},
        {"3.0.", 4, false, "", ""},       {"03.", 3, true, "9.99.999", "03"}, {"", 0, false, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        int leituras = 0;
        const std::optional<MascaraDoDigitado> m = MascaraParaODigitado(c.texto, c.cursor, [&] {
            ++leituras;
            return codigos;
        });
        EXPECT_EQ(leituras, c.aplica ? 1 : 0); // the codes are read only when a mask is due
        ASSERT_EQ(m.has_value(), c.aplica);
        if (!m)
            continue;
        EXPECT_EQ(m->mascara, QString::fromLatin1(c.mascara));
        EXPECT_EQ(m->primeiroGrupo, QString::fromLatin1(c.grupo));
    }
}
