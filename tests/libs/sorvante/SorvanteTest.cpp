/*
 * Drives the picker exports of Sorvante.so end to end. SetUp builds a 300-row TbCli table in a
 * temporary folder and installs scripted messages. carrega opens the library with dlopen and
 * resolves one export. escolhe calls that export with an ArgsSelecao built over a record reader,
 * while a timer-polled callback operates the modal dialog, and gathers the answered keys into a
 * QStringList through a ContabListaTextos callback. TearDown uninstalls the messages, closes the
 * table and every database, and only then unloads the library; the last test loads it through
 * CargaBiblioteca instead.
 */
#include "core/Bibliotecas.h"
#include "core/LeituraRegistros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/ScriptedMessages.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Passed as both messages of every CargaBiblioteca, so whichever one a failed load shows can be
// compared with the scripted messages' texts.
const char* const MensagemCarga = "Erro na carga da biblioteca de seleção!";

// A table of `n` clients: cod 1..n, nome "CLIENTE 0001"...
class SorvanteTest : public ::testing::Test {
protected:
    // Creates TbCli with a unique index on cod_cli and fills it with 300 rows inside one write
    // unit, committed once. It then rewinds to the first row, so a test that needs another current
    // row must move there itself.
    void SetUp() override {
        db::TableDef def;
        def.name = QStringLiteral("TbCli");
        def.fields = {{QStringLiteral("cod_cli"), db::FieldType::Integer},
                      {QStringLiteral("nom_cli"), db::FieldType::Text, 40}};
        def.indexes = {{QString(), {QStringLiteral("cod_cli")}, true, true}};
        db::Database::instance().createTable(pasta.path(), def);
        tabela.setDatabaseName(pasta.path());
        tabela.setTableName(QStringLiteral("TbCli"));
        tabela.open();
        {
            db::WriteUnit unidade(pasta.path());
            for (int i = 1; i <= 300; ++i) {
                tabela.append();
                tabela.field(QStringLiteral("cod_cli")).setInteger(i);
                tabela.field(QStringLiteral("nom_cli"))
                    .setString(QStringLiteral("CLIENTE %1").arg(i, 4, 10, QLatin1Char('0')));
                tabela.post();
            }
            unidade.commit();
        }
        tabela.first();
        // From here on, messages go to the scripted recorder, which the last test reads back.
        msg::install(&mensagens);
    }
    void TearDown() override {
        msg::install(nullptr);
        tabela.close();
        db::Database::instance().closeAll();
        // The library is unloaded last, after the dataset it read from and the databases are
        // closed.
        if (handle)
            dlclose(handle);
    }

    using Export = void (*)(const ArgsSelecao*);
    // Opens Sorvante.so from the program directory with every symbol bound at once (RTLD_NOW) and
    // kept private (RTLD_LOCAL). A failed open is reported with dlerror and gives a null export,
    // which escolhe turns into an empty answer. The handle stays in the fixture so that TearDown
    // can close it.
    Export carrega(const char* nome) {
        const QString caminho =
            QDir(testsupport::programDir()).absoluteFilePath(QStringLiteral("Sorvante.so"));
        handle = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        return handle ? reinterpret_cast<Export>(dlsym(handle, nome)) : nullptr;
    }

