#include "core/ui/UniLocaliza.h"

#include "core/Inicio.h"
#include "platform/ini/IniFile.h"

#include "SchemaSupport.h"
#include "tests/core/ClientesDeBusca.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/DB3DGrid.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LocalizaTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::criaClientesDeBusca(pasta.path(), clientes);
        msg::install(&mensagens);
        // The program folder, with its INI, inside the test's own folder.
        QDir().mkpath(pasta.path() + QStringLiteral("/prog"));
        DefinePrograma(pasta.path() + QStringLiteral("/prog/Contab"));
    }
    void TearDown() override {
        DefinePrograma({});
        msg::install(nullptr);
        clientes.close();
        db::Database::instance().closeAll();
        ui::KeyHook::instance().clearHandler();
    }
    int codigo() { return int(clientes.field(QStringLiteral("cod_cli")).asInteger()); }
    // The codes the client table shows, in its order.
    QList<int> visiveis() {
        QList<int> out;
        for (clientes.first(); !clientes.eof(); clientes.next())
            out.append(codigo());
        return out;
    }

    testsupport::TempFolder pasta;
    db::Table clientes;
    msg::ScriptedMessages mensagens;
};

TEST_F(LocalizaTest, FollowsTheTypedTextAndKeepsTheRecordWhenTheTextIsDeleted) {
    auto* janela = new TForLocaliza;
    QPointer<TForLocaliza> vigia(janela);
    janela->setCampo(QStringLiteral("nom_cli"), &clientes);
    janela->show();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Localizar"));
    QTest::keyClicks(janela->Edit, QStringLiteral("ab")); // the edit is upper case
    EXPECT_EQ(janela->Edit->text(), QStringLiteral("AB"));
    EXPECT_EQ(codigo(), 3); // ABACO LTDA, the first name beginning with AB
    QTest::keyClicks(janela->Edit, QStringLiteral("R"));
    EXPECT_EQ(codigo(), 4);
    QTest::keyClick(janela->Edit, Qt::Key_Backspace);
    QTest::keyClick(janela->Edit, Qt::Key_Backspace);
    QTest::keyClick(janela->Edit, Qt::Key_Backspace);
    EXPECT_EQ(janela->Edit->text(), QString());
    EXPECT_EQ(codigo(), 3); // "A" went back to the first A; an empty text moves nothing

    QTest::keyClick(janela->Edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull()); // closed and freed
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(LocalizaTest, NumericFieldSearchedWithLettersNeitherMovesNorComplains) {
    ASSERT_TRUE(clientes.locate(QStringLiteral("cod_cli"), {2}));
    TForLocaliza janela;
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.setCampo(QStringLiteral("cod_cli"), &clientes);
    QTest::keyClicks(janela.Edit, QStringLiteral("XY"));
    EXPECT_EQ(codigo(), 2);
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(LocalizaTest, PutsTheCallersKeyHandlerBackWhenItCloses) {
    QWidget chamador;
    QString visto;
    ui::KeyHook::instance().setHandler(
        [&](QKeyEvent*, QWidget*) {
            visto += QLatin1Char('c');
            return false;
        },
        &chamador);
    bool fechou = false;
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<TForLocaliza*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(janela->Lb_Campo->text(), QStringLiteral("Nome"));
        // Once active, the dialog's own handler sees the keys: Esc presses "&Sair".
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
        QTest::keyClick(janela->Edit, Qt::Key_Escape);
        fechou = true;
    });
    EXPECT_FALSE(LocalizaPorCampo(QStringLiteral("nom_cli"), &clientes, QStringLiteral("Nome")));
    EXPECT_TRUE(fechou);
    ui::KeyHandlerSlot atual = ui::KeyHook::instance().handlerSlot();
    ASSERT_TRUE(atual.isSet());
    EXPECT_EQ(atual.owner, &chamador);
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    atual.handler(&tecla, &chamador);
    EXPECT_EQ(visto, QStringLiteral("c")); // the caller's handler saw none of the dialog's keys
}

// The window's place is kept in the program's INI, in the program folder
// the program names, never beside whatever executable runs the window.
TEST_F(LocalizaTest, KeepsItsPlaceInTheProgramsIni) {
    {
        TForLocaliza janela;
        janela.setAttribute(Qt::WA_DeleteOnClose, false);
        janela.setCampo(QStringLiteral("cod_cli"), &clientes);
        janela.show();
        janela.move(40, 30);
        janela.close();
    }
    IniFile ini(ArquivoIniPrograma());
    EXPECT_TRUE(ArquivoIniPrograma().startsWith(pasta.path()));
    EXPECT_EQ(ini.readInteger(QStringLiteral("ForLocaliza"), QStringLiteral("Width")), 420);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("ForLocaliza"), QStringLiteral("Left")));
}

