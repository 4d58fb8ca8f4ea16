// Inserting registry rows and taking their signatures, without a window.
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "core/Estrutura.h"

#include "SemaforoCurto.h"
#include "StationProcess.h"
#include "TestSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class Cadastro : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(pasta.path()).mkpath("Tabelas/001");
        DiretorioRaiz = pasta.path() + "\\";
        central = pasta.path() + "/Tabelas/001";
        db::Database::instance().createTable(central, DicionarioDoPrograma().find("TbHis")->def);
        CodigoOperador = 7;
        TravamentoAtivo = true;
        DefineSemaforoCurto(2, 1ms, 20ms);
        ServicosSemaforo servicos;
        servicos.empresaDoComponente = [](const QString& nome) -> std::optional<int> {
            return nome == "TBHIS" ? std::optional<int>(1) : std::nullopt;
        };
        InstalaServicosSemaforo(servicos);
        his.setDatabaseName(central);
        his.setTableName("TbHis");
        his.open();
    }
    void TearDown() override {
        his.close();
        InstalaServicosSemaforo({});
        DefineConfiguracaoSemaforo({});
        TravamentoAtivo = false;
        CodigoOperador = 0;
        DiretorioRaiz.clear();
        db::Database::instance().closeAll();
    }
    InclusaoCadastro inclui(const QVariant& codigo, const QString& nome) {
        return IncluiRegistro(his, "cod_his", codigo, "TbHis",
                              [&](db::Table& t) { t.field("nom_his").setString(nome); });
    }
    QList<QPair<qint64, QString>> linhas() {
        db::Query q;
        q.setDatabaseName(central);
        q.setSql("SELECT cod_his, nom_his FROM TbHis ORDER BY cod_his");
        q.open();
        QList<QPair<qint64, QString>> r;
        for (; !q.eof(); q.next())
            r.append({q.field(0).asInteger(), q.field(1).asString()});
        return r;
    }
    // The semaphore record of TbHis: -1 none, 0 free, else the holder.
    int detentor() {
        QFile f(ArquivoSemaforo(1));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return ProcuraSemaforo("TBHIS", f.readAll());
    }
    qint64 assinatura(qint64 codigo) {
        return his.lookup("cod_his", {codigo}, "ass_opr").toLongLong();
    }

    testsupport::TempFolder pasta;
    QString central;
    db::Table his;
};

// Every way out of an insertion gives the semaphore back: a new code, a code
// in use (nothing written), an automatic code.
TEST_F(Cadastro, InsercaoDevolveOSemaforoEmTodaSaida) {
    const InclusaoCadastro a = inclui(12, "PAGAMENTO");
    EXPECT_EQ(a.resultado, ResultadoInclusao::Incluido);
    EXPECT_EQ(a.codigo.toLongLong(), 12);
    EXPECT_EQ(detentor(), 0);

    const InclusaoCadastro b = inclui("12", "OUTRO");
    EXPECT_EQ(b.resultado, ResultadoInclusao::JaCadastrado);
    EXPECT_EQ(detentor(), 0);
    EXPECT_EQ(his.state(), db::State::Browse);

    const InclusaoCadastro c = inclui(QVariant(), "RECEBIMENTO");
    EXPECT_EQ(c.resultado, ResultadoInclusao::Incluido);
    EXPECT_EQ(c.codigo.toLongLong(), 13);
    EXPECT_EQ(detentor(), 0);

    EXPECT_EQ(linhas(), (QList<QPair<qint64, QString>>{{12, "PAGAMENTO"}, {13, "RECEBIMENTO"}}));
    EXPECT_TRUE(CodigoCadastrado(his, "cod_his", 13));
    EXPECT_FALSE(CodigoCadastrado(his, "cod_his", 14));
}

