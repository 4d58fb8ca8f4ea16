// A closed batch takes nothing in, whatever the order of pulls, closings and
// reopenings started by several stations: every entry is in the journal or in
// an open batch's own table, exactly once, and the totals equal a recount.
// Stations on the same batch take turns for its table, and a table another
// station holds open at a closing goes later, once free.
#include "EstacaoProcesso.h"
#include "LotesFixture.h"
#include "core/Semaforo.h"
#include "platform/db/WriteUnit.h"

#include <QThread>

#include <cstdio>

using namespace entriestest;

namespace {

const QString kFechado = QStringLiteral("Impossível selecionar lote encerrado!");

QStringList lotesDe(const EmpresaDeLotes& e) {
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine(QStringLiteral("SELECT NUM_LOT FROM TbCtl ORDER BY NUM_LOT"));
    q.open();
    QStringList r;
    for (q.first(); !q.eof(); q.next())
        r << q.field("NUM_LOT").asString();
    return r;
}

// Every entry where it is kept: the journal's rows and the rows of open
// batches' own tables, as sorted "value debit credit" texts.
QStringList censoDe(const EmpresaDeLotes& e) {
    QStringList r;
    const auto conta = [&r](const QList<Lancamento>& linhas) {
        for (const Lancamento& l : linhas)
            r << l.valor.format() + u' ' + l.contaFiscalDebito + u' ' + l.contaFiscalCredito;
    };
    conta(e.diario());
    for (const QString& chave : lotesDe(e))
        if (e.status(chave) == QLatin1String("A") && e.existe(TabelaDoLote(chave)))
            conta(e.diario(TabelaDoLote(chave)));
    r.sort();
    return r;
}

// Rows of closed batches' own tables: entries that left the books.
int perdidasDe(const EmpresaDeLotes& e) {
    int n = 0;
    for (const QString& chave : lotesDe(e))
        if (e.status(chave) != QLatin1String("A") && e.existe(TabelaDoLote(chave)))
            n += int(e.diario(TabelaDoLote(chave)).size());
    return n;
}

class LotesEncerrados : public ::testing::Test {
protected:
    void SetUp() override {
        DefineConfiguracaoSemaforo({});
        TravamentoAtivo = true;
        CodigoEmpresa = 1;
        raiz = e.folder.path();
    }
    void TearDown() override {
        TravamentoAtivo = false;
        DefineConfiguracaoSemaforo({});
    }

    // `n` journal entries of `dia`, each a main entry with one counter-entry,
    // every pair with a value of its own, so that each can be found again.
    void entradas(QDate dia, int n) {
        db::WriteUnit unidade(e.empresa);
        for (int i = 0; i < n; ++i) {
            const QByteArray valor = QByteArray::number(++valores) + ",00";
            const qint64 numero = ++numeros;
            Lancamento l = e.linha(numero, valor.constData(), "1.1.01", "", 0, dia);
            e.insere("TbLct", l);
            Lancamento cp = e.linha(++numeros, valor.constData(), "", "2.1.01", numero, dia);
            e.insere("TbLct", cp);
        }
        unidade.commit();
    }
    void recalcula() { ASSERT_TRUE(RecalculaTotais(e.empresa).isEmpty()); }

    QStringList censo() const { return censoDe(e); }
    int perdidas() const { return perdidasDe(e); }

