#include "core/TabEmpresa.h"
#include "entries/Totais.h"
#include "tests/entries/LancamentosFixture.h"

#include "platform/db/WriteUnit.h"

#include <QFile>


using namespace entriestest;

namespace {

void insere(const QString& pasta, const QString& tabela, qint64 numero, const char* valor, const QString& debito,
            const QString& credito, const QString& lote) {
    Lancamento l;
    l.numero = numero;
    l.data = QDate(2024, 3, 15);
    l.valor = R(valor);
    l.contaFiscalDebito = debito;
    l.contaFiscalCredito = credito;
    l.lote = lote;
    db::Query q;
    q.setDatabaseName(pasta);
    q.addLine("INSERT INTO " + tabela + " (" + ColunasDoLancamento().join(", ") + ") VALUES (:" +
              ColunasDoLancamento().join(", :") + ")");
    DefineParametros(q, l);
    q.exec();
}

} // namespace

TEST(Totais, KeysOfARow) {
    EXPECT_EQ(ChavesDeTotais("TbLct", ""), QStringList{QString()});
    EXPECT_EQ(ChavesDeTotais("TbLct", "001/2024"), (QStringList{QString(), "001/2024"}));
    EXPECT_EQ(ChavesDeTotais("TbLct", "0"), QStringList{QString()});      // closing entries
    EXPECT_EQ(ChavesDeTotais("TbLct", "1/2024"), QStringList{QString()}); // malformed tag
    EXPECT_EQ(ChavesDeTotais("TbLct", "/"), QStringList{QString()});
    EXPECT_EQ(ChavesDeTotais("TbLcl0012024", ""), QStringList{"001/2024"}); // a batch's own table
    EXPECT_EQ(LoteDaTabela("tblcl0022023.db"), "002/2023");
    EXPECT_EQ(LoteDaTabela("TbLcl"), "");
}

// Deltas create the row once, add in exact money and never touch another key.
TEST(Totais, DeltasCreateTheRowOnceAndAddExactly) {
    EmpresaDeLancamentos e;
    {
        db::WriteUnit u(e.empresa);
        for (int i = 0; i < 1000; ++i) {
            MovimentoTotais m;
            m.soma(QString(), R("0,10"), R("0,20"));
            m.soma("001/2024", R("0,01"), Money());
            m.aplica(e.empresa);
        }
        u.commit();
    }
    EXPECT_EQ(e.tbtot(), (QStringList{"=100,00/200,00", "001/2024=10,00/0,00"}));
    // Subtracting a deleted row's stored value from both of its rows.
    Lancamento l;
    l.valor = R("3,00");
    l.contaFiscalDebito = "1.1.01";
    l.lote = "001/2024";
    MovimentoTotais m;
    m.sai("TbLct", l);
    m.aplica(e.empresa);
    EXPECT_EQ(e.tbtot(), (QStringList{"=97,00/200,00", "001/2024=7,00/0,00"}));
}

// A repeated key left by an older writer becomes one row again.
TEST(Totais, TheCompanyRowIsNeverRepeated) {
    EmpresaDeLancamentos e;
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine("INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (:C, 5, 5)");
    q.setParam("C", QString());
    q.exec();
    EXPECT_THROW(q.exec(), db::Error);
    MovimentoTotais m;
    m.soma(QString(), R("1,00"), Money());
    m.aplica(e.empresa);
    EXPECT_EQ(e.tbtot(), QStringList{"=6,00/5,00"});
}

TEST(Totais, BatchLimits) {
    EmpresaDeLancamentos e;
    e.lote("001/2024", {}, {}, R("1.000,00"), R("1.000,00"));
    e.lote("002/2024", {}, {}, Money(), Money());
    MovimentoTotais m;
    m.soma("001/2024", R("980,00"), R("900,00"));
    m.soma("002/2024", R("5.000,00"), Money());
    m.aplica(e.empresa);
    struct Case {
        const char* lote;
        QChar lado;
        const char* anterior;
        const char* novo;
        LimiteLote esperado;
    } cases[] = {
        {"001/2024", u'C', "0", "100,00", LimiteLote::Dentro},   // equal to the limit
        {"001/2024", u'C', "0", "100,01", LimiteLote::Excede},
        {"001/2024", u'D', "50,00", "80,00", LimiteLote::Excede}, // 980 - 50 + 80 = 1.010
        {"001/2024", u'D', "50,00", "70,00", LimiteLote::Dentro},
        {"002/2024", u'D', "0", "999.999.999,00", LimiteLote::Dentro}, // no fixed total
        {"003/2024", u'D', "0", "1,00", LimiteLote::LoteNaoEncontrado},
        {"001/2024", u'X', "0", "99.999,00", LimiteLote::Dentro},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerificaLimiteLote(e.empresa, c.lote, c.lado, R(c.anterior), R(c.novo)), c.esperado)
            << c.lote << " " << c.novo;
}