// A failure while filling the row leaves no row, the cursor in browse and the
// semaphore free.
TEST_F(Cadastro, FalhaNoPreenchimentoNaoDeixaLinhaNemTrava) {
    const InclusaoCadastro r = IncluiRegistro(his, "cod_his", 5, "TbHis", [](db::Table&) {
        throw db::Error("falha de teste");
    });
    EXPECT_EQ(r.resultado, ResultadoInclusao::Falhou);
    EXPECT_EQ(r.erro, "falha de teste");
    EXPECT_EQ(his.state(), db::State::Browse);
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(detentor(), 0);
}

// Another operator holding the table's semaphore: the insertion waits, then
// gives up (the operator answered "No"), writing nothing and leaving the
// other operator's record as it was.
TEST_F(Cadastro, TravaDeOutroOperadorRecusaAInsercao) {
    {
        CodigoOperador = 9;
        ASSERT_TRUE(TravaTabelas({"TbHis"}));
        CodigoOperador = 7;
    }
    msg::ScriptedMessages mensagens;
    mensagens.expect(msg::Answer::No);
    const InclusaoCadastro r = inclui(1, "X");
    EXPECT_EQ(mensagens.pendingAnswers(), 0);
    EXPECT_EQ(r.resultado, ResultadoInclusao::TravaRecusada);
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(detentor(), 9);
}

// The signature is taken by one conditional update: free or mine passes,
// another operator's refuses; giving it back clears only mine.
TEST_F(Cadastro, AssinaturaTomadaEDevolvida) {
    inclui(1, "A");
    inclui(2, "B");
    EXPECT_TRUE(TomaAssinatura(his, "cod_his", 1));
    EXPECT_EQ(assinatura(1), 7);
    EXPECT_TRUE(TomaAssinatura(his, "cod_his", 1)); // already mine
    CodigoOperador = 9;
    EXPECT_FALSE(TomaAssinatura(his, "cod_his", 1));
    EXPECT_FALSE(DevolveAssinatura(his, "cod_his", 1));
    EXPECT_EQ(assinatura(1), 7);
    EXPECT_FALSE(TomaAssinatura(his, "cod_his", 3)); // no such row
    CodigoOperador = 7;
    EXPECT_TRUE(DevolveAssinatura(his, "cod_his", 1));
    EXPECT_EQ(assinatura(1), 0);
    EXPECT_EQ(assinatura(2), 0);
}

// The save of an alteration: the fields and the signature given back in one
// write unit; a row gone is told; a failure while filling writes nothing,
// keeps the signature and propagates.
TEST_F(Cadastro, AlteracaoGravaEDevolveAAssinatura) {
    inclui(1, "A");
    inclui(2, "B");
    ASSERT_TRUE(TomaAssinatura(his, "cod_his", 1));
    ASSERT_TRUE(PosicionaCodigo(his, "cod_his", 2));
    const auto nome = [](const char* n) { return [n](db::Table& t) { t.field("nom_his").setString(n); }; };

    EXPECT_EQ(GravaAlteracao(his, "cod_his", 1, nome("A2")), ResultadoAlteracao::Alterado);
    EXPECT_EQ(his.state(), db::State::Browse);
    EXPECT_EQ(his.field("cod_his").asInteger(), 1);
    EXPECT_EQ(assinatura(1), 0);
    EXPECT_EQ((linhas()), (QList<QPair<qint64, QString>>{{1, "A2"}, {2, "B"}}));
    EXPECT_EQ(detentor(), 0);

    EXPECT_EQ(GravaAlteracao(his, "cod_his", 3, nome("C")), ResultadoAlteracao::Sumiu);

    ASSERT_TRUE(TomaAssinatura(his, "cod_his", 2));
    EXPECT_THROW(GravaAlteracao(his, "cod_his", 2, [](db::Table& t) {
                     t.field("nom_his").setString("X");
                     throw db::Error("falha de teste");
                 }),
                 db::Error);
    EXPECT_EQ(his.state(), db::State::Browse);
    EXPECT_EQ((linhas()), (QList<QPair<qint64, QString>>{{1, "A2"}, {2, "B"}}));
    EXPECT_EQ(assinatura(2), 7);
    EXPECT_EQ(detentor(), 0);
}