    EmpresaDeLotes e;
    QString raiz;
    msg::ScriptedMessages mensagens;
    int valores = 0;
    qint64 numeros = 0;
};

// Pulls, closings and reopenings in turn, each by one of two stations: a
// closed batch refuses the pull and nothing moves; whatever the order, each
// entry stays once in the journal or in the open batch's table.
TEST_F(LotesEncerrados, EachOrderOfPullCloseAndReopenKeepsEveryEntryOnce) {
    const struct {
        const char* nome;
        QList<QByteArray> passos; // "1 command" or "2 command": the station that runs it
        QStringList respostas;
        const char* status;
    } casos[] = {
        {"close, then pull",
         {"1 encerra 001/2024", "2 transfere 001/2024"},
         {"feito 0", "recusado " + kFechado + " 0"},
         "E"},
        {"pull, close, pull",
         {"1 transfere 001/2024 2024-03-01 2024-03-15", "2 encerra 001/2024",
          "1 transfere 001/2024 2024-03-16 2024-03-31"},
         {"feito 0", "feito 0", "recusado " + kFechado + " 0"},
         "E"},
        {"pull, close, reopen, pull, close again",
         {"2 transfere 001/2024 2024-03-01 2024-03-10", "1 encerra 001/2024", "2 recupera 001/2024",
          "1 transfere 001/2024 2024-03-11 2024-03-31", "2 encerra 001/2024"},
         {"feito 0", "feito 0", "feito 0", "feito 0", "feito 0"},
         "E"},
        {"pull, close, reopen, pull the rest",
         {"2 transfere 001/2024 2024-03-01 2024-03-15", "1 encerra 001/2024", "2 recupera 001/2024",
          "1 transfere 001/2024 2024-03-16 2024-03-31"},
         {"feito 0", "feito 0", "feito 0", "feito 0"},
         "A"},
    };
    for (const auto& c : casos) {
        EmpresaDeLotes x;
        x.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31));
        {
            db::WriteUnit unidade(x.empresa);
            for (int i = 0; i < 20; ++i) {
                const QByteArray valor = QByteArray::number(i + 1) + ",00";
                const QDate dia(2024, 3, 1 + i);
                x.insere("TbLct", x.linha(2 * i + 1, valor.constData(), "1.1.01", "", 0, dia));
                x.insere("TbLct", x.linha(2 * i + 2, valor.constData(), "", "2.1.01", 2 * i + 1, dia));
            }
            unidade.commit();
        }
        ASSERT_TRUE(RecalculaTotais(x.empresa).isEmpty());
        const QStringList antes = censoDe(x);
        db::Database::instance().closeAll();

        Estacao um(x.folder.path(), 2), dois(x.folder.path(), 3);
        for (int i = 0; i < c.passos.size(); ++i) {
            Estacao& quem = c.passos[i].startsWith('1') ? um : dois;
            EXPECT_EQ(quem.pede(c.passos[i].mid(2)).toStdString(), c.respostas[i].toStdString())
                << c.nome << ": " << c.passos[i].constData();
        }
        EXPECT_EQ(censoDe(x), antes) << c.nome;
        EXPECT_EQ(perdidasDe(x), 0) << c.nome;
        EXPECT_EQ(divergencias(x), QString()) << c.nome;
        EXPECT_EQ(x.status("001/2024"), c.status) << c.nome;
        if (QLatin1String(c.status) == QLatin1String("E"))
            EXPECT_FALSE(x.existe("TbLcl0012024")) << c.nome;
        db::Database::instance().closeAll();
    }
}

// A pull and a closing of the same batch started together from two
// stations, twenty times over: the pull either comes first (its entries then
// go back into the journal with the closing) or is refused, and nothing is
// lost between the two.
TEST_F(LotesEncerrados, APullAndACloseStartedTogetherLoseNothing) {
    const int vezes = 20;
    {
        db::WriteUnit unidade(e.empresa);
        for (int k = 1; k <= vezes; ++k) {
            const QString chave = *ChaveDoLote(k, 2024);
            e.lote(chave);
            criaTabela(e.empresa, TabelaDoLote(chave), QStringLiteral("TbLcl"));
            const QByteArray valor = QByteArray::number(1000 + k) + ",00";
            e.insere(TabelaDoLote(chave), e.linha(1, valor.constData(), "1.1.02", ""));
            e.insere(TabelaDoLote(chave), e.linha(2, valor.constData(), "", "3.1.01", 1));
        }
        unidade.commit();
    }
    for (int k = 1; k <= vezes; ++k)
        entradas(QDate(2024, 1, 1).addDays(k), 15);
    recalcula();
    const QStringList antes = censo();
    db::Database::instance().closeAll();

    Estacao fecha(raiz, 2), puxa(raiz, 3);
    int recusadas = 0;
    for (int k = 1; k <= vezes; ++k) {
        const QByteArray chave = ChaveDoLote(k, 2024)->toLatin1();
        const QByteArray dia = QDate(2024, 1, 1).addDays(k).toString(Qt::ISODate).toLatin1();
        // The closing starts up to a tenth of a second after the pull, a
        // little later each time, so that every overlap of the two occurs.
        puxa.writeLine("transfere " + chave + ' ' + dia + ' ' + dia);
        fecha.writeLine("pausa " + QByteArray::number((k - 1) * 5) + "\nencerra " + chave);
        EXPECT_EQ(fecha.readLine(60000), "pronto 0") << k;
        EXPECT_EQ(fecha.readLine(60000), "feito 0") << k;
        const QString puxou = puxa.readLine(60000);
        if (puxou != QLatin1String("feito 0")) {
            EXPECT_EQ(puxou.toStdString(), ("recusado " + kFechado + " 0").toStdString()) << k;
            ++recusadas;
        }
    }
    EXPECT_EQ(censo(), antes);
    EXPECT_EQ(perdidas(), 0);
    EXPECT_EQ(divergencias(e), QString());
    for (int k = 1; k <= vezes; ++k) {
        EXPECT_EQ(e.status(*ChaveDoLote(k, 2024)), "E") << k;
        EXPECT_FALSE(e.existe(TabelaDoLote(*ChaveDoLote(k, 2024)))) << k;
    }
    std::printf("pulls refused as the closing came first: %d of %d\n", recusadas, vezes);
}