TEST(Totais, PanelFigures) {
    EmpresaDeLancamentos e;
    EXPECT_FALSE(FigurasDoPainel(e.empresa, "001/2024").achou);
    CriaLinhaDeTotais(e.empresa, "001/2024");
    CriaLinhaDeTotais(e.empresa, "001/2024");
    EXPECT_EQ(e.tbtot(), QStringList{"001/2024=0,00/0,00"});
    EXPECT_TRUE(FigurasDoPainel(e.empresa, "001/2024").achou);
    MovimentoTotais m;
    m.soma(QString(), R("10,00"), R("20,00"));
    m.soma("001/2024", R("0,01"), Money());
    m.aplica(e.empresa);
    const FigurasTotais empresa = FigurasDoPainel(e.empresa, "");
    EXPECT_EQ(empresa.diferenca(), R("-10,00"));
    EXPECT_FALSE(empresa.diferencaEmVermelho());
    EXPECT_TRUE(FigurasDoPainel(e.empresa, "001/2024").diferencaEmVermelho());
}

// The three passes against a recount of the rows made here: journal rows of
// batches, closings and malformed tags; a batch's own table; a batch row
// without rows left; a missing company row.
TEST(Totais, RecalculationEqualsAnIndependentRecount) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    e.lote("002/2024");
    e.lote("003/2024");
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    criaTabela(e.empresa, "TbLcl0032024", "TbLcl");
    insere(e.empresa, "TbLct", 1, "10,10", "1.1.01", "2.1.01", "");
    insere(e.empresa, "TbLct", 2, "0,20", "1.1.01", "", "001/2024");
    insere(e.empresa, "TbLct", 3, "0,10", "", "2.1.01", "001/2024");
    insere(e.empresa, "TbLct", 4, "7,00", "3.1.01", "", "0");
    insere(e.empresa, "TbLct", 5, "1,00", "", "3.1.01", "1/24");
    insere(e.empresa, "TbLct", 6, "2,50", "", "", "002/2024"); // managerial only
    insere(e.empresa, "TbLcl0012024", 1, "100,00", "1.1.02", "2.1.01", "001/2024");
    insere(e.empresa, "TbLcl0032024", 1, "0,30", "", "2.1.01", "003/2024");
    MovimentoTotais velho;
    velho.soma("002/2024", R("99,00"), R("99,00")); // its rows are gone
    velho.soma("009/2024", R("5,00"), Money());     // no batch, no rows
    velho.aplica(e.empresa);

    QStringList status;
    QList<int> barra;
    const QStringList falhas =
        RecalculaTotais(e.empresa, {[&](const QString& s) { status << s; }, [&](int p) { barra << p; }});
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join("; ").toStdString();

    const auto esperado = recontagem(e, {"001/2024", "002/2024", "003/2024", "009/2024"});
    for (const auto& [chave, somas] : esperado) {
        const TotaisDaLinha t = e.totais(chave);
        EXPECT_TRUE(t.existe) << chave.toStdString();
        EXPECT_EQ(t.debito, somas.first) << chave.toStdString();
        EXPECT_EQ(t.credito, somas.second) << chave.toStdString();
    }
    EXPECT_EQ(e.tbtot(), (QStringList{"=17,30/11,20", "001/2024=100,20/100,10", "002/2024=0,00/0,00",
                                      "003/2024=0,00/0,30", "009/2024=0,00/0,00"}));
    EXPECT_EQ(status.first(), "Calculando totais da tabela principal...");
    EXPECT_TRUE(status.contains("Calculando totais do lote 003/2024"));
    EXPECT_EQ(status.last(), QString());
    EXPECT_EQ(barra.last(), 0);

    // Run again: nothing changes.
    RecalculaTotais(e.empresa);
    EXPECT_EQ(e.tbtot().size(), 5);
}

// Without a journal the batch tables are still counted.
TEST(Totais, RecalculationWithoutJournal) {
    EmpresaDeLancamentos e;
    db::Database::instance().remove(e.empresa, "TbLct");
    e.lote("001/2024");
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    insere(e.empresa, "TbLcl0012024", 1, "4,00", "1.1.02", "", "001/2024");
    EXPECT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    EXPECT_EQ(e.tbtot(), QStringList{"001/2024=4,00/0,00"});
}

