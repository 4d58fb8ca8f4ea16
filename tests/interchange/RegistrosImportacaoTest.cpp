// The record list of an import run: packed as the records come, the first
// thousands in memory and the rest in a temporary file, read back by
// position and in order exactly as they went in; copies stay independent.

#include "interchange/Importacao.h"

#include <gtest/gtest.h>

namespace {

TImportacao registro(qint64 i) {
    TImportacao t;
    t.NUM_LCT = i % 3 == 0 ? 0 : i;
    t.COR_LCT = 2 * i + 1;
    t.DAT_LCT = i % 7 == 0 ? QDate() : QDate(2024, 1, 1).addDays(i % 400);
    t.VAL_LCT = Money::fromUnits(i * 37 - 5000);
    t.CFD_LCT = QStringLiteral("1.1.%1").arg(i);
    t.CFC_LCT = i % 5 == 0 ? QString() : QStringLiteral("2.1.01");
    t.CGD_LCT = i % 11 == 0 ? QStringLiteral("") : QString();
    t.STATUS = t.NUM_LCT > 0 ? QStringLiteral("SIM") : QStringLiteral("NÃO");
    t.R_P = i % 2 ? QStringLiteral("Cheque Receber") : QString();
    t.TIPO = QStringLiteral("Devolução %1").arg(i % 4);
    return t;
}

void comparaCom(const TImportacao& t, qint64 i) {
    const TImportacao e = registro(i);
    ASSERT_EQ(t.NUM_LCT, e.NUM_LCT) << i;
    EXPECT_EQ(t.COR_LCT, e.COR_LCT) << i;
    EXPECT_EQ(t.DAT_LCT, e.DAT_LCT) << i;
    EXPECT_EQ(t.DAT_LCT.isValid(), e.DAT_LCT.isValid()) << i;
    EXPECT_EQ(t.VAL_LCT, e.VAL_LCT) << i;
    for (const auto& [lido, esperado] : {std::pair{&t.CFD_LCT, &e.CFD_LCT}, {&t.CFC_LCT, &e.CFC_LCT},
                                         {&t.CGD_LCT, &e.CGD_LCT}, {&t.CGC_LCT, &e.CGC_LCT},
                                         {&t.STATUS, &e.STATUS}, {&t.R_P, &e.R_P}, {&t.TIPO, &e.TIPO}}) {
        EXPECT_EQ(*lido, *esperado) << i;
        EXPECT_EQ(lido->isNull(), esperado->isNull()) << i;
    }
    EXPECT_EQ(t.importado(), e.importado()) << i;
}

TEST(RegistrosImportacao, ManyRecordsComeBackByPositionAndInOrder) {
    constexpr qint64 N = 10000; // past what stays in memory
    RegistrosImportacao r;
    EXPECT_TRUE(r.isEmpty());
    for (qint64 i = 0; i < N; ++i)
        r << registro(i);
    ASSERT_EQ(r.size(), N);
    // Out of order, across blocks in memory, in the file and the open one.
    for (qint64 i : {qint64(9999), qint64(0), qint64(4095), qint64(4096), qint64(257), qint64(9728), qint64(5000)})
        comparaCom(r[i], i);
    comparaCom(r.first(), 0);
    comparaCom(r.last(), N - 1);
    qint64 i = 0;
    for (const TImportacao& t : r)
        comparaCom(t, i++);
    EXPECT_EQ(i, N);
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TImportacao& t) { return t.importado(); }),
              N - (N + 2) / 3);
}

TEST(RegistrosImportacao, CopiesAreIndependent) {
    RegistrosImportacao a;
    for (qint64 i = 0; i < 5000; ++i)
        a.append(registro(i));
    RegistrosImportacao b = a;
    b << registro(5000);
    a << registro(7);
    ASSERT_EQ(a.size(), 5001);
    ASSERT_EQ(b.size(), 5001);
    comparaCom(b[5000], 5000);
    comparaCom(a[5000], 7);
    comparaCom(a[4999], 4999);
    comparaCom(b[4999], 4999);

    ResultadoImportacao r;
    r.registros = b;
    const ResultadoImportacao movido = std::move(r);
    EXPECT_EQ(movido.registros.size(), 5001);
    comparaCom(movido.registros[4096], 4096);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(movido.registros.size(), 5001);
}

} // namespace
