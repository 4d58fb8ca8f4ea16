/*
 * Tests for the two fixed-width company configuration strings: ConfiguracaoEmpresa with 95
 * positions, and ConfiguracaoLivros for the fiscal books, 20 positions that grow by one for a
 * two-character type. Each test builds a configuration from defaults or from a stored string,
 * changes some positions, encodes it with codifica and decodes it again. This checks that
 * positions stay independent and that short or missing data read back as defaults.
 */
#include "core/ConfigEmpresa.h"

#include <gtest/gtest.h>

TEST(ConfigEmpresa, EveryPositionRoundTripsInNinetyFiveCharacters) {
    // Flips each of the 95 positions in turn, to "X" or to "Y" if it already is "X". After a round
    // trip only that position may differ from the defaults.
    for (int pos = 1; pos <= ConfiguracaoEmpresa::Tamanho; ++pos) {
        ConfiguracaoEmpresa cfg(ConfiguracaoEmpresa::novaEmpresa().codifica());
        const QChar antes = cfg.caractere(pos);
        const QChar novo = antes == u'X' ? QChar(u'Y') : QChar(u'X');
        cfg.defineCaractere(pos, novo);
        const QString texto = cfg.codifica();
        ASSERT_EQ(texto.size(), 95) << pos;
        const ConfiguracaoEmpresa lida(texto);
        for (int outra = 1; outra <= 95; ++outra)
            ASSERT_EQ(lida.caractere(outra),
                      outra == pos ? novo : ConfiguracaoEmpresa::novaEmpresa().caractere(outra))
                << pos << " " << outra;
    }
}

TEST(ConfigEmpresa, ShortNullAndLongStringsDecodeToTheReadingDefaults) {
    // Null, too short and too long input all encode back to exactly 95 characters.
    for (const QString& armazenada : {QString(), QStringLiteral("SS"), QString(200, u'N')}) {
        const ConfiguracaoEmpresa cfg(armazenada);
        EXPECT_EQ(cfg.codifica().size(), 95);
    }
    const ConfiguracaoEmpresa vazia{QString()};
    EXPECT_FALSE(vazia.marcado(PosCfg::CodCli)); // a missing check position is not set
    EXPECT_FALSE(vazia.usaDigitoVerificador());
    EXPECT_TRUE(vazia.mostraDigitoVerificador()); // ...but the "not N" readers see it on
    EXPECT_TRUE(vazia.recalculaTotais());
    EXPECT_FALSE(vazia.planoSecundario());
    EXPECT_EQ(vazia.responsavelPlanoReferencial(), QStringLiteral("  "));
    EXPECT_EQ(vazia.tipoLucro(), QChar(u' '));

    // A string cut after position 16: 17 and later read as missing.
    const ConfiguracaoEmpresa curta(QStringLiteral("SNSSNNSNNNN0SSSS"));
    EXPECT_TRUE(curta.geraReduzido());
    // Both flags lie past position 16 and take the same values as for the null string.
    EXPECT_FALSE(curta.usaDigitoVerificador());
    EXPECT_TRUE(curta.recalculaTotais());

    // Only setting these positions to "N" explicitly turns the "not N" readers off.
    ConfiguracaoEmpresa desligada = ConfiguracaoEmpresa::novaEmpresa();
    desligada.defineMarcado(PosCfg::Recalcula, false);
    desligada.defineMarcado(PosCfg::DVCR, false);
    EXPECT_FALSE(desligada.recalculaTotais());
    EXPECT_FALSE(desligada.mostraDigitoVerificador());
}

TEST(ConfigEmpresa, NewCompanyValues) {
    const ConfiguracaoEmpresa nova = ConfiguracaoEmpresa::novaEmpresa();
    EXPECT_EQ(nova.codifica().size(), 95);
    EXPECT_TRUE(nova.geraCodigoCliente());
    EXPECT_EQ(nova.caractere(PosCfg::TipoDarf), QChar(u'0'));
    EXPECT_EQ(nova.situacaoProvisao(), QChar(u'P'));
    EXPECT_EQ(nova.situacaoBaixa(), QChar(u'B'));
    // NCP starts a four-character stretch that a new company leaves blank.
    EXPECT_EQ(nova.trecho(int(PosCfg::NCP), 4), QStringLiteral("    "));
    EXPECT_EQ(nova.tipoLucro(), QChar(u'P'));
    EXPECT_TRUE(nova.usaCentroCusto());
    EXPECT_TRUE(nova.marcado(PosCfg::Recalcula));
    EXPECT_TRUE(nova.marcado(PosCfg::GerarDuplicata));
    EXPECT_TRUE(nova.marcado(PosCfg::GerarDuplicata2));
    EXPECT_EQ(nova.caractere(PosCfg::Plano), QChar(u'0'));
    EXPECT_EQ(nova.caractere(PosCfg::CodRegTrib), QChar(u' '));
    EXPECT_FALSE(nova.usaDigitoVerificador());

    ConfiguracaoEmpresa segunda = nova;
    segunda.defineCaractere(PosCfg::Plano, u'1');
    segunda.defineTrecho(int(PosCfg::RespPlaRef), QStringLiteral("10"));
    const ConfiguracaoEmpresa lida(segunda.codifica());
    EXPECT_TRUE(lida.planoSecundario());
    EXPECT_EQ(lida.responsavelPlanoReferencial(), QStringLiteral("10"));
}

TEST(ConfigEmpresa, FiscalBooksString) {
    ConfiguracaoLivros nova = ConfiguracaoLivros::novaEmpresa();
    // Twenty characters for a new company; the last one is the "0" of an empty bookkeeping type.
    EXPECT_EQ(nova.codifica(), QStringLiteral("NNNNNNNN0SSSSNNNNNN0"));

    nova.defineMarcado(PosLfc::SimNac, true);
    // Only "16" is stored, as the read-back below shows. It takes the place of the final "0", so
    // the string grows to 21.
    nova.defineTipoEscrituracao(QStringLiteral("16- Simples Nacional"));
    const QString texto = nova.codifica();
    EXPECT_EQ(texto.size(), 21);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("S16")));
    const ConfiguracaoLivros lida(texto);
    EXPECT_TRUE(lida.simplesNacional());
    EXPECT_EQ(lida.tipoEscrituracao(), QStringLiteral("16"));

    nova.defineMarcado(PosLfc::TotalMes, false);
    EXPECT_EQ(nova.caractere(13), QChar(u'N'));
    // Clearing the type puts back the single "0" and the length of 20.
    nova.defineTipoEscrituracao(QString());
    EXPECT_EQ(nova.codifica().size(), 20);

    EXPECT_EQ(ConfiguracaoLivros::posicaoLivrosEpp(true, true), QChar(u'N'));
    EXPECT_EQ(ConfiguracaoLivros::posicaoLivrosEpp(true, false), QChar(u'S'));

    // A null string encodes as 19 blanks followed by the "0" of an empty type.
    const ConfiguracaoLivros vazia{QString()};
    EXPECT_FALSE(vazia.usaLivrosEpp());
    EXPECT_EQ(vazia.codifica(), QString(19, u' ') + u'0');
}
