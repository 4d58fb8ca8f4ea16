/*
 * Tests the table registry, in which each window registers table components, each with a table
 * name and a folder, through AbreTabelasForm and releases them through FechaTabelasForm. The
 * fixture creates TbHis and TbPla in two company folders but puts one row in the first and two in
 * the second, so recordCount shows which folder a component was opened on. Status, cursor and
 * service hooks are installed per test and uninstalled in TearDown before the registry is
 * destroyed. A parameterized suite drives five ways an open can fail and checks that the whole
 * call is rolled back.
 */
#include "core/RegistroTabelas.h"
#include "core/Periodo.h"

#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Builds one definition with a unique index on cod_his, reused under both table names so either
// name exists in each folder.
db::TableDef defHistorico(const QString& nome) {
    db::TableDef d;
    d.name = nome;
    d.fields = {{"cod_his", db::FieldType::Integer, 0, true}, {"nom_his", db::FieldType::Text, 40, false}};
    d.indexes = {{"", {"cod_his"}, true, true, false, false}};
    return d;
}

// Two company folders, "001" with one history and "002" with two, so the
// folder a component was opened on shows in its record count.
class Registro : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folders are created before any table, since createTable is given the folder path
        // and does not make it here.
        QDir(pasta.path()).mkpath("Tabelas/001");
        QDir(pasta.path()).mkpath("Tabelas/002");
        empresa1 = pasta.path() + "/Tabelas/001";
        empresa2 = pasta.path() + "/Tabelas/002";
        for (const QString& p : {empresa1, empresa2}) {
            db::Database::instance().createTable(p, defHistorico("TbHis"));
            db::Database::instance().createTable(p, defHistorico("TbPla"));
        }
        // TbHis gets 1 row in 001 and 2 rows in 002, while TbPla stays empty in both.
        insere(empresa1, 1);
        insere(empresa2, 2);
        ASSERT_TRUE(CriaRegistroTabelas());
        // Every status text is kept in order, including the empty ones that clear the bar, so
        // tests can compare the full sequence.
        InstalaSaidaStatus([this](const QString& t) { status << t; });
    }
    void TearDown() override {
        // The hooks go before the registry is destroyed so that no lambda capturing this fixture
        // outlives it.
        InstalaSaidaStatus({});
        InstalaGanchoCursor({});
        InstalaServicosRegistroTabelas({});
        DestroiRegistroTabelas();
        // Tests may leave these components open, so they are closed here before all connections
        // are dropped.
        for (db::Table* t : {&his, &pla, &his_x})
            t->close();
        db::Database::instance().closeAll();
    }
    // Appends rows with cod_his 1 to linhas, so insere(p, 2) writes codes 1 and 2.
    void insere(const QString& p, int linhas) {
        db::Table t;
        t.setDatabaseName(p);
        t.setTableName("TbHis");
        t.open();
        for (int i = 1; i <= linhas; ++i) {
            t.append();
            t.field("cod_his").setInteger(i);
            t.post();
        }
    }
    // The registry's entries as "window:table" texts.
    QStringList entradas() const {
        QStringList r;
        for (const TInfo& e : *RegistroTabelas())
            r << e.NomeForm + ":" + (e.Tabela == &his ? "his" : e.Tabela == &pla ? "pla" : "x");
        return r;
    }

    testsupport::TempFolder pasta;
    QString empresa1, empresa2;
    db::Table his, pla, his_x; // components of the data modules
    QStringList status;
    // Captures the messages the registry shows, so tests can count errors and read the last text.
    msg::ScriptedMessages script;
};

TEST_F(Registro, FirstRegistrationFixesTheFolderUntilTheLastWindowLeaves) {
    // ForB asks for 002, but his is already open through ForA's entry and is not reopened, so it
    // still has the single row of 001.
    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}}));
    ASSERT_TRUE(AbreTabelasForm("ForB", {{&his, "TbHis", empresa2}}));
    EXPECT_EQ(his.recordCount(), 1) << "stays on the first window's folder";
    EXPECT_EQ(entradas(), QStringList({"ForA:his", "ForB:his"}));

    // Closing ForA leaves ForB's entry, so his stays open; only removing the last entry closes it.
    EXPECT_TRUE(FechaTabelasForm("ForA"));
    EXPECT_TRUE(his.isOpen());
    EXPECT_TRUE(FechaTabelasForm("ForB"));
    EXPECT_FALSE(his.isOpen());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());
}

TEST_F(Registro, TableRegisteredTwiceByOneWindowIsClosedWithIt) {
    // Both duplicate entries belong to ForA, so one close removes both and nothing keeps his open.
    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}, {&his, "TbHis", empresa1}}));
    EXPECT_EQ(entradas(), QStringList({"ForA:his", "ForA:his"}));
    EXPECT_TRUE(FechaTabelasForm("ForA"));
    EXPECT_FALSE(his.isOpen());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());
}

