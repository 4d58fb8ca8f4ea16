// The entry filter: the expression built from what was asked, the rows it
// selects on a small journal, the working batch kept, quotes as plain text.
#include "entries/FiltroLancamentos.h"
#include "LancamentosFixture.h"

using namespace entriestest;

namespace {

// Numbers of the journal rows the filter shows.
QList<qint64> mostrados(const EmpresaDeLancamentos& e, const QString& filtro) {
    // Opens the company's whole journal table and then applies the expression as its filter. The
    // numbers collected are exactly the rows the filter text lets through, in table order.
    db::Table t;
    t.setDatabaseName(e.empresa);
    t.setTableName("TbLct");
    t.open();
    t.setFilter(filtro);
    t.setFiltered(true);
    QList<qint64> r;
    for (t.first(); !t.eof(); t.next())
        r << t.field("num_lct").asInteger();
    return r;
}

// Writes one journal row holding only the seven columns these filter cases look at. Empty texts
// stand for an absent account, batch or cost centre.
void linha(const EmpresaDeLancamentos& e, int n, QDate d, const char* valor, const char* deb, const char* cre,
           const char* lote, const char* ccd) {
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.setSql("INSERT INTO TbLct (NUM_LCT, DAT_LCT, VAL_LCT, CFD_LCT, CFC_LCT, LOT_LCT, CCD_LCT) "
             "VALUES (:N, :D, :V, :CD, :CC, :L, :CCD)");
    q.setParam("N", n);
    q.setParam("D", d);
    q.setParam("V", R(valor).toDouble());
    q.setParam("CD", QString(deb));
    q.setParam("CC", QString(cre));
    q.setParam("L", QString(lote));
    q.setParam("CCD", QString(ccd));
    // exec must report exactly one row inserted.
    ASSERT_EQ(q.exec(), 1);
}

} // namespace

// Conditions are joined with "and" in a fixed order (start date, end date, minimum value, batch),
// and every value is quoted as text, the value in comma decimals.
TEST(FiltroLancamentos, ExpressaoNaOrdemDosCampos) {
    FiltroLancamentos f;
    f.dataInicial = "01/03/2024";
    f.dataFinal = "31/03/2024";
    f.valorMinimo = R("100,00");
    f.lote = "002/2024";
    EXPECT_EQ(MontaFiltro(f, {}).texto, "Dat_Lct >= '01/03/2024' and Dat_Lct <= '31/03/2024' and Val_Lct >= "
                                        "'100,00' and Lot_lct = '002/2024'");
    // Assigning {} clears every field, so no condition from the previous case carries into the
    // next one.
    f = {};
    f.dataInicial = "01/03/2024"; // only a start date: no date condition
    f.valorMaximo = R("0,00");    // 0: no value condition
    f.contaDebito = "1.1.01";
    f.centroCusto = "01";
    // The debit account comes before the cost centre, and the cost-centre condition alone is
    // wrapped in parentheses.
    EXPECT_EQ(MontaFiltro(f, {}).texto, "CFD_Lct = '1.1.01' and (CCD_lct = '01')");
    f = {};
    // 31/02/2024 is no date, so the builder names the start-date field in recusado.
    f.dataInicial = "31/02/2024";
    f.dataFinal = "31/03/2024";
    EXPECT_EQ(MontaFiltro(f, {}).recusado, ExpressaoFiltro::Campo::DataInicial);
    // With nothing asked the text is empty. A working batch on its own gives a batch condition
    // written lot_lct, not the Lot_lct of the batch field.
    EXPECT_EQ(MontaFiltro({}, {}).texto, "");
    EXPECT_EQ(MontaFiltro({}, "001/2024").texto, "lot_lct = '001/2024'");
}

// Rows 1, 2 and 4 fall in March and row 3 in April. Their values are 100, 50, 300 and 500.
TEST(FiltroLancamentos, SelecionaAsLinhasEMantemOLote) {
    EmpresaDeLancamentos e;
    linha(e, 1, QDate(2024, 3, 1), "100,00", "1.1.01", "", "001/2024", "01");
    linha(e, 2, QDate(2024, 3, 15), "50,00", "1.1.01", "2.1.01", "002/2024", "");
    linha(e, 3, QDate(2024, 4, 2), "300,00", "", "2.1.01", "001/2024", "01");
    linha(e, 4, QDate(2024, 3, 20), "500,00", "1.1.02", "", "", "02");
    struct Caso {
        const char* nome;
        FiltroLancamentos f;
        QString lote;
        QList<qint64> esperados;
    };
    FiltroLancamentos marco;
    marco.dataInicial = "01/03/2024";
    marco.dataFinal = "31/03/2024";
    FiltroLancamentos valores;
    valores.valorMinimo = R("100");
    valores.valorMaximo = R("300,00");
    FiltroLancamentos debito;
    debito.contaDebito = "1.1.01";
    debito.centroCusto = "01";
    FiltroLancamentos outroLote;
    outroLote.lote = "002/2024";
    FiltroLancamentos aspas;
    // A quote pasted into the debit account must stay part of the account text. No row carries
    // that account, so nothing is shown.
    aspas.contaDebito = "1.1.01' or '1' = '1";
    FiltroLancamentos curinga;
    curinga.contaDebito = "1.1.0*'";
    // "values" keeps rows 1 (100) and 3 (300), so both bounds are inclusive. A working batch
    // overrides the batch field, so "batch field under batch 001" shows 1 and 3, the rows of batch
    // 001.
    const Caso casos[] = {
        {"march", marco, {}, {1, 2, 4}},
        {"values", valores, {}, {1, 3}},
        {"debit and cost centre", debito, {}, {1}},
        {"batch field", outroLote, {}, {2}},
        {"march under batch 001", marco, "001/2024", {1}},
        {"batch field under batch 001 is ignored", outroLote, "001/2024", {1, 3}},
        {"pasted quotes are plain text", aspas, {}, {}},
        {"a pasted star with a quote stays text", curinga, {}, {}},
        {"nothing", {}, {}, {1, 2, 3, 4}},
    };
    for (const Caso& c : casos) {
        const ExpressaoFiltro x = MontaFiltro(c.f, c.lote);
        // Every case must build a valid expression, so none of them has a refused field.
        ASSERT_TRUE(x.valida()) << c.nome;
        // On a mismatch the expression text is printed next to the case name.
        EXPECT_EQ(mostrados(e, x.texto), c.esperados) << c.nome << ": " << x.texto.toStdString();
    }
}
