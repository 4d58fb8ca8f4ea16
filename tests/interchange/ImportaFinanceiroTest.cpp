// The financial import's check of the situation codes in the company's
// configuration: positions 21 (provisions) and 22 (settlements).

#include "interchange/ImportaFinanceiro.h"
#include "tests/support/ConsultaSupport.h"

#include "platform/db/Database.h"

#include <QTemporaryDir>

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

// Which payables a settlement block and a provision block select, run on a
// table in a temporary folder: the situation, the origin, the source batch
// and the period on the date the entry will carry.
TEST(ImportaFinanceiro, SelecaoPelaDataGravada) {
    QTemporaryDir pasta;
    const QString p = pasta.path();
    db::TableDef def;
    def.name = "TbLanPag";
    def.fields = {{"NUM_LAN", db::FieldType::Integer}, {"SIT_LAN", db::FieldType::Text, 1},
                  {"ORL_LAN", db::FieldType::Text, 10}, {"LOT_LAN", db::FieldType::Integer},
                  {"DAT_LAN", db::FieldType::Date},     {"VEN_LAN", db::FieldType::Date}};
    db::Database::instance().createTable(p, def);
    struct Linha {
        int num;
        const char* sit;
        QVariant origem;
        int lote;
        QDate data, vencimento;
        bool baixa, provisao; // selected by each block
    } linhas[] = {
        {1, "B", "", 5, {2024, 1, 10}, {2024, 3, 1}, true, false},   // settled in the period, due later
        {2, "B", "CMP", 5, {2023, 12, 20}, {2024, 1, 5}, false, false}, // settled before, due inside
        {3, "A", QVariant(), 5, {2023, 12, 1}, {2024, 1, 20}, false, true}, // provision due inside
        {4, "A", "GMP", 5, {2024, 1, 2}, {2024, 2, 20}, false, false}, // provision due later
        {5, "B", "GMP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false},  // settlement of a provision-only origin
        {6, "A", "CMP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false},  // provision of a settlement-only origin
        {7, "A", "MAI", 6, {2024, 1, 3}, {2024, 1, 3}, false, false},  // another source batch
        {8, "B", "X'; DROP", 5, {2024, 1, 3}, {2024, 1, 3}, false, false}, // unknown origin
        {9, "A", "MAI", 5, {2024, 1, 3}, {2024, 1, 3}, false, true},
    };
    for (const Linha& l : linhas)
        testsupport::executaSql(p, "INSERT INTO TbLanPag VALUES (:P0, :P1, :P2, :P3, :P4, :P5)",
                                {l.num, l.sit, l.origem, l.lote, l.data, l.vencimento});
    const QString cfg = QString(20, u'N') + "AB" + QString(60, u'N');
    for (const bool baixa : {true, false}) {
        const CondicaoSql c = CondicaoPagarReceber(u'P', baixa, cfg, 5, true);
        db::Query q;
        q.setDatabaseName(p);
        q.setSql("SELECT NUM_LAN FROM TbLanPag WHERE " + c.texto + " ORDER BY NUM_LAN");
        for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.setParam("DATA1", QDate(2024, 1, 1));
        q.setParam("DATA2", QDate(2024, 1, 31));
        q.open();
        QList<int> obtidos, esperados;
        for (q.first(); !q.eof(); q.next())
            obtidos << int(q.field(0).asInteger());
        for (const Linha& l : linhas)
            if (baixa ? l.baixa : l.provisao)
                esperados << l.num;
        EXPECT_EQ(obtidos, esperados) << (baixa ? "baixa" : "provisao");
    }
}