    // Calls the export while `operador` works the picker once it shows.
    QStringList escolhe(const char* exportacao, bool varios, std::function<void(QDialog*)> operador,
                        db::Dataset* dados = nullptr) {
        Export f = carrega(exportacao);
        if (!f)
            return {};
        // The reader wraps the dataset passed in, or the fixture's table when none is given; its
        // abi() view is what the export receives.
        bibliotecas::LeituraRegistros leitura(dados ? dados : &tabela);
        const char* campos[] = {"cod_cli", "nom_cli"};
        const char* titulos[] = {"Código", "Descrição"};
        QStringList chaves;
        // The picker gets the list only as an opaque context pointer; each key it answers arrives
        // as UTF-8 and is appended in the order given.
        ContabListaTextos lista{&chaves, [](void* c, const char* t) {
                                    static_cast<QStringList*>(c)->append(QString::fromUtf8(t));
                                }};
        // The last argument names cod_cli, and the answers below are cod_cli values.
        ArgsSelecao a{"Seleção de Teste", leitura.abi(), campos, 1, titulos, 1, varios, &lista, "cod_cli"};
        bool operou = false;
        std::function<void()> espera;
        // The export blocks in its own modal loop, and the dialog exists only once f runs. So this
        // lambda polls every 10 ms until a modal QDialog is active and then runs operador inside
        // that loop. It reschedules itself through a reference capture, so it must not fire after
        // this call returns.
        espera = [&] {
            auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!janela) {
                QTimer::singleShot(10, espera);
                return;
            }
            operou = true;
            operador(janela);
        };
        // Queued before the blocking call so that the first poll runs from the dialog's event
        // loop.
        QTimer::singleShot(0, espera);
        f(&a);
        // Fails when no dialog ever became modal, for example when the export returned without
        // showing one.
        EXPECT_TRUE(operou);
        return chaves;
    }

    testsupport::TempFolder pasta;
    db::Table tabela;
    msg::ScriptedMessages mensagens;
    void* handle = nullptr;
};

// Finds the picker's grid by its object name; the result is null when the dialog has none.
QTableView* grade(QDialog* j) {
    return j->findChild<QTableView*>(QStringLiteral("Grade"));
}

TEST_F(SorvanteTest, SingleChoiceAnswersTheCurrentRowsKeyAndOpensOnTheDatasetsRow) {
    // Moves the table to code 120, so the picker must open there and not on the first row.
    ASSERT_TRUE(tabela.findKey({120}));
    const QStringList chaves = escolhe("Sorvante_Table", false, [](QDialog* j) {
        EXPECT_EQ(j->windowTitle(), QStringLiteral("Seleção de Teste"));
        QTableView* g = grade(j);
        ASSERT_NE(g, nullptr);
        // Opens on the dataset's row, having read only a page around it.
        EXPECT_EQ(g->currentIndex().data().toString(), QStringLiteral("120"));
        // A model with fewer than 120 rows shows the picker did not read every row from the start
        // up to 120.
        EXPECT_LT(g->model()->rowCount(), 120);
        // Two rows down from 120 lands on 122, the key that OK then answers.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        j->findChild<QPushButton*>(QStringLiteral("Bt_Ok"))->click();
    });
    EXPECT_EQ(chaves, QStringList{QStringLiteral("122")});
    // The dataset is back on the row it stood on.
    EXPECT_EQ(tabela.field(QStringLiteral("cod_cli")).asInteger(), 120);
}

TEST_F(SorvanteTest, TypedSearchMovesToTheFirstMatchingRow) {
    // The search ignores case: "cliente 025" first matches "CLIENTE 0250", the lowest name with
    // that prefix, so the current key becomes 250.
    const QStringList chaves = escolhe("Sorvante_Query", false, [](QDialog* j) {
        auto* procura = j->findChild<QLineEdit*>(QStringLiteral("Ed_Procura"));
        QTest::keyClicks(procura, QStringLiteral("cliente 025"));
        EXPECT_EQ(grade(j)->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("250"));
        // Return pressed in the search field accepts the current row, as OK does.
        QTest::keyClick(procura, Qt::Key_Return);
    });
    EXPECT_EQ(chaves, QStringList{QStringLiteral("250")});
}

TEST_F(SorvanteTest, SeveralRowsAnswerEveryCheckedKeyAndCancelAnswersNone) {
    // With several rows allowed, Space toggles the current row's mark. Ctrl+End jumps to the last
    // row, whose key is the third answer. Only the first two answers are compared, so the position
    // of the third is not pinned.
    const QStringList varias = escolhe("Sorvante_DataSet", true, [](QDialog* j) {
        QTableView* g = grade(j);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Space); // row 1
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Space); // row 3
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Space);
        j->findChild<QPushButton*>(QStringLiteral("Bt_Ok"))->click();
    });
    ASSERT_EQ(varias.size(), 3);
    EXPECT_EQ(varias.mid(0, 2), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    // A second load in the same test, through another export: marking a row and then cancelling
    // answers no key at all.
    const QStringList nenhuma = escolhe("Sorvante_ClientDataSet", true, [](QDialog* j) {
        QTest::keyClick(grade(j), Qt::Key_Space);
        j->findChild<QPushButton*>(QStringLiteral("Bt_Cancelar"))->click();
    });
    EXPECT_TRUE(nenhuma.isEmpty());
}