// A closed batch's table that still holds rows (left by an older version):
// reopening keeps them as the batch's own entries, and the next closing
// moves them into the journal.
TEST_F(LotesEncerrados, ReopeningKeepsTheRowsALeftoverTableHolds) {
    e.lote("001/2024");
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    e.insere("TbLcl0012024", e.linha(1, "7,00", "1.1.02", ""));
    e.insere("TbLcl0012024", e.linha(2, "7,00", "", "3.1.01", 1));
    db::Query q;
    q.setDatabaseName(e.empresa);
    q.addLine(QStringLiteral("UPDATE TbCtl SET STA_LOT = \"E\""));
    q.exec();
    recalcula();

    ServicoLotes s(e.ambienteLotes());
    ASSERT_TRUE(s.recupera("001/2024").ok);
    EXPECT_EQ(e.status("001/2024"), "A");
    EXPECT_EQ(e.diario("TbLcl0012024").size(), 2);
    EXPECT_EQ(divergencias(e), QString());
    ASSERT_TRUE(s.encerra("001/2024").resposta.ok);
    EXPECT_EQ(e.diario().size(), 2);
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(mensagens.count(), 0);
}

// Two stations pulling into the same new batch at once, batch after batch:
// the second waits while the first makes the batch's table, then finds
// nothing left to pull. Both finish, without a question.
TEST_F(LotesEncerrados, TwoStationsPullingIntoOneBatchTakeTurns) {
    const int lotes = 5;
    for (int k = 1; k <= lotes; ++k) {
        e.lote(*ChaveDoLote(k, 2024));
        entradas(QDate(2024, 2, 1).addDays(k), 10);
    }
    recalcula();
    const QStringList antes = censo();
    db::Database::instance().closeAll();

    Estacao a(raiz, 2), b(raiz, 3);
    for (int k = 1; k <= lotes; ++k) {
        const QByteArray chave = ChaveDoLote(k, 2024)->toLatin1();
        const QByteArray dia = QDate(2024, 2, 1).addDays(k).toString(Qt::ISODate).toLatin1();
        a.writeLine("transfere " + chave + ' ' + dia + ' ' + dia);
        b.writeLine("transfere " + chave + ' ' + dia + ' ' + dia);
        EXPECT_EQ(a.readLine(60000), "feito 0") << k;
        EXPECT_EQ(b.readLine(60000), "feito 0") << k;
        EXPECT_EQ(e.diario(TabelaDoLote(*ChaveDoLote(k, 2024))).size(), 20) << k;
    }
    EXPECT_EQ(censo(), antes);
    EXPECT_EQ(divergencias(e), QString());
}