// A card works on the row it signed: when that row was deleted at another
// station ("delete anyway") and a new row took its code, or its signature
// was cleared meanwhile, the save refuses with the update error and writes
// nothing; the row it signed, still signed, saves.
TEST_F(Cadastro, AlteracaoSoGravaALinhaQueAssinou) {
    inclui(1, "A");
    const auto nome = [](const char* n) { return [n](db::Table& t) { t.field("nom_his").setString(n); }; };
    const auto sql = [this](const char* texto) {
        db::Query q;
        q.setDatabaseName(central);
        q.setSql(texto);
        q.exec();
    };
    msg::ScriptedMessages script;
    const struct {
        const char* nome;
        const char* entre; // what another station does between the signing and the save
        ResultadoAlteracao resultado;
        QString valor;
    } casos[] = {
        {"still its row", "", ResultadoAlteracao::Alterado, "NOVO"},
        {"replaced by a new row with the code",
         "DELETE FROM TbHis WHERE cod_his = 1; INSERT INTO TbHis (cod_his, nom_his, ass_opr) VALUES (1, "
         "\"OUTRO\", 0)",
         ResultadoAlteracao::Desistiu, "OUTRO"},
        {"its signature cleared", "UPDATE TbHis SET ass_opr = 0 WHERE cod_his = 1",
         ResultadoAlteracao::Desistiu, "OUTRO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(TomaAssinatura(his, "cod_his", 1));
        ASSERT_TRUE(PosicionaCodigo(his, "cod_his", 1));
        const qint64 linha = his.rowId();
        for (const QString& texto : QString::fromLatin1(c.entre).split(u';', Qt::SkipEmptyParts))
            sql(texto.trimmed().toLatin1().constData());
        script.clear();
        EXPECT_EQ(GravaAlteracao(his, "cod_his", 1, nome("NOVO"), linha), c.resultado);
        EXPECT_EQ((linhas()), (QList<QPair<qint64, QString>>{{1, c.valor}}));
        if (c.resultado == ResultadoAlteracao::Desistiu) {
            ASSERT_EQ(script.count(), 1);
            EXPECT_TRUE(script.lastText().startsWith("ERRO DE ATUALIZAÇÃO"))
                << script.lastText().toStdString();
        }
        sql("UPDATE TbHis SET nom_his = \"OUTRO\", ass_opr = 0");
    }
}

// Two real stations inserting under automatic codes at once never get the
// same code, and every insertion lands.
TEST_F(Cadastro, DuasEstacoesIncluindoAoMesmoTempoTemCodigosDistintos) {
    TravamentoAtivo = false; // the stations run without the semaphore: the write unit alone must hold
    const int n = 25;
    testsupport::StationProcess a("cadastro_station", {central, "5"});
    testsupport::StationProcess b("cadastro_station", {central, "6"});
    ASSERT_EQ(a.readLine(15000), "pronto");
    ASSERT_EQ(b.readLine(15000), "pronto");
    a.writeLine("inclui " + QByteArray::number(n));
    b.writeLine("inclui " + QByteArray::number(n));
    QSet<qint64> codigos;
    for (testsupport::StationProcess* e : {&a, &b})
        for (int i = 0; i < n; ++i) {
            const QString linha = e->readLine(30000);
            bool ok = false;
            const qint64 codigo = linha.toLongLong(&ok);
            ASSERT_TRUE(ok) << linha.toStdString();
            EXPECT_FALSE(codigos.contains(codigo)) << codigo;
            codigos.insert(codigo);
        }
    EXPECT_EQ(codigos.size(), 2 * n);
    EXPECT_EQ(linhas().size(), 2 * n);
}

} // namespace