TEST_F(SorvanteTest, QueryResultsArePickedToo) {
    db::Query q;
    q.setDatabaseName(pasta.path());
    // Only codes 291..300 in descending order, so the picker works on ten rows in the query's own
    // order.
    q.setSql(QStringLiteral("SELECT cod_cli, nom_cli FROM TbCli WHERE cod_cli > 290 ORDER BY cod_cli DESC"));
    q.open();
    q.next(); // opens on 299
    const QStringList chaves = escolhe(
        "Sorvante_Query", false,
        [](QDialog* j) {
            QTableView* g = grade(j);
            EXPECT_EQ(g->currentIndex().data().toString(), QStringLiteral("299"));
            EXPECT_EQ(g->model()->rowCount(), 10);
            // In descending order, the row below 299 is 298.
            QTest::keyClick(g, Qt::Key_Down);
            QTest::keyClick(g, Qt::Key_Return);
        },
        &q);
    EXPECT_EQ(chaves, QStringList{QStringLiteral("298")});
    // The query is left on the row it stood on before the picker opened.
    EXPECT_EQ(q.field(QStringLiteral("cod_cli")).asInteger(), 299);
}

TEST_F(SorvanteTest, EscCancels) {
    const QStringList chaves = escolhe("Sorvante_Table", false, [](QDialog* j) {
        // Escape in the search field closes the picker with no answer.
        QTest::keyClick(j->findChild<QLineEdit*>(QStringLiteral("Ed_Procura")), Qt::Key_Escape);
    });
    EXPECT_TRUE(chaves.isEmpty());
}

TEST_F(SorvanteTest, MissingLibraryGivesTheSystemsMessageAndMissingExportNothing) {
    testsupport::TempFolder programa;
    // An empty folder becomes the library folder, so this load finds no Sorvante.so and shows
    // MensagemCarga once.
    bibliotecas::DefinePastaBibliotecas(programa.path());
    bibliotecas::CargaBiblioteca ausente("Sorvante.so", MensagemCarga, MensagemCarga);
    EXPECT_FALSE(ausente.carrega());
    EXPECT_EQ(mensagens.texts(), QStringList{QString::fromUtf8(MensagemCarga)});

    // A library without the picker's exports loads, and has nothing to call.
    ASSERT_TRUE(QFile::copy(
        QDir(testsupport::testBinDir()).absoluteFilePath(QStringLiteral("TesteBibliotecaVazia.so")),
        programa.file(QStringLiteral("Sorvante.so"))));
    bibliotecas::CargaBiblioteca vazia("Sorvante.so", MensagemCarga, MensagemCarga);
    ASSERT_TRUE(vazia.carrega());
    EXPECT_EQ(vazia.procura("Sorvante_Table"), nullptr);
    vazia.libera();

    // Ours has all four.
    bibliotecas::DefinePastaBibliotecas(testsupport::programDir());
    bibliotecas::CargaBiblioteca nossa("Sorvante.so", MensagemCarga, MensagemCarga);
    ASSERT_TRUE(nossa.carrega());
    for (const char* e : {"Sorvante_Table", "Sorvante_ClientDataSet", "Sorvante_Query", "Sorvante_DataSet"})
        EXPECT_NE(nossa.procura(e), nullptr) << e;
    nossa.libera();
    // Clears the library folder setting so later tests do not inherit it.
    bibliotecas::DefinePastaBibliotecas(QString());
    // Only the failed load showed a message; the empty library and ours both loaded without one.
    EXPECT_EQ(mensagens.count(), 1);
}

} // namespace
