// The financial import's check of the situation codes in the company's
// configuration: positions 21 (provisions) and 22 (settlements).

#include "interchange/ImportaFinanceiro.h"

#include <gtest/gtest.h>

TEST(ImportaFinanceiro, SituacoesDeProvisaoEBaixa) {
    struct Caso {
        QString provisao, baixa;
        bool segue;
    } casos[] = {
        {"A", "B", true},  {"A", "A", false}, // equal codes cannot tell the two apart
        {" ", "B", false}, {"A", " ", false}, {" ", " ", false},
    };
    for (const Caso& c : casos) {
        const QString cfg = QString(20, u'N') + c.provisao + c.baixa + QString(60, u'N');
        const auto recusa = RecusaSituacoesFinanceiro(cfg);
        EXPECT_EQ(!recusa.has_value(), c.segue) << c.provisao.toStdString() << '/' << c.baixa.toStdString();
        if (recusa)
            EXPECT_TRUE(recusa->contains("aba Financeiro"));
    }
    EXPECT_TRUE(RecusaSituacoesFinanceiro(QString(10, u'N')).has_value()); // too short: no codes
}