TEST_F(LocalizaTest, LookupFieldIsFollowedThroughItsLookupTable) {
    db::TableDef def;
    def.name = QStringLiteral("TbCid");
    def.fields = {{QStringLiteral("cod_cid"), db::FieldType::Integer},
                  {QStringLiteral("nom_cid"), db::FieldType::Text, 30}};
    db::Database::instance().createTable(pasta.path(), def);
    db::Query q;
    q.setDatabaseName(pasta.path());
    q.setSql(QStringLiteral("INSERT INTO TbCid (cod_cid, nom_cid) VALUES (1, \"CAMPINAS\"), (2, \"SANTOS\"), "
                            "(3, \"SAO PAULO\")"));
    q.exec();

    db::Table comCidade;
    comCidade.setDatabaseName(pasta.path());
    comCidade.setTableName(QStringLiteral("TbCli"));
    comCidade.addLookupField(QStringLiteral("cidade"), db::FieldType::Text, {}, QStringLiteral("TbCid"),
                             QStringLiteral("cod_cid"), QStringLiteral("cid_cli"), QStringLiteral("nom_cid"),
                             30);
    comCidade.open();
    TForLocaliza janela;
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.setCampo(QStringLiteral("cidade"), &comCidade);
    QTest::keyClicks(janela.Edit, QStringLiteral("SAN"));
    EXPECT_EQ(comCidade.field(QStringLiteral("cidade")).asString(), QStringLiteral("SANTOS"));
    EXPECT_EQ(comCidade.field(QStringLiteral("cod_cli")).asInteger(), 2);
    QTest::keyClicks(janela.Edit, QStringLiteral("X")); // SANX: no city, the table stays
    EXPECT_EQ(comCidade.field(QStringLiteral("cod_cli")).asInteger(), 2);
    comCidade.close();
}

// A calculated field is followed on the stored field its origin names, and
// the window's grid shows the record located as the text is typed.
TEST_F(LocalizaTest, CalculatedFieldFollowsItsOriginAndTheGridShowsTheRecord) {
    db::Table comCalculado;
    comCalculado.setDatabaseName(pasta.path());
    comCalculado.setTableName(QStringLiteral("TbCli"));
    comCalculado.addCalculatedField(QStringLiteral("rotulo"), db::FieldType::Text, 40);
    comCalculado.onCalcFields = [](db::Table& t) {
        t.field(QStringLiteral("rotulo")).setString(t.field(QStringLiteral("nom_cli")).asString().toLower());
    };
    comCalculado.open();
    comCalculado.setIndexName(QStringLiteral("IdxNome"));
    ui::TDB3DGrid grade;
    grade.setTable(&comCalculado);
    auto codigoNaGrade = [&] { return grade.model()->index(grade.currentIndex().row(), 0).data().toInt(); };

    TForLocaliza janela;
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.setCampo(QStringLiteral("rotulo"), &comCalculado, QStringLiteral("nom_cli"));
    QTest::keyClicks(janela.Edit, QStringLiteral("be"));
    QCoreApplication::processEvents();
    EXPECT_EQ(comCalculado.field(QStringLiteral("cod_cli")).asInteger(), 2); // BETA INDUSTRIA
    EXPECT_EQ(codigoNaGrade(), 2);

    // Without an origin a calculated field is not followed.
    TForLocaliza semOrigem;
    semOrigem.setAttribute(Qt::WA_DeleteOnClose, false);
    semOrigem.setCampo(QStringLiteral("rotulo"), &comCalculado);
    QTest::keyClicks(semOrigem.Edit, QStringLiteral("AB"));
    QCoreApplication::processEvents();
    EXPECT_EQ(codigoNaGrade(), 2);
    EXPECT_EQ(mensagens.count(), 0);
    comCalculado.close();
}

