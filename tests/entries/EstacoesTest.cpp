// Several stations on one company folder with table locking on: a station
// that dies holds nothing, and a batch closed by another station is checked
// again inside the write.
#include "LotesFixture.h"
#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/Semaforo.h"
#include "core/Senhas.h"
#include "platform/db/WriteUnit.h"
#include "EstacaoProcesso.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>
#include <vector>

using namespace entriestest;

namespace {

class Estacoes : public ::testing::Test {
protected:
    void SetUp() override {
        DefineConfiguracaoSemaforo({}); // the real patience: 50 tries 1 s apart
        TravamentoAtivo = true;
        CodigoEmpresa = 1;
        raiz = e.folder.path();
        db::Database::instance().closeAll();
    }
    void TearDown() override {
        TravamentoAtivo = false;
        DefineConfiguracaoSemaforo({});
    }

    CartaoLancamento cartao(const char* valor = "1,00") const {
        CartaoLancamento c;
        c.data = QDate(2024, 3, 15);
        c.valor = R(valor);
        c.contaFiscalDebito = QStringLiteral("1.1.01");
        c.contaFiscalCredito = QStringLiteral("2.1.01");
        return c;
    }
    QByteArray semaforo() const {
        QFile f(e.empresa + QStringLiteral("/Semaforo.trv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray reg(const char* texto) { return QByteArray(texto).leftJustified(21, '\0'); }

    EmpresaDeLotes e;
    QString raiz;
    msg::ScriptedMessages mensagens;
};

} // namespace

// A station killed while it holds the journal's semaphore: the next save
// takes the names over at once, without a question and without the retries.
TEST_F(Estacoes, AStationKilledHoldingTheJournalsSemaphoreDoesNotStopTheSave) {
    Estacao morta(raiz, 2);
    ASSERT_EQ(morta.pede("trava TbLct TbTot"), "travado 0");
    ASSERT_EQ(semaforo(), reg("TBLCT=2") + reg("TBTOT=2"));
    morta.mata();

    ServicoLancamentos s(e.ambiente());
    QElapsedTimer relogio;
    relogio.start();
    const RespostaGravacao r = s.gravaNovo(cartao());
    EXPECT_TRUE(r.gravado()) << r.mensagem.toStdString();
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_EQ(semaforo(), reg("TBLCT=0") + reg("TBTOT=0"));
    EXPECT_EQ(e.diario().size(), 1);
}

// The same through another spelling of the data folder (a symbolic link).
TEST_F(Estacoes, AStationThatDiedOnAnotherSpellingOfTheFolderIsSeenDead) {
    const QString atalho = e.folder.path() + QStringLiteral("-atalho");
    ASSERT_TRUE(QFile::link(raiz, atalho));
    {
        Estacao morta(atalho, 2);
        ASSERT_EQ(morta.pede("trava TbLct TbTot"), "travado 0");
        morta.mata();
    }
    ServicoLancamentos s(e.ambiente());
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(s.gravaNovo(cartao()).gravado());
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(mensagens.count(), 0);
    QFile::remove(atalho);
}

// A live holder is still waited for, and still named when the patience ends.
TEST_F(Estacoes, ALiveHolderIsWaitedForAndNamed) {
    e.operador(2, "BETO");
    Estacao viva(raiz, 2);
    ASSERT_EQ(viva.pede("trava TbTot"), "travado 0");
    ConfiguracaoSemaforo c;
    c.tentativas = 3;
    c.intervaloTrava = std::chrono::milliseconds(100);
    DefineConfiguracaoSemaforo(c);
    mensagens.expect(msg::Answer::No);
    ServicoLancamentos s(e.ambiente());
    EXPECT_EQ(s.gravaNovo(cartao()).situacao, RespostaGravacao::Situacao::Interrompido);
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("ERRO DE TRAVAMENTO\r\nOperador código 2\r\n"))
        << mensagens.lastText().toStdString();
    EXPECT_TRUE(e.diario().isEmpty());
    EXPECT_EQ(semaforo(), reg("TBTOT=2") + reg("TBLCT=0"));
    EXPECT_EQ(viva.pede("destrava TbTot"), "liberado 0");
}

// An entry signed for alteration by a station that was killed: the alteration
// elsewhere goes through without the update-error question. While the signer
// lives, the question names him.
TEST_F(Estacoes, AnEntrySignedByAKilledStationIsAlteredWithoutAQuestion) {
    ServicoLancamentos s(e.ambiente());
    const RespostaGravacao novo = s.gravaNovo(cartao());
    ASSERT_TRUE(novo.gravado());
    const qint64 numero = novo.numeros.value(0);

    Estacao assinante(raiz, 2);
    ASSERT_EQ(assinante.pede("assina " + QByteArray::number(numero)), "sim 0");
    mensagens.expect(msg::Answer::Cancel);
    EXPECT_EQ(alteraAssinado(s, numero, cartao("2,00")).situacao, RespostaGravacao::Situacao::Encerrado);
    ASSERT_EQ(mensagens.count(), 1);
    EXPECT_TRUE(mensagens.lastText().startsWith("ERRO DE ATUALIZAÇÃO")) << mensagens.lastText().toStdString();
    mensagens.clear();

    assinante.mata();
    QElapsedTimer relogio;
    relogio.start();
    const RespostaGravacao r = alteraAssinado(s, numero, cartao("2,00"));
    EXPECT_TRUE(r.gravado()) << r.mensagem.toStdString();
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(mensagens.count(), 0);
    EXPECT_EQ(e.diario().value(0).valor, R("2,00"));
    EXPECT_EQ(e.diario().value(0).assinatura, 0);
}

// A station killed while it holds an entry and a client row in alteration,
// its operator then back at another station, logged in there or working
// there: a third station alters both at once, with no question. A signature
// dies with the station that signed it, not with its operator.
TEST_F(Estacoes, AKilledStationsSignaturesDieThoughItsOperatorIsBackElsewhere) {
    senhas::usaCustoMinimo(true);
    e.operador(2, "BETO");
    {
        db::Query q;
        q.setDatabaseName(e.sistema);
        q.setSql("UPDATE TbOpr SET sen_opr = :S WHERE cod_opr = 2");
        q.setParam("S", senhas::gera("SEGREDO"));
        q.exec();
    }
    criaTabela(e.empresa, "TbCli", "TbCli");
    {
        db::Query q;
        q.setDatabaseName(e.empresa);
        q.setSql("INSERT INTO TbCli (cod_cli, nom_cli, ass_opr) VALUES (7, \"CLIENTE\", 0)");
        q.exec();
    }
    db::Table clientes;
    clientes.setDatabaseName(e.empresa);
    clientes.setTableName("TbCli");
    clientes.open();
    ServicoLancamentos s(e.ambiente());
    const char* voltas[] = {"entra BETO SEGREDO", "assina"};
    for (const char* volta : voltas) {
        SCOPED_TRACE(volta);
        const qint64 numero = s.gravaNovo(cartao()).numeros.value(0);
        const qint64 outro = s.gravaNovo(cartao()).numeros.value(0);
        ASSERT_GT(outro, numero);

        Estacao a(raiz, 2);
        ASSERT_EQ(a.pede("assina " + QByteArray::number(numero)), "sim 0");
        ASSERT_EQ(a.pede("assinacliente 7"), "sim 0");
        a.mata();
        Estacao c(raiz, 2); // the same operator at another station
        const QByteArray pedido = QByteArray(volta) == "assina" ? "assina " + QByteArray::number(outro)
                                                                : QByteArray(volta);
        ASSERT_EQ(c.pede(pedido), QByteArray(volta) == "assina" ? "sim 0" : "entrou 0");

        QElapsedTimer relogio;
        relogio.start();
        const RespostaGravacao r = alteraAssinado(s, numero, cartao("2,00"));
        EXPECT_TRUE(r.gravado()) << r.mensagem.toStdString();
        clientes.refresh();
        ASSERT_TRUE(clientes.locate("cod_cli", {7}));
        EXPECT_EQ(VerificaAssinatura(clientes, AssinaturaAlteracao), AssinaturaLivre);
        EXPECT_TRUE(TomaAssinatura(clientes, "cod_cli", 7));
        EXPECT_LT(relogio.elapsed(), 3000);
        EXPECT_EQ(mensagens.count(), 0) << mensagens.lastText().toStdString();
        mensagens.clear();
        EXPECT_TRUE(DevolveAssinatura(clientes, "cod_cli", 7));
    }
}

// A save, an alteration and a deletion tagged with a batch another station
// has closed since: refused inside the write, nothing written, the totals as
// they were.
TEST_F(Estacoes, ABatchClosedByAnotherStationRefusesTheWrite) {
    e.lote("001/2024");
    ServicoLancamentos s(e.ambiente("001/2024"));
    const RespostaGravacao antes = s.gravaNovo(cartao());
    ASSERT_TRUE(antes.gravado()) << antes.mensagem.toStdString();
    const qint64 numero = antes.numeros.value(0);

    Estacao outra(raiz, 2);
    ASSERT_EQ(outra.pede("encerra 001/2024"), "feito 0");
    ASSERT_EQ(e.status("001/2024"), "E");
    const QList<Lancamento> diario = e.diario();
    const auto totais = e.totais();

    const RespostaGravacao novo = s.gravaNovo(cartao("5,00"));
    EXPECT_EQ(novo.situacao, RespostaGravacao::Situacao::Recusado);
    EXPECT_EQ(novo.mensagem, "Impossível gravar em lote encerrado!");
    const RespostaGravacao alterado = alteraAssinado(s, numero, cartao("7,00"));
    EXPECT_EQ(alterado.situacao, RespostaGravacao::Situacao::Recusado);
    EXPECT_EQ(alterado.mensagem, "Impossível gravar em lote encerrado!");
    const RespostaGravacao excluido = excluiAssinado(s, numero);
    EXPECT_EQ(excluido.situacao, RespostaGravacao::Situacao::Recusado);
    EXPECT_EQ(excluido.mensagem, "Impossível excluir lançamento de lote encerrado!");

    EXPECT_EQ(e.diario().size(), diario.size());
    EXPECT_EQ(e.diario().value(0).valor, R("1,00"));
    EXPECT_EQ(e.totais().debito, totais.debito);
    EXPECT_EQ(e.totais().credito, totais.credito);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(mensagens.count(), 0);
}

// The closing of one batch and the pull into another, started together from
// two stations, take their semaphore names in one order: neither waits for
// the other until the locking question.
TEST_F(Estacoes, APullAndAClosingStartedTogetherBothFinishWithoutTheQuestion) {
    e.lote("001/2024");
    e.lote("002/2024");
    {
        ServicoLotes lotes(e.ambienteLotes());
        ASSERT_TRUE(lotes.seleciona("001/2024").ok);
    }
    db::WriteUnit linhas(e.empresa);
    for (int i = 0; i < 300; ++i) {
        e.insere("TbLcl0012024", e.linha(2 * i + 1, "2,00", "1.1.02", ""));
        e.insere("TbLcl0012024", e.linha(2 * i + 2, "2,00", "", "3.1.01", 2 * i + 1));
        e.insere("TbLct", e.linha(2 * i + 1, "3,00", "1.1.01", ""));
        e.insere("TbLct", e.linha(2 * i + 2, "3,00", "", "2.1.01", 2 * i + 1));
    }
    linhas.commit();
    ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty());
    db::Database::instance().closeAll();

