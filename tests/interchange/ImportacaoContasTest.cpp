// The import account grid's rules: what a typed text names, the conflicts
// between rows and the suggestion file.

#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "interchange/ImportacaoContas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QList<ContaDoPlano> kPlano{
    {"1.0.00", 1, "ATIVO"},           {"1.1.00", 10, "ATIVO CIRCULANTE"}, {"1.1.01", 101, "CAIXA"},
    {"1.1.02", 102, "CAIXA FILIAL"},  {"2.1.01", 201, "FORNECEDORES"},    {"5.1.01", 501, "RECEITA"},
};

// Builds a company setting string from the new-company defaults and puts 'S' or 'N' at index 16.
// The cases below read that character as whether a reduced code must carry a "-digit" suffix:
// "101" resolves without it and becomes a picker text with it.
QString cfgDigito(bool comDigito) {
    QString cfg = ConfiguracaoEmpresa::novaEmpresa().codifica();
    cfg[16] = comDigito ? u'S' : u'N';
    return cfg;
}

} // namespace

TEST(GradeContas, ResolucaoDoTextoDigitado) {
    const QString com = cfgDigito(true), sem = cfgDigito(false);
    // The reduced code 101 followed by its computed check digit, so this case holds whatever digit
    // the rule gives for 101.
    const QString d101 = QString("101-%1").arg(DigitoVerificador(101));
    // Each case gives the expected classification and the structural code the text should resolve
    // to. A null conta expects no account; the "101-0" case expects 1.1.01 only when 101's digit
    // is 0, because a wrong digit resolves nothing.
    struct Caso {
        QString texto;
        QString cfg;
        TipoTextoConta tipo;
        const char* conta; // nothing: the picker
    } casos[] = {
        {"1.1.01", sem, TipoTextoConta::Estrutural, "1.1.01"},
        {" 1.1.02 ", com, TipoTextoConta::Estrutural, "1.1.02"},
        {"1.1.09", sem, TipoTextoConta::Estrutural, nullptr},   // not in the chart
        {"1.1", sem, TipoTextoConta::Seletor, nullptr},         // one "."
        {"CAIXA", sem, TipoTextoConta::Nome, "1.1.01"},         // first name that begins so
        {"CAIXA F", sem, TipoTextoConta::Nome, "1.1.02"},
        {"caixa", sem, TipoTextoConta::Nome, nullptr},          // case as typed
        {"1.1.01x", sem, TipoTextoConta::Nome, nullptr},        // a letter wins
        {"101", sem, TipoTextoConta::Reduzido, "1.1.01"},
        {"101", com, TipoTextoConta::Seletor, nullptr},         // no "-" against the setting
        {d101, com, TipoTextoConta::Reduzido, "1.1.01"},
        {"101-0", com, TipoTextoConta::Reduzido, DigitoVerificador(101) == 0 ? "1.1.01" : nullptr},
        {d101, sem, TipoTextoConta::Seletor, nullptr},          // a "-" against the setting
        {"999", sem, TipoTextoConta::Reduzido, nullptr},
        {"", sem, TipoTextoConta::Seletor, nullptr},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ClassificaTextoConta(c.texto, c.cfg), c.tipo) << c.texto.toStdString();
        const auto conta = ResolveTextoConta(c.texto, kPlano, c.cfg);
        // An unresolved text compares as an empty QString, so a null conta and a missing account
        // meet at the same value.
        EXPECT_EQ(conta ? conta->estrutural : QString(), QString(c.conta ? c.conta : "")) << c.texto.toStdString();
    }
}

TEST(GradeContas, Conflitos) {
    // The grid as typed, with rows counted from 1. Row 2 is blank, so most candidates are tried
    // there; "2.1.00" in row 3 is a parent of "2.1.05".
    const QStringList grade{"1.1.01", "", "2.1.00"};
    struct Caso {
        QString candidata;
        int linha;
        int nivelMaximo;
        const char* mensagem; // start of it; "" none
    } casos[] = {
        {"1.1.02", 2, 4, ""},
        {"1.1.01", 2, 4, "Conta já informada na linha 1"},
        {"1.1.01", 1, 4, ""}, // its own row
        {"2.1.05", 2, 4, "A conta informada já será importada por pertencer\r\na conta 2.1.00 indicada na linha 3"},
        {"1.0.00", 2, 4, "A conta 1.1.01 indicada na linha 1\r\npertence à conta informada"},
        {"5.1.01", 2, 4, "Não é permitido informar contas de resultado!"},
        {"3.1.01", 2, 2, "Não é permitido informar contas de resultado!"},
    };
    for (const Caso& c : casos) {
        // The fourth argument is held at 1 in every case. "3.1.01" is refused with only 2 levels
        // allowed, just as "5.1.01" is with 4, so the result-account rule does not hang on the
        // level count.
        const QString m = ConflitoDaConta(c.candidata, grade, c.linha, 1, c.nivelMaximo);
        // An empty expected text means no conflict. Otherwise only the start of the message is
        // compared, so its tail can change without breaking the case.
        if (*c.mensagem == 0)
            EXPECT_TRUE(m.isEmpty()) << c.candidata.toStdString() << ": " << m.toStdString();
        else
            EXPECT_TRUE(m.startsWith(QString(c.mensagem))) << c.candidata.toStdString() << ": " << m.toStdString();
    }
}

TEST(GradeContas, ArquivoDeSugestoes) {
    testsupport::TempFolder pasta;
    // The blank line and "9.9.99", which kPlano lacks, are both dropped, and the order of the rest
    // is kept.
    pasta.write("ContasQV.TXT", "1.1.01\r\n\r\n9.9.99\r\n2.1.01\r\n");
    // erro starts non-empty so the next check proves a successful load clears it.
    QString erro = "x";
    const QStringList codigos = CarregaSugestoes(pasta.file("ContasQV.TXT"), kPlano, &erro);
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(codigos, (QStringList{"1.1.01", "2.1.01"}));

    // A line longer than any line of the file is refused whole, naming it: its
    // tail never becomes a code of its own.
    pasta.write("Longa.TXT", "1.1.01\r\n\r\n" + QByteArray(TamanhoMaximoLinhaSugestoes, ' ') + "2.1.01\r\n");
    // A refused file yields an empty list, not the codes read before the long line.
    EXPECT_TRUE(CarregaSugestoes(pasta.file("Longa.TXT"), kPlano, &erro).isEmpty());
    EXPECT_TRUE(erro.startsWith("Linha 3: mais de")) << erro.toStdString();
    // The trailing empty code is not written: the file gets one CRLF-terminated line per non-empty
    // code.
    ASSERT_TRUE(SalvaSugestoes(pasta.file("ContasQV.TXT"), codigos + QStringList{""}));
    EXPECT_EQ(pasta.read("ContasQV.TXT"), "1.1.01\r\n2.1.01\r\n");
    // A missing file loads as an empty list, with no error pointer passed.
    EXPECT_TRUE(CarregaSugestoes(pasta.file("Nenhum.TXT"), kPlano).isEmpty());
    // Saving into a folder that does not exist fails instead of creating it.
    EXPECT_FALSE(SalvaSugestoes(pasta.file("naoexiste/ContasQV.TXT"), codigos));

    // A grid holding only a blank row passes. A blank row after a filled one is reported by its
    // number, here 2.
    EXPECT_EQ(ValidaGradeContas({""}, kPlano), "");
    EXPECT_EQ(ValidaGradeContas({"1.1.01", ""}, kPlano), "Conta inválida ou não encontrada na linha 2");
    EXPECT_EQ(ValidaGradeContas({"1.1.01", "2.1.01"}, kPlano), "");
}
