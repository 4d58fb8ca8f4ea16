// The text table: reading a delimited file into records, writing it back
// only after a change, and the rows held with the table.

#include "admin/TabelaTexto.h"

#include "TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class TabelaTextoTest : public ::testing::Test {
protected:
    testsupport::TempFolder pasta;

    void abre(TTextTable& t, const QByteArray& conteudo) {
        pasta.write("t.txt", conteudo);
        t.FileName = pasta.file("t.txt");
        t.open();
    }
};

// The first line names the fields and each later CRLF line is one record. Field names match
// without regard to case, since "frase" finds "Frase". The field size is the longest value plus 5:
// "Uma frase mais longa" has 20 characters, which gives 25.
TEST_F(TabelaTextoTest, CabecalhoNomeiaOsCamposELinhasSaoRegistros) {
    TTextTable t;
    abre(t, "Frase\r\nCurta\r\nUma frase mais longa\r\n");
    EXPECT_EQ(t.campos(), QStringList{"Frase"});
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.tamanhoCampo("Frase"), 20 + 5);
    t.first();
    EXPECT_EQ(t.valor("frase"), "Curta");
    t.next();
    EXPECT_EQ(t.valor("Frase"), "Uma frase mais longa");
    t.next();
    // Calling next on the last record sets eof but leaves that record current, so valor still
    // reads it.
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.valor("Frase"), "Uma frase mais longa"); // moving past the last keeps it current
}

// Four lines are read as records: the 5000-character line, "1\t2\t3" and "so". The empty line
// after them ends the data, so "depois" is never read. A third column has no field and is dropped,
// and a missing second column reads as empty.
TEST_F(TabelaTextoTest, LinhasLongasVaziasEColunasAMaisOuAMenos) {
    TTextTable t;
    const QByteArray longa(5000, 'x');
    abre(t, "A\tB\r\n" + longa + "\r\n1\t2\t3\r\nso\r\n\r\ndepois\r\n");
    EXPECT_EQ(t.recordCount(), 3); // the empty line ends the data
    t.first();
    // The 5000-character value is read back cut to 4096 characters.
    EXPECT_EQ(t.valor("A").size(), 4096);
    t.next();
    EXPECT_EQ(t.valor("A"), "1");
    EXPECT_EQ(t.valor("B"), "2");
    t.next();
    EXPECT_EQ(t.valor("A"), "so");
    EXPECT_EQ(t.valor("B"), "");
}

// A size declared before open caps the field, so the 16-character value keeps only its first 10
// characters.
TEST_F(TabelaTextoTest, CampoDeclaradoCortaNoTamanho) {
    TTextTable t;
    t.declaraCampo("Frase", 10);
    abre(t, "Frase\r\n0123456789abcdef\r\n");
    t.first();
    EXPECT_EQ(t.valor("Frase"), "0123456789");
}

// Closing a table that was only read leaves the file byte for byte as it was. After an append,
// close writes every row back with CRLF endings.
TEST_F(TabelaTextoTest, SoGravaAoFecharDepoisDeMudar) {
    const QByteArray original = "Frase\r\numa\r\n";
    {
        TTextTable t;
        abre(t, original);
        t.close();
    }
    EXPECT_EQ(pasta.read("t.txt"), original);
    {
        TTextTable t;
        abre(t, original);
        t.append({"duas"});
        t.close();
    }
    EXPECT_EQ(pasta.read("t.txt"), "Frase\r\numa\r\nduas\r\n");
}

// setRecNo counts from 1, so 3 is "c". Positions 0 and 4 fall outside the three records and leave
// "c" current. gotoBookmark returns false for a mark that no record has, such as 99.
TEST_F(TabelaTextoTest, NumeroDoRegistroEMarcadores) {
    TTextTable t;
    abre(t, "F\r\na\r\nb\r\nc\r\n");
    t.setRecNo(3);
    EXPECT_EQ(t.valor("F"), "c");
    t.setRecNo(0);
    t.setRecNo(4);
    EXPECT_EQ(t.valor("F"), "c");
    const int marca = t.bookmark();
    t.first();
    EXPECT_TRUE(t.gotoBookmark(marca));
    EXPECT_EQ(t.valor("F"), "c");
    EXPECT_FALSE(t.gotoBookmark(99));
}

// When the file is missing, open falls back to the rows given by defineDadosGuardados. Because
// nothing was changed, close creates no file.
TEST_F(TabelaTextoTest, ArquivoAusenteUsaOsDadosGuardados) {
    TTextTable t;
    t.defineDadosGuardados({"Frase"}, {{"guardada 1"}, {"guardada 2"}});
    t.FileName = pasta.file("nao-existe.txt");
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    t.first();
    EXPECT_EQ(t.valor("Frase"), "guardada 1");
    t.close();
    EXPECT_FALSE(QFileInfo::exists(pasta.file("nao-existe.txt")));
}

// With MaximoArquivo at 100, the "grande" case is 7 header bytes plus 200 newlines, 207 bytes in
// all, and is rejected. ExigeRegistro turns zero records into an error, even in "linhas vazias",
// where the empty line cuts off "fora". Every case keeps the single stored row and explains why in
// erro().
TEST_F(TabelaTextoTest, ArquivoAlemDoLimiteOuSemRegistroFicaComOsGuardados) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        bool exigeRegistro;
        const char* erro;
    };
    const Caso casos[] = {
        {"grande", "Frase\r\n" + QByteArray(200, '\n'), false, "grande demais"},
        {"vazio", QByteArray(), true, "Nenhum registro"},
        {"so cabecalho", "Frase\r\n", true, "Nenhum registro"},
        {"linhas vazias", "Frase\r\n\r\n\r\nfora\r\n", true, "Nenhum registro"},
    };
    for (const Caso& c : casos) {
        TTextTable t;
        t.MaximoArquivo = 100;
        t.ExigeRegistro = c.exigeRegistro;
        t.defineDadosGuardados({"Frase"}, {{"guardada"}});
        abre(t, c.conteudo);
        EXPECT_EQ(t.recordCount(), 1) << c.nome;
        t.first();
        EXPECT_EQ(t.valor("Frase"), "guardada") << c.nome;
        EXPECT_TRUE(t.erro().contains(c.erro)) << c.nome << ": " << t.erro().toStdString();
    }
    // "Frase\r\numa\r\n" is 12 bytes, under the limit, and has one record, so it loads with no
    // error even with no stored rows.
    TTextTable t;
    t.MaximoArquivo = 100;
    t.ExigeRegistro = true;
    abre(t, "Frase\r\numa\r\n");
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_TRUE(t.erro().isEmpty());
}

} // namespace
