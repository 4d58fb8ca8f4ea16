/*
 * Checks how the activity list is read from a text file and searched. The first test writes a file
 * with padded fields, accented text, a line without a bar, a blank line and an over-long code,
 * then checks the parsed entries, the search by whole code or prefix, the text shown for an entry,
 * and that a missing file gives an empty list. The second test checks `TabelaAtividades`, the
 * in-memory table a picker browses: code order, search by the start of a field, and an empty
 * table.
 */
#include "companies/Atividades.h"
#include "core/Procura.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(AtividadesTest, ListaLidaDoArquivo) {
    testsupport::TempFolder pasta;
    // The file is written as raw bytes so the reader's own decoding of the accented characters is
    // what gets tested.
    QFile f(pasta.file("TBATIV.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Windows-1252: "Ação" and "&" in the descriptions.
    f.write(" 0702 | Constru\xe7\xe3o civil \r\n0101|A\xe7\xe3o & cia\r\nsem barra\r\n\r\n1234567|Longo\n");
    f.close();
    const QList<Atividade> lista = LeListaAtividades(pasta.file("TBATIV.TXT"));
    // Five lines go in and four entries come out, because the blank line gives no entry. The
    // entries come back sorted by code, so the line with no code comes first.
    ASSERT_EQ(lista.size(), 4);
    EXPECT_EQ(lista[0].codigo, "");
    EXPECT_EQ(lista[0].descricao, "SEM BARRA");
    EXPECT_EQ(lista[1].codigo, "0101");
    EXPECT_FALSE(lista[1].descricao.contains(QChar(0xC7))) << lista[1].descricao.toStdString();
    EXPECT_TRUE(lista[1].descricao.startsWith("ACAO")) << lista[1].descricao.toStdString();
    EXPECT_EQ(lista[2].codigo, "0702");
    EXPECT_EQ(lista[2].descricao, "CONSTRUCAO CIVIL");
    // Padding spaces are trimmed and descriptions are uppercased without accents. The seven-digit
    // code comes back as its first six characters.
    EXPECT_EQ(lista[3].codigo, "123456") << "codes keep their width";

    struct Caso {
        const char* procura;
        bool prefixo;
        const char* achado; // nullptr: none
    } casos[] = {{"0702", false, "0702"},
                 {"07", false, nullptr},
                 {"07", true, "0702"},
                 {"", true, nullptr},
                 {"9", true, nullptr}};
    for (const Caso& c : casos) {
        // A code without `prefixo` must match whole, so "07" finds nothing, while with `prefixo`
        // it finds "0702". An empty prefix matches no entry.
        const Atividade* a = ProcuraAtividade(lista, c.procura, c.prefixo);
        if (!c.achado) {
            EXPECT_EQ(a, nullptr) << c.procura;
        } else {
            ASSERT_NE(a, nullptr) << c.procura;
            EXPECT_EQ(a->codigo, c.achado);
        }
    }
    EXPECT_EQ(TextoAtividade(lista[2]), "0702-CONSTRUCAO CIVIL");
    EXPECT_TRUE(LeListaAtividades(pasta.file("FALTA.TXT")).isEmpty());
}

} // namespace

// The list as the picker browses it: code order, a search by the beginning
// of a field, the export of a list kept in memory; an empty list has no row.
TEST(TabelaAtividades, OrdemBuscaEListaVazia) {
    TabelaAtividades lista({{"0205", "SERVICOS"}, {"0101", "INDUSTRIA"}, {"0202", "COMERCIO"}});
    EXPECT_STREQ(ExportacaoDoSeletor(lista), "Sorvante_ClientDataSet");
    QStringList codigos;
    // Rows are given in the order 0205, 0101, 0202, and `primeiro` and `proximo` walk them in code
    // order.
    for (bool ok = lista.primeiro(); ok; ok = lista.proximo())
        codigos << lista.field("CODIGO").asString();
    EXPECT_EQ(codigos, QStringList({"0101", "0202", "0205"}));
    EXPECT_TRUE(lista.localiza("CODIGO", "02"));
    EXPECT_EQ(lista.field("DESCRICAO").asString(), "COMERCIO");
    // The search ignores case ("serv" finds "SERVICOS") and moves the current row to the match.
    EXPECT_TRUE(lista.localiza("DESCRICAO", "serv"));
    EXPECT_EQ(lista.field("CODIGO").asString(), "0205");
    EXPECT_FALSE(lista.localiza("CODIGO", "9"));
    // A failed search leaves the current row where the previous search put it.
    EXPECT_EQ(lista.field("CODIGO").asString(), "0205");

    TabelaAtividades vazia({});
    EXPECT_TRUE(vazia.isEmpty());
    EXPECT_FALSE(vazia.primeiro());
    EXPECT_EQ(vazia.marca(), 0);
}
