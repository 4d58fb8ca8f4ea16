// The signer qualifications shared by the company and accountant cards: the
// stored value is the list position from 1, and a value outside the list
// names nothing.
#include "companies/Qualificacoes.h"

#include <gtest/gtest.h>

TEST(QualificacoesTest, ValorArmazenadoEPosicao) {
    const QStringList& lista = QualificacoesAssinante();
    ASSERT_EQ(lista.size(), 16);
    EXPECT_EQ(lista.first(), QStringLiteral("203-Diretor"));
    EXPECT_EQ(lista.last(), QStringLiteral("999-Outros"));

    struct Caso {
        int armazenado;
        int posicao;
    };
    for (const Caso& c : {Caso{0, -1}, Caso{1, 0}, Caso{15, 14}, Caso{16, 15}, Caso{17, -1}, Caso{-3, -1}})
        EXPECT_EQ(PosicaoQualificacao(c.armazenado), c.posicao) << c.armazenado;

    EXPECT_EQ(QualificacaoArmazenada(-1), 0);
    EXPECT_EQ(QualificacaoArmazenada(0), 1);
    EXPECT_EQ(QualificacaoArmazenada(14), lista.indexOf(QStringLiteral("900-Contabilista")) + 1);
    EXPECT_EQ(QualificacaoArmazenada(16), 0);
}
