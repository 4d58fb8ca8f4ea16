// The cell checks of the client's detail grids and the whole-grid check
// before saving.
#include "parties/GradesCliente.h"

#include <gtest/gtest.h>

namespace {

// Builds a social-board row that ValidaGrade accepts on its own. It fills the cells the checks
// below refuse when empty: name, a ten-digit RG, a CPF with valid check digits, the required date
// and both values. The row's second member stays empty.
LinhaGrade socioValido() {
    return {{"SOCIO", "1234567890", "SSP", "52998224725", "", "", "", "", "", "", "", "", "", "", "", "", "01/01/2020",
             "", "", "", "10,00", "1.500,00", "", "", ""},
            {}};
}

// Each case checks one cell and expects either its exact refusal message or "" for acceptance. The
// cases show the rules per column. In the social board, column 15 accepts an empty date, column 16
// requires one, and columns 17 to 19 accept a blank mask but name their own field when refusing.
// Value cells take a comma decimal with or without thousand dots, but refuse empty text and three
// decimals.
TEST(GradesCliente, ChecaCadaCelula) {
    struct Caso {
        GradeCliente grade;
        int coluna;
        const char* texto;
        const char* mensagem;
    };
    // Competence months run 01 to 12, and years 1975 to 2074 pass. A two-digit year such as "03/24
    // " is refused here, although DataDaCelula accepts two-digit years.
    const Caso casos[] = {
        {GradeCliente::QuadroSocial, 0, " ", "Nome é um campo obrigatório!"},
        {GradeCliente::QuadroSocial, 1, "", "RG é um campo obrigatório!"},
        {GradeCliente::QuadroSocial, 1, "123456789", "RG não pode ser menor que 10 dígitos!"},
        {GradeCliente::QuadroSocial, 1, "1234567890", ""},
        {GradeCliente::QuadroSocial, 3, "", "CPF é um campo obrigatório!"},
        {GradeCliente::QuadroSocial, 3, "52998224726", "CPF inválido!"},
        {GradeCliente::QuadroSocial, 3, "529982247-25", ""},
        {GradeCliente::QuadroSocial, 15, "", ""},
        {GradeCliente::QuadroSocial, 15, "31/02/1980", "Data inválida!"},
        {GradeCliente::QuadroSocial, 16, "", "Data inválida!"},
        {GradeCliente::QuadroSocial, 16, "01/01/2020", ""},
        {GradeCliente::QuadroSocial, 17, "  /  /    ", ""},
        {GradeCliente::QuadroSocial, 17, "99/99/9999", "Data de saída da Junta Comercial inválida!"},
        {GradeCliente::QuadroSocial, 18, "40/01/2020", "Data de saída do ICMS inválida!"},
        {GradeCliente::QuadroSocial, 19, "40/01/2020", "Data de saída da Receita Federal inválida!"},
        {GradeCliente::QuadroSocial, 20, "12,5", ""},
        {GradeCliente::QuadroSocial, 20, "abc", "Valor inválido!"},
        {GradeCliente::QuadroSocial, 21, "1.500,00", ""},
        {GradeCliente::QuadroSocial, 21, "1500", ""},
        {GradeCliente::QuadroSocial, 21, "", "Valor inválido!"},
        {GradeCliente::QuadroSocial, 21, "12,345", "Valor inválido!"}, // never rounded to 12,35
        {GradeCliente::Faturamento, 1, "1.234", ""},                  // one thousand two hundred and thirty-four
        {GradeCliente::Faturamento, 1, "1.23.4", "Valor inválido!"},
        {GradeCliente::Enquadramentos, 0, "", "Categoria é um campo obrigatório!"},
        {GradeCliente::Enquadramentos, 1, "", "Modalidade é um campo obrigatório!"},
        {GradeCliente::Enquadramentos, 2, "  /  /    ", "Data inválida!"},
        {GradeCliente::Enquadramentos, 2, "01/06/2021", ""},
        {GradeCliente::Matriculas, 0, "", "Orgão é um campo obrigatório!"},
        {GradeCliente::Matriculas, 1, "", "Descrição da matrícula é um campo obrigatório!"},
        {GradeCliente::Matriculas, 3, "", "Data inválida!"},
        {GradeCliente::Faturamento, 0, "  /    ", "Competência é um campo obrigatório!"},
        {GradeCliente::Faturamento, 0, "13/2024", "Mês inválido!"},
        {GradeCliente::Faturamento, 0, "00/2024", "Mês inválido!"},
        {GradeCliente::Faturamento, 0, "03/1974", "Ano inválido. Preencha o ano com 4 dígitos!"},
        {GradeCliente::Faturamento, 0, "03/2075", "Ano inválido. Preencha o ano com 4 dígitos!"},
        {GradeCliente::Faturamento, 0, "03/24  ", "Ano inválido. Preencha o ano com 4 dígitos!"},
        {GradeCliente::Faturamento, 0, "03/2074", ""},
        {GradeCliente::Faturamento, 1, "", "Valor de vendas é um campo obrigatório!"},
        {GradeCliente::Faturamento, 2, "", "Valor de compras é um campo obrigatório!"},
        {GradeCliente::Faturamento, 2, "x", "Valor inválido!"},
        {GradeCliente::Produtos, 0, "", "Produto inválido!"},
        {GradeCliente::Servicos, 0, "", "Serviço inválido!"},
        {GradeCliente::Moratoria, 0, "  /  /    ", "Data inválida!"},
    };
    for (const Caso& c : casos) {
        // Every case starts from its own grid's blank row, so cells from earlier cases never leak
        // in. Column 0 is filled before the case's cell, so a column-0 case overwrites it, and
        // every other case runs in a row whose first cell is not empty.
        LinhaGrade l = LinhaEmBranco(c.grade);
        l.celulas[0] = "NOME";
        l.celulas[c.coluna] = c.texto;
        // The failure text names the grid, column and typed text, so a failing case identifies
        // itself among the many in the table.
        EXPECT_EQ(ChecaCelula(c.grade, l, c.coluna), c.mensagem)
            << Definicao(c.grade).nomeGrade.toStdString() << " " << c.coluna << " '" << c.texto << "'";
    }
}

// A single empty row passes; an empty row under filled ones is refused with
// the first column's message until it is removed.
TEST(GradesCliente, LinhaVaziaNoFimERecusada) {
    const struct {
        GradeCliente grade;
        LinhaGrade cheia;
        const char* mensagem;
    } casos[] = {
        {GradeCliente::QuadroSocial, socioValido(), "Nome é um campo obrigatório!"},
        {GradeCliente::Enquadramentos, {{"0 - MUNICIPIO", "0 - CONTRIBUINTE", "01/01/2020", ""}, {}},
         "Categoria é um campo obrigatório!"},
        {GradeCliente::Matriculas, {{"JUNTA", "REGISTRO", "", "01/01/2025", ""}, "4"}, "Orgão é um campo obrigatório!"},
        {GradeCliente::Faturamento, {{"03/2024", "1,00", "2,00", ""}, {}}, "Competência é um campo obrigatório!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(Definicao(c.grade).nomeGrade.toStdString());
        // A grid holding only its blank row passes, so an untouched grid can be saved.
        EXPECT_TRUE(ValidaGrade(c.grade, {LinhaEmBranco(c.grade)}).passou());
        EXPECT_TRUE(ValidaGrade(c.grade, {c.cheia}).passou()) << ValidaGrade(c.grade, {c.cheia}).mensagem.toStdString();
        // With a blank row under a filled one, the failure points at row 1 and column 0. Rows
        // count from zero, so the blank row itself is blamed, with its first column's
        // required-field message.
        const FalhaGrade f = ValidaGrade(c.grade, {c.cheia, LinhaEmBranco(c.grade)});
        EXPECT_EQ(f.linha, 1);
        EXPECT_EQ(f.coluna, 0);
        EXPECT_EQ(f.mensagem, c.mensagem);
    }
    // The item grids store every row but the trailing empty one.
    const LinhaGrade produto{{"PRODUTO", "", "", ""}, "P1"};
    EXPECT_TRUE(ValidaGrade(GradeCliente::Produtos, {produto, LinhaEmBranco(GradeCliente::Produtos)}).passou());
    // LinhasParaGravar drops the trailing blank row, so only the product is stored. Example: two
    // rows in, one out.
    EXPECT_EQ(LinhasParaGravar(GradeCliente::Produtos, {produto, LinhaEmBranco(GradeCliente::Produtos)}).size(), 1);
    // A registration needs its agency's key.
    LinhaGrade semOrgao{{"JUNTA", "REGISTRO", "", "01/01/2025", ""}, ""};
    EXPECT_EQ(ValidaGrade(GradeCliente::Matriculas, {semOrgao}).mensagem, "Orgão é um campo obrigatório!");
}

// A cell's date as the mask leaves it typed: what passes the check is the
// date stored, never a blank.
TEST(GradesCliente, DataDaCelulaComoDigitada) {
    const struct {
        const char* texto;
        QDate data;
        bool valida;
    } casos[] = {
        {"2 /1 /25  ", QDate(2025, 1, 2), true},
        {"02/01/2025", QDate(2025, 1, 2), true},
        {"02/01/74", QDate(2074, 1, 2), true},
        {"02/01/75", QDate(1975, 1, 2), true},
        {"  /  /    ", QDate(), true},
        {"", QDate(), true},
        {"31/02/2024", QDate(), false},
        {"2 /1 /2   ", QDate(), false},
    };
    for (const auto& c : casos) {
        // The flag starts at the opposite of the expected value, so the check proves DataDaCelula
        // writes it in every case. A null date with the flag true means blank text that is
        // accepted. A null date with the flag false means text that cannot be read as a date.
        bool valida = !c.valida;
        // Spaces left by the mask are ignored ("2 /1 /25  " is 02/01/2025). Two-digit years 74 and
        // below fall in the 2000s and 75 falls in the 1900s. A one-digit year is refused.
        EXPECT_EQ(DataDaCelula(c.texto, &valida), c.data) << c.texto;
        EXPECT_EQ(valida, c.valida) << c.texto;
    }
}

TEST(GradesCliente, TextosDosEnquadramentos) {
    EXPECT_EQ(ModalidadesDaCategoria("").first(), "0 - CONTRIBUINTE"); // an empty category counts as 0
    EXPECT_EQ(ModalidadesDaCategoria("4 - APURAÇÃO DE LUCRO"),
              QStringList({"6 - LUCRO REAL", "7 - LUCRO PRESUMIDO"}));
    // The same modality code gives a different text under a different category: "3" reads "3 -
    // SIMPLES - EPP" under category 2 and "3 - EPP" under category 1. An empty or unknown modality
    // gives "".
    EXPECT_EQ(TextoModalidade("2", "3"), "3 - SIMPLES - EPP");
    EXPECT_EQ(TextoModalidade("1", "3"), "3 - EPP");
    EXPECT_EQ(TextoModalidade("1", ""), "");
    EXPECT_EQ(TextoModalidade("1", "X"), "");
}

} // namespace