    Estacao fecha(raiz, 2);
    Estacao puxa(raiz, 3);
    fecha.writeLine("encerra 001/2024");
    puxa.writeLine("transfere 002/2024");
    EXPECT_EQ(fecha.readLine(120000), "feito 0");
    EXPECT_EQ(puxa.readLine(120000), "feito 0");
    EXPECT_EQ(e.status("001/2024"), "E");
    EXPECT_EQ(divergencias(e), QString());
}

// Eight stations saving back to back with table locking on: they take turns,
// so every station's saves complete without the locking question (how long
// each waited is the stations benchmark's to report).
TEST_F(Estacoes, EightStationsSavingBackToBackAllGetTheirTurn) {
    const int estacoes = 8, gravacoes = 20;
    std::vector<std::unique_ptr<Estacao>> s;
    for (int i = 0; i < estacoes; ++i)
        s.push_back(std::make_unique<Estacao>(raiz, i + 2));
    QByteArray comandos;
    for (int i = 0; i < gravacoes; ++i)
        comandos += "grava\n";
    for (auto& e : s)
        e->process.write(comandos);
    for (auto& e : s)
        for (int i = 0; i < gravacoes; ++i) {
            const QString linha = e->readLine(120000);
            EXPECT_TRUE(linha.startsWith("gravado ") && linha.endsWith(" 0")) << linha.toStdString();
        }
    EXPECT_EQ(e.diario().size(), estacoes * gravacoes * 3);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(semaforo(), reg("TBLCT=0") + reg("TBTOT=0"));
}

// A batch is in use only by an operator whose session a live station holds:
// closing or deleting it is refused naming that operator, and neither a
// station killed while its operator worked in a batch nor the session row
// of an operator who no longer exists stops it. The next login sweeps what
// no live station holds.
TEST_F(Estacoes, OnlyALiveStationKeepsABatchInUse) {
    senhas::usaCustoMinimo(true);
    const auto sql = [this](const QString& texto) {
        db::Query q;
        q.setDatabaseName(e.sistema);
        q.setSql(texto);
        q.exec();
    };
    const auto senha = [this](int codigo) {
        db::Query q;
        q.setDatabaseName(e.sistema);
        q.setSql("UPDATE TbOpr SET sen_opr = :S WHERE cod_opr = :C");
        q.setParam("S", senhas::gera("SEGREDO"));
        q.setParam("C", codigo);
        q.exec();
    };
    enum Situacao { Viva, Morta, Excluido }; // the station, and whether its operator still exists
    const struct {
        const char* lote;
        int codigo;
        const char* nome;
        Situacao estacao;
        const char* usando; // the operator named by the refusal, or empty
    } casos[] = {
        {"001/2024", 2, "BETO", Viva, "BETO"},
        {"002/2024", 3, "CAIO", Morta, ""},
        {"003/2024", 4, "DUDA", Excluido, ""},
    };
    std::vector<std::unique_ptr<Estacao>> vivas;
    for (const auto& c : casos) {
        e.lote(c.lote);
        e.operador(c.codigo, c.nome, c.lote);
        senha(c.codigo);
        auto estacao = std::make_unique<Estacao>(raiz, c.codigo);
        ASSERT_EQ(estacao->pede("entra " + QByteArray(c.nome) + " SEGREDO"), "entrou 0");
        if (c.estacao == Viva) {
            vivas.push_back(std::move(estacao));
            continue;
        }
        estacao->mata();
        if (c.estacao == Excluido)
            sql(QStringLiteral("DELETE FROM TbOpr WHERE cod_opr = %1").arg(c.codigo));
    }
    ServicoLotes s(e.ambienteLotes());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(s.operadorUsandoLote(c.lote), QString::fromLatin1(c.usando));
        const RespostaLote exclusao = s.verificaExcluir(c.lote);
        if (*c.usando)
            EXPECT_EQ(exclusao.mensagem, QStringLiteral("Lote em uso pelo operador %1!").arg(c.usando));
        else
            EXPECT_TRUE(exclusao.ok) << exclusao.mensagem.toStdString();
    }
    EXPECT_TRUE(s.exclui("002/2024").ok);
    EXPECT_FALSE(s.exclui("001/2024").ok);
    EXPECT_EQ(e.status("002/2024"), "-");
    EXPECT_EQ(e.status("001/2024"), "A");

    // Another operator's login sweeps the rows no live station holds.
    e.operador(5, "EVA");
    senha(5);
    Estacao eva(raiz, 5);
    ASSERT_EQ(eva.pede("entra EVA SEGREDO"), "entrou 0");
    db::Query log;
    log.setDatabaseName(e.sistema);
    log.setSql("SELECT cod_opr FROM TbOprLog ORDER BY cod_opr");
    log.open();
    QList<qint64> sessoes;
    for (log.first(); !log.eof(); log.next())
        sessoes << log.field(0).asInteger();
    EXPECT_EQ(sessoes, (QList<qint64>{2, 5}));
    EXPECT_EQ(s.operadorUsandoLote("001/2024"), "BETO") << "the live station's session stays";
}