TEST_F(Registro, WindowNamesCompareWithoutRegardToCase) {
    ASSERT_TRUE(AbreTabelasForm("ForHis", {{&his, "TbHis", empresa1}}));
    ASSERT_TRUE(AbreTabelasForm("ForPla", {{&pla, "TbPla", empresa1}}));
    EXPECT_TRUE(FechaTabelasForm("FORHIS"));
    EXPECT_FALSE(his.isOpen());
    EXPECT_TRUE(pla.isOpen());
    EXPECT_EQ(entradas(), QStringList({"ForPla:pla"}));
}

// With no matching entries the call succeeds without touching the cursor hook at all.
TEST_F(Registro, ReleasingNothingChangesNothing) {
    QList<Cursor> cursores;
    InstalaGanchoCursor([&](Cursor c) { cursores << c; });
    EXPECT_TRUE(FechaTabelasForm("ForA")) << "empty registry";
    EXPECT_TRUE(cursores.isEmpty()) << "not even the cursor changes";

    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}}));
    EXPECT_TRUE(FechaTabelasForm("ForNada"));
    EXPECT_TRUE(his.isOpen());
    EXPECT_EQ(entradas(), QStringList({"ForA:his"}));
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
}

TEST_F(Registro, AfterACompanyChangeTheNextWindowReopensOnItsFolder) {
    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}}));
    // Dropping the registry only forgets the entries. Because his is then found open but
    // unregistered, ForB's request reopens it on 002, giving 2 rows.
    DestroiRegistroTabelas();
    EXPECT_EQ(RegistroTabelas(), nullptr);
    EXPECT_TRUE(his.isOpen()) << "forgetting the entries closes nothing";
    ASSERT_TRUE(CriaRegistroTabelas());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());

    ASSERT_TRUE(AbreTabelasForm("ForB", {{&his, "TbHis", empresa2}}));
    EXPECT_EQ(his.recordCount(), 2);
    EXPECT_EQ(entradas(), QStringList({"ForB:his"}));
}

TEST_F(Registro, OpeningShowsTheCaptionAndRegistersTheDeletedRowsCompanion) {
    ServicosRegistroTabelas s;
    s.descricaoTabela = [this](db::Table* t) {
        return t == &his ? QString("Históricos Padrões") : QString();
    };
    // The companion returned for his is registered right after it, which gives the order his, x,
    // pla.
    s.tabelaExcluidos = [this](db::Table* t) { return t == &his ? &his_x : nullptr; };
    InstalaServicosRegistroTabelas(s);
    QList<Cursor> cursores;
    InstalaGanchoCursor([&](Cursor c) { cursores << c; });

    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}, {&pla, "TbPla", empresa1}}));
    EXPECT_EQ(entradas(), QStringList({"ForA:his", "ForA:x", "ForA:pla"}));
    EXPECT_FALSE(his_x.isOpen()) << "the companion is registered, not opened";
    // Each table yields "Abrindo " plus its caption and then an empty text, and one more empty
    // text ends the call. pla has no caption, so only "Abrindo " is left.
    EXPECT_EQ(status, QStringList({"Abrindo Históricos Padrões", "", "Abrindo ", "", ""}));
    EXPECT_EQ(cursores, QList<Cursor>({Cursor::Ampulheta, Cursor::Normal}));
}

TEST_F(Registro, ATableThatWasOpenUnregisteredIsReopenedAsRequested) {
    // his is opened on 002 outside the registry. ForA reopens it on 001, and after the last window
    // closes it is returned to 002 with 2 rows.
    his.setDatabaseName(empresa2);
    his.setTableName("TbHis");
    his.open();
    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}}));
    EXPECT_EQ(his.recordCount(), 1);
    ASSERT_TRUE(AbreTabelasForm("ForB", {{&his, "TbHis", empresa1}}));
    ASSERT_TRUE(FechaTabelasForm("ForA"));
    EXPECT_EQ(his.recordCount(), 1) << "the second window still holds it as registered";

    // Whoever had it open keeps working on it once the windows are gone.
    ASSERT_TRUE(FechaTabelasForm("ForB"));
    ASSERT_TRUE(his.isOpen());
    EXPECT_EQ(his.databaseName(), empresa2);
    EXPECT_EQ(his.recordCount(), 2);

    // Found closed, a table is the registry's: the last window closes it.
    his.close();
    ASSERT_TRUE(AbreTabelasForm("ForC", {{&his, "TbHis", empresa1}}));
    ASSERT_TRUE(FechaTabelasForm("ForC"));
    EXPECT_FALSE(his.isOpen());
}

// Ways a table fails to open; each time the window learns it and none of the
// tables of the failed call stays open or registered.
struct FalhaAbertura {
    const char* caso;
    // Builds the request that must fail, given the extra cursor that one case uses to hold the
    // table.
    std::function<TTabela(db::Table& outro)> pedido;
};

// The parameter is the index into the list of cases.
class RegistroFalha : public Registro, public ::testing::WithParamInterface<int> {};