// A batch table that cannot be read is reported and its row left as it was;
// the other rows are still written.
TEST(Totais, RecalculationReportsAFailedPass) {
    EmpresaDeLancamentos e;
    msg::ScriptedMessages script;
    e.lote("001/2024");
    e.lote("002/2024");
    db::TableDef estranha;
    estranha.name = "TbLcl0012024";
    estranha.fields = {{"outro", db::FieldType::Integer, 0, false}};
    db::Database::instance().createTable(e.empresa, estranha);
    insere(e.empresa, "TbLct", 1, "1,00", "1.1.01", "", "001/2024");
    insere(e.empresa, "TbLct", 2, "2,00", "1.1.01", "", "002/2024");
    MovimentoTotais velho;
    velho.soma("001/2024", R("9,00"), Money());
    velho.aplica(e.empresa);
    const QStringList falhas = RecalculaTotais(e.empresa);
    EXPECT_EQ(falhas, QStringList{"Erro na consulta aos dados da tabela TbLcl0012024.db"});
    EXPECT_EQ(script.count(msg::Kind::Error) + script.count(msg::Kind::Warning) +
                  script.count(msg::Kind::Information),
              1);
    EXPECT_EQ(e.tbtot(), (QStringList{"=3,00/0,00", "001/2024=9,00/0,00", "002/2024=2,00/0,00"}));
    EXPECT_TRUE(QFile::exists(e.empresa + "/ErrosSQL.txt"));
}

// The company data module's recount after each post of the entry grid gives
// the working batch's row what the recalculation gives it: its journal rows
// and the rows of its own table.
TEST(Totais, DataModuleRecountAgreesWithTheRecalculation) {
    EmpresaDeLancamentos e;
    e.lote("001/2024");
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    insere(e.empresa, "TbLct", 1, "1,00", "1.1.01", "2.1.01", "001/2024");
    insere(e.empresa, "TbLct", 2, "2,00", "1.1.01", "", "");
    insere(e.empresa, "TbLcl0012024", 1, "4,00", "", "2.1.01", "001/2024");
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    const QStringList recalculado = e.tbtot();
    MovimentoTotais estraga;
    estraga.soma(QString(), R("50,00"), Money());
    estraga.soma("001/2024", R("50,00"), Money());
    estraga.aplica(e.empresa);

    LoteAtual = "001/2024";
    TTabEmpresa modulo;
    modulo.TbTot.setDatabaseName(e.empresa);
    modulo.AtualizaTotais();
    EXPECT_EQ(e.tbtot(), recalculado);
    EXPECT_EQ(recalculado, (QStringList{"=3,00/1,00", "001/2024=1,00/5,00"}));
}

// A move in place reads the stored money as a cursor would (NULL as zero,
// noise from an older writer rounded to four decimals) and stores the double
// nearest to the exact sum.
TEST(Totais, MovesInPlaceAsACursorWouldReadAndWrite) {
    EmpresaDeLancamentos e;
    struct Caso {
        const char* armazenado; // SQL literal
        double esperado;
    };
    const Caso casos[] = {
        {"NULL", 0.01},
        {"0.1 + 0.2", 0.31},             // 0.30000000000000004
        {"12.34565", 12.3557},           // fifth decimal: halves away from zero
        {"-0.00005", 0.0099},              // the same below zero
        {"99999999.99", 100000000.0},
    };
    for (const Caso& c : casos) {
        db::Query q;
        q.setDatabaseName(e.empresa);
        q.addLine(QStringLiteral("DELETE FROM TbTot"));
        q.exec();
        q.clearSql();
        q.addLine(QStringLiteral("INSERT INTO TbTot (COD_TOT, DEB_TOT, CRE_TOT) VALUES (NULL, %1, %1)")
                      .arg(QString::fromLatin1(c.armazenado)));
        q.exec();
        MovimentoTotais m;
        m.soma(QString(), R("0,01"), Money());
        m.aplica(e.empresa);
        db::Query le;
        le.setDatabaseName(e.empresa);
        le.addLine(QStringLiteral("SELECT DEB_TOT, CRE_TOT FROM TbTot"));
        le.open();
        ASSERT_EQ(le.recordCount(), 1) << c.armazenado;
        le.first();
        EXPECT_EQ(le.field(QStringLiteral("DEB_TOT")).asFloat(), c.esperado) << c.armazenado;
        EXPECT_EQ(le.field(QStringLiteral("CRE_TOT")).asMoney(), Money::fromDouble(c.esperado) - R("0,01"))
            << c.armazenado;
    }
}
