// A registry row that other tables may name (here an income and expense
// item) is deleted only when it is still named nowhere at the deletion: the
// use is looked for inside the deletion's write unit, under the semaphore
// names of the tables it reads, so a reference written by another station
// meanwhile keeps the row.
#include "companies/Cadastros.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"
#include "core/Semaforo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/os/Paths.h"
#include "tests/entries/EstacaoProcesso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

int itens(const QString& pasta, int codigo) {
    db::Query q;
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TbReD WHERE cod_ReD = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    return int(q.field(0).asInteger());
}

TEST(ExclusaoSemUso, AClientNamingTheItemWhileTheDeletionWaitsKeepsIt) {
    testsupport::TempFolder raiz;
    msg::ScriptedMessages mensagens;
    DiretorioRaiz = raiz.path() + u'/';
    const QString pasta = raiz.path() + QStringLiteral("/Tabelas/001");
    paths::mkpath(pasta);
    DiretorioEmpresa = DiretorioCentral = pasta;
    CodigoEmpresa = 1;
    CodigoOperador = 1;
    for (const char* t : {"TbReD", "TbCli", "TbFor", "TbPla"})
        db::Database::instance().createTable(pasta, DicionarioDoPrograma().find(QString::fromLatin1(t))->def);
    for (int codigo : {1, 2}) {
        db::Query q;
        q.setDatabaseName(pasta);
        q.setSql(QStringLiteral("INSERT INTO TbReD (cod_ReD, nom_ReD) VALUES (:C, \"ITEM\")"));
        q.setParam(QStringLiteral("C"), codigo);
        q.exec();
    }
    db::Database::instance().closeAll();
    TravamentoAtivo = true;
    DefineConfiguracaoSemaforo({});

    // The other station holds the clients, names item 1 a moment later and lets go.
    entriestest::Estacao outra(raiz.path(), 2);
    outra.writeLine("trava TbCli\npausa 300\nsql INSERT INTO TbCli (cod_cli, rec_cli) VALUES (8, 1)\ndestrava TbCli");
    ASSERT_EQ(outra.readLine(), "travado 0");
    const QStringList nomes{QStringLiteral("TbCli"), QStringLiteral("TbFor"), QStringLiteral("TbPla")};
    {
        db::Table t;
        t.setDatabaseName(pasta);
        t.setTableName(QStringLiteral("TbReD"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("cod_ReD"), {1}));
        QString recusa;
        EXPECT_FALSE(ExcluiSemUso(t, nomes, [] { return UsoDaReceitaDespesa(1); }, &recusa));
        EXPECT_TRUE(recusa.contains(QStringLiteral("receita do cliente 8"))) << recusa.toStdString();
        EXPECT_EQ(outra.readLine(), "pronto 0");
        EXPECT_EQ(outra.readLine(), "feito 1 0");
        EXPECT_EQ(outra.readLine(), "liberado 0");
        EXPECT_EQ(itens(pasta, 1), 1);

        // An item named nowhere goes.
        ASSERT_TRUE(t.locate(QStringLiteral("cod_ReD"), {2}));
        recusa.clear();
        EXPECT_TRUE(ExcluiSemUso(t, nomes, [] { return UsoDaReceitaDespesa(2); }, &recusa));
        EXPECT_TRUE(recusa.isEmpty());
        EXPECT_EQ(itens(pasta, 2), 0);
    }
    EXPECT_EQ(mensagens.count(), 0);
    TravamentoAtivo = false;
    db::Database::instance().closeAll();
}

} // namespace
