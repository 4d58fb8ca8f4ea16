// A station whose own operator leaves with a restore of the standard files
// it runs itself: the restore's question says so, the station says once that
// the operator is gone and goes back to one login window, and after the next
// login no login window is left over the main window. The real program, run
// as its own process.
#include "admin/Backup.h"
#include "core/Contexto.h"
#include "core/Inicio.h"
#include "core/Senhas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/ScriptedMessages.h"

#include "ProgramaDeTeste.h"
#include "StationProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class SessaoSemOperador : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciaContexto();
        // The first start makes the system tables and the first operator.
        const QStringList primeira = executa({programa, "ZUVARU", "ZUVARU"});
        ASSERT_TRUE(primeira.contains("principal")) << primeira.join("\n").toStdString();
        DiretorioRaiz = dados;
        testsupport::CadastraEmpresaUm(dados);
        QDir().mkpath(dados + "Tabelas/001");
    }
    void TearDown() override {
        db::Database::instance().closeAll();
        DefinePrograma(QString());
        ReiniciaContexto();
    }

    // The whole program with `argumentos`, up to its end: what it printed.
    static QStringList executa(const QStringList& argumentos, const QString& restauracao = {}) {
        QProcess p;
        p.setProgram(testsupport::testBinDir() + "/programa_station");
        p.setArguments(argumentos);
        if (!restauracao.isEmpty()) {
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert("RESTAURA_PADROES", restauracao);
            p.setProcessEnvironment(ambiente);
        }
        p.start();
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    testsupport::TempFolder pasta;
    testsupport::ProgramaDeTeste prog{pasta};
    const QString dados = prog.dados;
    const QString programa = prog.programa;
    msg::ScriptedMessages mensagens;
};

TEST_F(SessaoSemOperador, RestoreWithoutTheStationsOperatorEndsInOneBoxAndOneLogin) {
    const QString arquivo = pasta.file("SemJoao.mbk");
    PedidoBackup b;
    b.arquivo = arquivo;
    b.linhas = {LinhaPadroes};
    b.selecionadas = {0};
    ASSERT_TRUE(GeraBackup(b, {})) << mensagens.texts().join("\n").toStdString();
    // JOAO comes after the backup: the restore takes him away.
    senhas::usaCustoMinimo(true);
    {
        db::Table opr;
        opr.setDatabaseName(dados + "Tabelas");
        opr.setTableName("TbOpr");
        opr.open();
        opr.append();
        opr["cod_opr"].setInteger(2);
        opr["nom_opr"].setString("JOAO");
        opr["sen_opr"].setString(senhas::gera("JOAO"));
        opr["niv_opr"].setInteger(0);
        opr["emp_opr"].setInteger(1);
        opr["frs_opr"].setString("N");
        opr.post();
    }
    db::Database::instance().closeAll();

    const QStringList linhas = executa({programa, "JOAO", "JOAO,ZUVARU=ZUVARU"}, arquivo);
    const QString tudo = linhas.join("\n");
    SCOPED_TRACE(tudo.toStdString());
    // The question names JOAO among those who leave, and says he is this station's.
    const auto pergunta = std::find_if(linhas.begin(), linhas.end(),
                                       [](const QString& l) { return l.contains("deixarão de existir"); });
    ASSERT_NE(pergunta, linhas.end());
    EXPECT_TRUE(pergunta->contains("JOAO (código 2)"));
    EXPECT_TRUE(pergunta->contains("JOAO, o operador desta estação")) << pergunta->toStdString();

    // Besides the restore's own two: one box naming JOAO once, then the
    // login of ZUVARU, and no login window left over the main window.
    const qsizetype principal = linhas.indexOf("principal ZUVARU");
    ASSERT_TRUE(linhas.contains("restaurado"));
    ASSERT_GT(principal, pergunta - linhas.begin());
    QStringList caixas;
    for (qsizetype i = pergunta - linhas.begin() + 1; i < principal; ++i)
        if (linhas[i].startsWith("msg: ") && linhas[i] != "msg: Restauração concluída com sucesso!")
            caixas << linhas[i];
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].count("JOAO"), 1);
    EXPECT_EQ(linhas.value(principal + 1), "logins=0");
    EXPECT_FALSE(linhas.contains("sem senhas"));
    EXPECT_EQ(linhas.last(), "fim 0");
}

} // namespace