TEST_P(RegistroFalha, TheWindowLearnsItAndNothingStaysHalfOpen) {
    db::Table outro; // another cursor on the same table
    const QString e1 = empresa1, e2 = empresa2, raiz = pasta.path();
    const QList<FalhaAbertura> casos = {
        {"missing table",
         [&](db::Table&) {
             return TTabela{&pla, "TbFalta", e1};
         }},
        {"missing folder",
         [&](db::Table&) {
             return TTabela{&pla, "TbPla", raiz + "/Tabelas/099"};
         }},
        {"held exclusively elsewhere",
         [&](db::Table& o) {
             // This cursor holds TbPla in 002 exclusively, so the request for pla on the same
             // table cannot open it.
             o.setDatabaseName(e2);
             o.setTableName("TbPla");
             o.setExclusive(true);
             o.open();
             return TTabela{&pla, "TbPla", e2};
         }},
        {"refused by its before-open handler",
         [&](db::Table&) {
             // A before-open handler that throws db::Abort makes the open fail.
             pla.beforeOpen = [](db::Table&) { throw db::Abort(); };
             return TTabela{&pla, "TbPla", e1};
         }},
        {"no component",
         [&](db::Table&) {
             return TTabela{nullptr, "TbPla", e1};
         }},
    };
    const FalhaAbertura& c = casos[GetParam()];
    SCOPED_TRACE(c.caso);

    // Another window already holds the history table.
    ASSERT_TRUE(AbreTabelasForm("ForOutra", {{&his, "TbHis", empresa1}}));
    db::Table propria; // a table only the failing window asks for, before the failing one
    const TTabela falha = c.pedido(outro);
    const bool ok =
        AbreTabelasForm("ForX", {{&propria, "TbHis", empresa2}, {&his, "TbHis", empresa2}, falha});

    EXPECT_FALSE(ok);
    ASSERT_EQ(script.count(msg::Kind::Error), 1);
    // The expected prefix keeps two spaces before the window name, matching the text that is
    // produced.
    EXPECT_TRUE(script.lastText().startsWith("Não foi possível abrir tabelas para o form  ForX"))
        << script.lastText().toStdString();
    EXPECT_FALSE(propria.isOpen());
    EXPECT_FALSE(pla.isOpen());
    EXPECT_TRUE(his.isOpen()) << "still held by the other window";
    EXPECT_EQ(his.recordCount(), 1);
    EXPECT_EQ(entradas(), QStringList({"ForOutra:his"}));
    EXPECT_EQ(status.last(), "");
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
    // After the failure ForX holds no entries, so releasing it succeeds and changes nothing.
    EXPECT_TRUE(FechaTabelasForm("ForX"));
    pla.beforeOpen = nullptr;
}

// Runs the five cases, 0 to 4.
INSTANTIATE_TEST_SUITE_P(Casos, RegistroFalha, ::testing::Range(0, 5));

TEST_F(Registro, AFailedCallLeavesOpenATableItFoundOpen) {
    // The data module keeps the history table open without any window.
    his.setDatabaseName(empresa1);
    his.setTableName("TbHis");
    his.open();

    // his was found open and is not rolled back to closed when pla fails, and no entry of the call
    // survives.
    EXPECT_FALSE(AbreTabelasForm("ForX", {{&his, "TbHis", empresa1}, {&pla, "TbFalta", empresa1}}));
    EXPECT_TRUE(his.isOpen()) << "whoever opened it still works on it";
    EXPECT_EQ(his.recordCount(), 1);
    EXPECT_FALSE(pla.isOpen());
    EXPECT_TRUE(RegistroTabelas()->isEmpty());
}

TEST_F(Registro, AFailedCloseIsReportedAndTheEntriesStillGo) {
    ASSERT_TRUE(AbreTabelasForm("ForA", {{&his, "TbHis", empresa1}, {&pla, "TbPla", empresa1}}));
    // A throwing before-close handler makes closing his fail, and the error text follows the fixed
    // prefix after a newline.
    his.beforeClose = [](db::Table&) { throw db::Error("disco indisponível"); };

    EXPECT_FALSE(FechaTabelasForm("ForA"));
    EXPECT_EQ(script.lastText(), "Não foi possível fechar tabelas para o form ForA\ndisco indisponível");
    EXPECT_FALSE(pla.isOpen()) << "the other tables of the window are closed all the same";
    EXPECT_TRUE(RegistroTabelas()->isEmpty());
    EXPECT_EQ(CursorAtual(), Cursor::Normal);
    // Cleared so the close in TearDown does not throw again.
    his.beforeClose = nullptr;
}

TEST_F(Registro, RequestListsEmptyOut) {
    ListaTabelas lista{{&his, "TbHis", empresa1}, {&pla, "TbPla", empresa1}};
    ASSERT_TRUE(AbreTabelasForm("ForA", lista));
    // The request list is emptied, while the registry keeps both of its entries.
    LiberaListaTabelas(lista);
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_EQ(RegistroTabelas()->size(), 2);
}

} // namespace