class ClienteTest : public LocalizaTest {
protected:
    void SetUp() override {
        LocalizaTest::SetUp();
        janela = new TForLocalizaCliente;
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override {
        delete janela;
        LocalizaTest::TearDown();
    }
    QList<int> filtra(const QString& campo, const QString& texto) {
        janela->setCliente(campo, &clientes, nullptr, pasta.path());
        janela->Edit->setText(texto);
        janela->Filtrar();
        return visiveis();
    }
    TForLocalizaCliente* janela = nullptr;
};

TEST_F(ClienteTest, FiltersToTheClientsFoundWithTheTypedTextBoundNotPasted) {
    struct Caso {
        const char* campo;
        QString texto;
        QList<int> esperados; // in name order
    };
    const Caso casos[] = {
        {"nom_cli", QStringLiteral("COMERCIO"), {1}},   // anywhere inside the value
        {"nom_cli", QStringLiteral("50%"), {4}},        // "%" is a character, not a wildcard
        {"nom_cli", QStringLiteral("A_"), {}},          // "_" too (no client: every client shown)
        {"nom_cli", QStringLiteral("'AVILA \"X"), {5}}, // quotes are just characters
        {"cod_cli", QStringLiteral("2"), {2}},
        {"cad_cli", QStringLiteral("03/01/2024"), {3}}, // date-and-time: that day
        {"dat_cli", QStringLiteral("03/01/2024"), {}},  // date only: no condition, every client
    };
    const QList<int> todos = {3, 4, 6, 1, 2, 5};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto.toStdString());
        clientes.setFiltered(false);
        const QList<int> vistos = filtra(QString::fromLatin1(c.campo), c.texto);
        EXPECT_EQ(vistos, c.esperados.isEmpty() ? todos : c.esperados);
    }
    EXPECT_EQ(mensagens.count(), 0);
}

TEST_F(ClienteTest, EnterFiltersAndStaysOpenLimparRemovesTheFilterClosingKeepsIt) {
    janela->setCliente(QStringLiteral("nom_cli"), &clientes, nullptr, pasta.path());
    janela->show();
    QTest::keyClicks(janela->Edit, QStringLiteral("abril"));
    EXPECT_EQ(codigo(), 3); // a data field is not followed while typing
    QTest::keyClick(janela->Edit, Qt::Key_Return);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(clientes.filtered());
    EXPECT_EQ(clientes.filter(), QStringLiteral("COD_CLI = (4)OR COD_CLI = (6)"));
    EXPECT_EQ(visiveis(), (QList<int>{4, 6}));

    janela->Bt_Limpar->click();
    EXPECT_FALSE(clientes.filtered());
    EXPECT_EQ(visiveis().size(), 6);

    janela->Bt_Filtrar->click();
    janela->BtSair->click();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(visiveis(), (QList<int>{4, 6}));
}

// A query that cannot be opened (here: no client table in the folder) is
// reported as any error of the program, from the button and from Enter; the
// dialog stays open and the client list keeps its filter.
TEST_F(ClienteTest, AQueryThatCannotOpenIsReportedAndTheFilterStays) {
    janela->setCliente(QStringLiteral("nom_cli"), &clientes, nullptr, pasta.path());
    janela->Edit->setText(QStringLiteral("ABRIL"));
    janela->Filtrar();
    const QString filtro = clientes.filter();
    ASSERT_TRUE(clientes.filtered());

    testsupport::TempFolder vazia;
    janela->setCliente(QStringLiteral("nom_cli"), &clientes, nullptr, vazia.path());
    janela->show();
    janela->Bt_Filtrar->click();
    QTest::keyClick(janela->Edit, Qt::Key_Return);
    ASSERT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(clientes.filtered());
    EXPECT_EQ(clientes.filter(), filtro);
    EXPECT_EQ(visiveis(), (QList<int>{4, 6}));
}

} // namespace

namespace {

// A search that finds thousands of clients builds a filter of thousands of OR
// terms; it must still compile (nesting each term overflowed SQLite's parser).
TEST_F(ClienteTest, ASearchFindingThousandsOfClientsStillFilters) {
    {
        db::WriteUnit unidade(pasta.path());
        for (int i = 100; i < 2600; ++i) {
            clientes.append();
            clientes.field(QStringLiteral("cod_cli")).setInteger(i);
            clientes.field(QStringLiteral("nom_cli")).setString(QStringLiteral("CLIENTE %1").arg(i));
            clientes.post();
        }
        unidade.commit();
    }
    EXPECT_EQ(filtra(QStringLiteral("nom_cli"), QStringLiteral("CLIENTE")).size(), 2500);
    EXPECT_EQ(mensagens.count(), 0);
}

} // namespace