// A closing while another station holds the batch's table open: the closing
// is done and says so, the rows are in the journal, and the emptied table
// goes with the next batch operation once the other station lets it go.
TEST_F(LotesEncerrados, ATableHeldOpenAtTheClosingGoesOnceFree) {
    e.lote("001/2024");
    e.lote("002/2024");
    criaTabela(e.empresa, "TbLcl0012024", "TbLcl");
    criaTabela(e.empresa, "TbLcl0012024_x", "TbLcl_x");
    e.insere("TbLcl0012024", e.linha(1, "3,00", "1.1.02", ""));
    e.insere("TbLcl0012024", e.linha(2, "3,00", "", "3.1.01", 1));
    recalcula();
    db::Database::instance().closeAll();

    Estacao outra(raiz, 2);
    ASSERT_EQ(outra.pede("abre TbLcl0012024"), "aberto 0");
    ServicoLotes s(e.ambienteLotes());
    const ResultadoEncerramento r = s.encerra("001/2024");
    ASSERT_TRUE(r.resposta.ok);
    EXPECT_EQ(r.resposta.mensagem, "Encerramento do lote foi concluído!");
    EXPECT_EQ(r.linhasMovidas, 2);
    EXPECT_EQ(e.diario().size(), 2);
    EXPECT_TRUE(e.diario("TbLcl0012024").isEmpty());
    EXPECT_EQ(perdidas(), 0);

    ASSERT_EQ(outra.pede("fecha"), "fechado 0");
    db::Database::instance().closeAll();
    ASSERT_TRUE(s.seleciona("002/2024").ok);
    EXPECT_FALSE(e.existe("TbLcl0012024"));
    EXPECT_FALSE(e.existe("TbLcl0012024_x"));
    EXPECT_EQ(e.diario().size(), 2);
    EXPECT_EQ(divergencias(e), QString());
    EXPECT_EQ(mensagens.count(), 0);
}

} // namespace

// A pull waiting for the batch tables' semaphore while its batch is closed
// (its empty table dropped) and reopened, or closed and left so: the pull
// makes the table again and moves the entries, or refuses with the closed
// batch's message; never a storage message naming a folder.
TEST_F(LotesEncerrados, APullRacingACloseAndReopenMakesItsTableAgainOrRefusesAsClosed) {
    for (const bool reabre : {true, false}) {
        SCOPED_TRACE(reabre ? "closed and reopened" : "closed");
        EmpresaDeLotes x;
        x.lote("001/2024", QDate(2024, 3, 1), QDate(2024, 3, 31));
        x.insere("TbLct", x.linha(1, "5,00", "1.1.01", ""));
        x.insere("TbLct", x.linha(2, "5,00", "", "2.1.01", 1));
        ASSERT_TRUE(RecalculaTotais(x.empresa).isEmpty());
        const QStringList antes = censoDe(x);
        db::Database::instance().closeAll();

        Estacao segura(x.folder.path(), 2), puxa(x.folder.path(), 3);
        ASSERT_EQ(segura.pede("trava TbLcl"), "travado 0");
        puxa.writeLine("transfere 001/2024");
        // The pull has made the batch's table and waits for the semaphore.
        for (int i = 0; i < 200 && !x.existe("TbLcl0012024"); ++i)
            QThread::msleep(20);
        ASSERT_TRUE(x.existe("TbLcl0012024"));
        {
            // One unit, as a close and a reopen by another station would be
            // seen by the pull: its status read never falls between them.
            db::WriteUnit unidade(x.empresa);
            db::Query q;
            q.setDatabaseName(x.empresa);
            q.setSql("UPDATE TbCtl SET STA_LOT = \"E\" WHERE NUM_LOT = \"001/2024\"");
            q.exec();
            db::Database::instance().remove(x.empresa, "TbLcl0012024");
            if (reabre) {
                q.setSql("UPDATE TbCtl SET STA_LOT = \"A\" WHERE NUM_LOT = \"001/2024\"");
                q.exec();
            }
            unidade.commit();
        }
        ASSERT_EQ(segura.pede("destrava TbLcl"), "liberado 0");
        const QString puxou = puxa.readLine(60000);
        if (reabre) {
            EXPECT_EQ(puxou.toStdString(), "feito 0");
            EXPECT_EQ(x.diario("TbLcl0012024").size(), 2);
            EXPECT_TRUE(x.diario().isEmpty());
        } else {
            EXPECT_EQ(puxou.toStdString(), ("recusado " + kFechado + " 0").toStdString());
            EXPECT_EQ(x.diario().size(), 2);
        }
        EXPECT_EQ(censoDe(x), antes);
        EXPECT_EQ(divergencias(x), QString());
        db::Database::instance().closeAll();
    }
}
